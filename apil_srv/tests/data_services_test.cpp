// The data services of the server library's local device against the real
// service, sent as hand-made frames by a device played on UDP: ReadProperty
// and WriteProperty with callbacks and hooks, list elements, and
// ReadPropertyMultiple and WritePropertyMultiple made of the requests the
// device sends itself.
#include <atomic>
#include <thread>

#include "hex_bytes.h"
#include "loopback_peer.h"
#include "plx_mutator.h"
#include "server_session.h"
#include "udp_peer.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kAnalogValue = 2, kPresentValue = 85;

// What the callbacks answer and what they saw.
std::atomic<int> g_result{PELORIX_CB_DONE};
std::atomic<double> g_value{0};
std::atomic<int> g_calls{0};

int read_callback(PELORIX_HOBJECT, DWORD, int32_t, PELORIX_PROPERTY_CONTENTS* value) {
    ++g_calls;
    if (g_result == PELORIX_CB_DONE) {
        const double v = g_value;
        std::memcpy(value->Buffer, &v, sizeof v);
        value->Type = PELORIX_DT_REAL;
        value->ElementsNum = 1;
    }
    return g_result;
}

int write_callback(PELORIX_HOBJECT, DWORD, int32_t, PELORIX_PROPERTY_CONTENTS* value) {
    ++g_calls;
    double v = 0;
    if (value->Type == PELORIX_DT_REAL)
        std::memcpy(&v, value->Buffer, sizeof v);
    g_value = v;
    return g_result;
}

// The WriteProperty the hook saw.
struct SeenWrite {
    DWORD handle = 0;
    PELORIX_WRITE_INFO info{};
    int32_t type = -1;
    double value = 0;
};
SeenWrite g_write;
std::atomic<DWORD> g_hooked{0};
std::atomic<DWORD> g_hook_result{0};

DWORD write_hook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    g_write.info = *static_cast<PELORIX_WRITE_INFO*>(info);
    const PELORIX_PROPERTY_CONTENTS* v = g_write.info.Value;
    g_write.type = v->Type;
    if (v->Type == PELORIX_DT_REAL)
        std::memcpy(&g_write.value, v->Buffer, sizeof g_write.value);
    g_write.handle = handle;
    g_hooked = handle;
    return g_hook_result;
}

// The requester a hook saw, and the properties it was asked about.
std::atomic<uint32_t> g_requester_length{0};
PELORIX_ADDRESS g_requester{};
std::atomic<int> g_seen_reads{0};

DWORD requester_hook(DWORD, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS*, void*) {
    g_requester = *requester;
    g_requester_length = requester->MACLength;
    ++g_seen_reads;
    return 1;
}

// The list elements the hook saw.
std::atomic<int> g_elements{-1};

DWORD list_hook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    g_elements = static_cast<PELORIX_ARLE_HOOK_INFO*>(info)->Elements->ElementsNum;
    g_hooked = handle;
    return 0;
}

// The multiple requests the hooks saw.
struct SeenMultiple {
    DWORD count = 0;
    PELORIX_OBJECT_ID object{};
    std::vector<PELORIX_PROP_REFERENCE> refs;
    std::vector<PELORIX_WPM_ITEM> items;
    std::vector<double> reals;
};
SeenMultiple g_multiple;

DWORD rpm_hook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* rpm = static_cast<PELORIX_RPM_HOOK_INFO*>(info);
    g_multiple.count = rpm->Count;
    g_multiple.object = rpm->List[0].ObjectID;
    g_multiple.refs.assign(rpm->List[0].Items, rpm->List[0].Items + rpm->List[0].ItemCount);
    g_hooked = handle;
    return 0;
}

DWORD wpm_hook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* wpm = static_cast<PELORIX_WPM_HOOK_INFO*>(info);
    g_multiple.count = wpm->Count;
    g_multiple.object = wpm->List[0].ObjectID;
    g_multiple.items.assign(wpm->List[0].Items, wpm->List[0].Items + wpm->List[0].ItemCount);
    for (const PELORIX_WPM_ITEM& item : g_multiple.items) {
        double v = -1;
        if (item.Value.Type == PELORIX_DT_REAL)
            std::memcpy(&v, item.Value.Buffer, sizeof v);
        g_multiple.reals.push_back(v);
    }
    g_hooked = handle;
    return 0;
}

// A ReadProperty or WriteProperty hook that keeps every request unanswered.
DWORD silent_hook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    return 0;
}

class DataServices : public srvtest::ServerProcess {
protected:
    tsmltest::Config config() override {
        return ServerProcess::config()
            .dword("Srv", "Apdu_Timeout", 500)
            .dword("Srv", "Num_Retries", 0)
            .dword("Srv", "Object_Db_Timeout", 300)
            .dword("Srv", "Dcc_Without_Password", 1);
    }

