// pcnode's rules without widgets: the device template, the INT file's APDU
// keys, the settings file and the window's presenter.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ApduKeys.h"
#include "DeviceTemplate.h"
#include "ServerPresenter.h"
#include "fake_server.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"

namespace pcnode {
namespace {

using plxprompt::Answer;

// ---- The template ----------------------------------------------------------

struct TemplateRow {
    PELORIX_PROPERTY_ID property;
    // The room the template reserves for the value, at least as large as the encoding; the octets
    // left over must be zeros.
    PROP_VALUE_SIZE size;
    std::vector<BYTE> encoding;
};

TEST(DeviceTemplate, HoldsTheTwentyTwoPropertiesInOrderWithTheirAreas) {
    // Each area holds its value in BACnet's encoding, for example the APDU time-out 3000 (0x0BB8)
    // as 22 0B B8 in an area of 5 octets. The identifier here has instance 6969 (0x1B39); the
    // instance a device serves with is handed over at its start.
    const std::vector<TemplateRow> rows = {
        {PLX_PROP_OBJECT_IDENTIFIER, 5, {0xC4, 0x02, 0x00, 0x1B, 0x39}},
        {PLX_PROP_OBJECT_NAME,
         103,
         {0x75, 13, 0, 'B', 'r', 'e', 'l', 'i', 'x', 'p', 'c', 'n', 'o', 'd', 'e', 0}},
        {PLX_PROP_OBJECT_TYPE, 2, {0x91, 0x08}},
        {PLX_PROP_SYSTEM_STATUS, 2, {0x91, 0x00}},
        {PLX_PROP_VENDOR_NAME, 103, {0x75, 8, 0, 'P', 'e', 'l', 'o', 'r', 'i', 'x', 0}},
        {PLX_PROP_VENDOR_IDENTIFIER, 3, {0x22, 0xFF, 0xFF}},
        {PLX_PROP_MODEL_NAME, 103, {0x75, 7, 0, 'p', 'c', 'n', 'o', 'd', 'e', 0}},
        {PLX_PROP_FIRMWARE_REVISION, 103, {0x75, 8, 0, '2', '.', '2', '.', '0', '.', '0', 0}},
        {PLX_PROP_APPLICATION_SOFTWARE_VERSION,
         103,
         {0x75, 8, 0, '2', '.', '2', '.', '0', '.', '0'}},
        {PLX_PROP_PROTOCOL_VERSION, 5, {0x21, 0x01, 0, 0, 0}},
        {PLX_PROP_PROTOCOL_REVISION, 5, {0x21, 0x04, 0, 0, 0}},
        {PLX_PROP_PROTOCOL_SERVICES_SUPPORTED, 8, {0x85, 0x06, 0x00, 0x00, 0x0B, 0x80, 0x30, 0x60}},
        {PLX_PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, 7, {0x85, 0x05, 0x07, 0x00, 0x80, 0x00, 0x00}},
        {PLX_PROP_OBJECT_LIST, 7, {0x01, 0x00, 0xC4, 0x02, 0x00, 0x1B, 0x39}},
        {PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, 5, {0x22, 0x05, 0xC4, 0, 0}},
        {PLX_PROP_SEGMENTATION_SUPPORTED, 2, {0x91, 0x00}},
        {PLX_PROP_MAX_SEGMENTS_ACCEPTED, 5, {0x21, 0x20, 0, 0, 0}},
        {PLX_PROP_APDU_SEGMENT_TIMEOUT, 5, {0x22, 0x07, 0xD0, 0, 0}},
        {PLX_PROP_APDU_TIMEOUT, 5, {0x22, 0x0B, 0xB8, 0, 0}},
        {PLX_PROP_NUMBER_OF_APDU_RETRIES, 5, {0x21, 0x03, 0, 0, 0}},
        {PLX_PROP_DEVICE_ADDRESS_BINDING, 4, {0, 0, 0, 0}},
        {PLX_PROP_DATABASE_REVISION, 5, {0x21, 0x00, 0, 0, 0}},
    };
    const TEMPLATE_DEVICE* device = DeviceTemplate();
    EXPECT_STREQ(device->version, "DEVTPLC v4.2.00");
    // copy gives EXPECT_EQ a value of its own: the macro takes its arguments by reference, which a
    // field of a packed structure may not allow.
    EXPECT_EQ(plxtest::copy(device->pelorixVersionMajor), 4);
    EXPECT_EQ(plxtest::copy(device->pelorixVersionMinor), 2);
    EXPECT_EQ(plxtest::copy(device->maxOfNumberOfObjects), 1);
    const TEMPLATE_OBJECT& object = device->object[0];
    // An assertion, because the loop indexes both tables with the same i.
    ASSERT_EQ(plxtest::copy(object.numberOfProperties), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TEMPLATE_PROPERTY& p = object.property[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(plxtest::copy(p.propertyID), rows[i].property);
        EXPECT_EQ(plxtest::copy(p.f), TEMPLATE_P_REQUIRED);
        EXPECT_EQ(plxtest::copy(p.valueSize), rows[i].size);
        EXPECT_TRUE(std::equal(rows[i].encoding.begin(), rows[i].encoding.end(), p.value));
        // The rest of the area is zeros.
        const size_t used = rows[i].encoding.size();
        // std::min keeps the start inside the area. The object name uses 16 of its 103 octets, so
        // 87 are checked; an encoding that fills its area leaves an empty range, for which all_of
        // is true.
        EXPECT_TRUE(std::all_of(p.value + std::min<size_t>(used, p.valueSize),
                                p.value + p.valueSize, [](BYTE b) { return b == 0; }));
    }
}

// ---- The INT file's APDU keys ------------------------------------------------

PELORIX_APDU_PROP LibraryDefaults() {
    PELORIX_APDU_PROP p{};
    // All eight bits are set at the beginning, so a test can tell a mask made anew from one that
    // merely gains bits.
    p.Mask = 0xFF;
    // The values agree with the template's encodings: 1476 is 0x05C4 and the 2000 below is 0x07D0.
    p.MaxAPDULength = 1476;
    p.MaxSegmentsAccepted = 32;
    p.SegmentWindowSize = 4;
    p.SegmentTimeout = 2000;
    p.APDUTimeout = 3000;
    p.NumberOfRetries = 3;
    p.Segmentation = 0;
    p.MaxSegmentsToSend = 16;
    return p;
}

TEST(ApduKeys, OnlyTheKeysFoundSetTheirFieldsAndBits) {
    PELORIX_APDU_PROP p = LibraryDefaults();
    // The text mixes a comment line, a carriage return, lower case, several blanks, a repeated key
    // and an unknown one. Two known keys are found, so the mask becomes 0x20 | 0x40 = 0x60, and
    // the repeated 7000 is dropped.
    ApplyApduKeys(ParseIntText("; driver settings\nAPDU_TIMEOUT 5000\r\napdu_num_retries   2\n"
                               "APDU_TIMEOUT 7000\nOTHER_KEY 9\n"),
                  p);
    EXPECT_EQ(plxtest::copy(p.Mask), 0x60);
    EXPECT_EQ(plxtest::copy(p.APDUTimeout), 5000u) << "the first line with the key counts";
    EXPECT_EQ(plxtest::copy(p.NumberOfRetries), 2u);
    PELORIX_APDU_PROP untouched = LibraryDefaults();
    EXPECT_EQ(plxtest::copy(p.MaxAPDULength), plxtest::copy(untouched.MaxAPDULength));
    EXPECT_EQ(plxtest::copy(p.SegmentTimeout), plxtest::copy(untouched.SegmentTimeout));
    EXPECT_EQ(plxtest::copy(p.MaxSegmentsToSend), plxtest::copy(untouched.MaxSegmentsToSend));
}

TEST(ApduKeys, EachKeyHasItsBitAndAKeyWithoutNumberGivesZero) {
    const std::vector<std::pair<std::string, WORD>> keys = {
        {"APDU_MAX_LENGTH", 0x01},  {"APDU_SEGMENTATION", 0x02},        {"APDU_MAX_SEGMENTS", 0x04},
        {"APDU_WINDOW_SIZE", 0x08}, {"APDU_SEGMENT_TIMEOUT", 0x10},     {"APDU_TIMEOUT", 0x20},
        {"APDU_NUM_RETRIES", 0x40}, {"APDU_MAX_SEGMENTS_TO_SEND", 0x80}};
    for (const auto& [key, bit] : keys) {
        PELORIX_APDU_PROP p = LibraryDefaults();
        // One key by itself replaces the whole mask: from 0xFF just its own bit is left, and a key
        // with no number after it still counts as found.
        ApplyApduKeys(ParseIntText(key + "\n"), p);
        EXPECT_EQ(plxtest::copy(p.Mask), bit) << key;
    }
    PELORIX_APDU_PROP p = LibraryDefaults();
    ApplyApduKeys(ParseIntText("APDU_TIMEOUT\n"), p);
    EXPECT_EQ(plxtest::copy(p.APDUTimeout), 0u);
    // Reading stops at the first character that is no digit, so "-5x" is -5, which wraps to
    // 4294967291 in the unsigned field.
    ApplyApduKeys(ParseIntText("APDU_TIMEOUT -5x\n"), p);
    EXPECT_EQ(plxtest::copy(p.APDUTimeout), static_cast<DWORD>(-5));
}

TEST(ApduKeys, LongLinesGoOnAsTheNextAndLongWordsAreNoKeys) {
    // FIRST_WORD and 245 blanks make 255 characters, the most taken as one line, so APDU_TIMEOUT
    // begins the next although no newline stands before it. The word of 41 letters gives no entry,
    // which leaves two.
    const std::string padding(255 - 10, ' ');
    const auto lines =
        ParseIntText("FIRST_WORD" + padding + "APDU_TIMEOUT 42\n" + std::string(41, 'K') + " 1\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, "FIRST_WORD");
    EXPECT_EQ(lines[1].key, "APDU_TIMEOUT");
    EXPECT_EQ(lines[1].value, 42);
}

TEST(ApduKeys, TheFirstMatchingFileByNameIsTakenWithoutRegardToCase) {
    plxtest::TempDir dir;
    EXPECT_FALSE(FindIntFile(dir.path()));
    for (const char* name : {"xdibcn07.int", "XDIBCN03.INT", "XDIBCN1.INT", "XDIBCN123.INT"})
        std::ofstream(dir.file(name)) << "\n";
    // A folder with a matching name would sort first but is passed over, since it is no file;
    // XDIBCN03.INT comes before the remaining names.
    std::filesystem::create_directory(dir.file("XDIBCN00.INT"));
    const auto found = FindIntFile(dir.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename(), "XDIBCN03.INT");
}

// ---- The settings file ---------------------------------------------------------

TEST(Settings, MissingOrBrokenFilesKeepTheDefaults) {
    plxtest::TempDir dir;
    for (const char* text : {"", "<other Instance='5'/>", "<pcnode><DeviceProperties"}) {
        // The empty text stands for a missing file: nothing is written in the first round. The
        // later rounds bring a wrong root element and a document that breaks off.
        if (*text != '\0')
            std::ofstream(dir.file("pcnode.xml")) << text;
        const ServerSettings s = LoadSettings(dir.file("pcnode.xml"));
        EXPECT_EQ(s.instance, 696969u) << text;
        EXPECT_EQ(s.name, "Brelixpcnode");
        EXPECT_EQ(s.showIcon, 1);
    }
}

TEST(Settings, AreWrittenAndReadBackWithTheirDeclaration) {
    plxtest::TempDir dir;
    ServerSettings written;
    written.instance = 4194303;
    // 0xE9 is one character in ISO-8859-1 and would not be valid UTF-8 here, so writer and reader
    // must both keep to the declared encoding; the <, & and quotes need escaping inside an
    // attribute.
    written.name = "Plant \xE9 <room> & \"hall\"";
    written.showIcon = 0;
    written.vendorId = 777;
    written.vendorName = "Our own";
    ASSERT_TRUE(SaveSettings(dir.file("pcnode.xml"), written));
    const std::string text = plxtest::slurp(dir.file("pcnode.xml"));
    // rfind with position 0 looks at the beginning alone, so this says that the text starts with
    // the declaration.
    EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>)", 0), 0u)
        << text;
    const ServerSettings read = LoadSettings(dir.file("pcnode.xml"));
    EXPECT_EQ(read.instance, written.instance);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.showIcon, 0);
    EXPECT_EQ(read.vendorId, 777u);
    EXPECT_EQ(read.vendorName, "Our own");
}

TEST(Settings, AnInstanceBeyondTheRangeIsKeptAndAVendorBeyondItIsNot) {
    plxtest::TempDir dir;
    std::ofstream(dir.file("pcnode.xml"))
        << R"(<pcnode><DeviceProperties Instance="5000000"/><Vendor Identifier="65536"/></pcnode>)";
    const ServerSettings s = LoadSettings(dir.file("pcnode.xml"));
    // The instance is kept as written, although it is beyond 4194303, and is left for the start to
    // judge. 65536 is one more than the 16 bits of a vendor identifier hold and falls back to the
    // default.
    EXPECT_EQ(s.instance, 5000000u);
    EXPECT_EQ(s.name, "Brelixpcnode");
    EXPECT_EQ(s.vendorId, kDefaultVendorId);
}

TEST(Settings, AFailedWriteLeavesTheOldFile) {
    plxtest::TempDir dir;
    std::ofstream(dir.file("pcnode.xml")) << "old";
    // SaveSettings writes under this name beside the old file, so a folder in its place makes the
    // write fail; the file inside keeps the folder from being simply removed.
    std::filesystem::create_directory(dir.file("pcnode.xml.new"));
    std::ofstream(dir.file("pcnode.xml.new/keep")) << "x";
    EXPECT_FALSE(SaveSettings(dir.file("pcnode.xml"), ServerSettings{}));
    EXPECT_EQ(plxtest::slurp(dir.file("pcnode.xml")), "old");
}

// ---- The presenter ----------------------------------------------------------------

class RecordingView : public ServerView {
public:
    // Keeps each state in order, so back() is what the window shows now.
    void ShowRunningState(const RunningControls& c) override { controls.push_back(c); }
    bool IsShown() const override { return shown; }
    void ShowToFront() override { shown = true; }
    void HideWindow() override { shown = false; }
    // Counts and ends nothing, so a test can go on after it.
    void Quit() override { ++quits; }

