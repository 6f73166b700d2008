// The history transfer's files and conversions: the private-profile file,
// the ODBC logger backup files, time stamps and record conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "HistoryRecords.h"
#include "OdbcBackup.h"
#include "ProfileFile.h"
#include "history_folder.h"
#include "plx_testenv.h"
#include "scripted_trend_devices.h"

namespace {

namespace fs = std::filesystem;

// Binary mode returns the line ends as they were written, carriage returns included. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using ProfileFileTest = InHistoryFolder;
using OdbcBackupTest = InHistoryFolder;
using HistoryRecordsTest = InHistoryFolder;

// The record is cleared first, so the members not set here are zero and not leftovers of the
// stack.
BRX_HIST_REC HostRecord(uint32_t tag, uint32_t time, uint16_t ms, double value) {
    BRX_HIST_REC r;
    std::memset(&r, 0, sizeof r);
    r.tagId = tag;
    r.time = time;
    r.milliseconds = ms;
    r.kind = BRX_HIST_KIND_VALUE;
    r.value = value;
    return r;
}

// The folder is looked up below the current one, and a missing folder counts as no files.
// Directory order is unspecified, so the callers check for a single file before using the first.
std::vector<fs::path> BackupFiles() {
    std::vector<fs::path> files;
    if (fs::exists("ODBC_Backup"))
        for (const auto& entry : fs::directory_iterator("ODBC_Backup"))
            files.push_back(entry.path());
    return files;
}

} // namespace

TEST_F(ProfileFileTest, SectionsAndKeysCompareWithoutCaseAndValuesAreCutAt40) {
    // The text mixes both kinds of line end, blanks around an equals sign, a remark, a key given
    // twice and a line without an equals sign, and none of them may make the load fail.
    std::ofstream("p.ini") << "[HistoryManager]\r\nLastTransferTime = 01/02/2003 04:05:06.007\r\n"
                              "; a remark\n[Trend Position]\nTL1=" +
                                  std::string(50, 'x') + "\nTL1=second\nno equals sign\n";
    CProfileFile file;
    ASSERT_TRUE(file.Load("p.ini"));
    EXPECT_EQ(file.Get("historymanager", "lasttransfertime"), "01/02/2003 04:05:06.007");
    // The value of 50 characters is cut to 40, and the first of the two TL1 lines wins.
    EXPECT_EQ(file.Get("TREND POSITION", "tl1"), std::string(40, 'x'));
    EXPECT_FALSE(file.Get("Trend position", "TL2"));
    EXPECT_FALSE(file.Get("Other", "TL1"));
}

TEST_F(ProfileFileTest, SetKeepsOtherEntriesAndSaveReplacesTheFileWhole) {
    std::ofstream("p.ini") << "[A]\nk=1\n[B]\nother=2\n";
    CProfileFile file;
    ASSERT_TRUE(file.Load("p.ini"));
    // The entry is found in spite of the other case, and the spelling in the file is kept, so the
    // result is k=3 under [A].
    file.Set("a", "K", "3");
    // An unknown section is added at the end. The line break is saved as a blank, because a real
    // one would split the entry into two lines.
    file.Set("C", "new", "line\nbreak");
    ASSERT_TRUE(file.Save("p.ini"));
    EXPECT_EQ(ReadAll("p.ini"), "[A]\nk=3\n[B]\nother=2\n[C]\nnew=line break\n");
    // The test has this folder to itself, so any other name in it was left by the save.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename(), "p.ini") << "a temporary file was left";
    CProfileFile missing;
    // A failed load leaves an object that can still be asked and has no entries.
    EXPECT_FALSE(missing.Load("none.ini"));
    EXPECT_FALSE(missing.Get("A", "k"));
}

TEST_F(ProfileFileTest, EmptyKeysAreKeysLikeAnyOther) {
    // Two empty keys follow the rule for doubled keys: the first value is read, and the second is
    // not saved again.
    std::ofstream("p.ini") << "[s]\n=a\n=b\n[t]\nk=1\n";
    CProfileFile file;
    ASSERT_TRUE(file.Load("p.ini"));
    EXPECT_EQ(file.Get("s", ""), "a");
    // The empty key of section s must not be found from section t.
    EXPECT_FALSE(file.Get("t", ""));
    file.Set("t", "", "c");
    // An empty section name is a section as well and is saved as [] at the end.
    file.Set("", "", "d");
    ASSERT_TRUE(file.Save("p.ini"));
    EXPECT_EQ(ReadAll("p.ini"), "[s]\n=a\n[t]\nk=1\n=c\n[]\n=d\n");
}

