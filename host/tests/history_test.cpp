// History files: records written and read back byte for byte, across runs.
#include <gtest/gtest.h>

#include <cstring>

#include "host_run.h"

using hosttest::HostRun;

namespace {

// Writes history records through the plug-in's histwrite and histread probes and compares them as
// hex text, within one run, across two runs and against the file on disk. The words helper splits
// an answer at blanks so that tests can index it: histwrite gives code, count and hex, histread
// gives code, count, record length, reopen flag and hex. An empty result has no hex word, so only
// the earlier words may be indexed then.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

} // namespace

TEST(HostHistory, RecordsReadBackByteForByteAlsoAfterARestart) {
    HostRun h;
    h.config("tag A type=3 driver=1 address=a\ntag B type=3 driver=1 address=b\n");
    // B's record at 1500 falls between A's times, yet the query for A must return three records
    // and 0.yfq must hold exactly three.
    h.probe(1, "histwrite A 1000 1.5 2000 -2.25 3000 1e300\nhistwrite B 1500 9\n"
               "histread A 0 4000000000\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0) << h.errors();
    auto p = h.probe_out(1);
    ASSERT_EQ(p.size(), 3u);
    auto written = words(p[0]);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], "0");
    EXPECT_EQ(written[1], "3");
    // Two hex digits stand for each byte, so three records of 276 bytes make 1656 characters.
    EXPECT_EQ(written[2].size(), 3u * 276 * 2);
    auto read = words(p[2]);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], "0");
    EXPECT_EQ(read[1], "3");
    EXPECT_EQ(read[2], "276");
    // This flag says that reopening the handle started the reading again at the first record.
    EXPECT_EQ(read[3], "1");
    EXPECT_EQ(read[4], written[2]);
    // The double lies at byte 12 of each record.
    double v = 0;
    std::string bytes = plxtest::slurp(h.file("history/0.yfq"));
    ASSERT_EQ(bytes.size(), 3u * 276);
    // Skipping one record of 276 bytes leads to the second, the one written for time 2000 with
    // -2.25.
    std::memcpy(&v, bytes.data() + 276 + 12, 8);
    EXPECT_EQ(v, -2.25);

    // The plug-in counts operations 17 from 1 again in a new process, so the second run needs a
    // new probe1.txt.
    h.probe(1, "histread A 0 4000000000\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nhistory A\n"), 0) << h.errors();
    EXPECT_EQ(words(h.probe_out(1)[0])[4], written[2]);
    auto r = h.replies();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[2], "OK 3");
    EXPECT_EQ(r[4], "- time=2000 ms=0 kind=2 value=-2.25");
}

TEST(HostHistory, QueryWindowSelectsByTime) {
    HostRun h;
    h.config("tag A type=3 driver=1 address=a\n");
    h.probe(1, "histwrite A 1000 1 2000 2 3000 3\nhistread A 1500 3000\nhistread A 3001 9000\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nhistory A 1000 2000\n"), 0) << h.errors();
    auto p = h.probe_out(1);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(words(p[1])[1], "2");
    // The window 1500 to 3000 includes its upper end and drops only the record at 1000, so the hex
    // must equal what was written minus its first 552 characters.
    EXPECT_EQ(words(p[1])[4], words(p[0])[2].substr(276 * 2));
    EXPECT_EQ(words(p[2])[1], "0");
    EXPECT_EQ(h.replies()[2], "OK 2");
}

TEST(HostHistory, TornRecordAtTheEndIsLeftOut) {
    HostRun h;
    h.config("tag A type=3 driver=1 address=a\n");
    h.probe(1, "histwrite A 1000 1\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0);
    // Seven bytes cannot make a record of 276, so the count must stay at 1. The temporary stream
    // closes at the end of the statement, before the next run reads the file.
    std::ofstream(h.file("history/0.yfq"), std::ios::app | std::ios::binary) << "partial";
    EXPECT_EQ(h.run("history A\n"), 0);
    EXPECT_EQ(h.replies()[0], "OK 1");
}
