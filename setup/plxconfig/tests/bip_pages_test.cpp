// The pages of the B/IP sheet on controls in memory: each page checks and
// merges only its own part, the BBMD role excludes the foreign-device one,
// and values too large for their fields are refused rather than cut.
#include "bip_pages.h"

#include "control_ids.h"
#include "dialog_test_support.h"

namespace {

using namespace cfgtest;
using plxcfg::BipPage;
namespace ctl = plxcfg::ctl;

// Each test works on one port, working_, in a fixed order: Filled makes a page's controls from it,
// the test alters them, and Leave checks them and merges them back, with box_ recording the
// messages. Pages share nothing but working_, so a change on one page reaches another only if that
// one is filled afterwards.
class BipPages : public ::testing::Test {
protected:
    BipPages() {
        working_.port_id = 1;
        working_.dnet = 1;
        working_.subnet_mask = FakeHost::ip("255.255.255.0");
    }
    bool Leave(BipPage page, plxcfg::MemoryControls& controls) {
        return plxcfg::LeaveBipPage(page, working_, controls, host_, box_);
    }
    plxcfg::MemoryControls Filled(BipPage page) {
        plxcfg::MemoryControls controls;
        plxcfg::FillBipPage(page, working_, controls, host_);
        return controls;
    }
    void AddRow(plxcfg::MemoryControls& c, const char* ip, const char* udp, const char* mask) {
        c.SetText(ctl::kIp, ip);
        c.SetText(ctl::kUdp, udp);
        c.SetText(ctl::kBdtMask, mask);
        // The rule that enables the buttons runs before the add, as it would when a user types the
        // fields and then presses the button.
        plxcfg::BbmdEnableRule(c);
        plxcfg::OnBdtAdd(c, box_);
    }

    FakeHost host_;
    plxcfg::BipPort working_;
    plxprompt::ScriptedMessageBox box_;
};

TEST_F(BipPages, ABbmdIsNoForeignDeviceAndItsPageIsDisabled) {
    working_.foreign_device = true;
    working_.fd_bbmd_ip = FakeHost::ip("10.9.9.9");
    auto bbmd = Filled(BipPage::Bbmd);
    EXPECT_FALSE(bbmd.Enabled(ctl::kBdtList));
    bbmd.SetChecked(ctl::kBbmd, true);
    plxcfg::OnBbmdClicked(working_, bbmd);
    // The click alone already clears the foreign-device role in working_; bbmd is checked only
    // once the page has been left.
    EXPECT_FALSE(working_.foreign_device);
    EXPECT_TRUE(bbmd.Enabled(ctl::kBdtList));
    // Ticking the role opens the list but not everything: with no entry typed Add stays disabled,
    // and so does the FDT size.
    EXPECT_FALSE(bbmd.Enabled(ctl::kBdtAdd));
    EXPECT_FALSE(bbmd.Enabled(ctl::kFdtEntries));
    ASSERT_TRUE(Leave(BipPage::Bbmd, bbmd));
    EXPECT_TRUE(working_.bbmd);
    EXPECT_EQ(working_.port_id, 1); // the other parts stay

    // Filled only now, from the port the BBMD page has just been merged into.
    auto fd = Filled(BipPage::ForeignDevice);
    EXPECT_FALSE(fd.Checked(ctl::kForeignDevice));
    EXPECT_FALSE(fd.Visible(ctl::kHiddenForeignDevice));
    for (uint32_t id : {ctl::kForeignDevice, ctl::kPermanentFd, ctl::kRemoteGroup, ctl::kIp,
                        ctl::kUdp, ctl::kTimeToLive, ctl::kTtlLabel})
        EXPECT_FALSE(fd.Enabled(id)) << id;
}

TEST_F(BipPages, BdtEntriesAreCheckedBeforeTheyAreListed) {
    working_.bbmd = true;
    auto c = Filled(BipPage::Bbmd);
    // The empty mask is refused with message 151; the single row counted after the next add shows
    // that this one was not listed.
    AddRow(c, "10.1.0.7", "47808", "");
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{151});
    AddRow(c, "10.1.0.7", "47808", "255.255.255.255");
    EXPECT_EQ(c.Rows(ctl::kBdtList).size(), 1u);
    EXPECT_EQ(c.Selected(ctl::kBdtList), 0);
    EXPECT_TRUE(c.Enabled(ctl::kBdtRemove));
    // The same entry a second time gives message 153.
    AddRow(c, "10.1.0.7", "47808", "255.255.255.255");
    EXPECT_EQ(shown(box_), (std::vector<uint32_t>{151, 153}));
    AddRow(c, "10.1.0.8", "47808", "255.255.255.255");
    // Removing row 1 of two moves the selection to row 0; removing that one leaves nothing to
    // remove, which disables the button.
    c.Select(ctl::kBdtList, 1);
    plxcfg::OnBdtRemove(c);
    EXPECT_EQ(c.Selected(ctl::kBdtList), 0);
    plxcfg::OnBdtRemove(c);
    EXPECT_FALSE(c.Enabled(ctl::kBdtRemove));
}

