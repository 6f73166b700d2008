// The history transfer against scripted trend-log devices and the landed
// host runtime with its history files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "HistoryManager.h"
#include "ProfileFile.h"
#include "brx_sim.h"
#include "history_folder.h"
#include "plx_testenv.h"
#include "plxenums.h"
#include "scripted_trend_devices.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives whole history transfers through CHistoryManager and checks what they leave behind: log
// lines, progress counters, the range requests the devices saw, records in the host's history
// files and positions in the ini file. The fixture scripts device 1200 with one trend of five
// records and a host tag to receive them; a test changes the script or settings, then starts a
// transfer and waits for its thread to stop. Run builds a new manager per call, so two runs in one
// test share just the fixture's members, the host runtime and the files on disk. The request list
// and the log in device_ grow across runs, which is why tests note their size before running
// again.
constexpr uint32_t kDevice = 1200;
constexpr uint32_t kTrend = 3;
constexpr const char* kIni = "BAC_Hist.ini";
const PELORIX_OBJECT_ID kAV1{PLX_OBJ_ANALOG_VALUE, 1};

// Each record's fields, read from the history file as bytes.
struct Written {
    uint32_t tag;
    uint32_t time;
    uint16_t ms;
    uint16_t kind;
    double value;
};

PELORIX_DEV_OBJ_PROP_REFERENCE PresentValueOf(const PELORIX_OBJECT_ID& object) {
    // Value-initialised, so members not set below are zero and two references to the same object
    // compare alike in the fields the transfer looks at.
    PELORIX_DEV_OBJ_PROP_REFERENCE r{};
    r.ObjID = object;
    r.PropID = PLX_PROP_PRESENT_VALUE;
    r.Index = -1;
    return r;
}

// Records of one real value each, a minute apart from 01/06/2024 10:00:00
// (record i with i % 100 hundredths).
std::vector<PELORIX_LOG_RECORD> Minutes(int count, double first = 1.0) {
    std::vector<PELORIX_LOG_RECORD> records;
    for (int i = 0; i < count; ++i) {
        const int hours = 10 + i / 60;
        records.push_back(ScriptedRealRecord(
            ScriptedStamp(2024, 6, static_cast<uint8_t>(1 + hours / 24),
                          static_cast<uint8_t>(hours % 24), static_cast<uint8_t>(i % 60), 0,
                          static_cast<uint8_t>(i % 100)),
            first + i));
    }
    return records;
}

// Reads the stamp as UTC through timegm, so the result does not depend on the machine's time zone.
// Hundredths are dropped; callers compare them separately as milliseconds. The struct tm wants
// years since 1900 and months from 0, hence the two subtractions.
uint32_t SecondsOf(const PELORIX_DATE_TIME& t) {
    std::tm tm{};
    tm.tm_year = t.Date.Year - 1900;
    tm.tm_mon = static_cast<int>(t.Date.Month) - 1;
    tm.tm_mday = t.Date.DayOfMonth;
    tm.tm_hour = t.Time.Hour;
    tm.tm_min = t.Time.Minute;
    tm.tm_sec = t.Time.Second;
    return static_cast<uint32_t>(timegm(&tm));
}

class HistoryTransferTest : public InHistoryFolder {
protected:
    // The base SetUp has to run first because dir_ is handed to the host simulator here. The
    // result is one complete, working path: entry "1200" names TL1, TL1 logs AV1's present value,
    // and AV1 is registered to tagId_. Tests then break or replace one link of it.
    void SetUp() override {
        InHistoryFolder::SetUp();
        ASSERT_EQ(BrxSimSetWorkDir(dir_.path().c_str()), BRX_OK);
        tagId_ = AddHostTag("AV1_PV");
        RegisterTag(tagId_, kDevice, kAV1);
        ScriptedTrendDevice& device = device_.devices[kDevice];
        device.dataObjects.push_back({kAV1, "AV1"});
        AddTrend(kDevice, kTrend, "TL1", kAV1, Minutes(5));
        Entry(std::to_string(kDevice), {"TL1"});
    }

    // The history and odbc flags default to 0, which means the host does not log the tag itself.
    // On failure the expectation is recorded and 0 is returned, since a function with a return
    // value cannot use ASSERT.
    uint32_t AddHostTag(const char* name, uint32_t history = 0, uint32_t odbc = 0) {
        BRX_SIM_TAG t{};
        t.name = name;
        t.address = "";
        t.type = BRX_TYPE_FLOAT;
        t.history = history;
        t.odbc = odbc;
        uint32_t id = 0;
        EXPECT_EQ(BrxSimAddTag(&t, &id), BRX_OK);
        return id;
    }

    // The driver-side name is the same in every call, even for other objects; what tells the
    // registrations apart is the device, the object and the host tag.
    void RegisterTag(uint32_t hostTag, uint32_t device, const PELORIX_OBJECT_ID& object) {
        ASSERT_GE(
            tags_.AddTag("AV1.PV", device, object, PLX_PROP_PRESENT_VALUE, nullptr, 0, hostTag), 0);
    }

