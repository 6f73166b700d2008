// CHostClient and CHistoryFile against the real host runtime library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "HistoryFile.h"
#include "HostClient.h"
#include "brx_sim.h"
#include "plx_testenv.h"

namespace {

// These tests drive a client through connect, optional thread start and release, with BrxSim calls
// preparing the host's tags, station name and shutdown. The fixture points the library at a
// temporary directory before a test body runs. ShutdownClient stores what its handlers receive in
// atomics, so the test can poll them while the client's loop is running. History records are
// written through one file object and read back through a second one, both opened on the same
// connected client.
class ShutdownClient : public CHostClient {
public:
    ShutdownClient() : CHostClient("BACnetHistoryManager") {}
    // Stopping here, not in the base destructor, keeps the overrides and the atomics alive until
    // the loop has ended. Once a base destructor runs, virtual calls no longer reach this class.
    ~ShutdownClient() override { StopThread(10000); }
    void OnMsg0(const BRX_MSG&) override { ++shutdowns; }
    void OnMsg1(const BRX_MSG& m) override { last_value = m.value; }
    std::atomic<int> shutdowns{0};
    std::atomic<double> last_value{0.0};
};

class HostClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a wrong
    // directory.
    void SetUp() override { ASSERT_EQ(BrxSimSetWorkDir(dir_.path().c_str()), BRX_OK); }
    // EXPECT is used because ASSERT needs a function returning void. After a failed add the id may
    // still be its initial 0.
    uint32_t add_tag(const char* name) {
        BRX_SIM_TAG t{};
        t.name = name;
        t.address = "";
        t.type = BRX_TYPE_FLOAT;
        uint32_t id = 0;
        EXPECT_EQ(BrxSimAddTag(&t, &id), BRX_OK);
        return id;
    }
    plxtest::TempDir dir_;
};

BRX_HIST_REC record(uint32_t tag, uint32_t time, double value) {
    BRX_HIST_REC r{};
    r.tagId = tag;
    r.time = time;
    r.kind = BRX_HIST_KIND_VALUE;
    r.value = value;
    return r;
}

} // namespace

TEST_F(HostClientTest, ConnectGivesAnIdThatDisconnectGivesBack) {
    CHostClient c("BACnetHistoryManager");
    EXPECT_EQ(c.GetClientId(), 0);
    ASSERT_TRUE(c.Connect());
    uint8_t id = c.GetClientId();
    EXPECT_NE(id, 0);
    EXPECT_NE(id, BRX_NO_CLIENT);
    EXPECT_TRUE(c.Connect());
    EXPECT_EQ(c.GetClientId(), id);
    EXPECT_TRUE(c.Disconnect());
    EXPECT_EQ(c.GetClientId(), 0);
    EXPECT_TRUE(c.Disconnect());
    uint32_t count = 0;
    // The old number is kept in id because GetClientId now gives 0. The library must refuse it
    // after the disconnect.
    EXPECT_EQ(BrxGetMsgQueueCount(id, &count), BRX_ERR_CLIENT);
}

TEST_F(HostClientTest, ShutdownRunsTheHandlerAndEndsTheLoop) {
    uint32_t tag = add_tag("T");
    ShutdownClient c;
    ASSERT_TRUE(c.Connect());
    // The tag is requested before the other client puts its value, so that the put reaches this
    // client as a message.
    ASSERT_TRUE(c.RqGateMsg(1, &tag, 1));
    ASSERT_TRUE(c.StartThread());
    EXPECT_TRUE(c.IsAlive());
    uint8_t other = 0;
    ASSERT_EQ(BrxMkClient("other", 1, 0, &other), BRX_OK);
    ASSERT_EQ(BrxPutGateVal(other, tag, 2, 3.5, 0, 0), BRX_OK);
    EXPECT_TRUE(plxtest::wait_until([&] { return c.last_value == 3.5; }));
    BrxSimShutdown();
    EXPECT_TRUE(plxtest::wait_until([&] { return !c.IsAlive(); }));
    // The count is read only after the loop has ended, so a second call of the handler would show
    // here.
    EXPECT_EQ(c.shutdowns, 1);
    EXPECT_TRUE(c.StopThread(1000));
}

