// objscout.xml and BACnetTree.xml: what a file holds is loaded and the rest
// kept, a written file reads back whole, and names from the network give a
// well-formed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tinyxml2.h>

#include "BrowserSettings.h"
#include "fake_browser_stack.h"
#include "plx_packed.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and reads and writes whole files in it by their bare names.
class Files : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }
    void Write(const char* name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before LoadSettings opens the file. An existing file is replaced.
        std::ofstream(Path(name)) << text;
    }
    std::string Read(const char* name) const {
        std::ostringstream out;
        // A file that is absent or empty gives an empty string.
        out << std::ifstream(Path(name)).rdbuf();
        return out.str();
    }

    // GoogleTest builds a new fixture for each test, so files of one test are not seen by the
    // next.
    testing::ScratchFolder folder_;
};

// Serves both as the head of hand-written input and as the exact text a saved file must begin
// with.
const char* const kHeader = R"(<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>)";

TEST_F(Files, FileWithoutNormalRectangleKeepsPlacementButLoadsTheRest) {
    Write("objscout.xml", std::string(kHeader) + R"(
<objscout>
 <MainWindow><Position flags="0" showCmd="1"><ptMinPosition x="-1" y="-1"/>
  <ptMaxPosition x="-1" y="-1"/></Position></MainWindow>
 <Bookmarks><Bookmark DevInst="1234" ObjType="1" ObjInst="2" PropId="85"/></Bookmarks>
 <Options><APDU Timeout="6000"/></Options>
</objscout>)");
    BrowserSettings s;
    LoadSettings(Path("objscout.xml"), s);
    // The minimum and maximum points alone do not make a placement; it stays unset and is not half
    // filled.
    EXPECT_FALSE(s.placement);
    // The first Bookmark element goes to slot 0, and the slot after it keeps its default.
    EXPECT_EQ(s.positions[0], (Position{1234, 1, 2, 85}));
    EXPECT_EQ(s.positions[1], Position{});
    // The mask follows from the attributes present: Timeout alone gives 0x20, and a field without
    // an attribute stays 0.
    EXPECT_EQ(plxtest::copy(s.apdu.Mask), 0x20);
    EXPECT_EQ(plxtest::copy(s.apdu.APDUTimeout), 6000u);
    EXPECT_EQ(plxtest::copy(s.apdu.MaxAPDULength), 0u);
}

TEST_F(Files, BookmarkWithDeviceOnlySetsTheDevice) {
    Write("objscout.xml", R"(<objscout><Bookmarks><Bookmark DevInst="5"/></Bookmarks></objscout>)");
    BrowserSettings s;
    // A value that differs from the default, so a load that reset the record would show.
    s.apdu.Mask = 0xFF;
    LoadSettings(Path("objscout.xml"), s);
    // Attributes that are absent become kUnset and not 0, which could be taken for a real type or
    // instance.
    EXPECT_EQ(s.positions[0], (Position{5, kUnset, kUnset, kUnset}));
    EXPECT_EQ(plxtest::copy(s.apdu.Mask), 0xFF) << "no Options element: the record stays";
}

TEST_F(Files, MissingOrForeignFileKeepsDefaults) {
    BrowserSettings s;
    LoadSettings(Path("absent.xml"), s);
    // The bookmark would be valid under an objscout root, so it is the root's name alone that
    // keeps it out.
    Write("other.xml", "<other><Bookmarks><Bookmark DevInst=\"5\"/></Bookmarks></other>");
    LoadSettings(Path("other.xml"), s);
    // Neither element is closed, so the parser rejects the file as a whole.
    Write("broken.xml", "<objscout><Bookmarks>");
    LoadSettings(Path("broken.xml"), s);
    EXPECT_EQ(s.positions[0], Position{});
    EXPECT_FALSE(s.placement);
}