    ScriptedTrend& AddTrend(uint32_t device, uint32_t instance, const std::string& name,
                            const PELORIX_OBJECT_ID& logged,
                            std::vector<PELORIX_LOG_RECORD> records) {
        // Indexing creates the device and the trend when they are absent. With an instance already
        // in use, the name, logged reference and records are replaced, while other script settings
        // of that trend, such as loggedReadable, stay as they were.
        ScriptedTrend& trend = device_.devices[device].trends[instance];
        trend.name = name;
        trend.logged = PresentValueOf(logged);
        trend.records = std::move(records);
        return trend;
    }

    // Replaces the whole device list, so a reference returned by an earlier call is dead
    // afterwards. Use AddEntry to keep what is there, and take the reference you mean to edit
    // after the last entry was added, since growing the list can move its elements.
    HistoryDeviceItem& Entry(const std::string& name, std::vector<std::string> objects) {
        settings_.devices.clear();
        return AddEntry(name, std::move(objects));
    }
    HistoryDeviceItem& AddEntry(const std::string& name, std::vector<std::string> objects) {
        HistoryDeviceItem& entry = settings_.devices.emplace_back();
        entry.deviceName = name;
        entry.objectNames = std::move(objects);
        return entry;
    }

    // A manual window of two whole days around the scripted records.
    void ManualWindow(time_t from, time_t to) {
        // One time_t serves as both the date and the time of day of each end, so the window runs
        // exactly from the first argument to the second.
        settings_.start.relative = 0;
        settings_.start.date = settings_.start.timeOfDay = from;
        settings_.end.relative = 0;
        settings_.end.date = settings_.end.timeOfDay = to;
    }

    // Runs one transfer to its end.
    HistoryProgress Run(bool manual, std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference = {},
                        int32_t bufferSize = 10) {
        CHistoryManager manager(settings_, device_, &tags_, bufferSize);
        EXPECT_TRUE(manager.Start(manual, std::move(reference)));
        EXPECT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 30s));
        return manager.GetProgress();
    }

    // A missing file makes the first read fail and yields an empty list, so "nothing was written"
    // needs no separate check. The loop steps by the host's own record size, and an incomplete
    // record at the end would be left out.
    std::vector<Written> History(uint32_t tag) const {
        std::ifstream in(dir_.path().string() + "/history/" + std::to_string(tag) + ".yfq",
                         std::ios::binary);
        std::vector<Written> out;
        char bytes[sizeof(BRX_HIST_REC)];
        while (in.read(bytes, sizeof bytes)) {
            Written w{};
            std::memcpy(&w.tag, bytes, 4);
            std::memcpy(&w.time, bytes + 4, 4);
            std::memcpy(&w.ms, bytes + 8, 2);
            std::memcpy(&w.kind, bytes + 10, 2);
            std::memcpy(&w.value, bytes + 12, 8);
            out.push_back(w);
        }
        return out;
    }

    // Loads the file anew on each call, so it sees what the latest transfer saved. An absent key
    // gives an empty optional, which tests use to show that no position was stored.
    std::optional<std::string> Ini(const char* section, const std::string& key) const {
        CProfileFile file;
        file.Load(kIni);
        return file.Get(section, key);
    }

    // The prefix carries the severity, so a message logged as information does not satisfy a check
    // for an error.
    bool Error(const std::string& text) const { return device_.Logged("E History: " + text); }
    bool Info(const std::string& text) const { return device_.Logged("I History: " + text); }
    std::string Log() const {
        std::string all;
        for (const std::string& line : device_.Log())
            all += line + "\n";
        return all;
    }

    CScriptedTrendDevices device_;
    HistorySettings settings_;
    CTagList tags_;
    uint32_t tagId_ = 0;
};

} // namespace

TEST_F(HistoryTransferTest, ManualWindowWithoutLengthSendsNoRequest) {
    // Both ends are 01/06/2024 10:00:00 UTC, the time of the first scripted record. A window
    // without length is refused even though a record lies exactly on it, and before the ini file
    // is created.
    ManualWindow(1717236000, 1717236000);
    const HistoryProgress progress = Run(true);
    EXPECT_TRUE(Error("Empty or invalid date range")) << Log();
    EXPECT_TRUE(device_.Ranges().empty());
    EXPECT_EQ(progress.errorCount, 1u);
    EXPECT_EQ(progress.lastError, "Empty or invalid date range");
    EXPECT_FALSE(fs::exists(kIni));
}

