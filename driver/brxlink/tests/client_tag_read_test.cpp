// Reading values for host tags from the test device: text and number forms,
// a commanded priority slot, status-flag bits, and the results of a late
// answer, a reject, an error answer and a device of a disabled network.
#include <string>

#include "client_network.h"

namespace {

using brxtest::ClientNetwork;

constexpr uint32_t kAnalogOutput = 1, kAnalogValue = 2, kBinaryInput = 3, kDevice = 8;
// Only 19 is an object type on this line; 16 and 56 are property identifiers, like the names on
// the next two lines. The two number ranges overlap, so position in a call gives the meaning: the
// object type stands inside the braces, the property after them.
constexpr uint32_t kMultiStateValue = 19, kChangeOfStateTime = 16, kLocalDate = 56;
constexpr uint32_t kPresentValue = 85, kPriorityArray = 87, kStatusFlags = 111;
constexpr uint32_t kObjectName = 77, kUnits = 117, kProfileName = 168;
constexpr uint32_t kFirstVirtual = brxtest::kFirstVirtual;
// Has to stay well above the 1000 ms APDU timeout that FailedReads sets, so that the client gives
// up before the 3000 ms answer arrives.
constexpr int kLateMs = 3000;

class TagRead : public ClientNetwork {
protected:
    void start(const std::string& int_file = "WHOISTIMEOUT 1\n", int delay_ms = 0) {
        start_discovered(int_file, delay_ms, "brxlink_test_device");
    }
    // Counts the reads logged so far. Comparing the count before and after a call shows whether a
    // request reached the device.
    size_t device_reads() const { return brxtest::count(device_side_.log(), "Device: read "); }
};

TEST_F(TagRead, TextAndNumberForms) {
    IN_OWN_NETWORK();
    start();
    char text[256] = "";
    BacElementSelector ignored;
    // An object name has no elements, so neither the selector nor index 7 may change the result.
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogOutput, 1}, kObjectName, &ignored, 7, text),
        0);
    EXPECT_STREQ(text, "Valve");
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 1}, kPresentValue, nullptr, 0, text),
        0);
    // Compared as a number, so the test does not depend on how many decimals the text form prints.
    EXPECT_EQ(std::stod(text), 1.5);
    ASSERT_EQ(client_->GetBacPropertyValue(device, {kAnalogOutput, 1}, kUnits, nullptr, 0, text),
              0);
    EXPECT_STRNE(text, "");

    double number = 0;
    // The type of the last argument picks the form: a char array receives text, a double receives
    // a number.
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 2}, kPresentValue, nullptr, 0, &number),
        0);
    EXPECT_EQ(number, 2.5);
    // A text has no number: 1 and "Unknown error", the output as it was.
    number = -1;
    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 2}, kObjectName, nullptr, 0, &number),
        1);
    EXPECT_EQ(number, -1);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown error");
}

TEST_F(TagRead, PrioritySlotAndStatusFlagBits) {
    IN_OWN_NETWORK();
    start();
    double number = -1;
    ASSERT_EQ(client_->GetBacPropertyValue(device, {kAnalogOutput, 1}, kPriorityArray, nullptr, 0,
                                           &number),
              0);
    // As a number, the priority array gives the commanded slot and not the value in it. It is 0
    // before any command and becomes 8 once 40.0 is written at priority 8.
    EXPECT_EQ(number, 0);
    double commanded = 40.0;
    PELORIX_PROPERTY_CONTENTS value{};
    ASSERT_TRUE(PelorixInitContentsToVar(&value, PELORIX_DT_REAL, &commanded, sizeof commanded));
    PELORIX_ERROR error{};
    ASSERT_EQ(
        client_->WriteProperty(device, {kAnalogOutput, 1}, kPresentValue, -1, 8, value, &error),
        PELORIX_STATUS_OK);
    ASSERT_EQ(client_->GetBacPropertyValue(device, {kAnalogOutput, 1}, kPriorityArray, nullptr, 0,
                                           &number),
              0);
    EXPECT_EQ(number, 8);

    BacElementSelector bit;
    bit.first = 1;
    number = -1;
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 3}, kStatusFlags, &bit, 0, &number), 0);
    EXPECT_EQ(number, 0);
    // The bits count from 0, so the four status flags are 0 to 3 and 4 is the first number past
    // them. A null selector names no bit and fails as well.
    bit.first = 4;
    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 3}, kStatusFlags, &bit, 0, &number), 1);
    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 3}, kStatusFlags, nullptr, 0, &number),
        1);
}