    void SetUp() override {
        g_result = PELORIX_CB_DONE;
        g_calls = 0;
        g_hooked = 0;
        g_multiple = SeenMultiple{};
        g_seen_reads = 0;
        g_requester = PELORIX_ADDRESS{};
        ASSERT_TRUE(peer_.ready());
        ServerProcess::SetUp();
        ASSERT_EQ(start(), PELORIX_STATUS_OK) << log();
        value_ = object(kAnalogValue, 3);
        ASSERT_NE(value_, nullptr);
    }
    void TearDown() override {
        PelorixSetCallback(PELORIX_CALLBACK_READ, nullptr);
        PelorixSetCallback(PELORIX_CALLBACK_WRITE, nullptr);
        ServerProcess::TearDown();
    }

    // Sends a confirmed request and gives the answer (empty: none came).
    tsmltest::Bytes ask(const std::string& apdu, std::chrono::milliseconds limit = 3s) {
        EXPECT_TRUE(peer_.send(port_.ip, port_.udp, Hex(apdu), true));
        auto r = peer_.receive(limit);
        return r ? r->apdu : tsmltest::Bytes{};
    }

    void attach(uint32_t kind, PelorixPropertyProc proc) {
        ASSERT_EQ(PelorixSetCallback(kind, proc), PELORIX_STATUS_OK);
        ASSERT_EQ(PelorixSetCallbackAttachment(kind, value_, kPresentValue, TRUE),
                  PELORIX_STATUS_OK);
    }

    void expect_all(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [request, answer] : cases)
            EXPECT_EQ(ask(request), Hex(answer)) << request << "\n" << log();
    }
    bool requester_is_peer() const {
        const NADDRESS a = peer_.address();
        return g_requester.MACLength == a.mac_len &&
               std::memcmp(g_requester.MAC, a.mac, a.mac_len) == 0;
    }

    // Mutations of the requests (service choice, parameters) are each
    // answered in turn, and the device still answers a plain read after them.
    void answer_near_misses(const std::vector<std::pair<uint8_t, std::string>>& requests) {
        std::vector<plxfuzz::Bytes> seeds;
        for (const auto& r : requests)
            seeds.push_back(Hex(r.second));
        plxfuzz::Mutator mutator(1234);
        for (uint32_t i = 0; i < 300; ++i) {
            const size_t which = i % requests.size();
            plxfuzz::Bytes apdu{0x00, 0x05, static_cast<uint8_t>(i), requests[which].first};
            const plxfuzz::Bytes params = mutator.next({seeds[which]});
            apdu.insert(apdu.end(), params.begin(), params.end());
            ASSERT_TRUE(peer_.send(port_.ip, port_.udp, apdu, true));
            auto r = peer_.receive(3s);
            ASSERT_TRUE(r) << "no answer to " << testing::PrintToString(apdu);
            ASSERT_GE(r->apdu.size(), 2u);
            EXPECT_EQ(r->apdu[1], static_cast<uint8_t>(i));
        }
        EXPECT_EQ(ask("00 05 01 0C 0C 00 80 00 03 19 4D"),
                  Hex("30 01 0C 0C 00 80 00 03 19 4D 3E 75 09 00 53 65 74 70 6F 69 6E 74 3F"));
    }

    PELORIX_HOBJECT value_ = nullptr;
    tsmltest::UdpPeer peer_{plxtest::peer_port(port_).ip};
};

struct Exchange {
    const char* request;
    const char* answer;
};

TEST_F(DataServices, WritesTakeTheAccessRightsAndTypesOfTheDatabase) {
    const Exchange cases[] = {
        // analog-value 3 present-value 25.0, then read back
        {"00 05 01 0F 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F", "20 01 0F"},
        {"00 05 02 0C 0C 00 80 00 03 19 55", "30 02 0C 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F"},
        // description is writable
        {"00 05 03 0F 0C 00 80 00 03 19 1C 3E 75 07 00 4F 66 66 69 63 65 3F", "20 03 0F"},
        {"00 05 04 0C 0C 00 80 00 03 19 1C",
         "30 04 0C 0C 00 80 00 03 19 1C 3E 75 07 00 4F 66 66 69 63 65 3F"},
        // an input's present-value while it is in service, and a name
        {"00 05 05 0F 0C 00 00 00 01 19 55 3E 44 41 F0 00 00 3F", "50 05 0F 91 02 91 28"},
        {"00 05 06 0F 0C 00 00 00 01 19 4D 3E 75 03 00 41 42 3F", "50 06 0F 91 02 91 28"},
        // no such object, an unsupported type, no such property
        {"00 05 07 0F 0C 00 80 00 09 19 55 3E 44 41 F0 00 00 3F", "50 07 0F 91 01 91 1F"},
        {"00 05 08 0F 0C 64 00 00 01 19 55 3E 44 41 F0 00 00 3F", "50 08 0F 91 01 91 24"},
        {"00 05 09 0F 0C 00 80 00 03 19 48 3E 91 00 3F", "50 09 0F 91 02 91 20"},
        // a Boolean for a REAL
        {"00 05 0A 0F 0C 00 80 00 03 19 55 3E 11 3F", "50 0A 0F 91 02 91 09"},
        // out-of-service makes the input's present-value writable
        {"00 05 0B 0F 0C 00 00 00 01 19 51 3E 11 3F", "20 0B 0F"},
        {"00 05 0C 0F 0C 00 00 00 01 19 55 3E 44 41 F0 00 00 3F", "20 0C 0F"},
        {"00 05 0D 0C 0C 00 00 00 01 19 6F", "30 0D 0C 0C 00 00 00 01 19 6F 3E 82 04 10 3F"},
    };
    for (const Exchange& c : cases)
        EXPECT_EQ(ask(c.request), Hex(c.answer)) << c.request << "\n" << log();
}