TEST_F(HistoryTransferTest, AutomaticTransferWritesRecordsAndResumesAtTheStoredPosition) {
    Run(false);
    const auto ranges = device_.Ranges();
    ASSERT_GE(ranges.size(), 1u) << Log();
    // With no stored position the first request starts at this fixed date, well before the oldest
    // record, so the whole trend is fetched.
    EXPECT_EQ(FormatHistoryTime(ranges[0].reference), "01/01/2000 00:00:00.000");
    EXPECT_EQ(ranges[0].rangeType, PELORIX_RANGE_BY_TIME2);
    EXPECT_EQ(ranges[0].count, 10);
    EXPECT_TRUE(Info("Starting at 01/01/2000 00:00:00.000")) << Log();
    EXPECT_TRUE(Info("Reading 5 records from trend TL1")) << Log();

    const std::vector<Written> written = History(tagId_);
    ASSERT_EQ(written.size(), 5u);
    const auto scripted = Minutes(5);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].tag, tagId_);
        EXPECT_EQ(written[i].time, SecondsOf(scripted[i].TimeStamp));
        // Hundredths become milliseconds: record 4 has 4 hundredths, so 40 ms are stored, and its
        // position reads 01/06/2024 10:04:00.040.
        EXPECT_EQ(written[i].ms, scripted[i].TimeStamp.Time.Hundredths * 10);
        EXPECT_EQ(written[i].kind, 2);
        EXPECT_EQ(written[i].value, 1.0 + static_cast<double>(i));
    }
    const std::string last = FormatHistoryTime(scripted.back().TimeStamp);
    EXPECT_EQ(Ini("Trend position", "1200:TL1"), last);
    EXPECT_TRUE(Info("Stopping at " + last));
    const auto transferTime = Ini("HistoryManager", "LastTransferTime");
    ASSERT_TRUE(transferTime);
    EXPECT_TRUE(ParseHistorySystemTime(*transferTime));

    // New records: the next transfer asks from the stored position and
    // writes only those.
    device_.devices[kDevice].trends[kTrend].records = Minutes(7);
    Run(false);
    const auto again = device_.Ranges();
    ASSERT_GE(again.size(), ranges.size() + 1);
    // Requests of both runs are in one list, so the old size is the index of the second run's
    // first request.
    EXPECT_EQ(FormatHistoryTime(again[ranges.size()].reference), last);
    EXPECT_EQ(History(tagId_).size(), 7u);
}

TEST_F(HistoryTransferTest, StoredPositionsAreKeptPerDeviceAndOldKeysAreStillRead) {
    const uint32_t otherTag = AddHostTag("OTHER_PV");
    RegisterTag(otherTag, 1300, kAV1);
    AddTrend(1300, kTrend, "TL1", kAV1, Minutes(3, 100.0));
    AddEntry("1300", {"TL1"});
    // A position in the older form, keyed by the object-name alone.
    std::ofstream(kIni) << "[Trend position]\nTL1=01/06/2024 10:01:00.010\n";
    Run(false);
    // Both devices start from the old key; each then stores its own.
    EXPECT_EQ(History(tagId_).size(), 3u) << Log();
    EXPECT_EQ(History(otherTag).size(), 1u) << Log();
    EXPECT_EQ(Ini("Trend position", "1200:TL1"), "01/06/2024 10:04:00.040");
    EXPECT_EQ(Ini("Trend position", "1300:TL1"), "01/06/2024 10:02:00.020");

    device_.devices[kDevice].trends[kTrend].records = Minutes(6);
    device_.devices[1300].trends[kTrend].records = Minutes(4, 100.0);
    // One new record per device. If the old key still won over the new ones, device 1200 would
    // fetch everything after 10:01 again and end with 7 records, not 4.
    Run(false);
    EXPECT_EQ(History(tagId_).size(), 4u);
    EXPECT_EQ(History(otherTag).size(), 2u);
}

TEST_F(HistoryTransferTest, PositionKeysCannotBreakTheFile) {
    // The name holds characters that mean something in an ini file: the key separator, section
    // brackets, a semicolon, a line break and a trailing space. In the key they appear as percent
    // escapes; an unescaped line break would add a fifth line to the file.
    const std::string name = "A=B[1];\nC ";
    AddTrend(kDevice, kTrend, name, kAV1, Minutes(2));
    Entry(std::to_string(kDevice), {name});
    Run(false);
    EXPECT_EQ(History(tagId_).size(), 2u) << Log();
    EXPECT_EQ(Ini("Trend position", "1200:A%3DB%5B1%5D%3B%0AC%20"), "01/06/2024 10:01:00.010");
    std::ifstream in(kIni);
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
        ++lines;
    EXPECT_EQ(lines, 4); // two sections of one key each
}

