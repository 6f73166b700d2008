// The browser's link to the service over the fake library: a lost link is
// closed and started again before the next request, with the same start
// record, APDU properties and hooks; while the service stays away the
// requests fail with the start's status and the watch waits longer each
// time; nothing is restored before the start or after the close.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceLink.h"
#include "fake_browser_stack.h"
#include "plx_packed.h"

namespace objscout {
namespace {

using testing::FakeBrowserStack;

// The body does nothing because the tests only compare its address with the hook the fake library
// holds.
DWORD IAm(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    return 0;
}
DWORD IHave(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    return 0;
}

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        // A read that gets as far as the fake library succeeds and leaves the value empty. A
        // failing status from Read() therefore does not come from this handler.
        stack.onRead = [](const PELORIX_OBJ_PROP_REFERENCE&, PELORIX_PROPERTY_CONTENTS&,
                          PELORIX_ERROR&) { return PELORIX_STATUS_OK; };
        PelorixInitCliInit(&init, 4, 2);
        PelorixSetCliInitMaxDevices(&init, 1);
        // Bit 0x20 of the mask marks APDUTimeout as held, so the two lines belong together.
        apdu.Mask = 0x20;
        apdu.APDUTimeout = 6000;
    }

    // Started with the APDU record and the I-Am hook, as the browser starts.
    void Start() {
        ASSERT_EQ(link.ClientInit(init), PELORIX_STATUS_OK);
        link.SetDefaultAPDUProperties(apdu);
        ASSERT_EQ(link.SetHook(PELORIX_HOOK_I_AM, &IAm), PELORIX_STATUS_OK);
        // The requests made by the start itself are dropped, so Services() lists only what the
        // test causes afterwards.
        stack.requests.clear();
    }

    // Only the status matters to the tests; the value and the error are thrown away.
    PELORIX_STATUS Read() {
        PELORIX_PROPERTY_CONTENTS value{};
        PELORIX_ERROR error{};
        return link.ReadProperty({}, {{PLX_OBJ_DEVICE, 1234}, PLX_PROP_OBJECT_NAME, -1}, value,
                                 error);
    }

    // The names keep the order of arrival, so comparing the whole vector checks the order of the
    // requests as well as their presence.
    std::vector<std::string> Services() const {
        std::vector<std::string> out;
        for (const auto& r : stack.requests)
            out.push_back(r.service);
        return out;
    }

    // Must stay above link, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the link goes first.
    FakeBrowserStack stack;
    ServiceLink link{stack};
    CliInit init{};
    PELORIX_APDU_PROP apdu{};
};

TEST_F(Link, ALostLinkIsStartedAgainBeforeTheNextRequest) {
    Start();
    EXPECT_TRUE(link.Standing());
    EXPECT_EQ(Read(), PELORIX_STATUS_OK);
    EXPECT_EQ(stack.closes, 0);

    stack.linkLost = true; // the service restarted
    EXPECT_FALSE(link.Standing());
    EXPECT_TRUE(link.LinkLost());
    // What the first start left in the fake library is wiped. The timeout and the hook checked
    // below can then come only from the second start.
    stack.apdu = {};
    stack.iAmHook = nullptr;
    stack.requests.clear();
    EXPECT_EQ(Read(), PELORIX_STATUS_OK);
    EXPECT_EQ(stack.closes, 1) << "the old library is closed first";
    // The order matters: the record and the hook are back in place before the waiting read goes
    // out.
    EXPECT_EQ(Services(), (std::vector<std::string>{"ClientInit", "SetDefaultAPDUProperties",
                                                    "SetHook", "ReadProperty"}));
    EXPECT_EQ(std::memcmp(&stack.lastInit, &init, sizeof init), 0) << "the first start's record";
    EXPECT_EQ(plxtest::copy(stack.apdu.APDUTimeout), 6000u);
    EXPECT_EQ(stack.iAmHook, &IAm);
    EXPECT_TRUE(link.Standing());
    // A successful restart leaves the watch at its normal interval and not at a retry delay.
    EXPECT_EQ(link.NextWatchMs(), ServiceLink::kWatchMs);
}

