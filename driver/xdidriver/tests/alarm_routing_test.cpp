// Alarm routing with the host runtime in the test process: device event
// records become host alerts by rule or by the console's other-alarm
// ranges; acknowledgements and returns to normal reach the right alert;
// host alert messages keep the map in step. The host's alert table is
// read back with BrxSimListAlerts.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include "AlarmRules.h"
#include "AllPropPages.h"
#include "BacGeneral.h"
#include "DmqConsole.h"
#include "DmqManager.h"
#include "alarm_map.h"
#include "alarm_record.h"
#include "alarm_routing.h"
#include "alarm_start.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "driver_state.h"
#include "plx_packed.h"
#include "plx_testenv.h"
#include "plxenums.h"

namespace {

using alarmtest::Alarm;
using alarmtest::kAck;
using alarmtest::kNormal;
using alarmtest::kStart;

// Feeds alarm records and host messages to the routing code and reads the outcome from the
// simulated host and from the alert map. Rules, ranges, the map and the driver state are shared by
// the whole process, so each test starts by resetting what it depends on.
class AlarmRouting : public ::testing::Test {
protected:
    void SetUp() override {
        BrxSimSetWorkDir(std::filesystem::current_path().c_str());
        ASSERT_EQ(BrxMkClient("routing test", 1, 0, &host_), BRX_OK);
        ASSERT_EQ(BrxRqAlertMsg(host_, 1, 0, 0, 50000, -1, 0, 50000, 0, 0), BRX_OK);
        // The routing code finds the host client and the start function in the driver state, so
        // both are set before a test stores an alarm.
        xdi::State().hostClient = host_;
        xdi::State().alarmStart = xdi::ChooseAlarmStart();
        client_ = CBacGeneral::GetInstance();
        // Clears what an earlier test may have left behind, even one that stopped at a failed
        // assertion: its rule, its ranges and its mapped alerts.
        AlarmRules.Delete(CDevObjRef(12, 0, 3));
        allPropPages.otherAlarms.entries.clear();
        std::lock_guard hold(xdi::Alarms().lock);
        xdi::Alarms().alerts.clear();
    }
    void TearDown() override {
        BrxRmClient(host_);
        xdi::State().hostClient = BRX_NO_CLIENT;
    }

    // Adds one console range that routes alarms by priority and object name. The family and zone
    // are copied into the raw definition bytes at their offsets, since the definition has no typed
    // members for them here.
    void AddRange(uint32_t from, uint32_t to, const char* mask, const char* family) {
        OtherAlarmEntry e;
        std::memcpy(e.definition.bytes + BRX_ADE_FAMILY, family, std::strlen(family));
        const uint16_t zone = 4;
        std::memcpy(e.definition.bytes + BRX_ADE_ZONE, &zone, sizeof zone);
        e.priorityFrom = from;
        e.priorityTo = to;
        e.nameMask = mask;
        allPropPages.otherAlarms.entries.push_back(e);
    }
    std::vector<BRX_SIM_ALERT> alerts() const {
        std::vector<BRX_SIM_ALERT> list(16);
        // The list starts with room for 16 alerts and is then cut to the number the host reports.
        list.resize(BrxSimListAlerts(list.data(), static_cast<uint32_t>(list.size())));
        return list;
    }
    // The map is counted under its lock, as in every other access to it here.
    size_t mapped() {
        std::lock_guard hold(xdi::Alarms().lock);
        return xdi::Alarms().alerts.size();
    }
    void message(uint16_t code, uint32_t id, uint8_t flags) {
        BRX_MSG m{};
        m.code = code;
        m.id = id;
        m.flags = flags;
        xdi::HandleAlertMessage(*client_, m);
    }

    uint8_t host_ = BRX_NO_CLIENT;
    CBacGeneral* client_ = nullptr;
    brxtest::WorkDir dir_;
};

TEST_F(AlarmRouting, ARuleGivesTheAlertItsTextWithThePlaceholdersReplaced) {
    CAlarmDef rule;
    rule.family = "Plant";
    rule.text = "%EventStateName% of %EventTypeName%";
    rule.severity = 300;
    ASSERT_TRUE(AlarmRules.Insert(CDevObjRef(12, 0, 3), rule));
    // This range would fit the alarm as well, so the family "Plant" below shows that a rule takes
    // precedence over the ranges.
    AddRange(0, 1000, "*", "IGNORED");
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kStart));
    const auto list = alerts();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].text, "OFF_NORMAL of OUT_OF_RANGE");
    EXPECT_STREQ(list[0].family, "Plant");
    // The severity comes from the rule; the record itself carries priority 120.
    EXPECT_EQ(list[0].severity, 300);
    EXPECT_EQ(list[0].value38, 1);
    EXPECT_EQ(list[0].value40, 0xFFFF);
    EXPECT_EQ(mapped(), 1u);
    AlarmRules.Delete(CDevObjRef(12, 0, 3));
}

