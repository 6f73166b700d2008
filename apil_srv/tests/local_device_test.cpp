// What the local device takes from the library's link to the service: its
// APDU settings copied into the Device object, and the communication
// control value the library registers, by the version the application was
// written for.
#include <gtest/gtest.h>

#include "server_session.h"
#include "template_copy.h"

namespace {

using srvtest::TemplateCopy;

// The position of the Device object within the template, not its object type.
constexpr size_t kDevice = 0;
constexpr uint32_t kSegmentTimeout = 10, kApduTimeout = 11, kMaxApdu = 62, kRetries = 73,
                   kSegmentation = 107, kMaxSegments = 167;
constexpr DWORD kSegmentedBoth = 0, kNoSegmentation = 3;

class LocalDevice : public srvtest::ServerProcess {
protected:
    // Starts the library as an application of the given version with a
    // template made for it.
    PELORIX_STATUS start_as(TemplateCopy& t, uint8_t major, uint8_t minor) {
        // The version goes into the template's device record as well as into the init structure,
        // so that the two agree.
        t.device()->pelorixVersionMajor = major;
        t.device()->pelorixVersionMinor = minor;
        SrvInit init{};
        PelorixInitSrvInit(&init, major, minor, t.device(), 12);
        PelorixSetSrvInitMaxObjects(&init, 32);
        const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
        // The lock is given up only after a successful start. The status goes to the caller either
        // way.
        if (s == PELORIX_STATUS_OK)
            PelorixUnlockData();
        return s;
    }

    // Looked up afresh at each call, because a test may close the library and start it again,
    // after which an older handle means nothing.
    PELORIX_HOBJECT device_object() const {
        return PelorixGetDeviceObjectHandle(PelorixGetLocalDeviceHandle());
    }