// A value, an array's size and element, and the errors of a missing
// object, a missing property, an index of a property that is no array and
// an index beyond the array.
TEST_F(DataServices, ReadPropertyGivesValuesAndItsErrors) {
    expect_all({
        {"00 05 01 0C 0C 00 00 00 01 19 55", "30 01 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"},
        {"00 05 02 0C 0C 00 40 00 02 19 57 29 00",
         "30 02 0C 0C 00 40 00 02 19 57 29 00 3E 21 10 3F"},
        {"00 05 03 0C 0C 00 40 00 02 19 57 29 10", "30 03 0C 0C 00 40 00 02 19 57 29 10 3E 00 3F"},
        {"00 05 04 0C 0C 00 80 00 09 19 55", "50 04 0C 91 01 91 1F"},
        {"00 05 05 0C 0C 00 00 00 01 19 57", "50 05 0C 91 02 91 20"},
        {"00 05 06 0C 0C 00 00 00 01 19 55 29 01", "50 06 0C 91 02 91 32"},
        {"00 05 07 0C 0C 00 40 00 02 19 57 29 11", "50 07 0C 91 02 91 2A"},
    });
}

// Until the application unlocks the database it has just built, a request
// waits for it as long as the database time-out and is then aborted.
TEST_F(DataServices, RequestsBeforeTheDatabaseIsUnlockedAreAborted) {
    PelorixClose();
    SrvInit init = srvtest::start_record(&TestDevice);
    ASSERT_EQ(PelorixServerInit(&init, nullptr), PELORIX_STATUS_OK);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("00 05 01 0C 0C 00 80 00 03 19 4D"), Hex("71 01 03"));
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
    PelorixUnlockData();
    EXPECT_EQ(ask("00 05 02 0C 0C 00 80 00 03 19 4D"),
              Hex("30 02 0C 0C 00 80 00 03 19 4D 3E 75 09 00 53 65 74 70 6F 69 6E 74 3F"));
}

// A hook that is still running when the application closes the library.
std::atomic<bool> g_slow_hook_entered{false};
std::atomic<bool> g_slow_hook_returned{false};

DWORD slow_hook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    g_slow_hook_entered = true;
    std::this_thread::sleep_for(300ms);
    g_slow_hook_returned = true;
    return 1;
}

// A close waits for the hook that runs and frees the request the
// application still holds (the fixture counts what was given back).
TEST_F(DataServices, CloseWaitsForARunningHookAndFreesHeldRequests) {
    g_hook_result = 0;
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, write_hook), PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, slow_hook), PELORIX_STATUS_OK);
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp,
                           Hex("00 05 01 0F 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F"), true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hooked != 0; }));
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp, Hex("00 05 02 0C 0C 00 80 00 03 19 4D"), true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_slow_hook_entered.load(); }));
    EXPECT_NE(PelorixClose(), 0);
    EXPECT_TRUE(g_slow_hook_returned) << "closed while the hook ran";
    EXPECT_EQ(PelorixGetLocalDeviceHandle(), nullptr);
}

// A write callback that destroys its own object: the value finds no object
// to go into, the write is answered with an error, and the object is gone.
int destroying_callback(PELORIX_HOBJECT object, DWORD, int32_t, PELORIX_PROPERTY_CONTENTS*) {
    ++g_calls;
    return PelorixDestroyObject(object) ? PELORIX_CB_DONE : PELORIX_CB_NOT_HANDLED;
}

TEST_F(DataServices, AnObjectItsWriteCallbackDestroysTakesNoValue) {
    attach(PELORIX_CALLBACK_WRITE, destroying_callback);
    expect_all({
        {"00 05 01 0F 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F", "50 01 0F 91 02 91 20"},
        {"00 05 02 0C 0C 00 80 00 03 19 55", "50 02 0C 91 01 91 1F"},
    });
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(object(kAnalogValue, 3), nullptr);
}

// Log records are read and written by other means than by property.
TEST_F(DataServices, TheLogBufferOfATrendLogIsNeitherReadNorWritten) {
    char name[] = "Log";
    PELORIX_PROPERTY_DESC props[] = {{77, 0, 0, 0, {PELORIX_DT_STRING, name, sizeof name, 1}}};
    const PELORIX_OBJECT_ID id{20, 1};
    PELORIX_HOBJECT log_object = nullptr;
    ASSERT_EQ(PelorixConstructObject(PelorixGetLocalDeviceHandle(), &id, props, 1, &log_object),
              PELORIX_STATUS_OK);
    expect_all({
        {"00 05 01 0C 0C 05 00 00 01 19 83", "50 01 0C 91 02 91 1B"},
        {"00 05 02 0F 0C 05 00 00 01 19 83 3E 00 3F", "50 02 0F 91 02 91 28"},
        {"00 05 03 0C 0C 05 00 00 01 19 4D", "30 03 0C 0C 05 00 00 01 19 4D 3E 74 00 4C 6F 67 3F"},
    });
}