TEST_F(HostClientTest, DestroyingARunningClientJoinsItsThreadWithinTwoSeconds) {
    auto begin = std::chrono::steady_clock::now();
    {
        CHostClient c("BACnetHistoryManager");
        ASSERT_TRUE(c.Connect());
        ASSERT_TRUE(c.StartThread());
        // A second start on a running client also has to report success.
        ASSERT_TRUE(c.StartThread());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
}

TEST_F(HostClientTest, GetGateIdPassesTheWholeLongName) {
    std::string station = "STATION-WITH-A-RATHER-LONG-NAME";
    std::string tag(60 - station.size() - 1, 'T');
    tag.back() = 'X';
    // The station has 31 characters, so the tag gets 28 and the decoy 48 - 31 - 2 = 15. Station,
    // colon and decoy make 47 characters, exactly what remains if the 60 character name is cut to
    // 47. A cut lookup would then find the decoy's id instead of want.
    std::string decoy = tag.substr(0, 48 - station.size() - 2);
    add_tag(decoy.c_str());
    uint32_t want = add_tag(tag.c_str());
    BrxSimSetStation(station.c_str());
    CHostClient c("BACnetHistoryManager");
    ASSERT_TRUE(c.Connect());
    BRX_STATION_CFG cfg{};
    c.GetLocalStationCfg(&cfg);
    EXPECT_STREQ(cfg.stationName, station.c_str());
    std::string full = station + ":" + tag;
    ASSERT_EQ(full.size(), 60u);
    uint32_t id = UINT32_MAX;
    ASSERT_TRUE(c.GetGateId(full.c_str(), &id));
    EXPECT_EQ(id, want);
    EXPECT_FALSE(c.GetGateId("nothing", &id));
    EXPECT_EQ(c.GetLastResult(), BRX_ERR_NOT_FOUND);
}

TEST_F(HostClientTest, HistoryFileWritesAndReadsBackThroughAQuery) {
    uint32_t tag = add_tag("H");
    CHostClient c("BACnetHistoryManager");
    ASSERT_TRUE(c.Connect());
    BRX_HIST_REC recs[3] = {record(tag, 100, 1.0), record(tag, 200, 2.0), record(tag, 300, 3.0)};
    {
        CHistoryFile out;
        ASSERT_TRUE(out.Open(c, BRX_HIST_WRITE, nullptr));
        ASSERT_TRUE(out.Write(3, recs));
        EXPECT_TRUE(out.Flush());
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(out.Close());
    }
    CHistoryFile in;
    BRX_HIST_QUERY q{tag, 0, 1000, 0};
    ASSERT_TRUE(in.Open(c, BRX_HIST_READ, &q));
    uint32_t n = 0, length = 0;
    ASSERT_TRUE(in.GetNumOfRecs(&n));
    EXPECT_EQ(n, 3u);
    ASSERT_TRUE(in.GetRecLength(&length));
    EXPECT_EQ(length, sizeof(BRX_HIST_REC));
    BRX_HIST_REC back[4] = {};
    // The count goes in as the room in back and comes out as the number of records read, here 4
    // and then 3.
    n = 4;
    ASSERT_TRUE(in.Read(&n, back));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::memcmp(back, recs, sizeof recs), 0);
    // Reopening at 0 starts over, so the next single read gives the record of time 100 again.
    ASSERT_TRUE(in.Reopen(0));
    n = 1;
    ASSERT_TRUE(in.Read(&n, back));
    EXPECT_EQ(back[0].time, 100u);
    EXPECT_TRUE(in.Close());
    EXPECT_TRUE(in.Close());
    // Closing twice succeeds, but flushing a closed file is an error.
    EXPECT_FALSE(in.Flush());
}