    DWORD number(uint32_t property, PELORIX_DATA_TYPE type = PELORIX_DT_UNSIGNED) const {
        // A value that none of the tests expects, so a read that left the buffer alone cannot pass
        // for a setting.
        DWORD value = 0xDEAD;
        // Index -1 in the call below addresses the property itself and not an array element. The
        // type must suit the property: segmentation is read as an enumerated value, the others as
        // Unsigned.
        PELORIX_PROPERTY_CONTENTS c{type, &value, sizeof value, 1};
        EXPECT_EQ(PelorixRetrievePropertyInstance(device_object(), property, -1, &c),
                  PELORIX_STATUS_OK)
            << property;
        return value;
    }
};

// The test template's Device object has neither an APDU-segment-timeout
// nor a max-segments-accepted: each is added as an Unsigned.
void add_to_device(TemplateCopy& t, uint32_t property) {
    std::vector<TEMPLATE_PROPERTY>& device = t.properties(kDevice);
    for (const TEMPLATE_PROPERTY& p : device) {
        if (p.propertyID == kRetries) {
            // The retries property serves as the pattern because it is an Unsigned. It is copied
            // first and the loop left right after push_back, since growing the vector can
            // invalidate both p and the iterator. Without a retries property the template stays as
            // it was.
            TEMPLATE_PROPERTY added = p;
            added.propertyID = property;
            device.push_back(added);
            return;
        }
    }
}

PELORIX_APDU_PROP link_settings(DWORD segmentation) {
    PELORIX_APDU_PROP p{};
    // The mask names each of the six fields filled below. Their numbers all differ, so a setting
    // copied into the wrong property shows up in the test.
    p.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH | APDU_PROP_BIT_SEGMENTATION |
             APDU_PROP_BIT_MAX_SEGMENTS_ACCEPTED | APDU_PROP_BIT_SEGMENT_TIMEOUT |
             APDU_PROP_BIT_APDU_TIMEOUT | APDU_PROP_BIT_NUMBER_OF_RETRIES;
    p.MaxAPDULength = 480;
    p.Segmentation = segmentation;
    p.MaxSegmentsAccepted = 16;
    p.SegmentTimeout = 2500;
    p.APDUTimeout = 4000;
    p.NumberOfRetries = 2;
    return p;
}

TEST_F(LocalDevice, TheLinksApduSettingsGoIntoTheDeviceObject) {
    TemplateCopy t(TestDevice);
    add_to_device(t, kSegmentTimeout);
    add_to_device(t, kMaxSegments);
    ASSERT_EQ(start_as(t, 4, 2), PELORIX_STATUS_OK);
    const PELORIX_APDU_PROP set = link_settings(kSegmentedBoth);
    // The settings first become the link's defaults, and the next call copies them from there into
    // the Device object. The library has to be running for the second step.
    ASSERT_TRUE(PelorixSetDefaultAPDUProperties(&set));
    ASSERT_TRUE(PelorixSynchDeviceTSMParams(PelorixGetLocalDeviceHandle())) << log();
    EXPECT_EQ(number(kRetries), 2u);
    EXPECT_EQ(number(kApduTimeout), 4000u);
    EXPECT_EQ(number(kSegmentTimeout), 2500u);
    EXPECT_EQ(number(kMaxApdu), 480u);
    EXPECT_EQ(number(kMaxSegments), 16u);
    EXPECT_EQ(number(kSegmentation, PELORIX_DT_ENUMERATED), kSegmentedBoth);
}

// Without an APDU-segment-timeout only an unsegmented link's settings go
// in; an application of version 3 has no max-segments-accepted.
TEST_F(LocalDevice, ADeviceWithoutSegmentTimeoutTakesOnlyUnsegmentedSettings) {
    TemplateCopy t(TestDevice);
    // Only max-segments-accepted is added, so the device still lacks the segment timeout that a
    // segmented link needs.
    add_to_device(t, kMaxSegments);
    ASSERT_EQ(start_as(t, 4, 2), PELORIX_STATUS_OK);
    PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    const PELORIX_APDU_PROP segmented = link_settings(kSegmentedBoth);
    ASSERT_TRUE(PelorixSetDefaultAPDUProperties(&segmented));
    EXPECT_FALSE(PelorixSynchDeviceTSMParams(device));
    // Differs from the refused settings in segmentation alone, so that is what decides between
    // failure and success.
    const PELORIX_APDU_PROP whole = link_settings(kNoSegmentation);
    ASSERT_TRUE(PelorixSetDefaultAPDUProperties(&whole));
    EXPECT_TRUE(PelorixSynchDeviceTSMParams(device));
    EXPECT_EQ(number(kMaxApdu), 480u);
    EXPECT_EQ(number(kSegmentation, PELORIX_DT_ENUMERATED), kNoSegmentation);
    // The library has to be closed before it can start again as version 3.
    PelorixClose();

    // Neither property is added to this template, and the unsegmented settings must still go in.
    TemplateCopy v3(TestDevice);
    ASSERT_EQ(start_as(v3, 3, 2), PELORIX_STATUS_OK);
    ASSERT_TRUE(PelorixSetDefaultAPDUProperties(&whole));
    EXPECT_TRUE(PelorixSynchDeviceTSMParams(PelorixGetLocalDeviceHandle()));
    EXPECT_EQ(number(kRetries), 2u);
}

TEST_F(LocalDevice, ApduSettingsNeedTheLocalDevice) {
    EXPECT_FALSE(PelorixSynchDeviceTSMParams(nullptr)) << "not started";
    TemplateCopy t(TestDevice);
    ASSERT_EQ(start_as(t, 4, 2), PELORIX_STATUS_OK);
    EXPECT_FALSE(PelorixSynchDeviceTSMParams(nullptr));
    // An address one octet into the real record: it is not null, yet it must be recognised as no
    // device.
    auto* inside = static_cast<uint8_t*>(PelorixGetLocalDeviceHandle()) + 1;
    EXPECT_FALSE(PelorixSynchDeviceTSMParams(inside)) << "not a device record";
}

// Disable-initiation (2) is registered as such from version 4.1 on and as
// disable (1) before; values the service does not know are refused and
// change nothing.
TEST_F(LocalDevice, CommunicationControlValueByVersion) {
    DWORD value = 99;
    EXPECT_FALSE(PelorixSetDCCValue(nullptr, 0)) << "not started";
    EXPECT_FALSE(PelorixGetDCCValue(nullptr, &value));
    struct Case {
        uint8_t minor;
        DWORD registered;
    };
    // Minor version 0 turns the written 2 into 1, while 1 and 2 keep it as 2. Each round has its
    // own template and its own start.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) {
        TemplateCopy t(TestDevice);
        ASSERT_EQ(start_as(t, 4, c.minor), PELORIX_STATUS_OK) << int(c.minor);
        PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
        ASSERT_TRUE(PelorixGetDCCValue(device, &value));
        // A freshly started device has communication enabled, whatever the round before
        // registered.
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(PelorixSetDCCValue(device, 2)) << int(c.minor);
        ASSERT_TRUE(PelorixGetDCCValue(device, &value));
        EXPECT_EQ(value, c.registered) << int(c.minor);
        // 3 and -1 lie just outside the accepted values 0 to 2. The value is read again below to
        // show that neither changed it.
        EXPECT_FALSE(PelorixSetDCCValue(device, 3));
        EXPECT_FALSE(PelorixSetDCCValue(device, -1));
        EXPECT_FALSE(PelorixGetDCCValue(device, nullptr));
        ASSERT_TRUE(PelorixGetDCCValue(device, &value));
        EXPECT_EQ(value, c.registered) << "unchanged by a refused value";
        EXPECT_TRUE(PelorixSetDCCValue(device, 0));
        PelorixClose();
    }
}

} // namespace
