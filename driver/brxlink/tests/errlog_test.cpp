// The driver log: sessions, the move into the history, the size limits, the
// line format and the level.
#include <gtest/gtest.h>

#include <regex>

#include "BrxBAC_ErrLog.h"
#include "client_test_support.h"

namespace {

using brxtest::count;

// The size limits of the log are given in megabytes, so a limit of 1 is compared with this number
// of octets.
constexpr size_t kMegabyte = size_t{1} << 20;

TEST(DriverLog, NewSessionMovesTheOldLogIntoTheHistory) {
    brxtest::WorkDir dir;
    {
        // The inner block ends the session: the end line is written when the log object is
        // destroyed, so the file is complete when it is read below.
        CBrxBAC_ErrLog log;
        log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, "first session line");
    }
    const std::string first = dir.read("BACnet.log");
    EXPECT_EQ(count(first, "=== Start session ==="), 1u);
    EXPECT_EQ(count(first, "=== End session ====="), 1u);
    {
        CBrxBAC_ErrLog log;
        // The move happens while the new log is being made and takes the whole old file, both
        // session lines included.
        EXPECT_EQ(dir.read("BACnetHis.log"), first);
        const std::string current = dir.read("BACnet.log");
        EXPECT_EQ(count(current, "=== Start session ==="), 1u);
        EXPECT_EQ(current.find("first session line"), std::string::npos);
    }
}

TEST(DriverLog, LineFormatTypesAndLevels) {
    brxtest::WorkDir dir;
    brxtest::StderrCapture err;
    CBrxBAC_ErrLog log;
    // Type 7 is none of the known types and is written as ERR.
    log.Log(0, 0xFFFF, 7, 0, "odd type");
    log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kWarning, 0, "a warning");
    // The first argument is the level of detail. By default 0 and 1 are written and 2 is left out.
    log.Log(2, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, "too detailed");
    log.Log(1, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, std::string(2000, 'x').c_str());
    log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, "after the long one");
    const std::string text = dir.read("BACnet.log");
    const std::regex line(
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}\t\[\d{4,}:\d{4,}\]\tERR\todd type\n)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_NE(text.find("\tWAR\ta warning\n"), std::string::npos);
    EXPECT_EQ(text.find("too detailed"), std::string::npos);
    // The text is cut at 982 characters; a line that still passes 1023
    // characters (process or thread numbers above 9999) is cut at its end
    // but keeps its line feed.
    const size_t longLine = text.find("\tINF\txxxx");
    ASSERT_NE(longLine, std::string::npos) << text;
    const size_t end = text.find('\n', longLine);
    EXPECT_EQ(text.find(std::string(983, 'x')), std::string::npos);
    // Counting from the line feed before the line to the one that ends it gives the length with
    // its own line feed, which may be 1023 at most.
    EXPECT_LE(end - text.rfind('\n', longLine), 1023u);
    EXPECT_NE(text.find("\tINF\tafter the long one\n"), std::string::npos);
    // Standard error gets a copy of the line, so the capture has to start before the log is used.
    EXPECT_NE(err.text().find("\tERR\todd type\n"), std::string::npos);
}

// Fills the log with lines of its own until it holds at least size octets.
void fill_to(CBrxBAC_ErrLog& log, const brxtest::WorkDir& dir, size_t size) {
    const std::string text(900, 'f');
    // A megabyte needs fewer than 1200 such lines, so the bound of 5000 only ends the loop when
    // the file does not grow.
    for (int i = 0; i < 5000 && std::filesystem::file_size(dir.file("BACnet.log")) < size; ++i)
        log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, text.c_str());
}

TEST(DriverLog, TheLineThatPassesTheLimitStartsTheEmptiedLog) {
    brxtest::WorkDir dir;
    CBrxBAC_ErrLog log;
    log.SetLogSizeLimit(true, 1);
    // Filling stops with less than one line written past this size, which leaves between 2000 and
    // 3000 octets below the limit.
    fill_to(log, dir, kMegabyte - 3000);
    ASSERT_LT(std::filesystem::file_size(dir.file("BACnet.log")), kMegabyte - 2000);
    // Lines that still fit stay; the one past the limit moves the log.
    const std::string big(900, 'b');
    // Four lines of more than 900 octets are enough to pass the limit from here. A file of 2000
    // octets or less shows that the log has moved, and the loop stops before a second line
    // follows.
    for (int i = 0; i < 5 && std::filesystem::file_size(dir.file("BACnet.log")) > 2000; ++i)
        log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, big.c_str());
    const std::string current = dir.read("BACnet.log");
    ASSERT_LT(current.size(), 1100u);
    EXPECT_NE(current.find(big), std::string::npos);
    // A move caused by the size does not begin a session, so the emptied log has no start line and
    // the history keeps it.
    EXPECT_EQ(current.find("=== Start session ==="), std::string::npos);
    const std::string history = dir.read("BACnetHis.log");
    EXPECT_LE(history.size(), kMegabyte);
    // The history is short of the limit by less than the one line that did not fit.
    EXPECT_GT(history.size(), kMegabyte - 1100);
    EXPECT_NE(history.find("=== Start session ==="), std::string::npos);
}

TEST(DriverLog, WithoutHistoryTheLogIsEmptiedWithoutACopy) {
    brxtest::WorkDir dir;
    CBrxBAC_ErrLog log;
    log.EnableHisLog(false);
    // With the history switched off the move still empties the log, and its lines are lost.
    log.MoveLogToHis();
    EXPECT_EQ(dir.read("BACnet.log"), "");
    EXPECT_EQ(dir.read("BACnetHis.log").find("=== Start session ==="), std::string::npos);
}

TEST(DriverLog, TheHistoryLimitEmptiesTheHistoryFirst) {
    brxtest::WorkDir dir;
    // Ten octets below a megabyte, the history has no room for even one more line. The letter h
    // marks the old contents, so the text logged in this test must not contain an h.
    dir.write("BACnetHis.log", std::string(kMegabyte - 10, 'h'));
    CBrxBAC_ErrLog log;
    // The start moved with the defaults: no history limit.
    EXPECT_EQ(std::filesystem::file_size(dir.file("BACnetHis.log")), kMegabyte - 10);
    log.SetHisLogSizeLimit(true, 1);
    log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, "carried over");
    // The old history and the log together would pass the limit, so the history is emptied before
    // the log is added, and the newest lines survive.
    log.MoveLogToHis();
    const std::string history = dir.read("BACnetHis.log");
    EXPECT_EQ(history.find('h'), std::string::npos);
    EXPECT_NE(history.find("carried over"), std::string::npos);
}

TEST(DriverLog, AnUnopenableLogStillReachesStandardError) {
    brxtest::WorkDir dir;
    // A directory of that name makes opening the log fail. It has to be there before the log
    // object is made, and the log must leave it in place.
    std::filesystem::create_directory(dir.file("BACnet.log"));
    brxtest::StderrCapture err;
    CBrxBAC_ErrLog log;
    log.Log(0, 0xFFFF, CBrxBAC_ErrLog::kError, 0, "nowhere to write");
    EXPECT_NE(err.text().find("\tERR\tnowhere to write\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("BACnet.log")));
}

} // namespace
