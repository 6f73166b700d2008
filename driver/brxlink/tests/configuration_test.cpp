// The client object without a service: the INT file, the key table, the
// last-error texts, the object's life and the notification event.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "BacGeneral.h"
#include "SingleEvent.h"
#include "client_test_support.h"

namespace {

using brxtest::count;

// A fresh client object in a scratch directory, deleted at the end.
class ClientObject : public ::testing::Test {
protected:
    // The scratch directory is a member, so it exists before this call and outlives TearDown. The
    // client is made and deleted while the directory is there.
    void SetUp() override { client_ = CBacGeneral::GetInstance(); }
    // A test may delete the client itself if it sets the pointer to null, since deleting null does
    // nothing.
    void TearDown() override { delete client_; }

    // Reads a parameter the long way, from key to id and from id to value, so each use checks both
    // lookups.
    int value(const char* key) {
        int id = -1, v = 0;
        EXPECT_TRUE(CBacGeneral::GetConfigParamId(key, &id)) << key;
        EXPECT_TRUE(client_->GetConfigParamValue(id, &v));
        return v;
    }
    // The client keeps running between calls, so a test can load a second text into the same
    // object.
    void load(const std::string& text) {
        dir_.write("XDIBCN07.INT", text);
        client_->LoadConfigFile(dir_.file("XDIBCN07.INT").c_str());
    }