// The tag device: a multi-state value, a binary input, its local date and
// the binary input's change-of-state time.
TEST_F(TagRead, StatesInputsDatesAndDateTimes) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_tag_device");
    double number = -1;
    ASSERT_EQ(client_->GetBacPropertyValue(device, {kMultiStateValue, 1}, kPresentValue, nullptr, 0,
                                           &number),
              0);
    EXPECT_EQ(number, 1);
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kBinaryInput, 1}, kPresentValue, nullptr, 0, &number),
        0);
    EXPECT_EQ(number, 1);

    char text[256] = "";
    const PELORIX_OBJECT_ID self{kDevice, brxtest::kDeviceInstance};
    ASSERT_EQ(client_->GetBacPropertyValue(device, self, kLocalDate, nullptr, 0, text), 0);
    EXPECT_STREQ(text, "2004-03-07");
    ASSERT_EQ(client_->GetBacPropertyValue(device, {kBinaryInput, 1}, kChangeOfStateTime, nullptr,
                                           0, text),
              0);
    EXPECT_STREQ(text, "2004-03-07 14:05:00");

    // Month and day unspecified.
    PELORIX_DATE year{2004, static_cast<PELORIX_MONTH>(0), 0xFF, 0};
    PELORIX_PROPERTY_CONTENTS value{};
    ASSERT_TRUE(PelorixInitContentsToVar(&value, PELORIX_DT_DATE, &year, sizeof year));
    PELORIX_ERROR error{};
    // This replaces the device's date, so it has to follow the check of 2004-03-07 above.
    ASSERT_EQ(client_->WriteProperty(device, self, kLocalDate, -1, -1, value, &error),
              PELORIX_STATUS_OK);
    ASSERT_EQ(client_->GetBacPropertyValue(device, self, kLocalDate, nullptr, 0, text), 0);
    // Each unspecified field becomes two asterisks while the year stays readable, so a caller
    // cannot parse every date text as numbers.
    EXPECT_STREQ(text, "2004-**-**");
}

TEST_F(TagRead, FailedReads) {
    IN_OWN_NETWORK();
    // No retries, so one attempt of 1000 ms decides the timeout case at the end.
    start("WHOISTIMEOUT 1\nAPDU_TIMEOUT 1000\nAPDU_NUM_RETRIES 0\n", kLateMs);
    client_->SetAPDUProps(1000);
    double number = -1;
    char text[256] = "";
    // A rejected request gives 2, as the timeout does at the end. An error answer from the device,
    // such as the unknown object below, gives 1.
    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 20}, kProfileName, nullptr, 0, text),
        2);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Parameter out of range");

    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 99}, kPresentValue, nullptr, 0, text),
        1);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Unknown object");

    // Neither a handle outside the table nor a device of a disabled network
    // sends anything.
    start_gateway(1);
    // A fatal assertion inside start_gateway leaves only that function, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    // One discovery may end before the device behind the gateway has answered, so up to five are
    // made.
    for (int i = 0; i < 5 && !client_->isDeviceEnable(kFirstVirtual); ++i)
        ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    const PELORIX_HDEVICE remote = client_->GetDeviceHandle(kFirstVirtual);
    ASSERT_TRUE(client_->isDeviceEnable(remote)) << driver_log();
    ASSERT_TRUE(client_->DisableNetwork(brxtest::kVirtualNet));
    // Taken after the last discovery, so that only the two refused reads below could raise it.
    const size_t reads = device_reads() + brxtest::count(device_side_.log(), "Gateway: read ");
    // Plants a known status. Both refused reads return 1 without setting an error of their own, so
    // this text must still be there afterwards.
    client_->SetErrorStatus(PELORIX_STATUS_SERVICE_TIMEOUT, nullptr);
    EXPECT_EQ(
        client_->GetBacPropertyValue(remote, {kAnalogValue, 1}, kPresentValue, nullptr, 0, &number),
        1);
    EXPECT_EQ(
        client_->GetBacPropertyValue(nullptr, {kAnalogValue, 1}, kPresentValue, nullptr, 0, text),
        1);
    EXPECT_STREQ(client_->GetBacLastErrorString(),
                 CBacGeneral::GetStatusString(PELORIX_STATUS_SERVICE_TIMEOUT));
    EXPECT_EQ(device_reads() + brxtest::count(device_side_.log(), "Gateway: read "), reads);

    // Last, as the device stays busy with the late answer.
    number = -1;
    EXPECT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogValue, 1}, kPresentValue, nullptr, 0, &number),
        2);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Timeout");
    EXPECT_EQ(number, -1);
}

} // namespace