// A site's file of 20,000 positions: the transfer reads it once and writes
// it once, keeping every line it does not change where it was.
TEST_F(HistoryTransferTest, ALargePositionsFileIsReadAndWrittenOncePerTransfer) {
    constexpr int kStored = 20000;
    constexpr uint32_t kFirstInstance = 100;
    std::string stored;
    for (int i = 0; i < kStored; ++i)
        stored += "9999:Stored " + std::to_string(i) + "=01/06/2024 10:00:00.000\n";
    std::ofstream(kIni) << "[HistoryManager]\nLastTransferTime=01/02/2003 04:05:06.007\n"
                        << "[Trend position]\n"
                        << stored;
    std::vector<std::string> names;
    std::string written;
    for (uint32_t i = 0; i < 10; ++i) {
        names.push_back("T" + std::to_string(i));
        // All ten trends log AV1, so their records land in the one tag: 10 trends with 2 records
        // each make the 20 expected below. Instances start at 100 to stay clear of the fixture's
        // trend 3.
        AddTrend(kDevice, kFirstInstance + i, names.back(), kAV1, Minutes(2));
        written += "1200:" + names.back() + "=01/06/2024 10:01:00.010\n";
    }
    Entry(std::to_string(kDevice), names);

    CHistoryManager manager(settings_, device_, &tags_, 10);
    ASSERT_TRUE(manager.Start(false, nullptr));
    // Far below the ten seconds per trend that reading and writing the
    // whole file took.
    ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 10s)) << Log();
    EXPECT_EQ(History(tagId_).size(), 20u) << Log();
    const std::string file = plxtest::slurp(kIni);
    const std::string positions = "[Trend position]\n";
    // The header is matched only up to the equals sign because the transfer replaces the time
    // after it.
    ASSERT_EQ(file.rfind("[HistoryManager]\nLastTransferTime=", 0), 0u);
    const size_t section = file.find(positions);
    ASSERT_NE(section, std::string::npos);
    // Everything from the section on must match byte for byte: the 20,000 old lines in their
    // order, then the ten new keys in transfer order. Comparing inside EXPECT_TRUE keeps a failure
    // from printing both huge strings.
    EXPECT_TRUE(file.substr(section) == positions + stored + written)
        << "the file was not kept line for line";
}

TEST_F(HistoryTransferTest, ManualTransferWritesTheLastBufferWholeThenStops) {
    const PELORIX_OBJECT_ID av2{PLX_OBJ_ANALOG_VALUE, 2};
    // The host already keeps its own history for this tag. That is logged as an error, yet the
    // transfer goes on, as the six records below show.
    const uint32_t historyTag = AddHostTag("ALREADY", 1);
    RegisterTag(historyTag, kDevice, av2);
    AddTrend(kDevice, kTrend, "TL1", av2, Minutes(15));
    // From 09:00 to 10:03:30: the second buffer ends after the window.
    ManualWindow(SecondsOf(ScriptedStamp(2024, 6, 1, 9, 0, 0)),
                 SecondsOf(ScriptedStamp(2024, 6, 1, 10, 3, 30)));
    // With buffers of 3, the first holds 10:00 to 10:02 and the second 10:03 to 10:05. The window
    // ends at 10:03:30, inside the second buffer, which is still written whole: 6 records from 2
    // requests.
    Run(true, {}, 3);
    EXPECT_TRUE(Info("Using date range from 01/06/2024 09:00:00.000 to 01/06/2024 10:03:30.000"))
        << Log();
    EXPECT_TRUE(Error("Brelix history is already enabled for ALREADY")) << Log();
    EXPECT_TRUE(Info("Upper date range limit reached for trend TL1")) << Log();
    EXPECT_EQ(History(historyTag).size(), 6u);
    EXPECT_EQ(device_.Ranges().size(), 2u);
    // A manual transfer leaves no position behind, so it cannot move the point from which
    // automatic transfers resume.
    EXPECT_FALSE(Ini("Trend position", "1200:TL1"));
}

TEST_F(HistoryTransferTest, DataObjectsFindTheirTrendByTheLoggedReference) {
    // A trend of another property of AV1 comes first and must not match.
    ScriptedTrend& other = AddTrend(kDevice, 1, "OTHER", kAV1, Minutes(2));
    other.logged.PropID = PLX_PROP_PROTOCOL_VERSION;
    HistoryDeviceItem& entry = Entry(std::to_string(kDevice), {"AV1"});
    // In this mode the entry's names are data objects, and the trend is found by comparing what
    // each trend logs. Matching the object without the property would pick OTHER, with 2 records
    // instead of 5.
    entry.definitionMode = 1;
    Run(false);
    EXPECT_TRUE(Info("Reading 5 records from trend TL1")) << Log();
    ASSERT_FALSE(device_.Ranges().empty());
    EXPECT_EQ(device_.Ranges()[0].trend, kTrend);
    EXPECT_EQ(History(tagId_).size(), 5u);

    // Now OTHER is the one trend left on AV1, and since it logs another property the lookup has to
    // fail.
    device_.devices[kDevice].trends.erase(kTrend);
    Run(false);
    EXPECT_TRUE(Error("No corresponding trend for (AV1)")) << Log();
}