TEST_F(DataServices, CommandingThroughThePriorityArray) {
    const Exchange cases[] = {
        // 21.5 at priority 8 commands analog-output 2
        {"00 05 01 0F 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 08", "20 01 0F"},
        {"00 05 02 0C 0C 00 40 00 02 19 55", "30 02 0C 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F"},
        {"00 05 03 0C 0C 00 40 00 02 19 57 29 08",
         "30 03 0C 0C 00 40 00 02 19 57 29 08 3E 44 41 AC 00 00 3F"},
        // without a priority the write goes to 16, beneath 8
        {"00 05 04 0F 0C 00 40 00 02 19 55 3E 44 40 A0 00 00 3F", "20 04 0F"},
        {"00 05 05 0C 0C 00 40 00 02 19 57 29 10",
         "30 05 0C 0C 00 40 00 02 19 57 29 10 3E 44 40 A0 00 00 3F"},
        {"00 05 06 0C 0C 00 40 00 02 19 55", "30 06 0C 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F"},
        // NULL relinquishes 8, then 16: the relinquish default is in force
        {"00 05 07 0F 0C 00 40 00 02 19 55 3E 00 3F 49 08", "20 07 0F"},
        {"00 05 08 0C 0C 00 40 00 02 19 55", "30 08 0C 0C 00 40 00 02 19 55 3E 44 40 A0 00 00 3F"},
        {"00 05 09 0F 0C 00 40 00 02 19 55 3E 00 3F", "20 09 0F"},
        {"00 05 0A 0C 0C 00 40 00 02 19 55", "30 0A 0C 0C 00 40 00 02 19 55 3E 44 00 00 00 00 3F"},
        // the priority array itself is not written directly
        {"00 05 0B 0F 0C 00 40 00 02 19 57 29 01 3E 00 3F", "50 0B 0F 91 02 91 28"},
    };
    for (const Exchange& c : cases)
        EXPECT_EQ(ask(c.request), Hex(c.answer)) << c.request << "\n" << log();
}

// A value the point cannot hold is out of range and changes nothing: a
// multi-state value's state outside 1..Number_Of_States (3), a binary
// value's state other than 0 and 1. A priority outside 1..16 is a parameter
// out of range, whatever the property.
TEST_F(DataServices, WritesStayWithinWhatThePointHolds) {
    expect_all({
        {"00 05 01 0F 0C 04 C0 00 05 19 55 3E 21 00 3F", "50 01 0F 91 02 91 25"},
        {"00 05 02 0F 0C 04 C0 00 05 19 55 3E 21 04 3F", "50 02 0F 91 02 91 25"},
        {"00 05 03 0C 0C 04 C0 00 05 19 55", "30 03 0C 0C 04 C0 00 05 19 55 3E 21 01 3F"},
        {"00 05 04 0F 0C 04 C0 00 05 19 55 3E 21 03 3F", "20 04 0F"},
        {"00 05 05 0C 0C 04 C0 00 05 19 55", "30 05 0C 0C 04 C0 00 05 19 55 3E 21 03 3F"},
        {"00 05 06 0F 0C 01 40 00 04 19 55 3E 91 02 3F", "50 06 0F 91 02 91 25"},
        {"00 05 07 0C 0C 01 40 00 04 19 55", "30 07 0C 0C 01 40 00 04 19 55 3E 91 00 3F"},
        {"00 05 08 0F 0C 01 40 00 04 19 55 3E 91 01 3F", "20 08 0F"},
        // a value of another datatype is still the datatype's error
        {"00 05 09 0F 0C 01 40 00 04 19 55 3E 21 07 3F", "50 09 0F 91 02 91 09"},
        {"00 05 0A 0F 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 00", "60 0A 06"},
        {"00 05 0B 0F 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 11", "60 0B 06"},
        {"00 05 0C 0F 0C 00 80 00 03 19 55 3E 44 41 AC 00 00 3F 4A 01 00", "60 0C 06"},
        {"00 05 0D 0C 0C 00 40 00 02 19 57 29 08", "30 0D 0C 0C 00 40 00 02 19 57 29 08 3E 00 3F"},
    });
}

TEST_F(DataServices, ACommandTheWriteCallbackRefusesChangesNothing) {
    ASSERT_EQ(PelorixSetCallback(PELORIX_CALLBACK_WRITE, write_callback), PELORIX_STATUS_OK);
    ASSERT_EQ(
        PelorixSetCallbackAttachment(PELORIX_CALLBACK_WRITE, object(1, 2), kPresentValue, TRUE),
        PELORIX_STATUS_OK);
    g_result = PELORIX_CB_VALUE_OUT_OF_RANGE;
    expect_all({
        {"00 05 01 0F 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 08", "50 01 0F 91 02 91 25"},
        {"00 05 02 0C 0C 00 40 00 02 19 57 29 08", "30 02 0C 0C 00 40 00 02 19 57 29 08 3E 00 3F"},
        {"00 05 03 0C 0C 00 40 00 02 19 55", "30 03 0C 0C 00 40 00 02 19 55 3E 44 00 00 00 00 3F"},
    });
    EXPECT_EQ(g_value, 21.5);
}