    brxtest::WorkDir dir_;
    CBacGeneral* client_ = nullptr;
};

TEST_F(ClientObject, DefaultsRangesAndIdsOfTheKeyTable) {
    struct Row {
        const char* key;
        int id;
        int initial;
    };
    // The ids run from 0 to 18 in the order of the keys, and the values are those of a new client
    // that has read no file. A key inserted in the middle would shift the ids behind it.
    const Row rows[] = {
        {"NETWORK_NUMBER", 0, 0},
        {"PROCESSID", 1, 2},
        {"DEFAULTPRIORITY", 2, -1},
        {"COVRESUBSCRIBE", 3, 0},
        {"BROADCASTTIMEOUT", 4, 120},
        {"COMERRRETRYCOUNT", 5, 3},
        {"DEVICEMONITORPERIOD", 6, 60},
        {"HISTORYBUFFERSIZE", 7, 10},
        {"WHOISTIMEOUT", 8, 4},
        {"COV_LIFETIME", 9, 0},
        {"DEVICE_INST_NUM", 10, 4194303},
        {"APDU_MAX_LENGTH", 11, -1},
        {"APDU_SEGMENTATION", 12, -1},
        {"APDU_MAX_SEGMENTS", 13, -1},
        {"APDU_WINDOW_SIZE", 14, -1},
        {"APDU_SEGMENT_TIMEOUT", 15, -1},
        {"APDU_TIMEOUT", 16, -1},
        {"APDU_NUM_RETRIES", 17, -1},
        {"APDU_MAX_SEGMENTS_TO_SEND", 18, -1},
    };
    for (const Row& row : rows) {
        int id = -1;
        ASSERT_TRUE(CBacGeneral::GetConfigParamId(row.key, &id)) << row.key;
        EXPECT_EQ(id, row.id) << row.key;
        EXPECT_EQ(value(row.key), row.initial) << row.key;
    }
    // The public members and the lookup by id must show the same values.
    EXPECT_EQ(client_->WhoIsTimeout, 4);
    EXPECT_EQ(client_->ApduTimeout, -1);
    // The 77 marks an untouched output. Keys match without regard to case but only as a whole, so
    // the extra S is refused. The ids 19 and -1 lie outside the table and leave v as it was.
    int id = 77, v = 77;
    EXPECT_TRUE(CBacGeneral::GetConfigParamId("apdu_timeout", &id));
    EXPECT_FALSE(CBacGeneral::GetConfigParamId("APDU_TIMEOUTS", &id));
    EXPECT_FALSE(client_->GetConfigParamValue(19, &v));
    EXPECT_FALSE(client_->GetConfigParamValue(-1, &v));
    EXPECT_EQ(v, 77);
}

TEST_F(ClientObject, IntFileKeysValuesAndTheirDebugLines) {
    brxtest::StderrCapture err;
    // The value 0 and the value 31 are refused for WHOISTIMEOUT, so the default 4 stays. An equals
    // sign does not separate key and value, but blanks and tabs do, and text behind the number is
    // ignored, which gives 7. APDU_TIMEOUT -1 does not undo the 30000, a key without a value
    // changes nothing, and the unknown and the overlong key do not stop the reading.
    load("apdu_timeout 30000\n"
         "WHOISTIMEOUT 0\n"
         "WHOISTIMEOUT 31\n"
         "NETWORK_NUMBER=5\n"
         "  COMERRRETRYCOUNT\t7 and more\n"
         "DEVICEMONITORPERIOD 5\n"
         "DEVICEMONITORPERIOD 9\n"
         "APDU_TIMEOUT -1\n"
         "UNKNOWN_KEY 5\n"
         "HISTORYBUFFERSIZE\n" +
         std::string(40, 'A') + " 1\n");
    EXPECT_EQ(client_->ApduTimeout, 30000);
    EXPECT_EQ(client_->WhoIsTimeout, 4);
    EXPECT_EQ(client_->NetworkNumber, 0);
    EXPECT_EQ(client_->ComErrRetryCount, 7);
    EXPECT_EQ(client_->DeviceMonitorPeriod, 9);
    EXPECT_EQ(client_->HistoryBufferSize, 10);
    const std::string lines = err.text();
    // The debug line repeats the key as the file spells it, here in small letters.
    EXPECT_EQ(count(lines, "BACnet: Info, BRXLINK, Read configuration, found parameter "
                           "apdu_timeout, value = 30000\n"),
              1u)
        << lines;
    // Seven lines pair a known key with a number, yet there are four debug lines, so a refused
    // value can pass without one.
    EXPECT_EQ(count(lines, "found parameter"), 4u) << lines;
    EXPECT_NE(lines.find("] BACnet: Info, BRXLINK, Read configuration"), std::string::npos);

    // This is the accepted side of two cases above: 30 is taken where 31 was not, and the network
    // number is read once a blank separates it from its key.
    load("WHOISTIMEOUT 30\nNETWORK_NUMBER 5 junk\n");
    EXPECT_EQ(client_->WhoIsTimeout, 30);
    EXPECT_EQ(client_->NetworkNumber, 5);
}

TEST_F(ClientObject, AMissingFileLeavesTheDefaults) {
    // No test writes this name, so the load finds no file and must leave the client usable.
    client_->LoadConfigFile(dir_.file("XDIBCN99.INT").c_str());
    EXPECT_EQ(client_->GetProcessId(), 2u);
    EXPECT_EQ(value("PROCESSID"), 2);
}

TEST_F(ClientObject, LongLinesAreReadInPieces) {
    // The key lies past the first 255 characters, so it starts a piece.
    load(std::string(255, ' ') + "WHOISTIMEOUT 12\n");
    EXPECT_EQ(client_->WhoIsTimeout, 12);
}

TEST_F(ClientObject, AnObjectTreeFileItRefusesIsLoggedAndLeavesTheTreeEmpty) {
    dir_.write("objtree.xml", "<ObjTree><Network Id=\"1\">\n<Device Instance=\"1\" Name=\"D\" "
                              "a=\"\" b=\"\" c=\"\" d=\"\" e=\"\"/></Network></ObjTree>");
    client_->LoadDir();
    std::vector<uint32_t> devices;
    client_->GetDevLst(devices);
    EXPECT_TRUE(devices.empty());
    // The client is deleted ahead of TearDown, so the pointer must be cleared or it would be
    // deleted twice.
    delete client_;
    client_ = nullptr;
    const std::string log = dir_.read("BACnet.log");
    EXPECT_NE(log.find("CBacGeneral::LoadDir: objtree.xml: the element at line 2 has more than 6 "
                       "attributes; the file is not read"),
              std::string::npos)
        << log;
}

TEST_F(ClientObject, LastErrorTexts) {
    client_->SetErrorStatus(PELORIX_STATUS_BACNET_ERROR, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown error code");
    // Setting OK does not turn the text into "OK": it still reads as it did after the failure
    // before.
    client_->SetErrorStatus(PELORIX_STATUS_OK, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown error code");
    client_->SetErrorStatus(PELORIX_STATUS_BACNET_REJECT, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown reject reason");
    client_->SetErrorStatus(PELORIX_STATUS_BACNET_ABORT, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown abort reason");
    // The statuses 278 to 280 have texts of the driver's own, found without an error record. The
    // invalid parameter further down takes its text from the status table instead.
    client_->SetErrorStatus(278, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(),
                 "The specified Calendar entry does not exist or entry type defined in BRELIX is "
                 "not equal to the defined in BACnet device");
    client_->SetErrorStatus(279, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(),
                 "The index in property list defined in BRELIX overcomes the one defined in "
                 "BACnet device or entry does not exist");
    client_->SetErrorStatus(280, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Init alarm queue failed");
    client_->SetErrorStatus(PELORIX_STATUS_INVALID_PARAMETER, nullptr);
    EXPECT_STREQ(client_->GetBacLastErrorString(),
                 CBacGeneral::GetStatusString(PELORIX_STATUS_INVALID_PARAMETER));
    // With a record the code decides the text. FailureType is filled in by hand here because no
    // init routine is called.
    PELORIX_ERROR error{};
    error.FailureType = PELORIX_FAILURE_ERROR;
    error.ErrorClass = 1;
    error.ErrorCode = 31;
    client_->SetErrorStatus(PELORIX_STATUS_BACNET_ERROR, &error);
    EXPECT_STREQ(client_->GetBacLastErrorString(), CBacGeneral::GetErrorCodeString(&error));
}

TEST_F(ClientObject, EachThreadKeepsItsOwnLastError) {
    client_->SetErrorStatus(279, nullptr);
    std::string other;
    // The text is copied inside the thread, so the later check does not depend on storage of a
    // thread that has ended. The join makes sure that 278 was set before the first thread reads
    // again and still finds its own 279.
    std::thread([&] {
        client_->SetErrorStatus(278, nullptr);
        other = client_->GetBacLastErrorString();
    }).join();
    EXPECT_EQ(other.rfind("The specified Calendar entry", 0), 0u);
    EXPECT_EQ(std::string(client_->GetBacLastErrorString()).rfind("The index in property", 0), 0u);
}

TEST(ClientObjectLife, DeletionClearsTheInstance) {
    brxtest::WorkDir dir;
    CBacGeneral* first = CBacGeneral::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CBacGeneral::GetInstance(), first);
    // The 9 marks the first object. Addresses are not compared, since a new object may get the old
    // address; the default 4 shows that the state is new.
    first->WhoIsTimeout = 9;
    delete first;
    CBacGeneral* second = CBacGeneral::GetInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->WhoIsTimeout, 4);
    delete second;
}

TEST(ClientObjectLife, TheInstanceIsMadeOnceFromManyThreads) {
    brxtest::WorkDir dir;
    // The slots exist before any thread starts and each thread writes its own, so no lock is
    // needed and no reference moves.
    std::vector<CBacGeneral*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = CBacGeneral::GetInstance(); });
    for (auto& t : threads)
        t.join();
    for (CBacGeneral* p : seen)
        EXPECT_EQ(p, seen[0]);
    // One deletion is enough because all the slots hold the same pointer.
    delete seen[0];
}

TEST(DebugOutput, PrefixedLinesAndTheLengthLimit) {
    brxtest::StderrCapture err;
    LogDebugInfo("BACnet: Info, BRXLINK, %s %d", "value", 7);
    // The limit lies between the two lengths: a text of 1000 characters does not come out in full,
    // one of 900 does, with its line feed.
    LogDebugInfo("%s", std::string(1000, 'l').c_str());
    LogDebugInfo("%s", std::string(900, 's').c_str());
    const std::string text = err.text();
    // The prefix holds the date, the time with milliseconds, and two numbers of at least four
    // digits each.
    const std::regex line(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} \[\d{4,}:\d{4,}\] )"
                          R"(BACnet: Info, BRXLINK, value 7\n)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_EQ(text.find(std::string(1000, 'l')), std::string::npos);
    EXPECT_NE(text.find(std::string(900, 's') + "\n"), std::string::npos);
}

TEST(NotificationEvent, AutoResetAndOneInstance) {
    // The event is one object for the whole process, so a signal left by another test would make
    // the first wait succeed.
    CSingleEvent* event = CSingleEvent::GetInstance();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(CSingleEvent::GetInstance(), event);
    // The operator reports an event that could not be made, so false is the good answer.
    EXPECT_FALSE(!*event);
    // A wait answers 258 when the time runs out and 0 when the event was signalled. One Set serves
    // one wait, so the second wait below runs out again.
    EXPECT_EQ(event->Wait(0), 258u);
    EXPECT_TRUE(event->Set());
    EXPECT_EQ(event->Wait(0), 0u);
    EXPECT_EQ(event->Wait(0), 258u);
    EXPECT_TRUE(event->Set());
    // Reset takes back a signal that no wait has used yet.
    EXPECT_TRUE(event->Reset());
    EXPECT_EQ(event->Wait(20), 258u);
    // It does not matter whether the thread signals before or during the wait, because the signal
    // stays until a wait takes it.
    std::thread setter([event] { event->Set(); });
    EXPECT_EQ(event->Wait(5000), 0u);
    setter.join();
}

} // namespace