TEST_F(HistoryTransferTest, ObjectsThatCannotBeTransferredAreReported) {
    ScriptedTrend& unreadable = AddTrend(kDevice, 4, "TL4", kAV1, Minutes(1));
    unreadable.loggedReadable = false;
    AddTrend(kDevice, 5, "TL5", PELORIX_OBJECT_ID{PLX_OBJ_ANALOG_VALUE, 9}, Minutes(1));
    // Three different failures on one device: TL9 does not exist, TL4 exists but its logged
    // reference cannot be read, and TL5 logs AV9, for which no tag is registered. An entry that
    // fails does not stop the ones after it.
    Entry(std::to_string(kDevice), {"TL9", "TL4", "TL5"});
    AddEntry("1999", {"TL1"});
    AddEntry("1202", {});
    const HistoryProgress progress = Run(false);
    EXPECT_TRUE(Error("Trend object not found (TL9)")) << Log();
    EXPECT_TRUE(Error("No valid log tag address for trend (TL4)")) << Log();
    EXPECT_EQ(progress.lastError.rfind("Device not found: 1999", 0), 0u) << Log();
    EXPECT_TRUE(Info("Nothing to do on device 1202")) << Log();
    // The total counts names over all entries: three on device 1200 and one on 1999. The name on
    // the missing device is never reached, so 3 are done and TL5 stays the current object. The
    // four errors are TL9, TL4, TL5's missing tag and device 1999; the empty entry for 1202 adds
    // none.
    EXPECT_EQ(progress.totalObjects, 4u);
    EXPECT_EQ(progress.objectsDone, 3u);
    EXPECT_EQ(progress.currentObject, "TL5");
    EXPECT_EQ(progress.errorCount, 4u) << Log();
    EXPECT_TRUE(device_.Ranges().empty());
    bool noTag = false;
    // Compares the start of the line alone, because the rest of this message is not fixed here.
    for (const std::string& line : device_.Log())
        noTag = noTag || line.rfind("E History: No corresponding tag for ", 0) == 0;
    EXPECT_TRUE(noTag) << Log();

    HistoryDeviceItem& data = Entry(std::to_string(kDevice), {"AV7"});
    data.definitionMode = 1;
    Run(false);
    EXPECT_TRUE(Error("Data object not found (AV7)")) << Log();
}

TEST_F(HistoryTransferTest, LimitsEndTheDevicesRun) {
    device_.devices[kDevice].trends[kTrend].records = Minutes(100);
    HistoryDeviceItem& entry = Entry(std::to_string(kDevice), {"TL1"});
    entry.limitSession = 1;
    entry.limitKind = 0;
    // The limit is checked after a buffer is written, not within it: the totals go 10, 20, 30, and
    // 30 is the first to reach 25. Hence 3 requests and 30 records.
    entry.limit = 25;
    Run(false);
    EXPECT_EQ(device_.Ranges().size(), 3u);
    EXPECT_TRUE(Error("Record count limit reached for device 1200")) << Log();
    EXPECT_EQ(History(tagId_).size(), 30u);

    // A limit below the buffer size makes the buffer smaller.
    entry.limit = 4;
    Run(false);
    ASSERT_EQ(device_.Ranges().size(), 4u);
    EXPECT_EQ(device_.Ranges()[3].count, 4);

    // Zero is a real limit that is met before the first request, not a sign for "unlimited".
    entry.limit = 0;
    Run(false);
    EXPECT_EQ(device_.Ranges().size(), 4u);
}

TEST_F(HistoryTransferTest, TransferTimeLimitEndsTheDevicesRun) {
    device_.devices[kDevice].trends[kTrend].records = Minutes(200);
    // Three answers take 900 ms, just under the one-second limit, which gives the lower bound. The
    // 200 records would need 20 requests, so fewer than 20 shows that the time ended the run and
    // not the data.
    device_.rangeDelay = 300ms;
    HistoryDeviceItem& entry = Entry(std::to_string(kDevice), {"TL1"});
    entry.limitSession = 1;
    entry.limitKind = 1;
    entry.limit = 1;
    Run(false);
    EXPECT_TRUE(Error("Time limit reached for device 1200")) << Log();
    const size_t requests = device_.Ranges().size();
    EXPECT_GE(requests, 3u);
    EXPECT_LT(requests, 20u);
}