TEST_F(DataServices, ReadCallbacksGiveTheValueOrKeepTheAnswer) {
    attach(PELORIX_CALLBACK_READ, read_callback);
    const char* read = "00 05 01 0C 0C 00 80 00 03 19 55";
    g_result = PELORIX_CB_NOT_HANDLED;
    EXPECT_EQ(ask(read), Hex("30 01 0C 0C 00 80 00 03 19 55 3E 44 41 A0 00 00 3F")) << log();
    g_result = PELORIX_CB_DONE;
    g_value = 42.0;
    EXPECT_EQ(ask(read), Hex("30 01 0C 0C 00 80 00 03 19 55 3E 44 42 28 00 00 3F")) << log();
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 42.0) << "stored";
    g_result = PELORIX_CB_DEVICE_BUSY;
    EXPECT_EQ(ask(read), Hex("50 01 0C 91 00 91 03"));
    g_result = PELORIX_CB_NO_VALUE_NOW;
    EXPECT_TRUE(ask(read, 500ms).empty());
    EXPECT_EQ(g_calls, 4);
}

TEST_F(DataServices, WriteCallbacksAcceptRefuseOrKeepTheAnswer) {
    attach(PELORIX_CALLBACK_WRITE, write_callback);
    const char* write = "00 05 01 0F 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F";
    g_result = PELORIX_CB_VALUE_OUT_OF_RANGE;
    EXPECT_EQ(ask(write), Hex("50 01 0F 91 02 91 25"));
    g_result = PELORIX_CB_NO_VALUE_NOW;
    EXPECT_TRUE(ask(write, 500ms).empty());
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 20.0) << "left as it was";
    g_result = PELORIX_CB_DONE;
    EXPECT_EQ(ask(write), Hex("20 01 0F"));
    EXPECT_EQ(g_value, 25.0);
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 25.0);
    EXPECT_EQ(g_calls, 3);
}

TEST_F(DataServices, TheWriteHookSeesTheValueDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, write_hook), PELORIX_STATUS_OK);
    g_hook_result = 0;
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp,
                           Hex("00 05 01 0F 0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 08"),
                           true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hooked != 0; })) << log();
    EXPECT_EQ(+g_write.info.ObjectID.Type, 1u);
    EXPECT_EQ(+g_write.info.ObjectID.InstNum, 2u);
    EXPECT_EQ(+g_write.info.PropID, kPresentValue);
    EXPECT_EQ(+g_write.info.Index, -1);
    EXPECT_EQ(+g_write.info.Priority, 8);
    EXPECT_EQ(g_write.type, PELORIX_DT_REAL);
    EXPECT_EQ(g_write.value, 21.5);
    ASSERT_EQ(PelorixSrvcResponse(g_hooked), PELORIX_STATUS_OK);
    auto r = peer_.receive(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("20 01 0F"));
    EXPECT_EQ(srvtest::read_real(object(1, 2), kPresentValue), 0.0) << "the hook's to do";

    // Handed back, the write goes to the database.
    g_hook_result = 1;
    g_hooked = 0;
    EXPECT_EQ(ask("00 05 02 0F 0C 00 80 00 03 19 55 3E 44 41 C8 00 00 3F"), Hex("20 02 0F"));
    EXPECT_NE(g_hooked, 0u);
    EXPECT_EQ(+g_write.info.Priority, -1);
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 25.0);

    // A property the library has no datatype for reaches the hook encoded.
    EXPECT_EQ(ask("00 05 03 0F 0C 00 80 00 03 1A 03 E8 3E 21 05 3F"), Hex("50 03 0F 91 02 91 20"));
    EXPECT_EQ(+g_write.info.PropID, 1000u);
    EXPECT_EQ(g_write.type, PELORIX_DT_RAW_ASN1);
}

// Recipient-list elements of notification-class 6: device 77 (the template's)
// and device 78.
const std::string kDevice77 =
    "82 01 FE B4 00 00 00 00 B4 17 3B 3B 63 0C 02 00 00 4D 21 01 11 82 05 E0";
const std::string kDevice78 =
    "82 01 FE B4 00 00 00 00 B4 17 3B 3B 63 0C 02 00 00 4E 21 01 11 82 05 E0";

std::string list_request(uint8_t invoke, uint8_t choice, const std::string& elements) {
    char head[32];
    std::snprintf(head, sizeof head, "00 05 %02X %02X ", invoke, choice);
    return head + std::string("0C 03 C0 00 06 19 66 3E ") + elements + " 3F";
}

