// dmq.ini: the bytes written for the defaults, round trips, older versions
// and damaged files written by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

#include "AllPropPages.h"
#include "plx_testenv.h"

namespace {

// A fixed time for the history bounds, so that the expected bytes can be written down in advance.
constexpr time_t kFixedTime = 1700000000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Four bytes, lowest first, whatever the byte order of the machine: 0x1FFF becomes FF 1F 00 00.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<char>(v >> (8 * i));
    }
    return s;
}

// A record is its tag, the length of its data and the data, so an empty one takes 8 bytes. The
// length does not count those 8 bytes.
std::string Record(uint32_t tag, const std::string& data) {
    return U32(tag) + U32(static_cast<uint32_t>(data.size())) + data;
}

// The short text form, a single length byte before the characters. It holds for up to 254
// characters, because a first byte of 0xFF announces a longer form; the texts passed here are far
// shorter.
std::string ShortText(const std::string& t) {
    return std::string(1, static_cast<char>(t.size())) + t;
}

// Both history bounds are overwritten with the fixed time; the other members keep the values their
// own defaults give them, which the exact-bytes test then spells out.
AllPropPages Defaults() {
    AllPropPages pages;
    pages.history.start = {0, kFixedTime, kFixedTime, 0};
    pages.history.end = {0, kFixedTime, kFixedTime, 0};
    return pages;
}

// The tests call this inside EXPECT_TRUE. EXPECT_EQ compares inside gtest's own namespace, where
// an operator from this unnamed namespace would not be found.
bool operator==(const HistoryBound& a, const HistoryBound& b) {
    return a.relative == b.relative && a.date == b.date && a.timeOfDay == b.timeOfDay &&
           a.relativeDay == b.relativeDay;
}

// The path is built from the folder, so dir_ has to stay declared before path_. Each test gets a
// new fixture and with it a new folder.
class DmqIni : public ::testing::Test {
protected:
    plxtest::TempDir dir_;
    std::string path_ = dir_.file("dmq.ini");
};

// Pins the file format byte for byte, including the order in which the records are written: 7, 1,
// 2, 4, 5, 8. A change that breaks this test also changes what existing files mean.
TEST_F(DmqIni, DefaultsWriteTheirExactBytes) {
    AllPropPages pages = Defaults();
    ASSERT_TRUE(storeAllProp(path_.c_str(), pages));
    // A bound takes 16 bytes: the relative flag, the date, the time of day and the relative day.
    std::string bound = U32(0) + U32(kFixedTime) + U32(kFixedTime) + U32(0);
    // The length 11 takes in the terminating zero of the ten-character version text, which is part
    // of the file.
    std::string expected =
        std::string("VERSION=02", 11) + Record(7, U32(0) + U32(0) + ShortText("") + ShortText("")) +
        Record(1, U32(0x0F) + U32(2) + U32(1) + U32(10) + U32(100) + U32(0x1FFF) + U32(0)) +
        Record(2, U32(4) + U32(24) + ShortText("") + U32(0)) + Record(4, U32(0)) +
        Record(5, ShortText("") + U32(0) + bound + bound + ShortText("")) +
        Record(8, U32(0) + ShortText("") + U32(0) + ShortText(""));
    // 11 for the version, then 18 + 36 + 21 + 12 + 46 + 18 for the records, each with its 8-byte
    // head. The text length test builds on this total.
    EXPECT_EQ(expected.size(), 162u);
    EXPECT_EQ(ReadAll(path_), expected);
}

// A record with values that differ from the defaults on each page, so that a member lost on the
// way to the file or back can show.
AllPropPages Filled() {
    AllPropPages p = Defaults();
    p.log = {1, 3, 4, 5, 6, 7, 8};
    p.timeSync.flags = 3;
    p.timeSync.period = 48;
    p.timeSync.masterDevice = "1234";
    p.timeSync.devices = {"1", "22", "333"};
    OtherAlarmEntry kept;
    std::memset(kept.definition.bytes, 0x5A, sizeof kept.definition.bytes);
    kept.priorityFrom = 1;
    kept.priorityTo = 9;
    kept.nameMask = "AHU*";
    // The copy differs from the kept range by its mark and mask alone, so the mask tells which of
    // the two came back.
    OtherAlarmEntry removed = kept;
    removed.removed = 1;
    removed.nameMask = "gone";
    p.otherAlarms.entries = {kept, removed};
    HistoryDeviceItem item;
    item.deviceName = "dev";
    item.force2001 = 1;
    item.definitionMode = 1;
    item.limitSession = 1;
    item.limitKind = 1;
    item.limit = 42;
    item.objectNames = {"TL1", "TL2"};
    p.history.selectedDevice = "dev";
    p.history.devices = {item};
    p.history.start = {1, 10, 20, 3};
    p.history.controlTag = "HIST";
    p.general.startupFlags = 7;
    p.general.workingDirectory = "/srv/host/";
    p.general.currentInstance = "99";
    p.general.networkTags = {{"NET1", 5, 0}, {"NET2", 6, 0}};
    p.backup.enabled = 1;
    p.backup.controlTag = "BACK";
    p.backup.devices = {10, 20};
    p.backup.folder = "/srv/backup";
    return p;
}