TEST_F(HistoryTransferTest, RangeTypeFollowsTheDevicesProtocol) {
    struct Case {
        uint32_t version;
        uint32_t revision;
        bool readable;
        uint32_t force2001;
        uint32_t type;
    };
    const Case cases[] = {
        {1, 4, true, 0, PELORIX_RANGE_BY_TIME2}, {2, 0, true, 0, PELORIX_RANGE_BY_TIME2},
        {1, 3, true, 0, PELORIX_RANGE_BY_TIME},  {1, 9, false, 0, PELORIX_RANGE_BY_TIME},
        {1, 4, true, 1, PELORIX_RANGE_BY_TIME},
    };
    for (const Case& c : cases) {
        // A new device object per case starts with an empty request list and a version-read count
        // of zero, while keeping the fixture's script.
        CScriptedTrendDevices fresh;
        fresh.devices = device_.devices;
        ScriptedTrendDevice& device = fresh.devices[kDevice];
        device.version = c.version;
        device.revision = c.revision;
        device.versionReadable = c.readable;
        device.trends[kTrend].records = Minutes(25);
        settings_.devices[0].force2001 = c.force2001;
        // Without this, the position stored by the case before would make the next one start
        // behind the last record and send fewer requests.
        fs::remove(kIni);
        CHistoryManager manager(settings_, fresh, &tags_, 10);
        ASSERT_TRUE(manager.Start(false, nullptr));
        ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 30s));
        const auto ranges = fresh.Ranges();
        // 25 records fill buffers of 10, 10 and 5. A short buffer does not end the trend; a fourth
        // request that brings nothing new does.
        ASSERT_EQ(ranges.size(), 4u) << c.version << "." << c.revision;
        for (const ScriptedRange& r : ranges)
            EXPECT_EQ(r.rangeType, c.type) << c.version << "." << c.revision;
        // Undecided devices are asked before each request; decided ones once.
        const size_t asked = fresh.VersionReads(kDevice);
        if (c.force2001 != 0)
            EXPECT_EQ(asked, 0u);
        else if (c.type == PELORIX_RANGE_BY_TIME2)
            EXPECT_EQ(asked, 1u);
        else
            EXPECT_EQ(asked, 4u);
    }
}

TEST_F(HistoryTransferTest, StaleAnswersAndFailedReadsEndTheTrend) {
    device_.serve = CScriptedTrendDevices::Serve::kFirst;
    // The stored position is that of the last record, and this device answers with its first
    // records whatever is asked. All five are at or before the position, so none is written and
    // the trend ends after one request instead of looping.
    std::ofstream(kIni) << "[Trend position]\n1200:TL1=01/06/2024 10:04:00.040\n";
    Run(false);
    EXPECT_TRUE(Info("Reading 5 records from trend TL1")) << Log();
    EXPECT_TRUE(Info("Next buffer position is before current position TL1")) << Log();
    EXPECT_EQ(device_.Ranges().size(), 1u);
    EXPECT_TRUE(History(tagId_).empty());

    struct Case {
        PELORIX_STATUS status;
        PELORIX_ERROR error;
        std::string detail;
    };
    PELORIX_ERROR unknownObject{};
    unknownObject.ErrorClass = PLX_ERR_CLASS_OBJECT;
    unknownObject.ErrorCode = PLX_ERR_UNKNOWN_OBJECT;
    PELORIX_ERROR reject{};
    reject.RejectReason = 9;
    PELORIX_ERROR abort{};
    abort.AbortReason = 4;
    const Case cases[] = {
        {PELORIX_STATUS_TIMEOUT, {}, ""},
        {PELORIX_STATUS_BACNET_ERROR, unknownObject,
         std::string(" - ") + CBacGeneral::GetErrorCodeString(&unknownObject) + " (31)"},
        {PELORIX_STATUS_BACNET_REJECT, reject,
         std::string(" - ") + CBacGeneral::GetRejectReasonString(&reject) + " (9)"},
        {PELORIX_STATUS_BACNET_ABORT, abort,
         std::string(" - ") + CBacGeneral::GetAbortReasonString(&abort) + " (4)"},
    };
    // The status set here makes the range read fail. The expected text is built with the same
    // string functions the driver offers, so the test fixes how the message is put together, not
    // the wording of the library. A timeout carries no detail, since no error came back from the
    // device.
    for (const Case& c : cases) {
        device_.rangeStatus = c.status;
        device_.rangeError = c.error;
        const HistoryProgress progress = Run(false);
        const std::string text =
            "Error reading trend TL1: " + std::string(CBacGeneral::GetStatusString(c.status)) +
            " (" + std::to_string(static_cast<int>(c.status)) + ")" + c.detail;
        EXPECT_EQ(progress.lastError, text);
        EXPECT_TRUE(Error(text)) << Log();
    }
}

TEST_F(HistoryTransferTest, RecordsAtTheReferenceTimeAreNotWrittenTwice) {
    // This device includes the record at the reference time in its answer. The buffers are records
    // 0 to 9, 9 to 18, 18 to 24, and then record 24 alone, which brings no progress and ends the
    // trend. Each repeated record must be dropped, leaving 25.
    device_.serve = CScriptedTrendDevices::Serve::kFromReference;
    device_.devices[kDevice].trends[kTrend].records = Minutes(25);
    Run(false);
    // Buffers of 10, each starting with the previous one's last record.
    const std::vector<Written> written = History(tagId_);
    ASSERT_EQ(written.size(), 25u) << Log();
    // Strictly less, so a repeated record fails as well as one out of order.
    for (size_t i = 1; i < written.size(); ++i)
        EXPECT_LT(written[i - 1].time, written[i].time) << i;
    EXPECT_TRUE(Info("Next buffer position is before current position TL1")) << Log();
    // The new run starts at the stored time of record 24 and receives that record again; it must
    // not be written a second time.
    Run(false);
    EXPECT_EQ(History(tagId_).size(), 25u);
}

