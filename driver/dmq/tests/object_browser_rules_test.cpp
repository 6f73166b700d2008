// The object browser's rules without widgets: the tree of a cache file, the
// resolution of items, and the texts of errors, questions and results.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DeviceCommandRules.h"
#include "ObjectBrowserRules.h"
#include "XmlCach.h"
#include "fake_tree_client.h"
#include "pelorix_status.h"
#include "plx_testenv.h"
#include "plxenums.h"

namespace {

using namespace dmq::browser;

// Passed to BuildTreeContent as the number of the local network. The local network's item is
// labelled with it but stores 0 as its value, so label and stored value differ.
constexpr int32_t kLocalNetwork = 7;

// The fixture objtree.xml in a scratch working directory.
class BrowserTreeTest : public ::testing::Test {
protected:
    BrowserTreeTest() : home_(std::filesystem::current_path()) {
        // The copy is made before the working directory changes, so a relative test data path
        // still resolves. The cache opens its file by bare name, which is why the directory has to
        // change at all.
        std::filesystem::copy_file(std::filesystem::path(PLX_DMQ_TEST_DATA) / "browser_objtree.xml",
                                   dir_.path() / CXmlCach::kFileName);
        std::filesystem::current_path(dir_.path());
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // scratch directory by the time dir_ goes away. Later tests also get their old working
    // directory back.
    ~BrowserTreeTest() override { std::filesystem::current_path(home_); }

    plxtest::TempDir dir_;
    std::filesystem::path home_;
    FakeTreeClient client_;
};

// Checks the tree as plain data, with no widget involved: networks hold devices, devices hold
// groups, groups hold objects.
TEST_F(BrowserTreeTest, TreeShowsEveryGroupOfEveryDeviceInNameOrder) {
    CXmlCach cache(true, &client_);
    const TreeContent tree = BuildTreeContent(cache, kLocalNetwork);
    ASSERT_EQ(tree.networks.size(), 2u);
    EXPECT_EQ(tree.networks[0].text, "Network 7");
    EXPECT_EQ(tree.networks[0].data.value, 0u);
    EXPECT_EQ(tree.networks[1].text, "Network 5");
    EXPECT_EQ(tree.deviceCount, 2u);
    EXPECT_EQ(DeviceCountText(tree.deviceCount), "Total count of device: 2");

    const TreeNode& boiler = tree.networks[0].children.at(0);
    EXPECT_EQ(boiler.text, "Boiler");
    EXPECT_EQ(boiler.data.kind, ItemKind::Device);
    ASSERT_EQ(boiler.children.size(), kGroupCount);
    // Starts empty, which sorts before any group name. The strict comparison in the loop then
    // shows both that the names ascend and that none occurs twice.
    std::string previous;
    for (size_t i = 0; i < kGroupCount; ++i) {
        const TreeNode& group = boiler.children[i];
        EXPECT_EQ(group.data.value, kGroupOrder[i]);
        EXPECT_EQ(group.image, kImageGroup);
        EXPECT_TRUE(group.children.empty());
        EXPECT_LT(previous, group.text);
        previous = group.text;
    }

    const TreeNode& ahu = tree.networks[1].children.at(0);
    ASSERT_EQ(ahu.children.size(), kGroupCount);
    // Counts the groups that hold objects. The others are present but empty, so two filled groups
    // out of kGroupCount show that objects land only under their own type.
    size_t withObjects = 0;
    for (const TreeNode& group : ahu.children) {
        if (group.children.empty())
            continue;
        ++withObjects;
        if (group.data.value == PLX_OBJ_ANALOG_OUTPUT) {
            ASSERT_EQ(group.children.size(), 2u);
            EXPECT_EQ(group.children[1].text, "Damper");
            EXPECT_EQ(group.children[1].data.value, 2u);
            EXPECT_EQ(group.children[1].image, kImageObject);
        }
    }
    EXPECT_EQ(withObjects, 2u);
}

// A site of 10,000 devices of 10 objects each: loading the cache, building
// the browser's tree and merging a refresh of every device take seconds,
// where a walk over the devices per device and group took minutes.
TEST_F(BrowserTreeTest, TenThousandDevicesLoadBuildAndMergeInSeconds) {
    constexpr uint32_t kDevices = 10000;
    constexpr uint32_t kFirst = 100000;
    constexpr uint32_t kNetwork = 5;
    std::string text = "<?xml version=\"1.0\"?>\n<ObjTree RefreshTime=\"x\"><Network Id=\"5\">\n";
    for (uint32_t d = kFirst; d < kFirst + kDevices; ++d) {
        const std::string instance = std::to_string(d);
        text += "<Device Instance=\"" + instance + "\" Name=\"Device " + instance +
                "\" Address=\"1:0:0:0:0:0:0\" AddressInfo=\"1:5:1\">";
        // Two types with five objects each give the ten objects per device that are counted near
        // the end.
        for (uint32_t type : {PLX_OBJ_ANALOG_INPUT, PLX_OBJ_BINARY_VALUE}) {
            text += "<Type Name=\"" + std::string(CXmlCach::GetObjectGroupName(type)) + "\" Id=\"" +
                    std::to_string(type) + "\">";
            for (int o = 1; o <= 5; ++o)
                text += "<Object Name=\"Point " + std::to_string(o) + "\" Instance=\"" +
                        std::to_string(o) + "\"/>";
            text += "</Type>";
        }
        text += "</Device>\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // cache reads it. It also replaces the fixture's copy, leaving network 5 as the only network.
    std::ofstream(CXmlCach::kFileName) << text << "</Network></ObjTree>\n";

    // The clock starts after the file is written, so it covers two loads, one build and one merge,
    // but not making the text.
    const auto began = std::chrono::steady_clock::now();
    CXmlCach cache(true, &client_);
    const TreeContent tree = BuildTreeContent(cache, kLocalNetwork);
    // Loaded from the same file, so each device is already known to the first cache. The merge
    // must report all 10000 as updated and none as added.
    const CXmlCach fresh(true, &client_);
    std::vector<std::string> added;
    std::vector<std::string> updated;
    EXPECT_EQ(cache.Merge(fresh, added, updated), static_cast<int>(kDevices));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));