TEST_F(DataServices, ListElementsAreAddedAndRemoved) {
    expect_all({
        {list_request(1, 8, kDevice78), "20 01 08"},
        {list_request(2, 8, kDevice78), "20 02 08"},
        {"00 05 03 0C 0C 03 C0 00 06 19 66",
         "30 03 0C 0C 03 C0 00 06 19 66 3E " + kDevice77 + " " + kDevice78 + " 3F"},
        {list_request(4, 9, kDevice77), "20 04 09"},
        // the second element is not in the list: nothing is removed
        {list_request(5, 9, kDevice78 + " " + kDevice77), "50 05 09 0E 91 05 91 00 0F 19 02"},
        {"00 05 06 0C 0C 03 C0 00 06 19 66",
         "30 06 0C 0C 03 C0 00 06 19 66 3E " + kDevice78 + " 3F"},
        // not a list, no such object, no such property
        {"00 05 07 08 0C 00 80 00 03 19 1C 3E 75 02 00 41 3F", "50 07 08 0E 91 05 91 16 0F 19 00"},
        {"00 05 08 08 0C 03 C0 00 09 19 66 3E " + kDevice77 + " 3F",
         "50 08 08 0E 91 01 91 1F 0F 19 00"},
        {"00 05 09 08 0C 03 C0 00 06 19 67 3E 21 01 3F", "50 09 08 0E 91 02 91 20 0F 19 00"},
    });
}

TEST_F(DataServices, ListElementsNeedTheWriteAccessOfTheProperty) {
    ASSERT_TRUE(PelorixSetPropertyAccess(object(15, 6), 102, 0));
    expect_all({
        {list_request(1, 8, kDevice78), "50 01 08 0E 91 02 91 28 0F 19 00"},
        {list_request(2, 9, kDevice77), "50 02 09 0E 91 02 91 28 0F 19 00"},
        {"00 05 03 0C 0C 03 C0 00 06 19 66",
         "30 03 0C 0C 03 C0 00 06 19 66 3E " + kDevice77 + " 3F"},
    });
}

TEST_F(DataServices, TheListHookSeesTheElementsDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_ADD_LIST_ELEMENT, list_hook), PELORIX_STATUS_OK);
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp,
                           Hex(list_request(1, 8, kDevice77 + " " + kDevice78)), true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hooked != 0; })) << log();
    EXPECT_EQ(g_elements, 2);
    ASSERT_EQ(PelorixSrvcResponse(g_hooked), PELORIX_STATUS_OK);
    auto r = peer_.receive(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("20 01 08"));
}

TEST_F(DataServices, ReadPropertyMultipleAnswersEachReference) {
    expect_all({
        // two properties of one object
        {"00 05 01 0E 0C 00 80 00 03 1E 09 55 09 4D 1F",
         "30 01 0E 0C 00 80 00 03 1E 29 55 4E 44 41 A0 00 00 4F "
         "29 4D 4E 75 09 00 53 65 74 70 6F 69 6E 74 4F 1F"},
        // an element of an array, and an error beside a value
        {"00 05 02 0E 0C 04 C0 00 05 1E 09 6E 19 02 09 48 1F",
         "30 02 0E 0C 04 C0 00 05 1E 29 6E 39 02 4E 74 00 44 61 79 4F "
         "29 48 5E 91 02 91 20 5F 1F"},
        // one object, missing: its error whatever the number of properties
        {"00 05 03 0E 0C 00 80 00 09 1E 09 55 09 4D 1F", "50 03 0E 91 01 91 1F"},
        // the only reference fails: its error
        {"00 05 04 0E 0C 00 80 00 03 1E 09 48 1F", "50 04 0E 91 02 91 20"},
        // two objects whose every read fails
        {"00 05 05 0E 0C 00 80 00 03 1E 09 48 1F 0C 00 00 00 01 1E 09 48 1F",
         "50 05 0E 91 05 91 00"},
        // a missing object beside one that answers
        {"00 05 06 0E 0C 00 80 00 09 1E 09 55 1F 0C 01 40 00 04 1E 09 55 1F",
         "30 06 0E 0C 00 80 00 09 1E 29 55 5E 91 01 91 1F 5F 1F "
         "0C 01 40 00 04 1E 29 55 4E 91 00 4F 1F"},
    });
}

TEST_F(DataServices, ReadPropertyMultipleExpandsAllRequiredAndOptional) {
    // binary-value 4 holds its required properties only
    const tsmltest::Bytes all = ask("00 05 01 0E 0C 01 40 00 04 1E 09 08 1F");
    const tsmltest::Bytes required = ask("00 05 01 0E 0C 01 40 00 04 1E 09 69 1F");
    ASSERT_GT(all.size(), 40u) << log();
    EXPECT_EQ(all, required);
    const std::string text(all.begin(), all.end());
    for (const char* part : {"29 4B 4E C4 01 40 00 04 4F", "29 4D 4E 75 05 00 50 75 6D 70 4F",
                             "29 55 4E 91 00 4F", "29 6F 4E 82 04 00 4F", "29 51 4E 10 4F"}) {
        const tsmltest::Bytes octets = Hex(part);
        EXPECT_NE(text.find(std::string(octets.begin(), octets.end())), std::string::npos) << part;
    }
    // analog-value 3 has description, its one optional property here
    EXPECT_EQ(ask("00 05 02 0E 0C 00 80 00 03 1E 09 50 1F"),
              Hex("30 02 0E 0C 00 80 00 03 1E 29 1C 4E 75 0E 00 52 6F 6F 6D 20 73 65 74 70 6F 69 "
                  "6E 74 4F 1F"));
    // the notification class has no optional property
    EXPECT_EQ(ask("00 05 03 0E 0C 03 C0 00 06 1E 09 50 1F"), Hex("50 03 0E 91 02 91 20"));
}

