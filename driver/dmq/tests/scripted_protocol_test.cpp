// The scripted device that the device procedures' tests (and the history
// transfer's) run against: it must answer as a device does, or those tests
// prove nothing.
#include <gtest/gtest.h>

#include "plx_packed.h"
#include "scripted_protocol.h"

namespace {

// The script holds ten octets but ends the file after six, so a read of four from position 4 gets
// 6 - 4 = 2 octets and the end-of-file mark. Instance 1200 gets a handle and 1201 gets none.
TEST(ScriptedProtocol, StreamReadsEndWhereTheDeviceSaysAndAreRecorded) {
    CScriptedProtocol device;
    ScriptedFile file;
    file.octets.assign(10, 7);
    file.endAfter = 6;
    device.files[1] = file;
    PELORIX_HDEVICE handle = device.GetDeviceHandle(1200);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(device.GetDeviceHandle(1201), nullptr);

    BYTE buffer[4];
    PELORIX_READ_FILE_SPEC spec{};
    spec.AccessType = PELORIX_ACCESS_STREAM;
    spec.StartPos = 4;
    spec.OctetCount = 4;
    PELORIX_READ_FILE_RESULT result{};
    result.StreamData.Buffer = buffer;
    result.StreamData.BufferSize = sizeof buffer;
    const PELORIX_OBJECT_ID id{PLX_OBJ_FILE, 1};
    ASSERT_EQ(device.ReadFile(handle, id, &spec, &result, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(plxtest::copy(result.StreamData.Count), 2u);
    EXPECT_TRUE(result.EndOfFile);
    // The list holds this one entry although two handles were asked for, so handle requests are
    // not recorded. The text gives object type and instance, access kind, start position and octet
    // count.
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"ReadFile 10:1 stream 4 4"});
}

// The hook sees each call as its recorded text, so a test can fail one array element and let its
// neighbour through.
TEST(ScriptedProtocol, ScriptFailsChosenCallsAndPropertiesLandInCallerBuffers) {
    CScriptedProtocol device;
    device.configurationFiles = {5, 6};
    device.onCall = [](const std::string& call) {
        return call == "ReadProperty 8:1200 154[2]" ? PELORIX_STATUS_TIMEOUT : PELORIX_STATUS_OK;
    };
    PELORIX_HDEVICE handle = device.GetDeviceHandle(1200);
    const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, 1200};
    PELORIX_OBJECT_ID file{};
    PELORIX_PROPERTY_CONTENTS value{};
    // This ties value to the storage of file, which is why the read of element 1 shows up in
    // file.InstNum without any copying here.
    ASSERT_TRUE(device.InitContentsToBuf(&value, &file, sizeof file));
    ASSERT_EQ(device.ReadProperty(handle, self, PLX_PROP_CONFIGURATION_FILES, 1, value, nullptr),
              PELORIX_STATUS_OK);
    EXPECT_EQ(plxtest::copy(file.InstNum), 5u);
    EXPECT_EQ(device.ReadProperty(handle, self, PLX_PROP_CONFIGURATION_FILES, 2, value, nullptr),
              PELORIX_STATUS_TIMEOUT);
}

} // namespace