TEST_F(Files, WrittenFileReadsBackWhole) {
    BrowserSettings s;
    // The second number is showCmd and the ninth is right; these two are checked after reading
    // back.
    s.placement = WindowPlacement{0, 3, -1, -1, -1, -1, 10, 20, 810, 620};
    s.positions[0] = {1234, 1, 1, 85};
    // Slots 1 to 8 stay empty between the two used ones, so the comparison below also shows that a
    // position comes back in its own slot.
    s.positions[9] = {7, kUnset, kUnset, kUnset};
    // The mask 0xFF marks the fields as held. Fields that are not held are left out of the file,
    // and the byte comparison at the end would then fail.
    s.apdu = {0xFF, 1476, 16, 4, 2000, 6000, 3, 0, 8};
    ASSERT_TRUE(SaveSettings(Path("objscout.xml"), s));
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(fs::exists(Path("objscout.xml.tmp")));
    const std::string text = Read("objscout.xml");
    // Searching backwards from position 0 can match only at the start, so 0 means that the text
    // begins with the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u) << text;
    EXPECT_NE(text.find(R"(ObjType="-1")"), std::string::npos) << "unset fields as -1";

    BrowserSettings back;
    LoadSettings(Path("objscout.xml"), back);
    ASSERT_TRUE(back.placement);
    EXPECT_EQ(back.placement->showCmd, 3);
    EXPECT_EQ(back.placement->right, 810);
    EXPECT_EQ(back.positions, s.positions);
    EXPECT_EQ(std::memcmp(&back.apdu, &s.apdu, sizeof s.apdu), 0);
}

TEST_F(Files, PaneSizesBesideThePlacementReadBackWhole) {
    BrowserSettings s;
    s.placement = WindowPlacement{0, 1, -1, -1, -1, -1, 10, 20, 810, 620};
    s.panes = PaneSizes{380, 150, 250, 530};
    ASSERT_TRUE(SaveSettings(Path("objscout.xml"), s));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(Path("objscout.xml").c_str()), tinyxml2::XML_SUCCESS);
    // Position and Splitters must be siblings inside MainWindow, which a plain text search would
    // not show.
    const auto* window = doc.FirstChildElement("objscout")->FirstChildElement("MainWindow");
    ASSERT_NE(window->FirstChildElement("Position"), nullptr);
    EXPECT_NE(window->FirstChildElement("Splitters"), nullptr) << Read("objscout.xml");
    BrowserSettings back;
    LoadSettings(Path("objscout.xml"), back);
    ASSERT_TRUE(back.panes);
    EXPECT_EQ(*back.panes, *s.panes);
    ASSERT_TRUE(back.placement);
    EXPECT_EQ(back.placement->right, 810);

    // Saved over the file that still holds the Splitters element: it must vanish, so saving may
    // not carry over old content.
    s.panes.reset();
    ASSERT_TRUE(SaveSettings(Path("objscout.xml"), s));
    EXPECT_EQ(Read("objscout.xml").find("Splitters"), std::string::npos) << "nothing to keep";
}

// Sizes are pixels of a screen: each must be a number from 1 to 32767, and
// all four must be there, or the window keeps its own layout. The rest of
// the file loads whatever the splitters hold.
TEST_F(Files, PaneSizesOutOfBoundsOrIncompleteAreLeftOut) {
    // The first row holds both limits, 1 and 32767, and loads. The others fail for one reason
    // each: 0 and 32768 just outside the limits, a negative size, a missing RightWidth, a word, a
    // number too large for 32 bits, and no element.
    const struct {
        const char* splitters;
        bool loaded;
    } cases[] = {
        {R"(<Splitters ListsHeight="1" ValueHeight="32767" LeftWidth="2" RightWidth="3"/>)", true},
        {R"(<Splitters ListsHeight="0" ValueHeight="100" LeftWidth="2" RightWidth="3"/>)", false},
        {R"(<Splitters ListsHeight="300" ValueHeight="32768" LeftWidth="2" RightWidth="3"/>)",
         false},
        {R"(<Splitters ListsHeight="-5" ValueHeight="100" LeftWidth="2" RightWidth="3"/>)", false},
        {R"(<Splitters ListsHeight="300" ValueHeight="100" LeftWidth="2"/>)", false},
        {R"(<Splitters ListsHeight="300" ValueHeight="lots" LeftWidth="2" RightWidth="3"/>)",
         false},
        {R"(<Splitters ListsHeight="99999999999" ValueHeight="1" LeftWidth="2" RightWidth="3"/>)",
         false},
        {"", false},
    };
    for (const auto& c : cases) {
        Write("objscout.xml", std::string(kHeader) + R"(
<objscout><MainWindow>)" + c.splitters +
                                  R"(</MainWindow>
 <Bookmarks><Bookmark DevInst="1234"/></Bookmarks></objscout>)");
        // Fresh settings for each case, so panes loaded by the first row cannot pass for those of
        // a later one.
        BrowserSettings s;
        LoadSettings(Path("objscout.xml"), s);
        EXPECT_EQ(s.panes.has_value(), c.loaded) << c.splitters;
        // The bookmark comes after the splitters in the file, so this shows that a rejected size
        // does not stop the load.
        EXPECT_EQ(s.positions[0].device, 1234u) << c.splitters;
    }
}