// Loading must replace what the file carries and leave alone what it does not. The two tag ids and
// the live count are set before the load to values the stored record does not have, and must still
// be there afterwards.
TEST_F(DmqIni, RoundTripKeepsStoredAndRunTimeMembers) {
    AllPropPages stored = Filled();
    ASSERT_TRUE(storeAllProp(path_.c_str(), stored));
    AllPropPages loaded;
    loaded.history.controlTagId = 11;
    loaded.backup.controlTagId = 12;
    loaded.otherAlarms.liveCount = 13;
    ASSERT_TRUE(loadAllProps(path_.c_str(), loaded));
    ASSERT_TRUE(loadAllProps(path_.c_str(), loaded)); // lists replaced, not appended

    EXPECT_EQ(loaded.log.messageFilter, 7u);
    EXPECT_EQ(loaded.log.logFilter, 8u);
    EXPECT_EQ(loaded.timeSync.devices, stored.timeSync.devices);
    EXPECT_EQ(loaded.timeSync.masterDevice, "1234");
    // Two ranges were stored but one was marked removed, so it never reaches the file.
    ASSERT_EQ(loaded.otherAlarms.entries.size(), 1u);
    EXPECT_EQ(loaded.otherAlarms.entries[0].nameMask, "AHU*");
    EXPECT_EQ(std::memcmp(loaded.otherAlarms.entries[0].definition.bytes,
                          stored.otherAlarms.entries[0].definition.bytes,
                          sizeof(BRX_ALERT_DEF_EXP)),
              0);
    ASSERT_EQ(loaded.history.devices.size(), 1u);
    EXPECT_EQ(loaded.history.devices[0].objectNames, stored.history.devices[0].objectNames);
    EXPECT_EQ(loaded.history.devices[0].force2001, 1u);
    EXPECT_EQ(loaded.history.devices[0].limit, 42u);
    EXPECT_TRUE(loaded.history.start == stored.history.start);
    EXPECT_EQ(loaded.history.controlTag, "HIST");
    ASSERT_EQ(loaded.general.networkTags.size(), 2u);
    EXPECT_EQ(loaded.general.networkTags[1].tagName, "NET2");
    EXPECT_EQ(loaded.general.networkTags[1].network, 6u);
    EXPECT_EQ(loaded.general.workingDirectory, "/srv/host/");
    EXPECT_EQ(loaded.backup.devices, stored.backup.devices);
    EXPECT_EQ(loaded.backup.folder, "/srv/backup");
    EXPECT_EQ(loaded.history.controlTagId, 11u);
    EXPECT_EQ(loaded.backup.controlTagId, 12u);
    EXPECT_EQ(loaded.otherAlarms.liveCount, 13u);
}

// The lengths sit on both sides of each change of form. Up to 254 one byte is enough; from 255 a
// 0xFF byte and a 16-bit length follow; from 65534 the 16-bit field is 0xFFFF and a 32-bit length
// comes after it, 1 + 2 + 4 = 7 bytes.
TEST_F(DmqIni, TextLengthForms) {
    struct Case {
        size_t length;
        size_t prefix;
    } cases[] = {{254, 1}, {255, 3}, {65533, 3}, {65534, 7}};
    for (const Case& c : cases) {
        AllPropPages pages = Defaults();
        pages.backup.folder = std::string(c.length, 'f');
        ASSERT_TRUE(storeAllProp(path_.c_str(), pages));
        std::string bytes = ReadAll(path_);
        // The 162 bytes of the default file already count one length byte for the empty folder,
        // hence the - 1. For 255 characters: 162 + 255 + 3 - 1 = 419.
        EXPECT_EQ(bytes.size(), 162 + c.length + c.prefix - 1) << c.length;
        AllPropPages loaded;
        ASSERT_TRUE(loadAllProps(path_.c_str(), loaded));
        EXPECT_EQ(loaded.backup.folder, pages.backup.folder) << c.length;
    }
}

// A history device as a file without a version line holds it: the name and five numbers. It has no
// force2001 field, so the leading 1 must not be taken for it, and the fourth number is the limit.
std::string HistoryItemV0(const std::string& name) {
    return ShortText(name) + U32(1) + U32(0) + U32(0) + U32(50) + U32(0);
}