TEST_F(AlarmRouting, WithoutARuleTheLastMatchingRangeRoutesIt) {
    // Only this entry fits an alarm named AI3 with priority 120. The next one fails on the name,
    // the third starts at 121, and the last is a copy of this one marked as removed.
    AddRange(100, 150, "*", "OTHER");
    AddRange(100, 150, "X*", "NOT THIS MASK");
    AddRange(121, 150, "*", "NOT THIS PRIORITY");
    allPropPages.otherAlarms.entries.push_back(allPropPages.otherAlarms.entries[0]);
    allPropPages.otherAlarms.entries.back().removed = 1;
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kStart, 120));
    const auto list = alerts();
    ASSERT_EQ(list.size(), 1u);
    // The family is the range's "OTHER" followed by the object's name "AI3". With no rule text,
    // the alert text is built from the state, the object reference and the description.
    EXPECT_STREQ(list[0].family, "OTHERAI3");
    EXPECT_STREQ(list[0].text, "OFF_NORMAL on (12,0,3): Outside air");
    EXPECT_EQ(list[0].severity, 120);
    EXPECT_EQ(list[0].zone, 4);

    brxtest::StderrCapture err;
    // Priority 99 lies just below the lowest range, which starts at 100, so the alarm is reported
    // as unrouted and the host's list does not grow.
    xdi::StoreAlarm(*client_, Alarm(12, 0, 4, kStart, 99));
    EXPECT_NE(err.text().find("BACnet: Info, XDIDRIVER, Unrouted alarm for (12,(0,4))"),
              std::string::npos)
        << err.text();
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(AlarmRouting, AcknowledgementsAndEndsReachTheLatestAlertOnce) {
    AddRange(0, 1000, "*", "F");
    BACnetMessage_alarm first = Alarm(12, 0, 3, kStart);
    xdi::StoreAlarm(*client_, first);
    BACnetMessage_alarm second = first;
    // The second record differs only in its sequence number, which gives two open alerts for the
    // same object.
    second.stamp.SeqNumber = 9;
    xdi::StoreAlarm(*client_, second);
    auto list = alerts();
    ASSERT_EQ(list.size(), 2u);
    const uint32_t older = list[0].id, later = list[1].id;

    // The acknowledgement carries sequence number 0, like the first alert, and still goes to the
    // later one. The choice follows the latest alert of the object, not the stamp.
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kAck));
    list = alerts();
    EXPECT_EQ(list[0].acknowledged, 0);
    EXPECT_EQ(list[1].acknowledged, 1);
    {
        std::lock_guard hold(xdi::Alarms().lock);
        EXPECT_EQ(xdi::Alarms().alerts[later].acknowledged, 1);
    }
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kNormal));
    // The repeated return to normal must not move on to the older alert, which has to stay open.
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kNormal));
    list = alerts();
    EXPECT_EQ(list[0].ended, 0);
    EXPECT_EQ(list[1].ended, 1);

    // A record without its conditional part is no return to normal.
    BACnetMessage_alarm bare = Alarm(12, 0, 3, kNormal);
    bare.toState = -1;
    {
        std::lock_guard hold(xdi::Alarms().lock);
        // With the later alert out of the map, the older one is the only candidate left. The block
        // ends before StoreAlarm is called, so the lock is free again by then.
        xdi::Alarms().alerts.erase(later);
    }
    xdi::StoreAlarm(*client_, bare);
    EXPECT_EQ(alerts()[0].ended, 0);
    // The alert with the sequence number 0 can be ended.
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kNormal));
    EXPECT_EQ(alerts()[0].ended, 1);
    EXPECT_EQ(alerts()[0].id, older);
}

TEST_F(AlarmRouting, HostMessagesKeepTheMapInStep) {
    AddRange(0, 1000, "*", "F");
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kStart));
    const uint32_t id = alerts()[0].id;
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kAck));
    // Ended on the host: no longer active, so a return to normal stamps nothing.
    message(BRX_MSG_ALERT, id, BRX_ALERT_FLAG_ENDED);
    {
        std::lock_guard hold(xdi::Alarms().lock);
        // Transition 0 is the return to normal, the same value as kNormal.
        EXPECT_EQ(xdi::Alarms().alerts[id].transition, 0u);
    }
    // Code 9 without flag 2 changes nothing; with it the entry goes.
    message(BRX_MSG_ALERT_ERASED, id, BRX_ALERT_FLAG_ENDED);
    EXPECT_EQ(mapped(), 1u);
    message(BRX_MSG_ALERT_ERASED, id, BRX_ALERT_FLAG_ACKNOWLEDGED);
    EXPECT_EQ(mapped(), 0u);
    // A second erase message for the same id finds no entry and must leave the map as it is.
    message(BRX_MSG_ALERT_ERASED, id, BRX_ALERT_FLAG_ACKNOWLEDGED);
    EXPECT_EQ(mapped(), 0u);
}

