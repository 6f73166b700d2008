// Starting the server library from a template: the checks of the start
// record and of the template, the identity of the local device, a second
// start, a start without the service, and what a close gives back.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server_session.h"
#include "template_copy.h"

namespace {

using srvtest::TemplateCopy;

constexpr uint32_t kObjectIdentifier = 75, kObjectName = 77, kObjectList = 76;
constexpr uint32_t kStateText = 110, kPriorityArray = 87;
// Positions in the template's object table, which the TemplateCopy calls below take, and not
// object types: the analog input sits at 1, the multi-state object at 5.
constexpr size_t kDevice = 0, kAnalogInput = 1, kAnalogOutput = 2, kMultiState = 5;
constexpr uint32_t kTemplateObjects = 7;

class ServerStart : public srvtest::ServerProcess {};

// Starts from {99, 99}, an identifier that no test here expects, so a read that writes nothing
// cannot pass for a right answer. Index -1 reads the property as a whole, and an index from 1
// reads one array element.
PELORIX_OBJECT_ID read_id(PELORIX_HOBJECT object, uint32_t property, int32_t index) {
    PELORIX_OBJECT_ID id{99, 99};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_OBJECT_ID, &id, sizeof id, 1};
    EXPECT_EQ(PelorixRetrievePropertyInstance(object, property, index, &c), PELORIX_STATUS_OK);
    return id;
}

// Element 0 of a BACnet array is its element count, so the size is read without touching the
// elements.
uint32_t array_size(PELORIX_HOBJECT object, uint32_t property) {
    DWORD n = 999;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_UNSIGNED, &n, sizeof n, 1};
    EXPECT_EQ(PelorixRetrievePropertyInstance(object, property, 0, &c), PELORIX_STATUS_OK);
    return n;
}

// An array value of the template form: a u16 count, then elements.
std::vector<uint8_t> array_value(uint16_t count, const std::vector<uint8_t>& element) {
    // The low octet comes first: a count of 41 is written as 0x29 0x00.
    std::vector<uint8_t> v{uint8_t(count & 0xFF), uint8_t(count >> 8)};
    for (uint16_t i = 0; i < count; ++i)
        v.insert(v.end(), element.begin(), element.end());
    return v;
}