// Two older layouts. In version 01 an alert definition is 1236 bytes long, and the rest of today's
// larger structure must be zero. A file that starts directly with a record, with no version line,
// is the oldest one.
TEST_F(DmqIni, OlderVersions) {
    std::string alert(1236, '\x11');
    // One range: its count, the definition, priorities 2 to 3 and the mask. If the definition were
    // read at today's size, the reader would run over the priorities.
    std::string alarms = Record(4, U32(1) + alert + U32(2) + U32(3) + ShortText("m"));
    WriteAll(path_, std::string("VERSION=01", 11) + alarms);
    AllPropPages v1;
    ASSERT_TRUE(loadAllProps(path_.c_str(), v1));
    ASSERT_EQ(v1.otherAlarms.entries.size(), 1u);
    const auto& def = v1.otherAlarms.entries[0].definition.bytes;
    EXPECT_EQ(def[1235], 0x11);
    for (size_t i = 1236; i < sizeof def; ++i) {
        ASSERT_EQ(def[i], 0) << i;
    }
    EXPECT_EQ(v1.otherAlarms.entries[0].priorityTo, 3u);

    std::string bound = U32(0) + U32(5) + U32(6) + U32(0);
    WriteAll(path_, Record(5, ShortText("d") + U32(1) + HistoryItemV0("d") + bound + bound +
                                  ShortText("t")));
    AllPropPages v0;
    // Three items are already there, and the one from the file must replace them, not join them.
    v0.history.devices.resize(3);
    ASSERT_TRUE(loadAllProps(path_.c_str(), v0));
    ASSERT_EQ(v0.history.devices.size(), 1u);
    EXPECT_EQ(v0.history.devices[0].force2001, 0u);
    EXPECT_EQ(v0.history.devices[0].limit, 50u);
    EXPECT_EQ(v0.history.controlTag, "t");
}

// Records are found by tag, not by position: here they come as 1, 8, 5, 4, 2, 7, unlike the order
// in which they are written.
TEST_F(DmqIni, RecordsInAnyOrderAndWrongLogLength) {
    // The log data is 28 bytes long, seven numbers, so 27 bytes are refused as a whole. Had the
    // first number been taken, the flags would be 0x01010101 and not the default 0x0F.
    std::string log27 = Record(1, std::string(27, '\x01'));
    std::string file = std::string("VERSION=02", 11) + log27 +
                       Record(8, U32(1) + ShortText("B") + U32(0) + ShortText("")) +
                       Record(5, ShortText("") + U32(0) + std::string(32, '\0') + ShortText("H")) +
                       Record(4, U32(0)) + Record(2, U32(1) + U32(2) + ShortText("M") + U32(0)) +
                       Record(7, U32(3) + U32(0) + ShortText("W") + ShortText(""));
    WriteAll(path_, file);
    AllPropPages pages;
    ASSERT_TRUE(loadAllProps(path_.c_str(), pages));
    EXPECT_EQ(pages.log.flags, 0x0Fu);
    EXPECT_EQ(pages.backup.controlTag, "B");
    EXPECT_EQ(pages.history.controlTag, "H");
    EXPECT_EQ(pages.timeSync.masterDevice, "M");
    EXPECT_EQ(pages.general.workingDirectory, "W");
}

// A failed load returns false and touches nothing, so the caller can go on with the record it has.
// Storing does not create missing folders; it fails.
TEST_F(DmqIni, MissingFileLeavesTheRecord) {
    AllPropPages pages;
    pages.backup.folder = "kept";
    EXPECT_FALSE(loadAllProps(dir_.file("none.ini").c_str(), pages));
    EXPECT_EQ(pages.backup.folder, "kept");
    EXPECT_FALSE(storeAllProp(dir_.file("no/such/dmq.ini").c_str(), pages));
}