TEST_F(DataServices, ReadPropertyMultipleGoesThroughReadProperty) {
    attach(PELORIX_CALLBACK_READ, read_callback);
    g_value = 42.0;
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, requester_hook), PELORIX_STATUS_OK);
    EXPECT_EQ(ask("00 05 01 0E 0C 00 80 00 03 1E 09 55 1F"),
              Hex("30 01 0E 0C 00 80 00 03 1E 29 55 4E 44 42 28 00 00 4F 1F"))
        << log();
    EXPECT_EQ(g_calls, 1) << "the read callback";
    EXPECT_EQ(g_seen_reads, 1);
    EXPECT_TRUE(requester_is_peer()) << "the hook sees who asked, not the device itself";
}

TEST_F(DataServices, MultipleServicesServeWhileInitiationIsDisabled) {
    expect_all({
        {"00 05 01 11 19 02", "20 01 11"},
        {"00 05 02 0E 0C 00 80 00 03 1E 09 55 1F",
         "30 02 0E 0C 00 80 00 03 1E 29 55 4E 44 41 A0 00 00 4F 1F"},
        {"00 05 03 10 0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F 1F", "20 03 10"},
        {"00 05 04 11 19 00", "20 04 11"},
    });
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 30.0);
}

TEST_F(DataServices, WritePropertyMultipleWritesInOrderUntilOneFails) {
    expect_all({
        {"00 05 01 10 0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F 1F "
         "0C 01 40 00 04 1E 09 55 2E 91 01 2F 1F",
         "20 01 10"},
        {"00 05 02 0C 0C 01 40 00 04 19 55", "30 02 0C 0C 01 40 00 04 19 55 3E 91 01 3F"},
        // the second write is refused: the first stays done
        {"00 05 03 10 0C 00 80 00 03 1E 09 55 2E 44 41 F8 00 00 2F 1F "
         "0C 00 00 00 01 1E 09 4D 2E 75 02 00 58 2F 1F",
         "50 03 10 0E 91 02 91 28 0F 1E 0C 00 00 00 01 19 4D 1F"},
        // a failed write names its index; commanding takes the priority
        {"00 05 04 10 0C 00 40 00 02 1E 09 55 2E 44 42 5C 00 00 2F 39 08 1F "
         "0C 04 C0 00 05 1E 09 6E 19 05 2E 75 02 00 58 2F 1F",
         "50 04 10 0E 91 02 91 2A 0F 1E 0C 04 C0 00 05 19 6E 29 05 1F"},
        {"00 05 05 0C 0C 00 40 00 02 19 57 29 08",
         "30 05 0C 0C 00 40 00 02 19 57 29 08 3E 44 42 5C 00 00 3F"},
        // a priority outside 1..16 rejects the whole request before any
        // write, commanded property or not
        {"00 05 06 10 0C 00 40 00 02 1E 09 55 2E 44 41 20 00 00 2F 39 00 1F", "60 06 06"},
        {"00 05 07 10 0C 00 80 00 03 1E 09 55 2E 44 41 20 00 00 2F 39 08 1F "
         "0C 00 80 00 03 1E 09 55 2E 44 41 20 00 00 2F 39 11 1F",
         "60 07 06"},
    });
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 31.0);
}

TEST_F(DataServices, WritePropertyMultipleGoesThroughWriteProperty) {
    attach(PELORIX_CALLBACK_WRITE, write_callback);
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, requester_hook), PELORIX_STATUS_OK);
    g_result = PELORIX_CB_VALUE_OUT_OF_RANGE;
    EXPECT_EQ(ask("00 05 01 10 0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F 1F"),
              Hex("50 01 10 0E 91 02 91 25 0F 1E 0C 00 80 00 03 19 55 1F"))
        << log();
    EXPECT_EQ(g_value, 30.0) << "the write callback";
    EXPECT_TRUE(requester_is_peer()) << "the hook sees who asked, not the device itself";
}

