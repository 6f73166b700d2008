// The General, Backup and Time synchronization pages over the real client
// layer, the pelorix service and a device of the server library that logs
// the time synchronisations it receives, in a network namespace of the
// test's own.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <ctime>

#include "AllPropPages.h"
#include "ConsolePageIds.h"
#include "ConsolePages.h"
#include "ControlName.h"
#include "DmqConsolePage.h"
#include "brx_host.h"
#include "client_network.h"
#include "plx_prompt_doubles.h"
#include "qt_offscreen.h"
#include "spin_until.h"

namespace {

using brxtest::ClientNetwork;

class ConsolePagesNetwork : public ClientNetwork {
protected:
    void TearDown() override {
        for (auto& page : pages_)
            page.reset();
        allPropPages = AllPropPages();
        ClientNetwork::TearDown();
    }
    CDmqConsolePage& Page(DmqConsoleTab tab) {
        auto& page = pages_[static_cast<size_t>(tab)];
        page = DmqCreateConsolePage(tab, nullptr);
        return *page;
    }
    static bool Lists(QTreeWidget* list, uint32_t instance) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toUInt() == instance)
                return true;
        }
        return false;
    }
    size_t device_says(const std::string& what) const {
        return brxtest::count(device_side_.log(), "Device: " + what);
    }

    std::array<std::unique_ptr<CDmqConsolePage>, static_cast<size_t>(DmqConsoleTab::Count)> pages_;
};

TEST_F(ConsolePagesNetwork, ConnectFindsTheDeviceAndSynchronizeNowSendsTheLocalTime) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    if (HasFatalFailure())
        return;
    uint8_t hook = BRX_NO_CLIENT;
    ASSERT_EQ(BrxMkClient("pages", 1, 0, &hook), BRX_OK);
    // The pages over the client layer of this process, as in the driver.
    DmqPageServices services = DmqDesktopPageServices();
    services.messages = std::make_shared<plxprompt::ScriptedMessageBox>();
    services.hook = [hook] { return hook; };
    services.timeSyncFile = dir_.file("TimeSync.bin");
    DmqInstallConsolePages(services);

    // The device's network goes off by hand, then on again with Connect.
    CDmqConsolePage& general = Page(DmqConsoleTab::General);
    general.show();
    auto networks = general.findChild<QComboBox*>(ControlName(dmqctl::general::kNetworks));
    networks->showPopup();
    networks->hidePopup();
    ASSERT_GE(networks->count(), 1) << driver_log();
    networks->setCurrentIndex(0);
    general.findChild<QPushButton*>(ControlName(dmqctl::general::kDisconnect))->click();
    ASSERT_FALSE(client_->isDeviceEnable(brxtest::kDeviceInstance));
    CDmqConsolePage& backup = Page(DmqConsoleTab::Backup);
    auto devices = backup.findChild<QTreeWidget*>(ControlName(dmqctl::backup::kDevices));
    EXPECT_FALSE(Lists(devices, brxtest::kDeviceInstance));
    general.findChild<QPushButton*>(ControlName(dmqctl::general::kConnect))->click();
    ASSERT_TRUE(SpinUntil([&] { return general.isEnabled(); }));
    ASSERT_TRUE(client_->isDeviceEnable(brxtest::kDeviceInstance)) << driver_log();
    backup.show();
    EXPECT_TRUE(Lists(devices, brxtest::kDeviceInstance));

    // The local system as master, in local time, to that device.
    allPropPages.timeSync.flags = 0;
    allPropPages.timeSync.devices = {std::to_string(brxtest::kDeviceInstance)};
    CDmqConsolePage& sync = Page(DmqConsoleTab::TimeSynchronization);
    sync.show();
    const std::time_t before = std::time(nullptr);
    sync.findChild<QPushButton*>(ControlName(dmqctl::time_sync::kNow))->click();
    ASSERT_TRUE(SpinUntil([&] { return device_says("time synchronization ") >= 1; }))
        << device_side_.log();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(SpinUntil([&] {
        return sync.findChild<QPushButton*>(ControlName(dmqctl::time_sync::kNow))->isEnabled();
    }));
    EXPECT_EQ(device_says("time synchronization "), 1u) << device_side_.log();
    EXPECT_EQ(device_says("UTC time synchronization"), 0u);
    // The time sent is the computer's local time of the click.
    bool matched = false;
    for (std::time_t t = before; t <= after && !matched; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char line[64];
        std::snprintf(line, sizeof line, "time synchronization %d-%d-%d %d:%d:%d",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
        matched = device_says(line) == 1;
    }
    EXPECT_TRUE(matched) << device_side_.log();
}

} // namespace