// Forty thousand keys, as a site's trend positions grow: loading, reading
// and changing every key take well under the seconds that a scan per key
// took, and the file is saved in its order.
TEST_F(ProfileFileTest, ManyKeysLoadLookUpAndSaveInLinearTime) {
    constexpr int kKeys = 40000;
    std::string text = "[Trend position]\n";
    std::string changed = text;
    for (int i = 0; i < kKeys; ++i) {
        text += "1200:Trend " + std::to_string(i) + "=01/06/2024 10:00:00.000\n";
        changed += "1200:Trend " + std::to_string(i) + "=02/06/2024 10:00:00.000\n";
    }
    std::ofstream("p.ini") << text;
    // The clock starts after the file is written, and it is read again before the save, so the
    // limit covers loading, 40000 reads and 40000 changes.
    const auto began = std::chrono::steady_clock::now();
    CProfileFile file;
    ASSERT_TRUE(file.Load("p.ini"));
    for (int i = 0; i < kKeys; ++i) {
        // The key is asked for in another case than the file's, so the lookup has to ignore case
        // at full size too.
        const std::string key = "1200:TREND " + std::to_string(i);
        ASSERT_EQ(file.Get("trend POSITION", key), "01/06/2024 10:00:00.000") << key;
        file.Set("Trend position", key, "02/06/2024 10:00:00.000");
    }
    // With a scan per key, the reads alone would need about 40000 times 20000, or 800 million,
    // comparisons.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    ASSERT_TRUE(file.Save("p.ini"));
    // A plain comparison is used because EXPECT_EQ would print both texts, each over a megabyte,
    // on a failure.
    EXPECT_TRUE(ReadAll("p.ini") == changed) << "the keys were not kept in their order";
}

TEST_F(OdbcBackupTest, ABufferOfTwoRecordsAppendsOneBlockWithCrLfLines) {
    const BRX_HIST_REC records[] = {HostRecord(7, 1000, 120, 21.5), HostRecord(7, 1001, 0, 22)};
    ASSERT_TRUE(BackUpHistoryRecords(records, 2, "T1"));
    const auto files = BackupFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // A search from the end that may start only at position 0 tests for a prefix.
    EXPECT_EQ(name.rfind("odbc_logger_backup_", 0), 0u) << name;
    EXPECT_EQ(files[0].extension(), ".txt");
    // The second line is the number of records. Each record then has its own line with the name,
    // value, tag id, time, kind and milliseconds, and 22 is written without decimals.
    EXPECT_EQ(ReadAll(files[0]),
              "1\r\n2\r\nNULL T1 21.5 7 1000 2 120\r\nNULL T1 22 7 1001 2 0\r\n");
}

TEST_F(OdbcBackupTest, ValuesReadBackExactlyAndLongNamesAreCut) {
    const std::string longName(40, 'N');
    // These values show the number format. Six digits, the default of a stream, would turn
    // 1234567.8 into 1.23457e+06, and a fixed 17 digits would turn 0.1 into 0.10000000000000001.
    const BRX_HIST_REC records[] = {HostRecord(1, 5, 0, 1234567.8), HostRecord(1, 6, 0, 0.1),
                                    HostRecord(1, 7, 0, -3e-20)};
    ASSERT_TRUE(BackUpHistoryRecords(records, 3, longName));
    const auto files = BackupFiles();
    ASSERT_EQ(files.size(), 1u);
    // A name of 40 characters is cut to 31.
    const std::string cut(31, 'N');
    EXPECT_EQ(ReadAll(files[0]), "1\r\n3\r\nNULL " + cut + " 1234567.8 1 5 2 0\r\nNULL " + cut +
                                     " 0.1 1 6 2 0\r\nNULL " + cut + " -3e-20 1 7 2 0\r\n");
}

