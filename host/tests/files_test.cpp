// Environment, folders, user name, lists, image zone files, users,
// utilities and the error log, as the plug-in and the console use them.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

#include "host_run.h"

using hosttest::HostRun;

namespace {

// Checks host services from both sides: what the plug-in gets from its calls and what the console
// replies or leaves on disk. Each test writes its configuration and probe files before
// HostRun::run, because brxhost reads them during that run. The script's coldstart gives the
// plug-in its client, and op 17 then works through probe1.txt, so coldstart has to come first. The
// answers return in probe order, which is why whole vectors are compared. The image test reads the
// file itself through u32_at, which copies four bytes at any alignment and needs at least four
// left after the offset.
uint32_t u32_at(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace

TEST(HostFiles, EnvironmentFoldersAndUserName) {
    HostRun h;
    h.config("env ALARM_COMMERRXDI_SEVERITY 0x20\nenv ALARM_COMMERRXDI_FAMILY \"LONG FAMILY\"\n"
             "user operator\n");
    // The number after the key is the buffer size given to the host. "0x20" needs five bytes with
    // its terminator, so 11 fits and 4 answers 7. The lower-case key must still find the
    // upper-case entry, and LATER exists only through the script's env set.
    h.probe(1, "env ALARM_COMMERRXDI_SEVERITY 11\nenv ALARM_COMMERRXDI_SEVERITY 4\n"
               "env NOPE 11\nenv alarm_commerrxdi_family 261\nenv LATER 11\npath 4\npath 8\n"
               "macrofile\nusername\nmacrosdef\n");
    EXPECT_EQ(h.run("coldstart\nenv set LATER yes\nop 17\n"), 0) << h.errors();
    std::string dir = h.dir() + "/";
    // Path kind 4 has no extension, yet the probe still writes its separator, hence the blank at
    // the end of that line.
    EXPECT_EQ(h.probe_out(1),
              (std::vector<std::string>{"0 0x20", "7 ", "4 ", "0 LONG FAMILY", "0 yes",
                                        "0 " + dir + " ", "0 " + dir + "images/ img",
                                        "0 " + dir + "brxmacro", "0 operator", "1"}));
    HostRun nobody;
    nobody.probe(1, "username\n");
    EXPECT_EQ(nobody.run("coldstart\nop 17\n"), 0);
    // The probe fills its name buffer with "user" before the call, so without a configured user
    // the answer is code 4 beside that default.
    EXPECT_EQ(nobody.probe_out(1), std::vector<std::string>{"4 user"});
}

TEST(HostFiles, ListsComeBackInFileOrder) {
    HostRun h;
    h.config("access-group 3 Operators\naccess-group 1 Admins\nalert-group 7 Night\n"
             "window PLANT.YKP\nwindow OVERVIEW\nsublevel L2\nsublevel L1\nimage plan\n"
             "image hall\n");
    h.probe(1, "list access\nlist alert\nlist windows\nlist sublevels\nlist images\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0) << h.errors();
    // Each line is the count, then value:name pairs. Group 3 stays ahead of 1 and L2 ahead of L1,
    // so sorting in the host would fail here.
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"2 3:Operators,1:Admins", "1 7:Night",
                                                        "2 0:PLANT.YKP,0:OVERVIEW", "2 0:L2,0:L1",
                                                        "2 0:plan,0:hall"}));
    HostRun empty;
    empty.probe(1, "list access\nlist alert\nlist windows\nlist sublevels\nlist images\n");
    EXPECT_EQ(empty.run("coldstart\nop 17\n"), 0);
    EXPECT_EQ(empty.probe_out(1), std::vector<std::string>(5, "0"));
}

