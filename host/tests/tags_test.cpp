// The tag database as the plug-in sees it.
#include <gtest/gtest.h>

#include "host_run.h"

using hosttest::HostRun;

// Asks the host about its tags, mostly through probes after a cold start, and tests value waiting
// with script commands alone. Answers begin with the result code, and ids follow the order of the
// tag lines in the configuration. Without tags, gatecount answers 5 and two zero counts.
TEST(HostTags, NoTagAnswersFive) {
    HostRun h;
    h.probe(1, "gatecount\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0) << h.errors();
    EXPECT_EQ(h.probe_out(1), std::vector<std::string>{"5 0 0"});
}

TEST(HostTags, IdsDefinitionsAndLookups) {
    HostRun h;
    h.config("station STATION\n"
             "tag NAME type=6 driver=1 address=1.AO.3.PR history=1 odbc=1\n"
             "tag GONE type=3 driver=1 address=x deleted=1\n"
             "tag F type=3 driver=2 address=2.AI.1 value=2.5\n");
    h.probe(1, "gatecount\ntagdef 0\ntagdef 1\ntagdef 2\ntagdef 3\nfindtag NAME\nfindtag GONE\n"
               "gateid NAME\ngateid STATION:NAME\ngateid OTHER:NAME\ngateidaddr 1 1.AO.3.PR\n"
               "gateidaddr 2 1.AO.3.PR\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0) << h.errors();
    // GONE keeps id 1 although deleted, so there are three ids but two live tags, and F is id 2.
    // Asking for id 1 answers 6, for id 3, past the end, 5. 4294967295 is the probe's own starting
    // value, left when a lookup fails.
    EXPECT_EQ(h.probe_out(1),
              (std::vector<std::string>{"0 3 2", "0 NAME 1 6 4", "6  0 0 0", "0 F 0 3 0",
                                        "5  0 0 0", "0 0", "4 4294967295", "0 0", "0 0",
                                        "4 4294967295", "0 0", "4 4294967295"}));
}

TEST(HostTags, CookByFormatAndOfflineFlag) {
    HostRun h;
    h.config("tag S type=0 driver=1 address=a\ntag U type=1 driver=1 address=b\n"
             "tag D type=6 driver=1 address=c\ntag R type=3 driver=1 address=d\n"
             "tag L type=4 driver=1 address=e\n");
    h.probe(1, "cook S FFFF0000\ncook U FFFF0000\ncook D 00010000\ncook R 40200000\n"
               "cook L FFFFFFFE\nsetflag S\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nget S\nget U\n"), 0) << h.errors();
    // Types 0 and 1 take the upper half of the raw word, signed and unsigned: FFFF0000 gives -1
    // and 65535. 40200000 is the bit pattern of the float 2.5.
    EXPECT_EQ(h.probe_out(1),
              (std::vector<std::string>{"0 -1", "0 65535", "0 1", "0 2.5", "0 -2", "0"}));
    auto r = h.replies();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2], "OK 0 0 1");
    EXPECT_EQ(r[3], "OK 0 1 0");
}

TEST(HostTags, WaitForAValue) {
    HostRun h;
    h.config("tag T type=3 driver=1 address=a\n");
    // The value stays 4.5, so the second wait runs out and the whole run exits with 1.
    EXPECT_EQ(h.run("set T 4.5\nwait value T 4.5 100\nwait value T 1 20\n"), 1);
    auto r = h.replies();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], "OK");
    EXPECT_EQ(r[2], "ERR 1 timed out");
}