TEST_F(BipPages, EachFailingFieldKeepsThePageWithTheFocusOnIt) {
    struct Case {
        BipPage page;
        std::function<void(plxcfg::BipPort&)> before;
        std::function<void(plxcfg::MemoryControls&)> change;
        uint32_t control;
    };
    // before prepares the port ahead of filling and change alters the filled page. The numbers are
    // just too large for 16 bits: cut, 70000 would become 4464 and 65536 would become 0.
    const Case cases[] = {
        // An address the computer no longer has.
        {BipPage::Port, [](auto& p) { p.SetAddress("10.1.0.1", "47808"); },
         [&](auto&) { host_.addresses.erase(host_.addresses.begin() + 1); }, ctl::kIpList},
        {BipPage::Port, [](auto&) {}, [](auto& c) { c.SetText(ctl::kUdp, "70000"); }, ctl::kUdp},
        {BipPage::Bbmd,
         [](auto& p) {
             p.bbmd = true;
             p.fdt_present = true;
         },
         [](auto& c) { c.SetText(ctl::kFdtEntries, "0"); }, ctl::kFdtEntries},
        {BipPage::ForeignDevice, [](auto& p) { p.fd_bbmd_ip = FakeHost::ip("10.9.9.9"); },
         [](auto& c) {
             c.SetChecked(ctl::kForeignDevice, true);
             c.SetText(ctl::kUdp, "70000");
         },
         ctl::kUdp},
        {BipPage::ForeignDevice, [](auto& p) { p.fd_bbmd_ip = FakeHost::ip("10.9.9.9"); },
         [](auto& c) { c.SetText(ctl::kTimeToLive, "65536"); }, ctl::kTimeToLive},
    };
    for (const Case& c : cases) {
        // The first case erases an address, so the host is renewed for each case. working_ is not:
        // what one case's before sets is still there in the next.
        host_ = FakeHost();
        c.before(working_);
        auto controls = Filled(c.page);
        c.change(controls);
        const plxcfg::BipPort before = working_;
        EXPECT_FALSE(Leave(c.page, controls)) << controls.focus();
        EXPECT_EQ(controls.focus(), c.control);
        // Every case gives the same message, so it is the focus that tells which field was
        // refused.
        EXPECT_EQ(box_.asked().back().text, plxcfg::MessageText(145));
        EXPECT_EQ(working_.fd_bbmd_udp, before.fd_bbmd_udp);
        EXPECT_EQ(working_.udp, before.udp);
    }
}

TEST_F(BipPages, AnEmptyUdpPortIsTheStandardOne) {
    working_.SetAddress("Default", "47809");
    auto c = Filled(BipPage::Port);
    EXPECT_EQ(c.Text(ctl::kIpList), "Default");
    c.SetText(ctl::kUdp, "");
    c.Select(ctl::kIpList, 2);
    ASSERT_TRUE(Leave(BipPage::Port, c));
    // The emptied field gives 47808 and not the 47809 the port had before.
    EXPECT_EQ(working_.udp, 47808);
    EXPECT_EQ(working_.ip_text, "10.1.0.1");
    EXPECT_EQ(working_.switch_text, "/UDP:47808");
}

} // namespace