TEST_F(OdbcBackupTest, NoRecordsWriteNoFileAndTheQueueEmptiesInOrder) {
    EXPECT_FALSE(BackUpHistoryRecords(nullptr, 0, "T1"));
    EXPECT_TRUE(BackupFiles().empty());

    BACKUP_REC r;
    std::memset(&r, 0, sizeof r);
    CBackupQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    queue.Push(std::make_unique<CBackupBlock>(&r, 1));
    // A block without records is allowed and takes its place in the queue like any other.
    queue.Push(std::make_unique<CBackupBlock>(nullptr, 0));
    // The block with one record was pushed first and comes out first, which leaves the empty block
    // for WriteTo.
    EXPECT_EQ(queue.Pop()->Count(), 1u);
    std::ostringstream out;
    EXPECT_TRUE(queue.WriteTo(out));
    // The 0 is the record count of the block that was left. Writing also takes the block out of
    // the queue.
    EXPECT_EQ(out.str(), "1\r\n0\r\n");
    EXPECT_TRUE(queue.IsEmpty());
    // An empty queue gives a null pointer, so a caller can pop until it gets one.
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST_F(OdbcBackupTest, NothingIsWrittenWhenTheCurrentFolderIsGone) {
    const fs::path gone = dir_.path().string() + "/gone";
    fs::create_directory(gone);
    // A process may stay in a folder that is then removed. The current folder has no path any
    // more, so asking for it fails.
    ASSERT_EQ(chdir(gone.c_str()), 0);
    fs::remove(gone);
    const BRX_HIST_REC record = HostRecord(1, 2, 0, 3);
    std::string folder = "unchanged";
    EXPECT_FALSE(COdbcBackup::GetFolder(folder));
    // On failure the caller's string is emptied and does not keep its old text.
    EXPECT_EQ(folder, "");
    EXPECT_FALSE(BackUpHistoryRecords(&record, 1, "T1"));
    // The test goes back first, because BackupFiles looks below the current folder.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    EXPECT_TRUE(BackupFiles().empty());
}

TEST_F(HistoryRecordsTest, EachDatumBecomesTheHostsDouble) {
    const PELORIX_DATE_TIME at = ScriptedStamp(2024, 3, 1, 12, 30, 15, 42);
    struct Case {
        uint32_t type;
        uint32_t raw;
        double value;
    };
    // The same raw bits are read by type: 0xFFFFFFFF is -1 as an enumeration and 4294967295 as
    // unsigned, while 0xFFFFFFFE is -2 as signed. Types without a numeric value give 0 whatever
    // the raw bits are.
    const Case cases[] = {
        {PELORIX_LOG_BOOL, 1, 1.0},
        {PELORIX_LOG_ENUM, 0xFFFFFFFF, -1.0},
        {PELORIX_LOG_SIGNED, 0xFFFFFFFE, -2.0},
        {PELORIX_LOG_UNSIGNED, 0xFFFFFFFF, 4294967295.0},
        {PELORIX_LOG_STATUS, 0xFFFFFFFF, 0.0},
        {PELORIX_LOG_BIT_STRING, 5, 0.0},
        {PELORIX_LOG_NULL, 5, 0.0},
        {PELORIX_LOG_FAILURE, 5, 0.0},
        {PELORIX_LOG_TIME_CHANGE, 5, 0.0},
        {PELORIX_LOG_ANY, 5, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogRecordValue(ScriptedRecord(at, c.type, c.raw)), c.value) << c.type;
    EXPECT_EQ(LogRecordValue(ScriptedRealRecord(at, 21.25)), 21.25);

    const BRX_HIST_REC host = ToHostRecord(ScriptedRealRecord(at, 21.25), 9);
    // The record is checked byte by byte because its layout counts, not just its members: tag id
    // at 0, time at 4, milliseconds at 8, kind at 10 and value at 12, with no padding before the
    // double.
    uint8_t bytes[sizeof host];
    std::memcpy(bytes, &host, sizeof host);
    uint32_t u32 = 0;
    std::memcpy(&u32, bytes, 4);
    EXPECT_EQ(u32, 9u);
    std::memcpy(&u32, bytes + 4, 4);
    EXPECT_EQ(u32, 1709296215u); // 2024-03-01 12:30:15 UTC
    uint16_t u16 = 0;
    std::memcpy(&u16, bytes + 8, 2);
    // The stamp counts hundredths of a second, so 42 becomes 420 milliseconds.
    EXPECT_EQ(u16, 420);
    std::memcpy(&u16, bytes + 10, 2);
    EXPECT_EQ(u16, 2);
    double value = 0;
    std::memcpy(&value, bytes + 12, 8);
    EXPECT_EQ(value, 21.25);
    // The rest of the record after the value must be zero, not whatever was in memory.
    for (size_t i = 20; i < sizeof bytes; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(HistoryRecordsTest, TimeTextsAndComparison) {
    const PELORIX_DATE_TIME at = ScriptedStamp(2024, 3, 1, 2, 3, 4, 56);
    // The day comes before the month, and 56 hundredths are written as .560.
    EXPECT_EQ(FormatHistoryTime(at), "01/03/2024 02:03:04.560");
    const auto back = ParseHistoryTime("01/03/2024 02:03:04.560");
    ASSERT_TRUE(back);
    EXPECT_EQ(CompareDateTime(*back, at), 0);
    EXPECT_FALSE(ParseHistoryTime(""));
    EXPECT_FALSE(ParseHistoryTime("01/03/2024"));
    // An hour outside the clock's range is refused, not carried over into days.
    EXPECT_FALSE(ParseHistoryTime("01/03/2024 99999:00:00.000"));
    EXPECT_EQ(FormatHistoryTime(PELORIX_DATE_TIME{}), "");

    // Each stamp is later in one field, from the year down to the hundredths, while the fields
    // below it are equal or smaller. A comparison that looked at a lower field first would get the
    // order wrong.
    const PELORIX_DATE_TIME later[] = {
        ScriptedStamp(2025, 1, 1, 0, 0, 0),    ScriptedStamp(2024, 4, 1, 0, 0, 0),
        ScriptedStamp(2024, 3, 2, 0, 0, 0),    ScriptedStamp(2024, 3, 1, 3, 0, 0),
        ScriptedStamp(2024, 3, 1, 2, 4, 0),    ScriptedStamp(2024, 3, 1, 2, 3, 5),
        ScriptedStamp(2024, 3, 1, 2, 3, 4, 57)};
    for (const PELORIX_DATE_TIME& l : later) {
        EXPECT_GT(CompareDateTime(l, at), 0) << FormatHistoryTime(l);
        EXPECT_LT(CompareDateTime(at, l), 0) << FormatHistoryTime(l);
    }
    PELORIX_DATE_TIME otherDay = at;
    // The weekday takes no part in the comparison, so two stamps that differ only there are equal.
    otherDay.Date.DayOfWeek = 3;
    EXPECT_EQ(CompareDateTime(otherDay, at), 0);

    HistorySystemTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 18;
    t.hour = 1;
    t.minute = 2;
    t.second = 3;
    // This type holds true milliseconds, so 45 is written as .045 and read back as 45, not rounded
    // to hundredths.
    t.milliseconds = 45;
    EXPECT_EQ(FormatHistoryTime(t), "18/12/2026 01:02:03.045");
    const auto parsed = ParseHistorySystemTime("18/12/2026 01:02:03.045");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->milliseconds, 45);
    EXPECT_EQ(parsed->day, 18);
}

TEST_F(HistoryRecordsTest, BoundsAbsoluteAndRelative) {
    const time_t now = 1709296215; // 2024-03-01 12:30:15 UTC
    HistoryBound absolute;
    absolute.date = 1700000000;         // 2023-11-14 22:13:20
    // An absolute bound takes only the day from its date. The 22:13:20 in it is dropped, and 18061
    // seconds after midnight give 05:01:01.
    absolute.timeOfDay = 3600 * 5 + 61; // 05:01:01
    EXPECT_EQ(FormatHistoryTime(HistoryBoundTime(absolute, now)), "14/11/2023 05:01:01.000");

    HistoryBound twoDaysBack;
    twoDaysBack.relative = 1;
    twoDaysBack.relativeDay = 2;
    twoDaysBack.timeOfDay = 0;
    HistoryBound nowBound = twoDaysBack;
    nowBound.relativeDay = 0;
    // Two days before 1 March 2024 is 28 February, since that year has a 29th. The time of day
    // stays that of now.
    EXPECT_EQ(FormatHistoryTime(HistoryBoundTime(twoDaysBack, now)), "28/02/2024 12:30:15.000");
    EXPECT_EQ(FormatHistoryTime(HistoryBoundTime(nowBound, now)), "01/03/2024 12:30:15.000");
    HistoryBound withTime = nowBound;
    // In a relative bound the time of day is taken off as well: 3723 seconds are 01:02:03, and
    // 12:30:15 less that is 11:28:12.
    withTime.timeOfDay = 3600 + 120 + 3;
    EXPECT_EQ(FormatHistoryTime(HistoryBoundTime(withTime, now)), "01/03/2024 11:28:12.000");
}
