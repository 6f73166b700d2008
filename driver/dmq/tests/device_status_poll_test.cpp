// The device status poll behind the object browser's tree on the offscreen
// platform: the icons of answering and silent devices, no reads while the
// page is hidden, an immediate cycle after a device command, and tree
// rebuilds while the poll runs.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "BrowserDialogs.h"
#include "ObjectBrowserTree.h"
#include "browser_page_fixture.h"
#include "qt_offscreen.h"

namespace {

using namespace dmq::browser;
namespace cmd = dmqctl::browser_command;

// The page tests script system-status values into a fake client, wake the page's poll and then
// wait until the tree shows the matching icon. Results arrive asynchronously, so icon checks go
// through WaitForImage instead of reading the tree once. The last test works on a bare
// CDeviceStatusPoll without a page and covers its item list and its start and stop rules.
constexpr uint32_t kAirHandler = 5001;
constexpr uint32_t kBoiler = 1001;

class StatusPollTest : public BrowserPageTest {
protected:
    // Gives -1 when the tree has no item for the device, so a wait simply continues while an item
    // is absent.
    int Image(uint32_t device) {
        for (QTreeWidgetItem* item : DeviceItems(*page_->Tree()))
            if (GetItemData(item)->value == device)
                return ItemImage(*item);
        return -1;
    }
    bool WaitForImage(uint32_t device, int image) {
        return WaitFor([&] { return Image(device) == image; });
    }
};

TEST_F(StatusPollTest, IconsFollowTheSystemStatus) {
    client_->SetSystemStatus(kAirHandler, 1); // operational read-only
    page_->Poll().Wake();
    EXPECT_TRUE(WaitForImage(kAirHandler, kImageOperational));
    // The boiler has no handle and no answer.
    EXPECT_TRUE(WaitForImage(kBoiler, kImageNotOperational));

    // The device was operational a moment ago, so this shows that a lost answer replaces an icon
    // already set.
    client_->SetSystemStatus(kAirHandler, std::nullopt);
    page_->Poll().Wake();
    EXPECT_TRUE(WaitForImage(kAirHandler, kImageNotOperational));

    client_->SetSystemStatus(kAirHandler, 2); // download-required
    client_->SetSystemStatus(kAirHandler, 0);
    page_->Poll().Wake();
    EXPECT_TRUE(WaitForImage(kAirHandler, kImageOperational));
    // Status 2 was overwritten before the wake, so its icon is checked directly on the mapping
    // function.
    EXPECT_EQ(CDeviceStatusPoll::StatusImage(PELORIX_STATUS_OK, 2), kImageNotOperational);
}

TEST_F(StatusPollTest, NothingIsReadWhileThePageIsHidden) {
    // Without a first read the unchanged count below would prove nothing.
    EXPECT_TRUE(WaitFor([&] { return client_->StatusReads(kAirHandler) > 0; }));
    page_->hide();
    Pump(100); // a cycle under way ends
    const int before = client_->StatusReads(kAirHandler);
    page_->Poll().Wake();
    Pump(300);
    EXPECT_EQ(client_->StatusReads(kAirHandler), before);

    page_->show();
    // There is no Wake() here: showing the page must restart the reads by itself.
    EXPECT_TRUE(WaitFor([&] { return client_->StatusReads(kAirHandler) > before; }));
}

TEST_F(StatusPollTest, ADeviceCommandRefreshesTheIconsAtOnce) {
    client_->SetSystemStatus(kAirHandler, 1);
    page_->Poll().Wake();
    // The icon has to be operational first, or the later wait could succeed without any change.
    ASSERT_TRUE(WaitForImage(kAirHandler, kImageOperational));
    client_->SetSystemStatus(kAirHandler, 3); // non-operational after the command
    Script([](QDialog& dialog) {
        auto& box = dynamic_cast<CPasswordDlg&>(dialog);
        box.Edit()->setText("pw");
        box.accept();
        return box.result();
    });
    chosen_ = cmd::kEnable;
    QElapsedTimer clock;
    clock.start();
    page_->OnTreeMenu(Find({"Network 5", "Air handler"}));
    EXPECT_TRUE(WaitForImage(kAirHandler, kImageNotOperational));
    // No Wake() follows the command, so this bound is what separates a prompt refresh from waiting
    // out a whole period.
    EXPECT_LT(clock.elapsed(), CObjectBrowserPage::kPollPeriodMs);
}

TEST_F(StatusPollTest, RebuildingTheTreeWhileThePollRuns) {
    client_->SetSystemStatus(kAirHandler, 0);
    for (int i = 0; i < 30; ++i) {
        page_->Poll().Wake();
        page_->ReloadTree();
        QApplication::processEvents();
    }
    // Thirty rebuilds still leave two entries, so a rebuild replaces the poll's items and does not
    // add to them.
    EXPECT_EQ(page_->Poll().GetCount(), 2);
    EXPECT_TRUE(WaitForImage(kAirHandler, kImageOperational));
}

TEST(StatusPollList, ItemsUnderTheLock) {
    CDeviceStatusPoll poll(std::make_shared<FakeBrowserClient>());
    poll.AddItem(3);
    poll.AddItem(4);
    poll.AddItem(3);
    // Duplicates are kept and a removal takes only the first match: 3, 4, 3 becomes 4, 3.
    poll.RemoveItem(3);
    EXPECT_EQ(poll.GetCount(), 2);
    EXPECT_EQ(poll.GetItem(0), 4u);
    EXPECT_EQ(poll.GetItem(1), 3u);
    EXPECT_FALSE(poll.GetItem(2));
    EXPECT_FALSE(poll.GetItem(-1));
    EXPECT_TRUE(poll.Start(10000));
    // A second start is refused while the poll runs; after Stop() it succeeds again.
    EXPECT_FALSE(poll.Start(10000));
    poll.Stop(5000);
    EXPECT_TRUE(poll.Start(10000));
    poll.Clear();
    EXPECT_EQ(poll.GetCount(), 0);
}

} // namespace