TEST_F(Files, OnlyHeldApduFieldsAreWritten) {
    BrowserSettings s;
    s.apdu.Mask = 0x20;
    s.apdu.APDUTimeout = 6000;
    ASSERT_TRUE(SaveSettings(Path("objscout.xml"), s));
    const std::string text = Read("objscout.xml");
    // The closing slash right after Timeout proves that no other attribute was written.
    EXPECT_NE(text.find(R"(<APDU Timeout="6000"/>)"), std::string::npos) << text;
}

TEST_F(Files, EmptyTreeWithoutDevices) {
    testing::FakeBrowserStack stack;
    CBrowserClient client(stack);
    ASSERT_TRUE(ExportTree(Path("BACnetTree.xml"), client));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(Path("BACnetTree.xml").c_str()), tinyxml2::XML_SUCCESS);
    // The root is written even when there is nothing to put in it, so the file is still
    // well-formed XML.
    ASSERT_NE(doc.FirstChildElement("Tree"), nullptr);
    EXPECT_EQ(doc.FirstChildElement("Tree")->FirstChild(), nullptr);
}

TEST_F(Files, TreeHoldsDevicesObjectsAndPropertiesRead) {
    testing::FakeBrowserStack stack;
    CBrowserClient client(stack);
    auto device = std::make_unique<CBrowserDevice>(1234, PELORIX_ADDRESS{});
    // One name with the hard cases: a control character that XML 1.0 does not allow, two letters
    // and a euro sign in UTF-8, and the characters that need escaping.
    device->name = std::string("Bad\x01name \xC3\xA9t\xC3\xA9 \xE2\x82\xAC") + "<&>";
    device->AddObject({PLX_OBJ_ANALOG_INPUT, 1});
    device->AddObject({PLX_OBJ_ANALOG_OUTPUT, 2});
    // Only the first object gets a name and only the second gets properties, so each shows what is
    // written when the other part is absent.
    device->objects[0]->name = "AI 1";
    device->objects[1]->SetProperties({PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE});
    client.AddDevice(std::move(device));
    client.AddDevice(std::make_unique<CBrowserDevice>(77, PELORIX_ADDRESS{}));
    ASSERT_TRUE(ExportTree(Path("BACnetTree.xml"), client));

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(Path("BACnetTree.xml").c_str()), tinyxml2::XML_SUCCESS)
        << Read("BACnetTree.xml");
    const auto* first =
        doc.FirstChildElement("Tree")->FirstChildElement("Devices")->FirstChildElement("Device");
    EXPECT_EQ(first->IntAttribute("Instance"), 1234);
    // The file is ISO-8859-1 and tinyxml2 does not convert, so these are its own bytes. The
    // control character becomes ?, C3 A9 becomes the single byte E9, the three bytes of the euro
    // sign become one ? because the character set lacks it, and <&> comes back from its escapes.
    EXPECT_STREQ(first->Attribute("Name"), "Bad?name \xE9t\xE9 ?<&>");
    const auto* object = first->FirstChildElement("Objects")->FirstChildElement("Object");
    EXPECT_EQ(object->IntAttribute("Type"), PLX_OBJ_ANALOG_INPUT);
    EXPECT_STREQ(object->Attribute("Name"), "AI 1");
    // With no properties read, the element is left out and not written empty.
    EXPECT_EQ(object->FirstChildElement("Properties"), nullptr);
    object = object->NextSiblingElement("Object");
    // An unknown name gives no attribute at all, which differs from an empty name.
    EXPECT_EQ(object->Attribute("Name"), nullptr);
    const auto* property = object->FirstChildElement("Properties")->FirstChildElement("Property");
    EXPECT_EQ(property->IntAttribute("Id"), PLX_PROP_OBJECT_NAME);
    const auto* second = first->NextSiblingElement("Device");
    // The device with nothing but its instance has neither a name nor an Objects element.
    EXPECT_EQ(second->Attribute("Name"), nullptr);
    EXPECT_EQ(second->FirstChildElement("Objects"), nullptr);
}

} // namespace
} // namespace objscout
