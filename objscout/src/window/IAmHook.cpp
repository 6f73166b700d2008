#include "IAmHook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <memory>

#include "BrowserDlg.h"

namespace objscout {
namespace {

std::atomic<CBrowserDlg*> g_window{nullptr};

} // namespace

void SetHookWindow(CBrowserDlg* window) {
    g_window.store(window);
}

DWORD IAmHook(DWORD, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS*, void* info) {
    QCoreApplication* application = QCoreApplication::instance();
    if (source == nullptr || info == nullptr || application == nullptr ||
        g_window.load() == nullptr)
        return 0;
    const auto* iAm = static_cast<const PELORIX_IAM_INFO*>(info);
    // Owned by the queued call: freed with it whether or not it runs.
    auto record = std::make_shared<std::unique_ptr<CBrowserDevice>>(
        std::make_unique<CBrowserDevice>(iAm->DeviceNumber, *source));
    QMetaObject::invokeMethod(
        application,
        [record] {
            if (CBrowserDlg* window = g_window.load())
                window->DeviceFound(std::move(*record));
        },
        Qt::QueuedConnection);
    return 0;
}

} // namespace objscout
