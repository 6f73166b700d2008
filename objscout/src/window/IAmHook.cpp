#include "IAmHook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cstring>
#include <memory>

#include "BrowserDlg.h"

namespace objscout {
namespace {

std::atomic<CBrowserDlg*> g_window{nullptr};
// An object name is at most one APDU long.
constexpr size_t kMaxNameBytes = 1476;

// Runs call on the window thread with the window registered then; nothing
// when there is none, also when the application ends before it runs.
template <typename Call> void PostToWindow(Call call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || g_window.load() == nullptr)
        return;
    QMetaObject::invokeMethod(
        application,
        [call = std::move(call)]() mutable {
            if (CBrowserDlg* window = g_window.load())
                call(*window);
        },
        Qt::QueuedConnection);
}

} // namespace

void SetHookWindow(CBrowserDlg* window) {
    g_window.store(window);
}

DWORD IAmHook(DWORD, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS*, void* info) {
    if (source == nullptr || info == nullptr)
        return 0;
    const auto* iAm = static_cast<const PELORIX_IAM_INFO*>(info);
    // Owned by the queued call: freed with it whether or not it runs.
    auto record = std::make_shared<std::unique_ptr<CBrowserDevice>>(
        std::make_unique<CBrowserDevice>(iAm->DeviceNumber, *source));
    PostToWindow([record](CBrowserDlg& window) { window.DeviceFound(std::move(*record)); });
    return 0;
}

DWORD IHaveHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    if (info == nullptr)
        return 0;
    PELORIX_IHAVE_INFO iHave;
    std::memcpy(&iHave, info, sizeof iHave);
    ObjectReport report{iHave.DeviceNumber, iHave.ObjectID.Type, iHave.ObjectID.InstNum, {}};
    if (iHave.ObjectNameType == PELORIX_CHARSET_ANSI && iHave.ObjectName != nullptr) {
        const auto* name = static_cast<const char*>(iHave.ObjectName);
        report.name.assign(name, strnlen(name, kMaxNameBytes));
    }
    PostToWindow([report](CBrowserDlg& window) { window.ObjectReported(report); });
    return 0;
}

} // namespace objscout
