// The choice of the host's alarm start: BrxStartAlarmEx where the host's
// runtime has it, else the fallback over BrxStartAlarm, which hands the
// record's fields on one by one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "alarm_start.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "plx_testenv.h"

namespace {

// Raises one alarm through the fallback and reads it back from the simulator's alert list, then
// loads a library that changes the choice. The order matters: ChooseAlarmStart gives a new answer
// once the library is in the process, and the library is not unloaded again, so everything that
// expects the fallback has to run first.
TEST(AlarmStart, TheFallbackServesAHostWithoutTheExtendedCall) {
    brxtest::WorkDir dir;
    BrxSimSetWorkDir(std::filesystem::current_path().c_str());
    ASSERT_EQ(xdi::ChooseAlarmStart(), &xdi::StartAlarmFallback);

    uint8_t client = BRX_NO_CLIENT;
    ASSERT_EQ(BrxMkClient("alarm test", 1, 0, &client), BRX_OK);
    const char fields[2][BRX_ADE_USER_FIELD_SIZE] = {"first", "second"};
    BRX_ALARM_START start{};
    start.size = sizeof start;
    start.family = "Boiler";
    start.text = "Flow too hot";
    start.severity = 700;
    start.targets = 1u << 30;
    start.zone = 3;
    start.startTime = 1000;
    start.value38 = 38;
    start.actions.size = sizeof start.actions;
    std::strcpy(start.actions.startMacro, "GO");
    start.accessList = 5;
    start.image = "plant";
    start.userFieldCount = 2;
    start.userFields = fields;
    // The one text that must get lost: the alert below comes back with an empty window and
    // extended 0, while the other fields arrive as set here.
    start.window = "not passed";
    uint32_t alert = 0;
    ASSERT_EQ(xdi::StartAlarmFallback(client, &start, &alert), BRX_OK);
    BRX_SIM_ALERT alerts[2] = {};
    // There is room for two alerts, so a second one raised by mistake would give a count of 2
    // instead of going unseen.
    ASSERT_EQ(BrxSimListAlerts(alerts, 2), 1u);
    const BRX_SIM_ALERT& got = alerts[0];
    EXPECT_EQ(got.id, alert);
    EXPECT_STREQ(got.family, "Boiler");
    EXPECT_STREQ(got.text, "Flow too hot");
    EXPECT_EQ(got.severity, 700);
    EXPECT_EQ(got.zone, 3);
    EXPECT_EQ(got.startTime, 1000);
    EXPECT_EQ(got.value38, 38);
    EXPECT_STREQ(got.actions.startMacro, "GO");
    EXPECT_EQ(got.accessList, 5u);
    EXPECT_STREQ(got.image, "plant");
    EXPECT_EQ(got.userFieldCount, 2);
    EXPECT_STREQ(got.userFields[1], "second");
    EXPECT_STREQ(got.window, "");
    EXPECT_EQ(got.extended, 0);
    EXPECT_EQ(xdi::StartAlarmFallback(client, nullptr, &alert), BRX_ERR_PARAM);

    const auto library = plxtest::build_dir() / "lib" / "libbrxsimex.so";
    // RTLD_GLOBAL puts the library's symbols into the process-wide scope, where later symbol
    // lookups can find them.
    ASSERT_NE(::dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << ::dlerror();
    EXPECT_NE(xdi::ChooseAlarmStart(), &xdi::StartAlarmFallback);
    BrxRmClient(client);
}

} // namespace