    ASSERT_EQ(tree.deviceCount, kDevices);
    const TreeNode& last = tree.networks.at(0).children.back();
    // The devices run from 100000 to 109999, so the last one is 100000 + 10000 - 1.
    EXPECT_EQ(last.text, "Device " + std::to_string(kFirst + kDevices - 1));
    size_t objects = 0;
    for (const TreeNode& group : last.children)
        objects += group.children.size();
    EXPECT_EQ(objects, 10u);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(updated.size(), kDevices);
    // The merged copies are found as the originals were.
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    // The merge replaces the device entries, so a lookup that still led to the old ones would fail
    // or give wrong names here.
    ASSERT_TRUE(cache.GetObjects(kNetwork, kFirst, PLX_OBJ_BINARY_VALUE, instances, names));
    EXPECT_EQ(names.back(), "Point 5");
    EXPECT_EQ(cache.GetDeviceCount(), static_cast<int>(kDevices));
}

TEST(BrowserItemRef, WalksUpToTheNetwork) {
    // A chain is listed from the selected item up to its network, as a walk over the parents in
    // the tree meets them.
    const ItemData network{ItemKind::Network, 5}, device{ItemKind::Device, 5001},
        group{ItemKind::Group, PLX_OBJ_ANALOG_OUTPUT}, object{ItemKind::Object, 2};
    // The object's identity comes from two levels: its type from the group above it and its
    // instance from the object item. The flag true asks for an object, false for a device.
    const auto ref = GetItemRef({object, group, device, network}, true);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->network, 5u);
    EXPECT_EQ(ref->device, 5001u);
    EXPECT_EQ(ref->object.Type, static_cast<DWORD>(PLX_OBJ_ANALOG_OUTPUT));
    EXPECT_EQ(ref->object.InstNum, 2u);

    const auto dev = GetItemRef({device, network}, false);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->device, 5001u);
    EXPECT_EQ(dev->network, 5u);

    // A chain is refused when its first item is not of the kind asked for, as with a group or
    // device where an object is wanted. The last case starts correctly but breaks off before the
    // device and network.
    EXPECT_FALSE(GetItemRef({group, device, network}, true));
    EXPECT_FALSE(GetItemRef({device, network}, true));
    EXPECT_FALSE(GetItemRef({network}, false));
    EXPECT_FALSE(GetItemRef({object, group, device, network}, false));
    EXPECT_FALSE(GetItemRef({object, group}, true));
}

