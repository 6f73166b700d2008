// Who-Has by name from the browser against real devices, inside a network
// namespace of the test's own: two server devices of the test template
// (instances 21 and 22), each on a service of its own at 10.1.0.1 and
// 10.1.0.3, and the browser's service at 10.1.0.2. Both devices hold an
// object named "Valve". While the object list is open, a peer at 10.1.0.9
// sends a burst of I-Have answers that the client library hands to the
// browser on its receive thread; the list shown stays as it was. Built a
// second time with ThreadSanitizer, which then reports a record that reaches
// the window's data from the receive thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "ControlName.h"
#include "ReportLists.h"
#include "WhoHasDlg.h"
#include "control_ids.h"
#include "device_client.h"
#include "network_dialogs.h"
#include "plx_prompt_doubles.h"
#include "plxenums.h"
#include "qt_application.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

using namespace std::chrono_literals;
using testing::OnModal;

constexpr uint8_t kSecondDeviceIp[4] = {10, 1, 0, 3};
constexpr uint8_t kPeerIp[4] = {10, 1, 0, 9};
constexpr uint32_t kFirstDevice = 21, kSecondDevice = 22;
// The burst: I-Have answers of devices 1000 and up, a frame a millisecond,
// at most 10,000 of them; the list closes once 500 were sent while it was
// open and it was read ten times, or after 1,000 reads (20 s).
constexpr uint32_t kMaxBurst = 10000;
constexpr uint32_t kBurstFirstDevice = 1000;
constexpr uint32_t kSentWhileOpen = 500;
constexpr int kReads = 10, kMaxReads = 1000;
// The APDU type of an unconfirmed request, in the first octet's high half.
constexpr uint8_t kUnconfirmedRequest = 0x10;

// An I-Have of device for (analog-output, 2) "Valve".
systest::Bytes IHave(uint32_t device) {
    systest::Bytes apdu{kUnconfirmedRequest, PLX_UNCONF_I_HAVE};
    systest::put_object_id(apdu, 0xC4, PLX_OBJ_DEVICE, device);
    systest::put_object_id(apdu, 0xC4, PLX_OBJ_ANALOG_OUTPUT, 2);
    const std::string name = "Valve";
    apdu.insert(apdu.end(), {0x75, static_cast<uint8_t>(name.size() + 1), 0x00});
    apdu.insert(apdu.end(), name.begin(), name.end());
    return apdu;
}

// Qt's event queue orders each post before its delivery, but Qt is not
// built with ThreadSanitizer, which cannot see that order. The test makes it
// visible: the stack's hooks run under a lock, and each queued call to the
// application takes that lock before it runs. A record that reaches the
// window's data on the receive thread, past the queue, still shows.
std::mutex g_handOver;
std::atomic<PelorixHookProc> g_iAmHook{nullptr}, g_iHaveHook{nullptr};

template <std::atomic<PelorixHookProc>& Hook>
DWORD LockedHook(DWORD handle, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* own,
                 void* info) {
    std::lock_guard lock(g_handOver);
    const PelorixHookProc hook = Hook.load();
    return hook != nullptr ? hook(handle, source, own, info) : 0;
}

class HandOverStack : public ClientStack {
public:
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) override {
        PelorixHookProc locked = nullptr;
        if (kind == PELORIX_HOOK_I_AM) {
            g_iAmHook = hook;
            locked = &LockedHook<g_iAmHook>;
        } else if (kind == PELORIX_HOOK_I_HAVE) {
            g_iHaveHook = hook;
            locked = &LockedHook<g_iHaveHook>;
        }
        return ClientStack::SetHook(kind, hook != nullptr && locked != nullptr ? locked : hook);
    }
};

class HandOverFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) {
            // Waits until no hook runs: whatever a hook wrote before its
            // post is ordered before the call it posted.
            std::lock_guard lock(g_handOver);
        }
        return false;
    }
};

// One server device process of the test template on a service of its own.
struct Device {
    systest::Node node;
    std::optional<plxtest::ChildProcess> process;

    explicit Device(const uint8_t ip[4]) : node(ip) {}
    bool Start(uint32_t instance) {
        if (!node.start())
            return false;
        const std::string ready = node.env.file("device.ready");
        process.emplace(std::vector<std::string>{
            (plxtest::build_dir() / "tests" / "apil_cli_server_device").string(),
            std::to_string(instance), ready});
        return plxtest::wait_until([&] { return std::filesystem::exists(ready); }, 20s);
    }
};

// What the object list showed when it opened.
struct ObjectList {
    QStringList rows;
    QString status;
    int opened = 0;
};

class WhoHasDevices : public ::testing::Test {
protected:
    // The devices, the browser's service and the window, its first Who-Is
    // answered for the whole network.
    void StartNetwork() {
        ASSERT_TRUE(first_.Start(kFirstDevice)) << first_.node.log();
        ASSERT_TRUE(second_.Start(kSecondDevice)) << second_.node.log();
        ASSERT_TRUE(client_.start()) << client_.log();
        client_.env.use();
        QCoreApplication::instance()->installEventFilter(&handOver_);
        window_ = testing::OpenBrowser(stack_, box_, folder_.Path().string());
        ASSERT_NE(window_, nullptr);
    }