TEST_F(HistoryTransferTest, AReferenceRestrictsTheTransferToItsTrend) {
    AddTrend(kDevice, 4, "TL4", kAV1, Minutes(2));
    Entry(std::to_string(kDevice), {"TL1", "TL4"});
    AddEntry("1300", {"TL1"});
    auto reference = std::make_unique<PELORIX_DEV_OBJ_REFERENCE>();
    reference->ObjID = PELORIX_OBJECT_ID{PLX_OBJ_TREND_LOG, kTrend};
    // Marks the device part as present, which ties the reference to device 1200. Device 1300 is
    // not scripted, so the missing "Device not found" error below shows that its entry was passed
    // over before any lookup.
    reference->DevPresent = 1;
    reference->Dev = PELORIX_OBJECT_ID{PLX_OBJ_DEVICE, kDevice};
    Run(false, std::move(reference));
    const auto ranges = device_.Ranges();
    ASSERT_FALSE(ranges.empty()) << Log();
    for (const ScriptedRange& r : ranges) {
        EXPECT_EQ(r.device, kDevice);
        EXPECT_EQ(r.trend, kTrend);
    }
    EXPECT_FALSE(Error("Device not found: 1300")) << Log();
}

TEST_F(HistoryTransferTest, AStationNameQualifiesTheTag) {
    // The tag list still points to tagId_, whose name has no station. With a station set, the
    // transfer looks for the host tag again under the qualified name and writes there, leaving the
    // plain tag empty.
    const uint32_t qualified = AddHostTag("S:AV1_PV");
    BrxSimSetStation("S");
    Run(false);
    EXPECT_TRUE(Info("Using tag name S:AV1_PV")) << Log();
    EXPECT_EQ(History(qualified).size(), 5u);
    EXPECT_TRUE(History(tagId_).empty());
}

TEST_F(HistoryTransferTest, ManualTransferOverRecordsInTheHistorySkipsTheTag) {
    ManualWindow(SecondsOf(ScriptedStamp(2024, 6, 1, 9, 0, 0)),
                 SecondsOf(ScriptedStamp(2024, 6, 1, 11, 0, 0)));
    Run(true);
    EXPECT_EQ(History(tagId_).size(), 5u) << Log();
    const size_t requests = device_.Ranges().size();
    // The window and records are the same as before. Manual transfers have no stored position to
    // protect them, so the tag is skipped when its history already has records in the window,
    // before any request is sent.
    const HistoryProgress progress = Run(true);
    EXPECT_EQ(progress.lastError, "Data duplication risk. Transfer skipped for AV1_PV") << Log();
    EXPECT_EQ(device_.Ranges().size(), requests);
    EXPECT_EQ(History(tagId_).size(), 5u);
}