TEST_F(DataServices, TheMultipleHooksSeeTheRequestsDecoded) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY_MULTIPLE, rpm_hook), PELORIX_STATUS_OK);
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp,
                           Hex("00 05 01 0E 0C 00 80 00 03 1E 09 55 09 6E 19 02 1F "
                               "0C 00 00 00 01 1E 09 08 1F"),
                           true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hooked != 0; })) << log();
    EXPECT_EQ(g_multiple.count, 2u);
    EXPECT_EQ(+g_multiple.object.InstNum, 3u);
    ASSERT_EQ(g_multiple.refs.size(), 2u);
    EXPECT_EQ(+g_multiple.refs[0].PropID, kPresentValue);
    EXPECT_EQ(+g_multiple.refs[0].Index, -1);
    EXPECT_EQ(+g_multiple.refs[1].PropID, 110u);
    EXPECT_EQ(+g_multiple.refs[1].Index, 2);
    ASSERT_EQ(PelorixSrvcError(g_hooked, 2, 32), PELORIX_STATUS_OK);
    auto r = peer_.receive(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("50 01 0E 91 02 91 20"));

    g_hooked = 0;
    g_multiple = SeenMultiple{};
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY_MULTIPLE, wpm_hook), PELORIX_STATUS_OK);
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp,
                           Hex("00 05 02 10 0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F "
                               "09 1C 2E 75 02 00 58 2F 39 08 1F"),
                           true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_hooked != 0; })) << log();
    EXPECT_EQ(g_multiple.count, 1u);
    ASSERT_EQ(g_multiple.items.size(), 2u);
    EXPECT_EQ(+g_multiple.items[0].PropID, kPresentValue);
    EXPECT_EQ(+g_multiple.items[0].Priority, -1);
    EXPECT_EQ(g_multiple.reals[0], 30.0);
    EXPECT_EQ(+g_multiple.items[1].PropID, 28u);
    EXPECT_EQ(+g_multiple.items[1].Value.Type, PELORIX_DT_STRING);
    EXPECT_EQ(+g_multiple.items[1].Priority, 8);
    ASSERT_EQ(PelorixSrvcResponse(g_hooked), PELORIX_STATUS_OK);
    r = peer_.receive(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("20 02 10"));
    EXPECT_EQ(srvtest::read_real(value_, kPresentValue), 20.0) << "the hook's to do";
}

// A read or write that gets no answer aborts the multiple request; a
// later write that gets none ends it with an error naming that write.
TEST_F(DataServices, MultipleRequestsAbortWhenTheirOwnRequestsGetNoAnswer) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, silent_hook), PELORIX_STATUS_OK);
    EXPECT_EQ(ask("00 05 01 0E 0C 00 80 00 03 1E 09 55 1F"), Hex("71 01 00")) << log();
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, silent_hook), PELORIX_STATUS_OK);
    EXPECT_EQ(ask("00 05 02 10 0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F 1F"), Hex("71 02 00"));
}

TEST_F(DataServices, MultipleRequestsWithinTheirLimits) {
    expect_all({
        // no read-access list at all, or one without properties
        {"00 05 01 0E", "60 01 05"},
        {"00 05 02 10", "60 02 05"},
        {"00 05 03 0E 0C 00 80 00 03 1E 1F", "60 03 05"},
        // every property of the device does not fit 50 octets
        {"00 00 04 0E 0C 02 00 00 0C 1E 09 08 1F", "71 04 04"},
    });
    // While the application holds the database the request waits for it as
    // long as the database time-out, then is aborted.
    PelorixLockData();
    EXPECT_EQ(ask("00 05 05 0E 0C 00 80 00 03 1E 09 55 1F"), Hex("71 05 03"));
    PelorixUnlockData();
}

// Near-misses of every request these services take are answered, each in
// its turn, and the device goes on serving.
TEST_F(DataServices, NearMissesAreAnsweredAndServingGoesOn) {
    answer_near_misses({
        {15, "0C 00 40 00 02 19 55 3E 44 41 AC 00 00 3F 49 08"},
        {8, "0C 03 C0 00 06 19 66 3E " + kDevice78 + " 3F"},
        {9, "0C 03 C0 00 06 19 66 3E " + kDevice77 + " 3F"},
        {14, "0C 00 80 00 03 1E 09 55 09 6E 19 02 1F 0C 04 C0 00 05 1E 09 08 1F"},
        {16, "0C 00 80 00 03 1E 09 55 2E 44 41 F0 00 00 2F 09 1C 2E 75 02 00 58 2F 39 08 1F"},
    });
}

// The same for the services decoded only for their hooks: the enrollment
// filters, the initial values of a new object and the criteria of a
// conditional read.
TEST_F(DataServices, NearMissesOfHookedServicesAreAnswered) {
    for (DWORD kind : {PELORIX_HOOK_GET_ENROLLMENT_SUMMARY, PELORIX_HOOK_CREATE_OBJECT,
                       PELORIX_HOOK_READ_PROPERTY_CONDITIONAL})
        ASSERT_EQ(PelorixSetHook(kind, requester_hook), PELORIX_STATUS_OK);
    answer_near_misses({
        {4, "09 01 1E 0E 0C 02 00 00 05 0F 19 07 1F 29 03 39 05 4E 09 01 19 64 4F 59 0A"},
        {10, "0E 1C 00 80 00 07 0F 1E 09 4D 2E 75 04 00 61 62 63 2F 09 55 2E 44 41 AC 00 00 2F "
             "39 08 09 57 19 02 2E 00 2F 1F"},
        {13, "0E 09 01 1E 09 55 29 03 3E 44 41 A0 00 00 3F 09 4D 19 00 29 00 3E 75 03 00 41 49 "
             "3F 1F 0F 1E 09 4D 09 57 19 02 1F"},
    });
}

} // namespace
