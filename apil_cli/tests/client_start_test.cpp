// Starting and closing the client library: the checks of the start record
// and of the Device object's property list, a second start, the
// communication control value by API version, and a close that waits for
// the exports still running.
#include <atomic>
#include <functional>
#include <thread>

#include "client_network.h"

namespace {

using namespace clitest;

// Starts only the service. Each test starts the library itself, since the start is what is being
// tested, and the base class closes it afterwards.
class ClientStart : public ClientTest {
protected:
    void SetUp() override {
        node_.loopback(tsmltest::LoopbackPort());
        ASSERT_TRUE(node_.start()) << node_.log();
    }
    Node node_;
};

TEST_F(ClientStart, RefusesBadStartRecordsAndDeviceLists) {
    // A Device list has to begin with property 75, object-identifier; this one begins with 77,
    // object-name.
    PELORIX_PROP_LIST_ITEM name_first[] = {{77, 0}};
    // Begins correctly with 75, so property 85 is the only reason left to refuse it.
    PELORIX_PROP_LIST_ITEM no_storage[] = {{75, 0}, {85, 0}};
    struct Case {
        const char* what;
        std::function<void(CliInit&)> change;
        DWORD reserved;
    };
    // Each row spoils one thing in a record that is otherwise valid. The reserved argument is not
    // part of the record, so that row leaves the record alone.
    const Case cases[] = {
        {"MaxDevices 0", [](CliInit& i) { PelorixSetCliInitMaxDevices(&i, 0); }, 0},
        {"MaxObjects 0", [](CliInit& i) { PelorixSetCliInitMaxObjects(&i, 0); }, 0},
        {"version 5.0", [](CliInit& i) { i.versionMajor = 5; }, 0},
        {"reserved 1", [](CliInit&) {}, 1},
        {"list pointer with count 0",
         [&](CliInit& i) { PelorixSetCliInitDeviceProps(&i, name_first, 0); }, 0},
        {"count without list", [](CliInit& i) { PelorixSetCliInitDeviceProps(&i, nullptr, 1); }, 0},
        {"list starting with object-name",
         [&](CliInit& i) { PelorixSetCliInitDeviceProps(&i, name_first, 1); }, 0},
        {"present-value in a Device object",
         [&](CliInit& i) { PelorixSetCliInitDeviceProps(&i, no_storage, 2); }, 0},
        {"MaxDevices whose table overflows",
         [](CliInit& i) { PelorixSetCliInitMaxDevices(&i, 0xFFFFFFFF); }, 0},
    };
    for (const Case& c : cases) {
        // A fresh record each round, so that one row's change does not carry over into the next.
        CliInit init{};
        ASSERT_TRUE(PelorixInitCliInit(&init, 4, 2));
        c.change(init);
        const PELORIX_STATUS s = PelorixClientInit(&init, c.reserved);
        // Both statuses pass, so a table too large to build may be reported either as a bad
        // argument or as lack of memory.
        EXPECT_TRUE(s == PELORIX_STATUS_INVALID_PARAMETER || s == PELORIX_STATUS_OUT_OF_MEMORY)
            << c.what << ": " << s;
        EXPECT_EQ(PelorixGetDeviceList(nullptr, 0, nullptr), FALSE) << c.what;
        // Closing after a refused start gives the next row the same starting point.
        PelorixClose();
    }
    EXPECT_EQ(PelorixClientInit(nullptr, 0), PELORIX_STATUS_INVALID_PARAMETER);
}

TEST_F(ClientStart, AccessorsKeepWhatTheyAreGiven) {
    CliInit init{};
    PELORIX_PROP_LIST_ITEM list[] = {{75, 0}};
    ASSERT_TRUE(PelorixInitCliInit(&init, 4, 1));
    EXPECT_EQ(PelorixGetCliInitMaxDevices(&init), 32u);
    EXPECT_EQ(PelorixGetCliInitMaxObjects(&init), 32u);
    // Set to 9 so that the 0 expected below must have been written by the getter.
    DWORD count = 9;
    EXPECT_EQ(PelorixGetCliInitDeviceProps(&init, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(PelorixSetCliInitDeviceProps(&init, list, 1));
    // The same pointer comes back: the record refers to the caller's array and holds no copy of
    // it.
    EXPECT_EQ(PelorixGetCliInitDeviceProps(&init, &count), list);
    EXPECT_EQ(count, 1u);
    // With no record the setter reports failure, and the getter answers 0, a value that a start
    // would refuse.
    EXPECT_FALSE(PelorixSetCliInitMaxDevices(nullptr, 3));
    EXPECT_EQ(PelorixGetCliInitMaxObjects(nullptr), 0u);
}

TEST_F(ClientStart, SecondStartIsRefusedAndCloseTwiceDoesNothing) {
    ASSERT_EQ(start_client(node_), PELORIX_STATUS_OK) << node_.log();
    PELORIX_ADDRESS own{};
    EXPECT_TRUE(PelorixGetLocalAddress(&own));
    const DWORD mac_length = own.MACLength;
    EXPECT_EQ(mac_length, 6u);
    EXPECT_EQ(own.MAC[0], 127);
    // The refusal must not disturb the library that is already running, which is why its address
    // is asked for again afterwards.
    EXPECT_EQ(start_client(node_), PELORIX_STATUS_REJECTED);
    EXPECT_TRUE(PelorixGetLocalAddress(&own));
    PelorixClose();
    // The second close finds nothing open and must leave the library able to start again, as the
    // last line checks.
    PelorixClose();
    EXPECT_FALSE(PelorixGetLocalAddress(&own));
    EXPECT_EQ(start_client(node_), PELORIX_STATUS_OK) << "a closed library starts again";
}

// Sets the value 2 under three versions and reads it back: 4.0 gives 1, while 4.1 and 4.2 give 2.
// Version 4.0 thus does not tell the two kinds of disabling apart.
TEST_F(ClientStart, DisableInitiationIsDisableBeforeVersion41) {
    for (BYTE minor : {0, 1, 2}) {
        node_.env.use();
        CliInit init{};
        PelorixInitCliInit(&init, 4, minor);
        ASSERT_EQ(PelorixClientInit(&init, 0), PELORIX_STATUS_OK);
        EXPECT_EQ(PelorixSetClientCommControl(2), PELORIX_STATUS_OK);
        DWORD value = 9;
        EXPECT_EQ(PelorixGetClientCommControl(&value), PELORIX_STATUS_OK);
        EXPECT_EQ(value, minor == 0 ? 1u : 2u) << "version 4." << int(minor);
        // 3 is one above the highest value accepted here.
        EXPECT_EQ(PelorixSetClientCommControl(3), PELORIX_STATUS_INVALID_PARAMETER);
        PelorixSetClientCommControl(0);
        PelorixClose();
    }
}

// A completion routine of ReadPropertyEx, which may come with the close.
void read_done(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, PELORIX_STATUS,
               const PELORIX_OBJ_PROP_REFERENCE*, PELORIX_PROPERTY_CONTENTS*, PELORIX_ERROR*) {}

// Threads that call exports without pause while the library closes and
// starts again: the client's image exports, the core's handle queries, the
// data lock, hooks and requests by address. None may use the images, the
// locks or the link after they are gone, and an application's data lock
// taken before the close does not stop it.
TEST_F(ClientStart, CloseWaitsForRunningExports) {
    // The main thread has to have the library running before the callers begin, so that the first
    // close already meets exports at work.
    ASSERT_EQ(start_client(node_), PELORIX_STATUS_OK);
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    // The call is copied into the thread because the parameter is gone once repeat returns. The
    // stop flag is taken by reference, which holds because the threads are joined before the test
    // ends. The limit of 200000 rounds ends a thread even if the flag is never set.
    const auto repeat = [&](std::function<void()> call) {
        callers.emplace_back([&stop, call] {
            for (int i = 0; i < 200000 && !stop; ++i)
                call();
        });
    };
    for (int t = 0; t < 3; ++t)
        repeat([t] {
            PELORIX_ADDRESS a{};
            a.MACLength = 6;
            a.MAC[0] = 127;
            a.MAC[3] = static_cast<BYTE>(t + 100);
            // Stays null if the library is closed at that moment; the deletion below then gets a
            // null handle, which it refuses.
            PELORIX_HDEVICE d = nullptr;
            PelorixCreateDeviceImage(&a, 100 + t, &d);
            DWORD count = 0;
            PelorixGetDeviceList(nullptr, 0, &count);
            PelorixDeleteDeviceImage(d);
        });
    repeat([] {
        PelorixLockData();
        // Instance 100 is the image the first thread keeps creating and deleting, so this query
        // meets it both present and absent. The calls after it must cope with a null handle.
        PELORIX_HDEVICE d = PelorixDeviceInstNumToHandle(100);
        PELORIX_ADDRESS a{};
        PelorixGetDeviceAddress(d, &a);
        PelorixIsDeviceHandleValid(d);
        const PELORIX_OBJECT_ID input{0, 1};
        PelorixObjectIDToHandle(d, &input);
        PelorixGetDeviceObjectHandle(d);
        PelorixUnlockData();
        PelorixSetHook(PELORIX_HOOK_I_AM, nullptr);
    });
    repeat([] {
        PELORIX_ADDRESS nowhere{};
        nowhere.MACLength = 6;
        nowhere.MAC[0] = 127;
        nowhere.MAC[3] = 99;
        const PELORIX_OBJ_PROP_REFERENCE ref{{0, 1}, 85, -1};
        // Static, because the read may complete after this function has returned and the result
        // still needs somewhere to go.
        static double value = 0;
        static PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
        PelorixReadPropertyEx(nullptr, &nowhere, &ref,
                              reinterpret_cast<PelorixConfirmProc>(read_done), nullptr, nullptr, &c,
                              nullptr);
        PELORIX_DATE_TIME now{};
        PelorixTimeSynchronization(&nowhere, &now);
    });
    // The callers' results are not looked at, since a closed library may refuse any of them. What
    // counts is that every start succeeds and nothing crashes or hangs.
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        PelorixClose();
        node_.env.use();
        // Not an ASSERT: leaving the function here would destroy threads that are still joinable,
        // which ends the whole process. The loop condition stops on a failure instead.
        EXPECT_EQ(start_client(node_), PELORIX_STATUS_OK) << round;
    }
    // Set before joining, otherwise each join would wait for the thread's full number of rounds.
    stop = true;
    for (auto& c : callers)
        c.join();
}

// An application holding the data lock while another thread closes the
// library: the close waits for the lock, and the unlock lets it finish.
TEST_F(ClientStart, CloseWaitsForTheApplicationsDataLock) {
    ASSERT_EQ(start_client(node_), PELORIX_STATUS_OK);
    PelorixLockData();
    std::atomic<bool> closed{false};
    std::thread closer([&closed] {
        PelorixClose();
        closed = true;
    });
    // Hook calls are refused once the close has begun. Waiting for that gives the next check its
    // meaning: without it, closed could be false merely because the thread had not run yet.
    EXPECT_TRUE(plxtest::wait_until(
        [] { return PelorixSetHook(PELORIX_HOOK_I_AM, nullptr) == PELORIX_STATUS_NOT_INITIALIZED; },
        5s));
    EXPECT_FALSE(closed) << "the close goes on only once the lock is free";
    // The unlock has to work although the library already refuses other exports, or the close
    // would wait forever.
    PelorixUnlockData();
    EXPECT_TRUE(plxtest::wait_until([&closed] { return closed.load(); }, 5s));
    closer.join();
}

} // namespace
