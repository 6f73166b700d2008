// Requests of the client object to the test device of the server library:
// reads with and without an index, relinquishing a command, the object list,
// error answers, invalid handles and the asynchronous read.
#include <chrono>
#include <cstring>

#include "client_network.h"
#include "plx_threads.h"

namespace {

using namespace std::chrono_literals;
using brxtest::ClientNetwork;

// Numbers of BACnet object types and, below, of properties; the test device writes them as
// type:instance in its log, so 2:3 is analog-value 3.
constexpr uint32_t kAnalogOutput = 1, kAnalogValue = 2, kAnalogInput = 0;
constexpr uint32_t kPresentValue = 85, kPriorityArray = 87;
// How long the device holds a read of analog-value 1. The time limits in the two asynchronous
// tests are set around this value, so change them together.
constexpr int kSlowReadMs = 2000;

// Fixture for requests to one known device. The tests judge a request twice: by what the client
// hands back, and by the reads the device program logged, which show what really went over the
// network.
class ClientServices : public ClientNetwork {
protected:
    // Brings up the device program first, then the client, and gets the handle from an image made
    // for the known address, so no discovery is needed. A fatal assertion inside a helper only
    // leaves that helper, hence the check after each step.
    void start(int delay_ms = 0) {
        start_device(delay_ms);
        if (HasFatalFailure())
            return;
        start_client();
        if (HasFatalFailure())
            return;
        client_->SetAPDUProps(10000);
        device = device_image();
        ASSERT_NE(device, nullptr) << driver_log();
    }
    // Counts logged reads whose text begins with what; an empty string counts every read.
    size_t device_reads(const std::string& what) const {
        return brxtest::count(device_side_.log(), "Device: read " + what);
    }
};

TEST_F(ClientServices, ReadWithoutIndexReadsTheWholeValue) {
    IN_OWN_NETWORK();
    start();
    PELORIX_PRI_ARRAY slots{};
    PELORIX_PROPERTY_CONTENTS value{};
    // Ties value to slots, so the read below fills slots through value and sets the type found.
    ASSERT_TRUE(CBacGeneral::InitContentsToBuf(&value, &slots, sizeof slots));
    PELORIX_ERROR error{};
    ASSERT_EQ(client_->ReadProperty(device, {kAnalogOutput, 1}, kPriorityArray, -1, value, &error),
              PELORIX_STATUS_OK);
    EXPECT_EQ(value.Type, PELORIX_DT_PRI_ARRAY);
    // Index -1 means no index in the request. The count of one shows that the whole array came
    // with a single such read.
    EXPECT_EQ(device_reads("1:1 property 87 without index"), 1u) << device_side_.log();
    double real = 0;
    // Index 0 is a real index and must reach the device as one. Present-value is no array, so the
    // device answers with an error.
    ASSERT_EQ(client_->ReadProperty(device, {kAnalogValue, 3}, kPresentValue, 0, &real, sizeof real,
                                    &error),
              PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(device_reads("2:3 property 85 index 0"), 1u) << device_side_.log();
}

TEST_F(ClientServices, WriteNullRelinquishesItsSlot) {
    IN_OWN_NETWORK();
    start();
    double commanded = 55.0;
    PELORIX_PROPERTY_CONTENTS value{};
    ASSERT_TRUE(PelorixInitContentsToVar(&value, PELORIX_DT_REAL, &commanded, sizeof commanded));
    PELORIX_ERROR error{};
    // Commands at priority 8, which lands in Slots[7] because the slots count from zero.
    ASSERT_EQ(
        client_->WriteProperty(device, {kAnalogOutput, 1}, kPresentValue, -1, 8, value, &error),
        PELORIX_STATUS_OK);
    PELORIX_PRI_ARRAY slots{};
    ASSERT_EQ(client_->ReadProperty(device, {kAnalogOutput, 1}, kPriorityArray, -1, &slots,
                                    sizeof slots, &error),
              PELORIX_STATUS_OK);
    EXPECT_EQ(slots.Slots[7].Tag, static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(slots.Slots[7].Value.Real, 55.0);
    // The null must go to the same priority as the command; it empties slot 8 of the array, so its
    // tag turns to null.
    ASSERT_EQ(client_->WritePropertyNull(device, {kAnalogOutput, 1}, kPresentValue, -1, 8, &error),
              PELORIX_STATUS_OK);
    ASSERT_EQ(client_->ReadProperty(device, {kAnalogOutput, 1}, kPriorityArray, -1, &slots,
                                    sizeof slots, &error),
              PELORIX_STATUS_OK);
    EXPECT_EQ(slots.Slots[7].Tag, static_cast<DWORD>(PELORIX_DT_NULL));
}

TEST_F(ClientServices, ObjectListCopiesWhatFitsAndCountsAll) {
    IN_OWN_NETWORK();
    start();
    PELORIX_OBJECT_ID list[11] = {};
    // A marker just behind the ten entries offered to the call; it changes if the copy runs past
    // the given size.
    list[10] = {77, 77};
    WORD count = 0;
    PELORIX_ERROR error{};
    ASSERT_EQ(client_->ReadObjectList(device, list, 10, &count, &error), PELORIX_STATUS_OK);
    // The count is the device's total of 28, not the 10 entries that were copied, so a caller can
    // tell that its list was cut.
    EXPECT_EQ(count, 28);
    EXPECT_EQ(list[0].Type, 8u);
    EXPECT_EQ(list[0].InstNum, brxtest::kDeviceInstance);
    EXPECT_EQ(list[9].Type, kAnalogValue);
    EXPECT_EQ(list[9].InstNum, 8u);
    EXPECT_EQ(list[10].Type, 77u);
}

TEST_F(ClientServices, FailuresOfNameReadsGoToTheLastErrorText) {
    IN_OWN_NETWORK();
    start();
    char name[64] = "";
    ASSERT_TRUE(client_->GetObjectName(device, {kAnalogOutput, 1}, name, sizeof name))
        << client_->GetBacLastErrorString();
    PELORIX_ERROR error{};
    char text[64] = "";
    // Reads the missing object's name directly to obtain the error record; its text is then the
    // one expected from GetObjectName, which has no error parameter.
    ASSERT_EQ(client_->ReadProperty(device, {kAnalogInput, 99}, 77, -1, text, sizeof text, &error),
              PELORIX_STATUS_BACNET_ERROR);
    EXPECT_FALSE(client_->GetObjectName(device, {kAnalogInput, 99}, name, sizeof name));
    EXPECT_STREQ(client_->GetBacLastErrorString(), CBacGeneral::GetErrorCodeString(&error));

    // Taken before the calls with an invalid handle. The same count afterwards proves that they
    // were refused without a request to the device.
    const size_t reads = device_reads("");
    PELORIX_OBJECT_ID stale{};
    // Not null, but an address the client never gave out as a handle.
    PELORIX_HDEVICE invalid = &stale;
    double real = 0;
    EXPECT_EQ(client_->ReadProperty(invalid, {kAnalogValue, 1}, kPresentValue, -1, &real,
                                    sizeof real, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(client_->GetObjectDesc(invalid, {kAnalogValue, 1}, name, sizeof name));
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Invalid parameter");
    EXPECT_EQ(device_reads(""), reads);
}

TEST_F(ClientServices, DeviceQueriesAndTheirLogLines) {
    IN_OWN_NETWORK();
    start();
    constexpr unsigned kReadPropertyBit = 12;
    PELORIX_BIT_STRING services{};
    ASSERT_EQ(client_->GetSupportedServices(brxtest::kDeviceInstance, services), PELORIX_STATUS_OK);
    EXPECT_TRUE(CBacGeneral::TestBitStringBit(&services, kReadPropertyBit));
    // A null pointer selects the overload taking a handle, while the call above names the device
    // by its instance.
    EXPECT_EQ(client_->GetSupportedServices(nullptr, services), PELORIX_STATUS_ERROR);
    EXPECT_NE(driver_log().find("\tERR\tGetSupportedServices: Invalid handle for device\n"),
              std::string::npos);

    PELORIX_ADDRESS address{};
    // The address is known from the image made in start. Instance 4242 has no image, so its lookup
    // fails.
    ASSERT_EQ(client_->GetBacDeviceAddressByInst(brxtest::kDeviceInstance, &address),
              PELORIX_STATUS_OK);
    const PELORIX_ADDRESS expected = brxtest::bip(brxtest::kDeviceSideIp);
    EXPECT_EQ(std::memcmp(address.MAC, expected.MAC, 6), 0);
    EXPECT_EQ(client_->GetBacDeviceAddressByInst(4242, &address), PELORIX_STATUS_NOT_INITIALIZED);
    uint32_t instance = 0;
    EXPECT_TRUE(client_->GetBacDeviceInstNum(device, &instance));
    EXPECT_EQ(instance, brxtest::kDeviceInstance);

    // Instances have 22 bits: 4194304 is 2^22, the first number that does not fit.
    EXPECT_EQ(client_->CreateDeviceImage(&expected, 4194304), nullptr);
    EXPECT_NE(driver_log().find("\tERR\tPelorixCreateDeviceImage failed, Status 0x10\n"),
              std::string::npos)
        << driver_log();
}

// Counts the callback's calls and when Call came.
class Progress : public CAsyncCallBack {
public:
    // go_on is the answer of every Call: true keeps waiting, false cancels the read.
    explicit Progress(bool go_on) : goOn_(go_on) {}
    void Setup() override { ++setups; }
    bool Call() override {
        calls.push_back(std::chrono::steady_clock::now());
        return goOn_;
    }
    void Cleanup() override { ++cleanups; }

    int setups = 0, cleanups = 0;
    std::vector<std::chrono::steady_clock::time_point> calls;

private:
    bool goOn_;
};

TEST_F(ClientServices, AsyncReadShowsProgressOnlyWhenSlow) {
    IN_OWN_NETWORK();
    start(kSlowReadMs);
    double real = 0;
    PELORIX_PROPERTY_CONTENTS value{};
    CBacGeneral::InitContentsToBuf(&value, &real, sizeof real);
    PELORIX_ERROR error{};
    Progress quick(true);
    // Analog-value 2 is not held back, so the answer comes before progress is due and none of the
    // callback's methods run.
    ASSERT_EQ(client_->AsyncReadProperty(device, {kAnalogValue, 2}, kPresentValue, -1, value,
                                         &error, quick),
              PELORIX_STATUS_OK);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(quick.setups + quick.cleanups + static_cast<int>(quick.calls.size()), 0);

    Progress slow(true);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(client_->AsyncReadProperty(device, {kAnalogValue, 1}, kPresentValue, -1, value,
                                         &error, slow),
              PELORIX_STATUS_OK);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(slow.setups, 1);
    EXPECT_EQ(slow.cleanups, 1);
    EXPECT_GE(took, 1900ms);
    // With a first call at 500 ms and a gap of 400 ms, for example, calls fall at 500, 900, 1300
    // and 1700 ms, four within the 2000 ms delay.
    ASSERT_GE(slow.calls.size(), 4u);
    EXPECT_LE(slow.calls.size(), 8u);
    EXPECT_GE(slow.calls.front() - begin, 450ms);
    // The gap before the last call is left out: with five calls, i runs from 1 to 3.
    for (size_t i = 1; i + 1 < slow.calls.size(); ++i) {
        EXPECT_GE(slow.calls[i] - slow.calls[i - 1], 200ms);
        EXPECT_LE(slow.calls[i] - slow.calls[i - 1], 600ms);
    }
}

TEST_F(ClientServices, CancelledAsyncReadLeavesTheCallersRecordsAlone) {
    IN_OWN_NETWORK();
    start(kSlowReadMs);
    unsigned char buffer[16];
    // Fill patterns make any later write to the caller's buffer or error record visible.
    std::memset(buffer, 0xA5, sizeof buffer);
    PELORIX_PROPERTY_CONTENTS value{};
    CBacGeneral::InitContentsToBuf(&value, buffer, sizeof buffer);
    const PELORIX_PROPERTY_CONTENTS before = value;
    PELORIX_ERROR error{};
    std::memset(&error, 0x5A, sizeof error);
    Progress cancel(false);
    // Taken before the read starts its worker, so that a return to this number shows the worker
    // has ended.
    const size_t threadsBefore = plxtest::thread_count();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(client_->AsyncReadProperty(device, {kAnalogValue, 1}, kPresentValue, -1, value,
                                         &error, cancel),
              PELORIX_STATUS_TRANSACTION_ABORTED);
    // The call returns on the first refusal, well before the device answers at 2000 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1000ms);
    EXPECT_EQ(cancel.setups, 1);
    EXPECT_EQ(cancel.calls.size(), 1u);
    EXPECT_EQ(cancel.cleanups, 1);
    // The late answer arrives and ends the worker; nothing of the caller's
    // changes, and the next request goes through.
    ASSERT_TRUE(plxtest::wait_until([&] { return plxtest::thread_count() <= threadsBefore; },
                                    std::chrono::milliseconds(kSlowReadMs + 5000)))
        << "the worker of the cancelled read is still waiting for its answer";
    // Checked only after the worker has ended, since a late answer could still have been written
    // until then.
    for (unsigned char octet : buffer)
        EXPECT_EQ(octet, 0xA5);
    EXPECT_EQ(std::memcmp(&value, &before, sizeof value), 0);
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&error);
    for (size_t i = 0; i < sizeof error; ++i)
        EXPECT_EQ(raw[i], 0x5A);
    double real = 0;
    // Passes no error record, and reads an object the device answers at once.
    EXPECT_EQ(client_->ReadProperty(device, {kAnalogValue, 2}, kPresentValue, -1, &real,
                                    sizeof real, nullptr),
              PELORIX_STATUS_OK);
}

} // namespace