// A page record is taken over whole or not at all. Each case begins with flags of 1, which can be
// read, yet the page must keep its default of 4 and its old device list.
TEST_F(DmqIni, OverrunsLeaveTheirPageRecord) {
    // The damage, case by case: a length of 16 with three characters left, a list count and a text
    // length near the 32-bit limit, the value 0xFFFE that the 16-bit form does not use, and data
    // that stops after the first number.
    struct Case {
        const char* what;
        std::string timeSync;
    } cases[] = {
        {"text past the end", U32(1) + U32(2) + std::string("\x10", 1) + "abc"},
        {"huge list count", U32(1) + U32(2) + ShortText("") + U32(0xFFFFFFFF)},
        {"huge 32-bit text", U32(1) + U32(2) + std::string("\xFF\xFF\xFF", 3) + U32(0xFFFFFFF0)},
        {"malformed 16-bit length",
         U32(1) + U32(2) + std::string("\xFF\xFE\xFF", 3) + std::string(300, 'x')},
        {"short", U32(1)},
    };
    for (const Case& c : cases) {
        // The damage stays within a record, because the next one is found by the length in the
        // head; record 7 at the end must still load. The backup count of 0x40000000, at four bytes
        // a device, makes 2^32, which is 0 in 32-bit arithmetic.
        std::string file = std::string("VERSION=02", 11) + Record(2, c.timeSync) +
                           Record(8, U32(1) + ShortText("B") + U32(0x40000000) + ShortText("")) +
                           Record(7, U32(3) + U32(0) + ShortText("W") + ShortText(""));
        WriteAll(path_, file);
        // ru_maxrss is the peak of the whole process, so the difference is how far loading raised
        // that peak. A buffer reserved from a false length and then filled would show here.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        AllPropPages pages;
        pages.timeSync.devices = {"old"};
        ASSERT_TRUE(loadAllProps(path_.c_str(), pages)) << c.what;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(pages.timeSync.flags, 4u) << c.what;
        EXPECT_EQ(pages.timeSync.devices, std::vector<std::string>{"old"}) << c.what;
        EXPECT_TRUE(pages.backup.controlTag.empty()) << c.what; // its device count overruns too
        EXPECT_EQ(pages.general.workingDirectory, "W") << c.what;
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024) << c.what; // kilobytes
    }
}

// 200,000 records of no data (1.6 MB) before the page records: the
// records are found in one pass over the file, where a scan per page
// record took seconds.
TEST_F(DmqIni, ManySmallRecordsAreReadInOnePass) {
    std::string file = std::string("VERSION=02", 11);
    for (int i = 0; i < 200000; ++i) {
        // Eight bytes each, under a tag that the default file does not use.
        file += Record(3, "");
    }
    // The tag occurs twice, and the later record must not overwrite the earlier one.
    WriteAll(path_, file + Record(8, U32(1) + ShortText("B") + U32(0) + ShortText("F")) +
                        Record(8, U32(1) + ShortText("second") + U32(0) + ShortText("")));
    const auto began = std::chrono::steady_clock::now();
    AllPropPages pages;
    ASSERT_TRUE(loadAllProps(path_.c_str(), pages));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
    EXPECT_EQ(pages.backup.controlTag, "B"); // the first record of a tag
    EXPECT_EQ(pages.backup.folder, "F");
}

// A device to synchronise is named by its instance number: lists of
// millions of empty texts (4 MB) are refused before they take memory, and
// the page record stays as it was.
TEST_F(DmqIni, EmptyDeviceTextsAreRefusedBeforeTheyTakeMemory) {
    // Unlike a count of 0xFFFFFFFF, these counts fit the bytes that are left, since an empty text
    // takes one byte. Comparing the count with the remaining length would therefore let both
    // through. In the second case more data follows the texts.
    const struct {
        const char* what;
        uint32_t count;
        std::string texts;
    } cases[] = {
        {"4,000,000 empty texts", 4000000, std::string(4000000, '\0')},
        {"2,000,000 empty texts before 2 MB more", 2000000,
         std::string(2000000, '\0') + std::string(2000000, 'x')},
    };
    for (const auto& c : cases) {
        WriteAll(path_, std::string("VERSION=02", 11) +
                            Record(2, U32(1) + U32(2) + ShortText("M") + U32(c.count) + c.texts) +
                            Record(8, U32(1) + ShortText("B") + U32(0) + ShortText("")));
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        // The clock starts after the file is written, so the limit covers loading alone.
        const auto began = std::chrono::steady_clock::now();
        AllPropPages pages;
        pages.timeSync.devices = {"old"};
        ASSERT_TRUE(loadAllProps(path_.c_str(), pages)) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500))
            << c.what;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(pages.timeSync.devices, std::vector<std::string>{"old"}) << c.what;
        // The master device comes before the list and is readable, but it is dropped with the rest
        // of its record.
        EXPECT_TRUE(pages.timeSync.masterDevice.empty()) << c.what;
        EXPECT_EQ(pages.backup.controlTag, "B") << c.what;
        // Kilobytes: the file read whole, and nothing of the list's size.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << c.what;
    }
}

// The length is checked first because size() - 7 would wrap around on a shorter path. No doubled
// slash may appear where the folder and the file name meet.
TEST_F(DmqIni, PathOfTheWorkingFolder) {
    std::string path = DmqIniPath();
    ASSERT_GE(path.size(), 7u);
    EXPECT_EQ(path.substr(path.size() - 7), "dmq.ini");
    EXPECT_EQ(path.find("//"), std::string::npos);
}

} // namespace