TEST(HostFiles, ImageZoneFilesFollowTheVersionsRecordSize) {
    struct Case {
        uint32_t version, record;
    } cases[] = {{703, 45}, {910, 189}, {800, 125}, {500, 28}};
    for (const Case& c : cases) {
        HostRun h;
        h.config("image plan version=" + std::to_string(c.version) + " zones=A,B,C\n");
        EXPECT_EQ(h.run("quit\n"), 0) << h.errors();
        std::string bytes = plxtest::slurp(h.file("images/plan.img"));
        // The last header field read below starts at byte 20 and ends at byte 23, so 24 bytes must
        // exist first.
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(u32_at(bytes, 0), c.version);
        uint32_t table = u32_at(bytes, 16), length = u32_at(bytes, 20);
        // The zone table must end exactly at the end of the file; this also bounds the reads that
        // follow.
        ASSERT_EQ(bytes.size(), table + length);
        // Two bytes of count precede the records: version 703 gives 2 + 3 * 45 = 137, version 910
        // gives 2 + 3 * 189 = 569.
        EXPECT_EQ(length, 2 + 3 * c.record);
        EXPECT_EQ(static_cast<unsigned char>(bytes[table]), 3);
        EXPECT_EQ(bytes[table + 1], 0);
        const char* names[] = {"A", "B", "C"};
        // Record i starts at table + 2 + i * record, so a wrong record size already misplaces "B".
        // The names are compared as C strings and so must be terminated inside their records.
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_STREQ(bytes.data() + table + 2 + i * c.record, names[i]) << c.version;
    }
}

TEST(HostFiles, UsersAreHashedAndChecked) {
    HostRun h;
    h.write("users", "gone:$y$j9T$xx$yy:disabled\n");
    ::chmod(h.file("users").c_str(), 0600);
    h.probe(1, "login op secret\nlogin op wrong\nlogin nobody secret\nlogin gone x\n"
               "isadmin op\nisadmin plain\n");
    EXPECT_EQ(h.run("users add op secret admin\nusers add plain pw\ncoldstart\nop 17\n",
                    {"--users", h.file("users")}),
              0)
        << h.errors();
    // The codes separate a wrong password (-1005), an unknown user (-1006) and a disabled one
    // (-1008); the last two answers are the administrator flags.
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"0", "-1005", "-1006", "-1008", "1", "0"}));
    std::string file = plxtest::slurp(h.file("users"));
    EXPECT_EQ(file.find("secret"), std::string::npos);
    EXPECT_NE(file.find("op:$y$"), std::string::npos) << file;
    struct stat st {};
    ASSERT_EQ(::stat(h.file("users").c_str(), &st), 0);
    // The host has added two users to the file by now, and the owner-only mode must have survived
    // that.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(plxtest::slurp(h.file("replies.txt")).find("secret"), std::string::npos);
}

TEST(HostFiles, Utilities) {
    HostRun h;
    // The cases fix the edges of matching: case counts, so b? misses B1, and a star may stand for
    // nothing, so a*b matches ab. cbf43926 is the well-known CRC-32 check value for 123456789.
    h.probe(1, "match \"Boiler*\" \"Boiler 1\"\nmatch b? B1\nmatch *a*b?c \"xxaxbzc\"\n"
               "match a*b ab\nmatch a*b ba\nmatch \"\" \"\"\ncrc 123456789\n"
               "lstestr \"x <MAC1> y\"\nlstestr \"no name\"\n");
    EXPECT_EQ(h.run("coldstart\nop 17\n"), 0) << h.errors();
    EXPECT_EQ(h.probe_out(1), (std::vector<std::string>{"1", "0", "1", "1", "0", "1", "cbf43926",
                                                        "4 MAC1", "-1 "}));
}

TEST(HostFiles, ErrorLogLinesKeepTheProcessRunning) {
    HostRun h;
    h.probe(1, "errlog first\nerrlog second\n");
    EXPECT_EQ(h.run("coldstart\nop 17\nwait errlog \"probe second 7\" 100\nerrlog\nwarmstart\n"), 0)
        << h.errors();
    auto r = h.replies();
    // coldstart, op 17 and wait give one reply each, errlog gives its count and two lines, and
    // warmstart gives the seventh, which shows that commands still run after the errors.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[3], "OK 2");
    // "- YYYY-MM-DD hh:mm:ss.mmm<TAB>32<TAB>probe first 7"
    ASSERT_GE(r[4].size(), 26u);
    // The "- " prefix takes two characters and the date ten, so the blank is at 12, the point at
    // 21 and the first tab at 25.
    EXPECT_EQ(r[4][12], ' ');
    EXPECT_EQ(r[4][21], '.');
    EXPECT_EQ(r[4].substr(25), "\t32\tprobe first 7");
    EXPECT_EQ(r[5].substr(25), "\t32\tprobe second 7");
}