TEST_F(HistoryTransferTest, ODBCLoggedTagsAreBackedUp) {
    const PELORIX_OBJECT_ID av2{PLX_OBJ_ANALOG_VALUE, 2};
    const uint32_t logged = AddHostTag("T1", 0, 1);
    RegisterTag(logged, kDevice, av2);
    const PELORIX_DATE_TIME first = ScriptedStamp(2024, 6, 1, 10, 0, 0, 12);
    const PELORIX_DATE_TIME second = ScriptedStamp(2024, 6, 1, 10, 0, 1);
    AddTrend(kDevice, 4, "TL4", av2,
             {ScriptedRealRecord(first, 21.5), ScriptedRealRecord(second, 22),
              ScriptedRealRecord(ScriptedStamp(2024, 6, 1, 10, 0, 2), 1234567.8)});
    Entry(std::to_string(kDevice), {"TL1", "TL4"});
    // Buffers of 2 split TL4's three records into two batches. TL1 is transferred too, but its tag
    // lacks the odbc flag and leaves no rows in the backup.
    Run(false, {}, 2);
    ASSERT_TRUE(fs::exists("ODBC_Backup")) << Log();
    std::string all;
    for (const auto& file : fs::directory_iterator("ODBC_Backup")) {
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    const std::string id = std::to_string(logged);
    // The second header line is the number of rows in the batch: 2, then 1. A row ends with the
    // tag id, the seconds, the record kind and the milliseconds, so 12 hundredths give 120. The
    // value 1234567.8 must keep its digits; a stream's default precision of six would write
    // 1.23457e+06.
    const std::string expected =
        "1\r\n2\r\nNULL T1 21.5 " + id + " " + std::to_string(SecondsOf(first)) + " 2 120\r\n" +
        "NULL T1 22 " + id + " " + std::to_string(SecondsOf(second)) + " 2 0\r\n" + "1\r\n1\r\n" +
        "NULL T1 1234567.8 " + id + " " +
        std::to_string(SecondsOf(ScriptedStamp(2024, 6, 1, 10, 0, 2))) + " 2 0\r\n";
    EXPECT_EQ(all, expected);
}

TEST_F(HistoryTransferTest, WithoutTheODBCFlagNoBackupAppears) {
    Run(false);
    EXPECT_EQ(History(tagId_).size(), 5u);
    EXPECT_FALSE(fs::exists("ODBC_Backup"));
}

TEST_F(HistoryTransferTest, ASecondStartIsRefusedAndCounted) {
    device_.devices[kDevice].trends[kTrend].records = Minutes(100);
    // Ten requests at 100 ms keep the first transfer busy for at least a second, long enough for
    // the second Start to meet it. The refusal counts as an error in the progress of the transfer
    // that is running.
    device_.rangeDelay = 100ms;
    CHistoryManager manager(settings_, device_, &tags_, 10);
    ASSERT_TRUE(manager.Start(false, nullptr));
    EXPECT_TRUE(manager.IsRunning());
    EXPECT_FALSE(manager.Start(true, std::make_unique<PELORIX_DEV_OBJ_REFERENCE>()));
    EXPECT_TRUE(Error("Can't start transfer because already running"));
    EXPECT_GE(manager.GetProgress().errorCount, 1u);
    manager.Cancel();
    ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 30s));
    EXPECT_TRUE(Error("Transfer aborted")) << Log();
    // The full trend needs at least 10 requests, so fewer shows that Cancel cut it short.
    EXPECT_LT(device_.Ranges().size(), 10u);
}

TEST_F(HistoryTransferTest, DestroyingTheManagerEndsTheTransferFirst) {
    device_.devices[kDevice].trends[kTrend].records = Minutes(1000);
    device_.rangeDelay = 50ms;
    {
        CHistoryManager manager(settings_, device_, &tags_, 10);
        ASSERT_TRUE(manager.Start(false, nullptr));
        // Waits until the transfer is truly under way, so that leaving the scope destroys the
        // manager in the middle of it. The 100 requests needed for all records would take five
        // seconds.
        ASSERT_TRUE(plxtest::wait_until([&] { return device_.Ranges().size() >= 2; }, 30s));
    }
    const size_t requests = device_.Ranges().size();
    EXPECT_TRUE(Error("Transfer aborted")) << Log();
    EXPECT_TRUE(Info("End of transfer"));
    // The transfer's thread said its end before the manager was gone: no
    // request can follow.
    std::ifstream log(dir_.path().string() + "/host-error.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("HistoryManagerTransfer: begin of thread"), std::string::npos);
    EXPECT_NE(text.str().find("HistoryManagerTransfer: end of thread"), std::string::npos);
    EXPECT_EQ(device_.Ranges().size(), requests);
}

TEST_F(HistoryTransferTest, TheHostsShutdownEndsTheTransferNormally) {
    device_.devices[kDevice].trends[kTrend].records = Minutes(1000);
    device_.rangeDelay = 30ms;
    // A second entry for the same device and trend, there to show that the shutdown ends the whole
    // transfer and not just the current trend.
    AddEntry("1200", {"TL1"});
    CHistoryManager manager(settings_, device_, &tags_, 10);
    ASSERT_TRUE(manager.Start(false, nullptr));
    ASSERT_TRUE(plxtest::wait_until([&] { return device_.Ranges().size() >= 1; }, 30s));
    BrxSimShutdown();
    ASSERT_TRUE(plxtest::wait_until([&] { return !manager.IsRunning(); }, 30s));
    // Unlike Cancel or the destructor, the host's shutdown counts as a normal end: no abort is
    // logged and the transfer time is saved.
    EXPECT_FALSE(Error("Transfer aborted")) << Log();
    EXPECT_TRUE(Info("End of transfer"));
    EXPECT_TRUE(Ini("HistoryManager", "LastTransferTime"));
    EXPECT_NE(manager.GetLastTransferTime().year, 0);
    // The trend's reading ended with the host; the second entry never ran.
    const size_t requests = device_.Ranges().size();
    EXPECT_LT(requests, 50u);
    // Each answered request must be written in full, and the position must be that of the last
    // record written. After 3 requests that means 30 records and record 29, at 10:29:00.290, so
    // the next transfer neither repeats nor misses a record.
    EXPECT_EQ(History(tagId_).size(), requests * 10);
    EXPECT_EQ(Ini("Trend position", "1200:TL1"),
              FormatHistoryTime(Minutes(1000)[requests * 10 - 1].TimeStamp));
}