TEST(BrowserTexts, ReportErrorForms) {
    PELORIX_ERROR error{};
    error.ErrorClass = 2;
    error.ErrorCode = 40; // write-access-denied
    const std::string status = CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_ERROR);
    const std::string code = CBacGeneral::GetErrorCodeString(&error);
    // The last argument picks the form: true puts the parts on separate lines for a message box,
    // false joins them with dashes on one line.
    EXPECT_EQ(*ReportErrorText("WriteProperty", PELORIX_STATUS_BACNET_ERROR, &error, true),
              "WriteProperty\r\n" + status + " (64)\r\n" + code + " (40)");
    EXPECT_EQ(*ReportErrorText("WriteProperty", PELORIX_STATUS_BACNET_ERROR, &error, false),
              "WriteProperty - " + status + " (64) - " + code + " (40)");
    // An OK status gives no text when an error record is passed, but gives one when the record is
    // missing. Callers cannot rely on the status alone to keep the report quiet.
    EXPECT_FALSE(ReportErrorText("ReadProperty", PELORIX_STATUS_OK, &error, true));
    EXPECT_TRUE(ReportErrorText("ReadProperty", PELORIX_STATUS_OK, nullptr, false));

    // The status decides which field of the record is shown: the error code for an error,
    // RejectReason for a reject and AbortReason for an abort.
    PELORIX_ERROR reject{};
    reject.RejectReason = 4;
    EXPECT_EQ(*ReportErrorText("Object creation", PELORIX_STATUS_BACNET_REJECT, &reject, true),
              std::string("Object creation\r\n") +
                  CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_REJECT) + " (65)\r\n" +
                  CBacGeneral::GetRejectReasonString(&reject) + " (4)");
    PELORIX_ERROR abort{};
    abort.AbortReason = 1;
    EXPECT_NE(ReportErrorText("X", PELORIX_STATUS_BACNET_ABORT, &abort, false)
                  ->find(std::string(" - ") + CBacGeneral::GetAbortReasonString(&abort) + " (1)"),
              std::string::npos);
    // Without an error record only the status is told.
    EXPECT_EQ(*ReportErrorText("X", PELORIX_STATUS_BACNET_ERROR, nullptr, false),
              "X - " + status + " (64)");
}

TEST(BrowserTexts, ViewerFormatting) {
    // A comma ends a line only outside parentheses and quotes, and each open brace adds one tab.
    // In {a,{b,c}} the letter a stands one tab in, b and c two. The last case closes a brace that
    // was never opened, and the indent stays at zero.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{1,2}", "{\n\t1,\n\t2\n}"},
        {"{a,{b,c}}", "{\n\ta,\n\t{\n\t\tb,\n\t\tc\n\t}\n}"},
        {"(1,2),3", "(1,2),\n3"},
        {"\"a,{b}\",c", "\"a,{b}\",\nc"},
        {"}x", "\n}x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatValueText(c.in), c.out) << c.in;
    EXPECT_EQ(ViewerLabel("present-value", "Damper"), "Value of \"present-value\" from \"Damper\"");
}

TEST(BrowserTexts, QuestionsAndBrowsingResult) {
    EXPECT_EQ(RemoveDeviceQuestion("Boiler"), "Do you want to remove device \"Boiler\" ?");
    EXPECT_EQ(RemoveObjectQuestion("Damper"), "Do you want to remove object \"Damper\" ?");
    // Each section has a count line and then one line per name, with an empty line between the
    // sections.
    EXPECT_EQ(BrowsingResultText({"A", "B"}, {"C"}),
              "Device added: 2\r\n- A\r\n- B\r\n\r\nDevice updated: 1\r\n- C\r\n");
    // With nothing found both count lines still appear, so the user gets a result and not an empty
    // box.
    EXPECT_EQ(BrowsingResultText({}, {}), "Device added: 0\r\n\r\nDevice updated: 0\r\n");
}

TEST(DeviceCommandRules, MenuStateFromCachedServices) {
    // Without cached services nothing is known about the device, so both commands stay off.
    EXPECT_FALSE(GetDeviceMenuState(std::nullopt).communication);
    EXPECT_FALSE(GetDeviceMenuState(std::nullopt).reboot);
    PELORIX_BIT_STRING services{};
    // Services are counted from the high bit of each byte. Service 17 is in byte 17 / 8 = 2 at
    // position 17 % 8 = 1, which is 0x80 >> 1 = 0x40. Service 20 has position 4 in the same byte,
    // which is 0x08.
    services.Bits[2] = 0x40; // service 17 only
    const DeviceMenuState dcc = GetDeviceMenuState(services);
    EXPECT_TRUE(dcc.communication);
    EXPECT_FALSE(dcc.reboot);
    services.Bits[2] |= 0x08; // and 20
    EXPECT_TRUE(GetDeviceMenuState(services).reboot);

    // With each bit set, a false answer for service 40 can come only from the range check; 39 is
    // the highest number accepted.
    std::memset(services.Bits, 0xFF, sizeof services.Bits);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(IsServiceSupported(services, 40));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ServiceId Out-Of-range"),
              std::string::npos);
    EXPECT_TRUE(IsServiceSupported(services, 39));
}