    std::vector<RunningControls> controls;
    bool shown = false;
    int quits = 0;
};

class Presenter : public ::testing::Test {
protected:
    // A test writes pcnode.xml before it calls this, because the settings are loaded while the
    // presenter is made and attached.
    ServerPresenter& Make(bool trayAvailable = true) {
        tray_.emplace(trayAvailable);
        presenter_.emplace(server_, box_, *tray_, dir_.path());
        // Attach hands over the view and brings it to its first state, showing the window where
        // there is no tray.
        presenter_->Attach(view_);
        return *presenter_;
    }

    plxtest::TempDir dir_;
    FakeServer server_;
    plxprompt::ScriptedMessageBox box_;
    std::optional<plxprompt::RecordingTray> tray_;
    std::optional<ServerPresenter> presenter_;
    RecordingView view_;
};

TEST_F(Presenter, TheControlsFollowTheRunningState) {
    // ControlsFor is a static function of the running state alone, so the mapping is checked
    // without making a presenter.
    const RunningControls running = ServerPresenter::ControlsFor(true);
    EXPECT_FALSE(running.identityEnabled);
    EXPECT_FALSE(running.startEnabled);
    EXPECT_TRUE(running.stopEnabled);
    EXPECT_TRUE(running.stopIsDefault);
    EXPECT_STREQ(running.status, "Server started");
    const RunningControls stopped = ServerPresenter::ControlsFor(false);
    EXPECT_TRUE(stopped.identityEnabled);
    EXPECT_TRUE(stopped.startEnabled);
    EXPECT_FALSE(stopped.stopEnabled);
    EXPECT_FALSE(stopped.stopIsDefault);
    EXPECT_STREQ(stopped.status, "Server stopped");
}

TEST_F(Presenter, TheFirstStartUsesTheSettingsAndAFailureStaysSilent) {
    std::ofstream(dir_.file("pcnode.xml"))
        << R"(<pcnode><DeviceProperties Instance="5000000" Name="Boiler house"/></pcnode>)";
    server_.outcome = StartOutcome::Failed;
    ServerPresenter& p = Make();
    // FirstStart hands the file's instance to the server unchecked; the range check and its
    // message belong to the Start button. A plain failure shows no box, in contrast to a refusal.
    p.FirstStart();
    ASSERT_EQ(server_.starts.size(), 1u);
    EXPECT_EQ(server_.starts[0].instance, 5000000u);
    EXPECT_EQ(server_.starts[0].name, "Boiler house");
    EXPECT_EQ(server_.starts[0].vendorId, kDefaultVendorId);
    EXPECT_EQ(server_.starts[0].folder, dir_.path());
    EXPECT_FALSE(p.Running());
    EXPECT_STREQ(view_.controls.back().status, "Server stopped");
    EXPECT_TRUE(box_.asked().empty());
}

TEST_F(Presenter, StartTakesTheControlsAndRefusesABadInstance) {
    ServerPresenter& p = Make();
    // The first two are no integers, 4194304 is one beyond the range, and 99999999999 does not fit
    // 32 bits yet must still be reported as out of range. All four are refused before the server
    // is asked.
    for (const char* bad : {"", "12a", "4194304", "99999999999"}) {
        p.StartClicked(bad, "x");
        EXPECT_TRUE(server_.starts.empty()) << bad;
    }
    ASSERT_EQ(box_.asked().size(), 4u);
    EXPECT_EQ(box_.asked()[0].text, "Please enter an integer.");
    EXPECT_EQ(box_.asked()[2].text, "Please enter an integer between 0 and 4194303.");
    EXPECT_EQ(box_.asked()[3].text, "Please enter an integer between 0 and 4194303.");
    p.StartClicked("4194303", "Plant room");
    ASSERT_EQ(server_.starts.size(), 1u);
    EXPECT_EQ(server_.starts[0].instance, 4194303u);
    EXPECT_EQ(server_.starts[0].name, "Plant room");
    EXPECT_TRUE(p.Running());
    EXPECT_STREQ(view_.controls.back().status, "Server started");
    p.StopClicked();
    EXPECT_EQ(server_.stops, 1);
    EXPECT_FALSE(p.Running());
    p.StopClicked();
    EXPECT_EQ(server_.stops, 1) << "Stop when stopped does nothing";
}

TEST_F(Presenter, ShutdownEndsOnlyOnYes) {
    ServerPresenter& p = Make();
    // One answer for each click, taken in this order; No and Cancel must leave the program
    // running.
    box_.Script({Answer::No, Answer::Cancel, Answer::Yes});
    for (int i = 0; i < 3; ++i)
        p.ShutdownClicked();
    EXPECT_EQ(view_.quits, 1);
    ASSERT_EQ(box_.asked().size(), 3u);
    EXPECT_EQ(box_.asked()[0].text, "Do you confirm the shutdown ?");
    EXPECT_EQ(box_.asked()[0].caption, "Confirmation");
    EXPECT_EQ(box_.asked()[0].buttons, plxprompt::Buttons::YesNoCancel);
    EXPECT_EQ(box_.asked()[0].icon, plxprompt::Icon::Question);
}

TEST_F(Presenter, TheEndStopsTheDeviceAndWritesTheSettings) {
    ServerPresenter& p = Make();
    p.StartClicked("1234", "Named");
    p.ShowIconToggled(false);
    // Finish stops the running device and saves what the last start and the icon's switch set, not
    // the defaults.
    p.Finish();
    EXPECT_EQ(server_.stops, 1);
    const ServerSettings saved = LoadSettings(dir_.file("pcnode.xml"));
    EXPECT_EQ(saved.instance, 1234u);
    EXPECT_EQ(saved.name, "Named");
    EXPECT_EQ(saved.showIcon, 0);
}

TEST_F(Presenter, ASavedShowIconShowsTheIconWhoseImageFollowsTheState) {
    // No settings file exists, so the default ShowIcon of 1 applies; the image is the stopped one
    // until the first start succeeds.
    ServerPresenter& p = Make();
    EXPECT_TRUE(p.IconShown());
    EXPECT_TRUE(tray_->shown());
    EXPECT_EQ(tray_->icon_file(), kStoppedIcon);
    EXPECT_EQ(tray_->tool_tip(), "Brelix BACnet server");
    p.FirstStart();
    EXPECT_EQ(tray_->icon_file(), kRunningIcon);
    // A click shows the hidden window and hides the shown one; the context
    // click does nothing.
    tray_->Activate();
    EXPECT_TRUE(view_.shown);
    tray_->RequestMenu();
    EXPECT_TRUE(view_.shown);
    tray_->Activate();
    EXPECT_FALSE(view_.shown);
    p.ShowIconToggled(false);
    EXPECT_FALSE(tray_->shown());
    // The switch reaches the settings at once, without waiting for Finish.
    EXPECT_EQ(p.Settings().showIcon, 0);
}

TEST_F(Presenter, WithoutATrayTheWindowIsShownAndNoIcon) {
    ServerPresenter& p = Make(false);
    EXPECT_FALSE(p.IconShown());
    EXPECT_FALSE(tray_->shown());
    EXPECT_TRUE(view_.shown) << "nothing else could ever show it";
}

TEST_F(Presenter, WithATrayTheWindowStartsHidden) {
    for (int showIcon : {0, 1}) {
        std::ofstream(dir_.file("pcnode.xml"))
            << "<pcnode><Options ShowIcon=\"" << showIcon << "\"/></pcnode>";
        // Both rounds share the view, so it is reset before the next presenter is attached to it.
        view_.shown = false;
        ServerPresenter& p = Make(true);
        EXPECT_FALSE(view_.shown) << showIcon;
        EXPECT_EQ(p.IconShown(), showIcon == 1);
    }
}

// The service refuses a second server application on its port: the first
// start and Start say why in a box; the device stays stopped.
TEST_F(Presenter, ARefusalByTheServiceIsExplainedAtEveryStart) {
    server_.outcome = StartOutcome::Refused;
    ServerPresenter& p = Make();
    p.FirstStart();
    p.StartClicked("1234", "Second");
    // Both attempts reach the server: a refusal is not remembered, so Start can succeed later, as
    // it does below.
    EXPECT_EQ(server_.starts.size(), 2u);
    EXPECT_FALSE(p.Running());
    EXPECT_STREQ(view_.controls.back().status, "Server stopped");
    ASSERT_EQ(box_.asked().size(), 2u);
    for (const auto& asked : box_.asked()) {
        EXPECT_EQ(asked.text, kRefused);
        EXPECT_EQ(asked.caption, "Brelix BACnet server");
        EXPECT_EQ(asked.buttons, plxprompt::Buttons::Ok);
        EXPECT_EQ(asked.icon, plxprompt::Icon::Stop);
    }
    server_.outcome = StartOutcome::Started;
    p.StartClicked("1234", "Second");
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(box_.asked().size(), 2u);
}

} // namespace
} // namespace pcnode
