// The alert table: both starts, operator and client stamps, erasure, refusal.
#include <gtest/gtest.h>

#include "host_run.h"

using hosttest::HostRun;

// Runs the host with a script per test and checks how alerts are started, stamped, erased and
// refused. The probe commands are set before the run, and the plug-in carries them out at an "op
// 17": set 1 at the first, set 2 at the second. Results come back as the plug-in's output, the
// replies to the script and the exit code.
TEST(HostAlerts, BothStartsKeepEveryField) {
    HostRun h;
    h.probe(1, "startalarm\nstartalarmex\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nalerts\n"), 0) << h.errors();
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"0 1", "0 2"}));
    auto r = h.replies();
    // One reply each for coldstart, op and alerts, then a line for each of the two alerts.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[2], "OK 2");
    EXPECT_EQ(r[3], "- id=1 client=2 acknowledged=0 ended=0 extended=0 family=\"COMMERR\" "
                    "text=\"Communication error\" help=\"\" severity=99 targets=3892314112 zone=98 "
                    "attributes=17 start=1700000000 ms=250 value38=32 value40=65535 actionsize=40 "
                    "actionflags=5 startmacro=\"1a2b\" ackmacro=\"\" endmacro=\"ffff\" access=1 "
                    "value88=0 recipients=3 printer=\"mail.txt\" voice=\"\" synthesized=1 "
                    "image=\"plan\" zonename=\"north\" window=\"\" context=\"\" userfields=5 "
                    "user0=\"u0\" user1=\"u1\" user2=\"u2\" user3=\"u3\" user4=\"u4\"");
    // The extended start also fills window, context and value88, which the plain start leaves
    // empty or 0. Comparing whole lines reveals a lost or swapped field.
    EXPECT_EQ(r[4], "- id=2 client=2 acknowledged=0 ended=0 extended=1 family=\"FAMX\" "
                    "text=\"Extended text\" help=\"help\" severity=7 targets=1 zone=2 attributes=4 "
                    "start=1700000100 ms=10 value38=1 value40=65535 actionsize=40 actionflags=5 "
                    "startmacro=\"1a2b\" ackmacro=\"\" endmacro=\"ffff\" access=6 value88=88 "
                    "recipients=3 printer=\"mail.txt\" voice=\"\" synthesized=1 image=\"img\" "
                    "zonename=\"zn\" window=\"WIN\" context=\"CTX\" userfields=5 user0=\"u0\" "
                    "user1=\"u1\" user2=\"u2\" user3=\"u3\" user4=\"u4\"");
}

TEST(HostAlerts, OperatorActionsReachSubscribedClients) {
    HostRun h;
    h.probe(1, "rqalert\nstartalarm\n");
    // Four waits for three operator actions: the last must run out without a message.
    h.probe(2, "waitmsg 50\nwaitmsg 50\nwaitmsg 50\nwaitmsg 50\n");
    int rc = h.run("coldstart\nop 17\nalert ack 1\nalert end 1\nalert erase 1\nop 17\n"
                   "alerts\nalert ack 1\n");
    EXPECT_EQ(rc, 1);
    // The second number is the message code: 8 for acknowledging and ending, 9 for erasing. The
    // third is the alert id.
    EXPECT_EQ(h.probe_out(2), (std::vector<std::string>{"32768 8 1 2 0", "32768 8 1 4 0",
                                                        "32768 9 1 2 0", "1 0 0 0 0"}));
    auto r = h.replies();
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[6], "OK 0");
    // The alert is erased by now, so acknowledging it again fails, which also makes the exit code
    // 1.
    EXPECT_EQ(r[7].rfind("ERR 4 ", 0), 0u);
}

TEST(HostAlerts, ClientStampsChangeStateAndCancelRemoves) {
    HostRun h;
    h.probe(1, "startalarm\nstartalarm\nstamp 1 2\nstamp 1 4\ncancel 2\nstamp 9 2\nstamp 1 3\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nalerts\n"), 0) << h.errors();
    // Stamp 2 acknowledges and stamp 4 ends the alert. The unknown id 9 gives 4, and the stamp
    // value 3 is refused with 2.
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"0 1", "0 2", "0", "0", "0", "4", "2"}));
    auto r = h.replies();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2], "OK 1");
    EXPECT_EQ(r[3].rfind("- id=1 client=2 acknowledged=1 ended=1 ", 0), 0u) << r[3];
}

TEST(HostAlerts, RefusedStartsGiveNoIdAndNoAlert) {
    HostRun h;
    h.probe(1, "startalarm\nstartalarmex\n");
    // The exit code stays 0: a refused start is a result for the plug-in, not a failed script
    // command.
    EXPECT_EQ(h.run("coldstart\nalerts refuse on\nop 17\nalerts\nwait alerts 0 10\n"), 0);
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"8 0", "8 0"}));
    EXPECT_EQ(h.replies()[3], "OK 0");
}

TEST(HostAlerts, WithoutAlarmExThePluginFindsNoExtendedStart) {
    HostRun h;
    h.probe(1, "startalarmex\n");
    // The option hides the extended start from the plug-in, which must report this and carry on.
    EXPECT_EQ(h.run("coldstart\nop 17\n", {"--no-alarm-ex"}), 0) << h.errors();
    EXPECT_EQ(h.probe_out(1), std::vector<std::string>{"absent"});
}