TEST_F(AlarmRouting, ADateTimeStampGivesTheStartTime) {
    AddRange(0, 1000, "*", "F");
    BACnetMessage_alarm a = Alarm(12, 0, 3, kStart);
    a.stamp.Tag = PELORIX_TIME_STAMP_DATE_TIME;
    a.stamp.DateTime.Date = {2025, 6, 30, 1};
    // The last number counts hundredths of a second, so 37 is expected as 370 milliseconds.
    a.stamp.DateTime.Time = {8, 15, 20, 37};
    xdi::StoreAlarm(*client_, a);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 125 and 5 stand for June 2025. The -1
    // in tm_isdst leaves it to mktime to decide on daylight saving time.
    local.tm_year = 125;
    local.tm_mon = 5;
    local.tm_mday = 30;
    local.tm_hour = 8;
    local.tm_min = 15;
    local.tm_sec = 20;
    local.tm_isdst = -1;
    const auto list = alerts();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].startTime, std::mktime(&local));
    EXPECT_EQ(list[0].milliseconds, 370);
}

// The host without BrxStartAlarmEx gets the same alert through
// BrxStartAlarm; with it, through the extended call.
TEST_F(AlarmRouting, BothAlarmStartsRaiseTheSameAlert) {
    AddRange(0, 1000, "*", "F");
    // The comparison needs the first alert to go through the fallback, so the test stops here if
    // another start function was chosen.
    ASSERT_EQ(xdi::State().alarmStart.load(), &xdi::StartAlarmFallback);
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kStart));
    const auto library = plxtest::build_dir() / "lib" / "libbrxsimex.so";
    ASSERT_NE(::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << ::dlerror();
    // The choice is stored as a function pointer, so loading the library has no effect until the
    // choice is made again.
    xdi::State().alarmStart = xdi::ChooseAlarmStart();
    xdi::StoreAlarm(*client_, Alarm(12, 0, 3, kStart));
    const auto list = alerts();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].extended, 0);
    EXPECT_EQ(list[1].extended, 1);
    EXPECT_STREQ(list[0].text, list[1].text);
    EXPECT_STREQ(list[0].family, list[1].family);
    EXPECT_EQ(list[0].severity, list[1].severity);
}

// A console that keeps the history request it gets.
class HistoryConsole : public IDmqConsole {
public:
    HistoryConsole(std::function<void()> ended, std::optional<PELORIX_DEV_OBJ_REFERENCE>* got,
                   std::mutex* lock)
        : ended_(std::move(ended)), got_(got), lock_(lock) {}
    // Reports the end of the console at once through the callback that the factory was given.
    void Shutdown() override { ended_(); }
    void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) override {
        std::lock_guard hold(*lock_);
        // The request is copied, because the unique_ptr frees the original when this method
        // returns.
        if (reference != nullptr)
            *got_ = *reference;
    }
    void StartBackup() override {}
    void TrayRequest(uint32_t) override {}

private:
    std::function<void()> ended_;
    // Neither pointer is owned: both lead to locals of the test, which must outlive the console.
    std::optional<PELORIX_DEV_OBJ_REFERENCE>* got_;
    std::mutex* lock_;
};

// A buffer-ready notification (to normal) hands the console's history
// request the trend log it names on its initiating device.
TEST_F(AlarmRouting, ABufferReadyNotificationRequestsTheTransferOfItsTrendLog) {
    std::optional<PELORIX_DEV_OBJ_REFERENCE> got;
    std::mutex lock;
    DmqSetConsoleFactory([&](std::function<void()> ended) {
        return std::make_unique<HistoryConsole>(std::move(ended), &got, &lock);
    });
    brxtest::StderrCapture err;
    // The test thread is taken up by BrxSimRunMainThread below, so the driver's side runs on a
    // thread of its own. Stopping the main loop is its last step, which lets the test thread go on
    // to join it.
    std::thread driver([&] {
        DmqManager.Start(host_, nullptr, 10000);
        BACnetMessage_alarm a = Alarm(12, PLX_OBJ_TREND_LOG, 7, kNormal);
        // Alarm() fills in an out-of-range event, so the type is replaced; the transition it was
        // given already sets the state to normal.
        a.eventType = PLX_EVENT_TYPE_BUFFER_READY;
        xdi::StoreAlarm(*client_, a);
        DmqManager.InitiateShutdown();
        DmqManager.Stop(5000);
        BrxSimStopMainThread();
    });
    BrxSimRunMainThread();
    driver.join();
    // The factory refers to locals of this test and is removed before they go out of scope.
    DmqSetConsoleFactory(nullptr);
    EXPECT_NE(err.text().find("BACnet: Info, XDIDRIVER, buffer-ready event detected"),
              std::string::npos);
    std::lock_guard hold(lock);
    ASSERT_TRUE(got.has_value());
    // copy passes the packed structure's fields on by value, since EXPECT_EQ takes references and
    // a packed field cannot be bound to one.
    EXPECT_EQ(plxtest::copy(got->ObjID.Type), static_cast<uint32_t>(PLX_OBJ_TREND_LOG));
    EXPECT_EQ(plxtest::copy(got->ObjID.InstNum), 7u);
    EXPECT_EQ(plxtest::copy(got->DevPresent), 1);
    EXPECT_EQ(plxtest::copy(got->Dev.Type), static_cast<uint32_t>(PLX_OBJ_DEVICE));
    // The device comes from the record's own device number, 12.
    EXPECT_EQ(plxtest::copy(got->Dev.InstNum), 12u);
}

} // namespace