    // Who-Has by name: asked() runs as the request is about to go; while
    // the object list is open, during() runs on each tick until it returns
    // true, and the list is closed.
    ObjectList AskByName(const QString& name, const std::function<void()>& asked,
                         const std::function<bool(QTreeWidget&)>& during) {
        ObjectList shown;
        auto answering = OnModal([&](QDialog& dialog) {
            if (dialog.objectName() == ControlName(CWhoHasDlg::kTemplate)) {
                dialog.findChild<QRadioButton*>(ControlName(ctl::who_has::kByName))
                    ->setChecked(true);
                dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kName))->setText(name);
                asked();
                dialog.accept();
            } else if (dialog.objectName() == ControlName(kObjectListTemplate)) {
                auto* list = dialog.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
                if (shown.opened++ == 0) {
                    shown.rows = Rows(*list);
                    shown.status =
                        dialog.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text();
                }
                if (during(*list))
                    dialog.reject();
            }
        });
        window_->findChild<QAction*>(ControlName(ctl::command::kEditWhoHas))->trigger();
        return shown;
    }

    // Device, object and name of each row.
    static QStringList Rows(QTreeWidget& list) {
        QStringList rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list.topLevelItem(i);
            rows << row->text(0) + " " + row->text(1) + " " + row->text(2);
        }
        return rows;
    }

    testing::ScratchFolder folder_;
    Device first_{systest::kServerIp};
    Device second_{kSecondDeviceIp};
    systest::Node client_{systest::kClientIp};
    HandOverFilter handOver_;
    HandOverStack stack_;
    plxprompt::ScriptedMessageBox box_;
    std::unique_ptr<CBrowserDlg> window_;
};

TEST_F(WhoHasDevices, TwoDevicesAnsweringListTwoRowsAndNoAnswerListsNone) {
    RUN_INSIDE_NAMESPACE();
    StartNetwork();
    if (HasFatalFailure())
        return;
    const auto nothing = [] {};
    const auto closeAtOnce = [](QTreeWidget&) { return true; };
    // A device may answer late on a loaded machine: then it is asked again.
    ObjectList found;
    for (int attempt = 0; attempt < 3 && found.rows.size() < 2; ++attempt)
        found = AskByName("Valve", nothing, closeAtOnce);
    found.rows.sort();
    EXPECT_EQ(found.opened, 1);
    EXPECT_EQ(found.rows, (QStringList{"21 (analog-output,2) Valve", "22 (analog-output,2) Valve"}))
        << client_.log();
    EXPECT_EQ(found.status, "2 object(s) reported");

    const ObjectList none = AskByName("No such object", nothing, closeAtOnce);
    EXPECT_EQ(none.opened, 1);
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(none.status, "0 object(s) reported");
    EXPECT_TRUE(box_.asked().empty()) << box_.asked().front().text;
}

TEST_F(WhoHasDevices, AnswersArrivingWhileTheListIsOpenLeaveItAsItIs) {
    RUN_INSIDE_NAMESPACE();
    StartNetwork();
    if (HasFatalFailure())
        return;
    tsmltest::UdpPeer peer(kPeerIp);
    ASSERT_TRUE(peer.ready());
    // The burst begins with the request and goes on past the second of
    // waiting into the time the list is open.
    std::atomic<uint32_t> sent{0};
    std::atomic<bool> stop{false};
    std::thread burst;
    const auto start = [&] {
        burst = std::thread([&] {
            for (uint32_t i = 0; i < kMaxBurst && !stop; ++i) {
                if (peer.send(systest::kClientIp, systest::kBipPort, IHave(kBurstFirstDevice + i)))
                    ++sent;
                std::this_thread::sleep_for(1ms);
            }
        });
    };
    uint32_t sentAtOpening = 0;
    int reads = 0, changed = 0;
    QStringList atOpening;
    const ObjectList found = AskByName("Valve", start, [&](QTreeWidget& list) {
        // The window thread reads the list on each tick while the answers
        // arrive on the client library's receive thread.
        if (reads++ == 0) {
            atOpening = Rows(list);
            sentAtOpening = sent.load();
        } else if (Rows(list) != atOpening) {
            ++changed;
        }
        return (reads > kReads && sent.load() >= sentAtOpening + kSentWhileOpen) ||
               reads > kMaxReads;
    });
    stop = true;
    if (burst.joinable())
        burst.join();
    EXPECT_GE(sent.load(), sentAtOpening + kSentWhileOpen) << "sent while the list was open";
    EXPECT_GT(reads, kReads);
    EXPECT_EQ(changed, 0);
    const auto fromBurst = std::count_if(atOpening.begin(), atOpening.end(), [](const QString& r) {
        return r.section(' ', 0, 0).toUInt() >= kBurstFirstDevice;
    });
    EXPECT_GT(fromBurst, 0) << "answers of the burst reached the browser";
    EXPECT_EQ(found.status, QString("%1 object(s) reported").arg(atOpening.size()));
    EXPECT_TRUE(box_.asked().empty()) << box_.asked().front().text;
}

} // namespace
} // namespace objscout