TEST_F(Link, WhileTheServiceIsAwayRequestsFailWithTheStartsStatus) {
    Start();
    stack.linkLost = true;
    // From here each new start fails, and its status is what the read has to return.
    stack.initStatus = PELORIX_STATUS_SERVICE_NOT_FOUND;
    EXPECT_EQ(Read(), PELORIX_STATUS_SERVICE_NOT_FOUND);
    EXPECT_EQ(stack.Count("ReadProperty"), 0u) << "nothing is sent through a dead link";
    EXPECT_EQ(stack.closes, 1);
    // Setting a hook needs a running library, so it tries a start and passes on the failure.
    // Removing one succeeds at once, and also takes it off the list for the next start.
    EXPECT_EQ(link.SetHook(PELORIX_HOOK_I_HAVE, &IHave), PELORIX_STATUS_SERVICE_NOT_FOUND);
    EXPECT_EQ(link.SetHook(PELORIX_HOOK_I_HAVE, nullptr), PELORIX_STATUS_OK)
        << "a hook goes without the library";
    PELORIX_APDU_PROP kept{};
    EXPECT_TRUE(link.GetDefaultAPDUProperties(kept));
    EXPECT_EQ(plxtest::copy(kept.APDUTimeout), 6000u) << "the record asked for";

    // The watch waits longer after each attempt, up to ten seconds.
    std::vector<int> waits;
    // Each call makes one more failed attempt. Eight are enough to reach the longest wait; equal
    // neighbours still count as sorted, so the wait may stay there.
    for (int i = 0; i < 8; ++i)
        waits.push_back(link.Watch());
    EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end()));
    EXPECT_GE(waits.front(), ServiceLink::kFirstRetryMs);
    EXPECT_EQ(waits.back(), ServiceLink::kLastRetryMs);
    // The one close belongs to the library that was lost, at the first read above.
    EXPECT_EQ(stack.closes, 1) << "a library that never started is not closed";

    stack.initStatus = PELORIX_STATUS_OK;
    stack.requests.clear();
    // The watch restores the link by itself, with no request to prompt it, and goes back to the
    // normal interval.
    EXPECT_EQ(link.Watch(), ServiceLink::kWatchMs);
    EXPECT_EQ(Services(),
              (std::vector<std::string>{"ClientInit", "SetDefaultAPDUProperties", "SetHook"}))
        << "only the I-Am hook: the I-Have hook was removed";
    EXPECT_EQ(Read(), PELORIX_STATUS_OK);
}

TEST_F(Link, ABrowserStartedBeforeTheServiceConnectsWhenItRuns) {
    stack.initStatus = PELORIX_STATUS_SERVICE_NOT_FOUND;
    // The start fails, but the record is kept: the read further down starts the library without
    // another ClientInit call from the test.
    EXPECT_EQ(link.ClientInit(init), PELORIX_STATUS_SERVICE_NOT_FOUND);
    EXPECT_EQ(link.NextWatchMs(), ServiceLink::kFirstRetryMs);
    EXPECT_FALSE(link.SetDefaultAPDUProperties(apdu)) << "kept for the start, not set now";
    EXPECT_EQ(link.SetHook(PELORIX_HOOK_I_AM, &IAm), PELORIX_STATUS_SERVICE_NOT_FOUND)
        << "a hook needs the library: it tries to start";
    stack.initStatus = PELORIX_STATUS_OK;
    // Drops the failed attempts made by ClientInit and SetHook, so the list below shows the
    // successful start alone.
    stack.requests.clear();
    EXPECT_EQ(Read(), PELORIX_STATUS_OK);
    EXPECT_EQ(Services(), (std::vector<std::string>{"ClientInit", "SetDefaultAPDUProperties",
                                                    "SetHook", "ReadProperty"}));
    // The hook was kept although SetHook returned a failure.
    EXPECT_EQ(stack.iAmHook, &IAm);
    EXPECT_EQ(stack.closes, 0);
}

TEST_F(Link, NothingIsRestoredBeforeTheStartOrAfterTheClose) {
    // Without an earlier ClientInit on the link there is no record to start with, so the read is
    // passed straight on.
    EXPECT_EQ(Read(), PELORIX_STATUS_OK) << "the library answers for itself";
    EXPECT_EQ(Services(), std::vector<std::string>{"ReadProperty"});
    Start();
    EXPECT_EQ(link.SetHook(PELORIX_HOOK_I_AM, nullptr), PELORIX_STATUS_OK);
    link.Close();
    EXPECT_EQ(stack.closes, 1);
    // The loss is set after the close, to show that the link no longer reacts to it.
    stack.linkLost = true;
    stack.requests.clear();
    EXPECT_FALSE(link.LinkLost()) << "the browser no longer wants the link";
    EXPECT_EQ(Read(), PELORIX_STATUS_OK);
    EXPECT_EQ(link.Watch(), ServiceLink::kWatchMs);
    // Neither the read nor the watch caused a start, though the fake library reports the link as
    // lost.
    EXPECT_EQ(Services(), std::vector<std::string>{"ReadProperty"});
    link.Close();
    EXPECT_EQ(stack.closes, 1) << "closed once";
}

} // namespace
} // namespace objscout