TEST(DeviceCommandRules, NewObjectRules) {
    // Runs over all standard types, so a type that becomes creatable by mistake is caught. The
    // object name and description head the rows even for types that may not be created.
    for (uint32_t type = 0; type <= PLX_OBJ_LAST_STANDARD; ++type) {
        const bool allowed = type == PLX_OBJ_EVENT_ENROLLMENT || type == PLX_OBJ_FILE ||
                             type == PLX_OBJ_NOTIFICATION_CLASS || type == PLX_OBJ_TREND_LOG;
        EXPECT_EQ(IsCreationAllowed(type), allowed) << type;
        const auto rows = OfferedProperties(type);
        EXPECT_EQ(rows.at(0), static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_OBJECT_NAME));
        EXPECT_EQ(rows.at(1), static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_DESCRIPTION));
    }
    EXPECT_EQ(OfferedProperties(PLX_OBJ_EVENT_ENROLLMENT).size(), 9u);
    EXPECT_EQ(OfferedProperties(PLX_OBJ_FILE).size(), 6u);
    // Order counts here, not only content: 77 and 28 are the object name and description that the
    // loop above found in the first two rows.
    EXPECT_EQ(OfferedProperties(PLX_OBJ_NOTIFICATION_CLASS),
              (std::vector<PELORIX_PROPERTY_ID>{77, 28, 17, 86, 1, 168}));
    EXPECT_EQ(OfferedProperties(PLX_OBJ_TREND_LOG).size(), 16u);
    // A type without rows of its own offers just the two common ones.
    EXPECT_EQ(OfferedProperties(PLX_OBJ_ANALOG_INPUT).size(), 2u);

    // An empty text is valid but gives no instance, which differs from a refused text. Numbers
    // from 1 to 4194302 pass; 4194303 is the largest value of 22 bits, which BACnet reserves as a
    // wildcard. Signs, blanks and trailing letters are refused.
    const struct {
        const char* text;
        bool valid;
        bool given;
        uint32_t instance;
    } cases[] = {
        {"", true, false, 0},    {"1", true, true, 1},         {"4194302", true, true, 4194302},
        {"0", false, false, 0},  {"4194303", false, false, 0}, {"12a", false, false, 0},
        {"-1", false, false, 0}, {" 5", false, false, 0}};
    for (const auto& c : cases) {
        const auto parsed = ParseNewInstance(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->given, c.given);
            EXPECT_EQ(parsed->instance, c.instance);
        }
    }

    // The refused element is counted from 1 and the result from 0, so 3 of 5 gives index 2 and 5
    // of 5 gives 4. Numbers outside 1 to 5, here 0 and 6, fall back to the first row.
    EXPECT_EQ(RefusedValueIndex(3, 5), 2);
    EXPECT_EQ(RefusedValueIndex(0, 5), 0);
    EXPECT_EQ(RefusedValueIndex(6, 5), 0);
    EXPECT_EQ(RefusedValueIndex(5, 5), 4);
}

TEST(DeviceCommandRules, CommandTexts) {
    EXPECT_EQ(RebootLogText(12, true), "Rebooting device 12: ColdRestart");
    EXPECT_EQ(RebootLogText(12, false), "Rebooting device 12: WarmRestart");
    EXPECT_EQ(DisableLogText(12, 2), "Disabling device 12: Mode 2");
    EXPECT_EQ(EnableLogText(12), "Enabling Device 12");
    EXPECT_EQ(CommandFailedText("Rebooting", 12, PELORIX_STATUS_BACNET_ERROR),
              std::string("Rebooting device 12 failed: ") +
                  CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_ERROR));
    EXPECT_EQ(InvalidHandleText(9), "Can not access device 9: Invalid Handle");
    // The flag overrides the number: when it is set the duration becomes 0 whatever was entered,
    // otherwise the 30 passes through unchanged.
    EXPECT_EQ(DccDuration(true, 30), 0u);
    EXPECT_EQ(DccDuration(false, 30), 30u);
}

} // namespace
