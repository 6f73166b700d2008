// Message queues: tag values to subscribers, time-outs, the shutdown message.
#include <gtest/gtest.h>

#include "host_run.h"

using hosttest::HostRun;

// Follows one client through four operations 17 whose order matters: it subscribes, receives set T
// 1 as code 1, unsubscribes with mode 2, times out with answer 1 despite set T 2, and still gets
// the shutdown message, code 0.
TEST(HostMessages, TagValuesReachSubscribersOnlyAndShutdownReachesEveryone) {
    HostRun h;
    h.config("tag T type=3 driver=1 address=a\n");
    h.probe(1, "rqgate T 1\n");
    h.probe(2, "waitmsg 50\nrqgate T 2\n");
    h.probe(3, "waitmsg 50\n");
    h.probe(4, "waitmsg 50\n");
    int rc = h.run("coldstart\nop 17\nset T 1\nop 17\nset T 2\nop 17\nshutdown\nop 17\nquit\n");
    EXPECT_EQ(rc, 0) << h.errors();
    EXPECT_EQ(h.probe_out(1), std::vector<std::string>{"0"});
    EXPECT_EQ(h.probe_out(2), (std::vector<std::string>{"32768 1 0 0 1", "0"}));
    EXPECT_EQ(h.probe_out(3), std::vector<std::string>{"1 0 0 0 0"});
    EXPECT_EQ(h.probe_out(4), std::vector<std::string>{"32768 0 0 0 0"});
}