// Each case spoils one thing in an otherwise good start. All of them run against one service and
// one library session, so the good start at the end shows that no refusal blocks a later one, and
// the counters compared in TearDown show anything a refused start kept.
TEST_F(ServerStart, RefusesBadRecordsAndTemplatesAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::function<void(TemplateCopy&, SrvInit&)> change;
        PELORIX_STATUS status;
        // Null where the case checks only the status.
        const char* logged;
    };
    const std::vector<uint8_t> short_text{0x71, 0x00};
    const Case cases[] = {
        {"template made for 4.1",
         [](TemplateCopy& t, SrvInit&) { t.device()->pelorixVersionMinor = 1; },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"version 5.0",
         [](TemplateCopy&, SrvInit& i) {
             // Both parts are set because the record begins as 4.2, and changing the major alone
             // would ask for 5.2.
             i.versionMajor = 5;
             i.versionMinor = 0;
         },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"instance beyond 4194303", [](TemplateCopy&, SrvInit& i) { i.instanceNumber = 4194304; },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"no object capacity", [](TemplateCopy&, SrvInit& i) { i.maxObjects = 0; },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"no template", [](TemplateCopy&, SrvInit& i) { i.device = nullptr; },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"second property not object-name",
         [](TemplateCopy& t, SrvInit&) {
             // A swap keeps every property present, so that only their order is wrong.
             std::swap(t.properties(kAnalogInput)[1], t.properties(kAnalogInput)[2]);
         },
         PELORIX_STATUS_INVALID_PARAMETER, "Second property description shall be 'object-name'"},
        {"first object not the device", [](TemplateCopy& t, SrvInit&) { t.drop_object(kDevice); },
         PELORIX_STATUS_INVALID_PARAMETER, "First object description shall be object device"},
        {"object-list not led by the device",
         [](TemplateCopy& t, SrvInit&) {
             // The list still has a count that agrees with its single entry, so the refusal
             // depends on which object that entry names.
             t.set_value(kDevice, kObjectList, array_value(1, {0xC4, 0x00, 0x00, 0x00, 0x01}));
         },
         PELORIX_STATUS_INVALID_PARAMETER,
         "First item of array 'object-list' shall be (device,...)"},
        {"property the object type does not have",
         [&](TemplateCopy& t, SrvInit&) {
             // The description is borrowed from another object of the same template, so it is well
             // formed and wrong only for this object type.
             t.properties(kAnalogInput).push_back(t.properties(kAnalogOutput).back());
         },
         PELORIX_STATUS_NOT_SUPPORTED, nullptr},
        {"priority-array short of 16 elements",
         [&](TemplateCopy& t, SrvInit&) {
             // One element short of the 16 required, with the count agreeing with the content: 2 +
             // 15 = 17 octets.
             t.set_value(kAnalogOutput, kPriorityArray, array_value(15, {0x00}));
         },
         PELORIX_STATUS_INVALID_PARAMETER, nullptr},
        {"state-text beyond its capacity",
         [&](TemplateCopy& t, SrvInit&) {
             t.set_value(kMultiState, kStateText, array_value(41, short_text));
         },
         PELORIX_STATUS_VALUE_OUT_OF_SPACE, nullptr},
        {"object-name larger than its storage",
         [&](TemplateCopy& t, SrvInit&) {
             std::vector<uint8_t> name(200, 0x41);
             name[0] = 0x75;
             t.set_value(kAnalogInput, kObjectName, name);
         },
         PELORIX_STATUS_VALUE_OUT_OF_SPACE, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, or the changes of earlier cases would add up and hide which
        // one caused the refusal.
        TemplateCopy copy(TestDevice);
        SrvInit init = srvtest::start_record(copy.device());
        c.change(copy, init);
        // The case without a template has cleared this pointer, and setting it again would undo
        // the case.
        if (init.device != nullptr)
            init.device = copy.device(); // its tables linked anew after the change
        EXPECT_EQ(PelorixServerInit(&init, nullptr), c.status) << c.what;
        EXPECT_EQ(PelorixGetLocalDeviceHandle(), nullptr) << c.what;
        if (c.logged != nullptr) {
            // Each expected text belongs to a single case, so a line left in the log by an earlier
            // case cannot satisfy a later one.
            EXPECT_NE(log().find(c.logged), std::string::npos) << c.what << "\n" << log();
        }
    }
    SrvInit init = srvtest::start_record(&TestDevice);
    // The pointer itself must be null. Here it is refused although the record is good and the
    // value behind it is zero.
    int reserved = 0;
    EXPECT_EQ(PelorixServerInit(&init, &reserved), PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(start(), PELORIX_STATUS_OK) << "a good start after every refusal";
}

// Two limits are told apart with a capacity of 6 for 7 objects. The full object-list fails first,
// as a value too large for its storage; with the list cut to one entry, the start gets past that
// point and fails for want of object records.
TEST_F(ServerStart, ObjectCapacityMustHoldTheTemplate) {
    TemplateCopy device_only_listed(TestDevice);
    device_only_listed.set_value(kDevice, kObjectList,
                                 array_value(1, {0xC4, 0x02, 0x00, 0x00, 0x0C}));
    EXPECT_EQ(start(device_only_listed.device(), 12, kTemplateObjects - 1),
              PELORIX_STATUS_OUT_OF_RESOURCES);
    EXPECT_EQ(start(&TestDevice, 12, kTemplateObjects - 1), PELORIX_STATUS_VALUE_OUT_OF_SPACE)
        << "its object-list does not fit";
    ASSERT_EQ(start(&TestDevice, 12, kTemplateObjects), PELORIX_STATUS_OK);
    PELORIX_OBJECT_ID id{2, 40};
    PELORIX_PROPERTY_DESC name{kObjectName, 0, 0, 0, {}};
    // An array and not a pointer, so that sizeof counts the characters and the ending zero: 6 for
    // "Extra".
    char text[] = "Extra";
    name.Value = PELORIX_PROPERTY_CONTENTS{PELORIX_DT_STRING, text, sizeof text, 1};
    PELORIX_HOBJECT extra = nullptr;
    EXPECT_EQ(PelorixConstructObject(PelorixGetLocalDeviceHandle(), &id, &name, 1, &extra),
              PELORIX_STATUS_OUT_OF_RESOURCES)
        << "no free record left";
}

TEST_F(ServerStart, TheStartRecordNamesTheDevice) {
    // 77 differs from the 12 used by default, so the lookups below can tell the record's number
    // from the usual one.
    ASSERT_EQ(start(&TestDevice, 77), PELORIX_STATUS_OK);
    PELORIX_HOBJECT device = PelorixGetDeviceObjectHandle(PelorixGetLocalDeviceHandle());
    ASSERT_NE(device, nullptr);
    PELORIX_OBJECT_ID id = read_id(device, kObjectIdentifier, -1);
    EXPECT_EQ(+id.Type, 8u);
    EXPECT_EQ(+id.InstNum, 77u);
    // The number must reach the object-list as well as the identifier, or the device would be
    // listed under an instance it does not have.
    PELORIX_OBJECT_ID first = read_id(device, kObjectList, 1);
    EXPECT_EQ(+first.Type, 8u);
    EXPECT_EQ(+first.InstNum, 77u);
    EXPECT_EQ(array_size(device, kObjectList), kTemplateObjects);
    EXPECT_EQ(PelorixDeviceInstNumToHandle(77), PelorixGetLocalDeviceHandle());
    EXPECT_EQ(PelorixDeviceInstNumToHandle(12), nullptr);
    PELORIX_HDEVICE handles[2] = {};
    DWORD count = 0;
    // A null buffer asks only for the count and succeeds. A real buffer with room for 0 handles,
    // as in the last call, fails because one device does not fit.
    EXPECT_TRUE(PelorixGetDeviceList(nullptr, 0, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(PelorixGetDeviceList(handles, 2, &count));
    EXPECT_EQ(handles[0], PelorixGetLocalDeviceHandle());
    EXPECT_FALSE(PelorixGetDeviceList(handles, 0, &count));
    PELORIX_ADDRESS own{};
    ASSERT_TRUE(PelorixGetLocalBACnetAddress(&own));
    EXPECT_EQ(+own.NetworkNumber, 0xFFFF);
    EXPECT_EQ(+own.MACLength, 6u);
    // A BACnet/IP address is four octets of IP address and then two of port; only the first four
    // are compared.
    EXPECT_EQ(std::memcmp(own.MAC, port_.ip, 4), 0);
}

TEST_F(ServerStart, ArraysOfTheTemplateMayBeEmpty) {
    TemplateCopy copy(TestDevice);
    // With a count of 0 the value is just the two count octets.
    copy.set_value(kMultiState, kStateText, array_value(0, {}));
    ASSERT_EQ(start(copy.device()), PELORIX_STATUS_OK);
    EXPECT_EQ(array_size(object(19, 5), kStateText), 0u);
}

TEST_F(ServerStart, ASecondStartIsRefusedAndChangesNothing) {
    ASSERT_EQ(start(), PELORIX_STATUS_OK);
    PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    // Instance 55 would show up in the identifier read below if the refused start had taken over
    // any of it; 12 must remain.
    SrvInit again = srvtest::start_record(&TestDevice, 55);
    EXPECT_EQ(PelorixServerInit(&again, nullptr), PELORIX_STATUS_REJECTED);
    EXPECT_EQ(PelorixGetLocalDeviceHandle(), device);
    EXPECT_EQ(read_id(PelorixGetDeviceObjectHandle(device), kObjectIdentifier, -1).InstNum, 12u);
    // Close returns nonzero when it closed a running library and 0 when there was nothing to
    // close, so the further close in TearDown does no harm.
    EXPECT_NE(PelorixClose(), 0);
    EXPECT_EQ(PelorixClose(), 0) << "closed already";
    EXPECT_EQ(PelorixGetLocalDeviceHandle(), nullptr);
    EXPECT_EQ(start(), PELORIX_STATUS_OK) << "started again after a close";
}

// Threads that use the database without pause while the library closes and
// starts again: none may reach the tables or the data lock after they are
// gone, and every round gives back what it took.
TEST_F(ServerStart, CloseWaitsForRunningExports) {
    ASSERT_EQ(start(), PELORIX_STATUS_OK);
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&stop] {
            const PELORIX_OBJECT_ID setpoint{2, 3};
            // The bound lets the threads end by themselves even if stop is never set.
            for (int i = 0; i < 200000 && !stop; ++i) {
                // The handle is looked up anew in each pass, since a close ends the life of the
                // previous one. Results are ignored because a pass may fall between a close and
                // the next start.
                PELORIX_HOBJECT o =
                    PelorixObjectIDToHandle(PelorixGetLocalDeviceHandle(), &setpoint);
                double value = i;
                PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
                PelorixStorePropertyInstance(o, 85, -1, &c);
                PelorixRetrievePropertyInstance(o, 85, -1, &c);
                PelorixDoesPropertyExist(o, 85);
                PelorixSetPropertyAccess(o, 85, 1);
                DWORD count = 0;
                PelorixGetDeviceList(nullptr, 0, &count);
            }
        });
    // A failure ends the rounds early but still reaches the joins. An ASSERT in this loop would
    // return past them, and destroying a joinable std::thread terminates the process.
    for (int round = 0; round < 50 && !HasFailure(); ++round) {
        PelorixClose();
        EXPECT_EQ(start(), PELORIX_STATUS_OK) << round;
    }
    stop = true;
    for (auto& c : callers)
        c.join();
}

// A close from another thread while the application still holds the data
// lock the start returned with: the close waits for the application's
// unlock, and then finishes.
TEST_F(ServerStart, CloseWaitsForTheDataLockTheStartReturnsWith) {
    SrvInit init = srvtest::start_record(&TestDevice, 12);
    // Called directly because start() would release the data lock at once, and this test needs it
    // held.
    ASSERT_EQ(PelorixServerInit(&init, nullptr), PELORIX_STATUS_OK);
    std::atomic<bool> closed{false};
    std::thread closer([&closed] {
        PelorixClose();
        closed = true;
    });
    // The handle turns null before the close has finished, so this wait proves that the other
    // thread is inside the close. Without it, closed could be false merely because the thread had
    // not run yet.
    EXPECT_TRUE(plxtest::wait_until([] { return PelorixGetLocalDeviceHandle() == nullptr; },
                                    std::chrono::seconds(5)));
    EXPECT_FALSE(closed) << "the close goes on only once the lock is free";
    PelorixUnlockData();
    EXPECT_TRUE(plxtest::wait_until([&closed] { return closed.load(); }, std::chrono::seconds(5)));
    closer.join();
}

class ServerWithoutService : public srvtest::ServerProcess {
protected:
    // Set in the constructor because SetUp, which runs after it, reads the flag to decide whether
    // to launch the service.
    ServerWithoutService() { with_service_ = false; }
};

TEST_F(ServerWithoutService, StartFindsNoServiceAndLeavesNoThread) {
    const uint32_t threads = OSAGetStatus(OSA_STAT_THREADS);
    EXPECT_EQ(start(), PELORIX_STATUS_SERVICE_NOT_FOUND);
    // Checked before any close, so that a thread left by the failed start cannot be cleared away
    // first.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), threads);
    EXPECT_EQ(PelorixGetLocalDeviceHandle(), nullptr);
    EXPECT_EQ(PelorixClose(), 0);
}

} // namespace
