// The settings text file against a hand-written file, with the host's tags
// checked by the host runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "DmqConsole.h"
#include "SettingsTextFile.h"
#include "brx_sim.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "settings_text_file.h"

namespace {

using settings_file::Join;
using settings_file::kKnownLines;

// Stands in for an open settings page. An export asks it to gather its input first, and an import
// that succeeds tells it to apply; the counts show whether and how often that happened.
class CountingPage : public IDmqPage {
public:
    void Gather() override { ++gathered; }
    void Apply() override { ++applied; }
    int gathered = 0;
    int applied = 0;
};

// Read in binary, so that the comparison covers the line endings as well.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first line that equals from as a whole; later equal lines stay. The new lines may
// be more than one, which shifts the indices behind them. A line that is not found fails the test,
// so that a typing error cannot leave a case running on the unchanged file.
std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& from,
                                  const std::vector<std::string>& to) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == from) {
            lines.erase(lines.begin() + static_cast<long>(i));
            lines.insert(lines.begin() + static_cast<long>(i), to.begin(), to.end());
            return lines;
        }
    }
    ADD_FAILURE() << "no line " << from;
    return lines;
}

class SettingsTextFile : public ::testing::Test {
protected:
    // The client is made once for the suite, and its hook is shared by the tests. The host knows
    // two tags: D1 is digital and passes as a control tag, F1 is a 16-bit number and does not.
    static void SetUpTestSuite() {
        ASSERT_EQ(BrxMkClient("settings", 1, 0, &hook_), BRX_OK);
        AddTag("D1", BRX_TYPE_DIGITAL);
        AddTag("F1", BRX_TYPE_UINT16);
    }
    static void AddTag(const char* name, uint32_t type) {
        BRX_SIM_TAG tag{};
        tag.name = name;
        tag.address = "";
        tag.type = type;
        uint32_t id = 0;
        ASSERT_EQ(BrxSimAddTag(&tag, &id), BRX_OK);
    }
    void SetUp() override { DmqRegisterPage(DmqPageSlot::General, &page_); }
    // The page belongs to the fixture and goes away with it, so it must be unregistered first.
    // allPropPages is global, and without the reset one test's import would be the next test's
    // starting point.
    void TearDown() override {
        DmqRegisterPage(DmqPageSlot::General, nullptr);
        allPropPages = AllPropPages();
    }

    // Writes the lines to the same path that Export uses, so each call replaces the file before
    // it.
    bool Import(const std::vector<std::string>& lines, const char* end = "\r\n") {
        std::ofstream(path_, std::ios::binary) << Join(lines, end);
        return CSettingsTextFile(hook_, messages_).Import(path_);
    }
    std::string Export() {
        EXPECT_TRUE(CSettingsTextFile(hook_, messages_).Export(path_));
        return Slurp(path_);
    }
    // Also checks on the way that each message was shown with the stop icon.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& asked : messages_.asked()) {
            EXPECT_EQ(asked.icon, plxprompt::Icon::Stop);
            texts.push_back(asked.text);
        }
        return texts;
    }

    static inline uint8_t hook_ = 0;
    plxtest::TempDir dir_;
    std::string path_ = dir_.file("settings.txt");
    plxprompt::ScriptedMessageBox messages_;
    CountingPage page_;
};

TEST_F(SettingsTextFile, ExportWritesTheKnownFileAndItImportsBack) {
    allPropPages = settings_file::KnownRecord();
    EXPECT_EQ(Export(), Join(kKnownLines));
    EXPECT_EQ(page_.gathered, 1);

    const AllPropPages exported = allPropPages;
    // Clears the record, so that what is compared below can only have come from the file.
    allPropPages = AllPropPages();
    ASSERT_TRUE(Import(kKnownLines));
    EXPECT_EQ(page_.applied, 1);
    EXPECT_TRUE(Messages().empty());
    const auto& entries = allPropPages.otherAlarms.entries;
    ASSERT_EQ(entries.size(), 2u); // the removed range is not carried
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry 1 of the exported record is the removed range, so the second imported range is
        // compared with entry 2.
        const OtherAlarmEntry& expected = exported.otherAlarms.entries[i == 0 ? 0 : 2];
        // Whole definitions can be compared as bytes because the known ranges hold only what the
        // file carries.
        EXPECT_EQ(
            std::memcmp(&entries[i].definition, &expected.definition, sizeof expected.definition),
            0);
        EXPECT_EQ(entries[i].nameMask, expected.nameMask);
        EXPECT_EQ(entries[i].removed, 0u);
    }
    EXPECT_EQ(allPropPages.history.start.date, exported.history.start.date);
    EXPECT_EQ(allPropPages.history.end.timeOfDay, exported.history.end.timeOfDay);
    for (const NetworkControlTag& tag : allPropPages.general.networkTags)
        EXPECT_EQ(tag.hostTagId, 0xFFFFFFFFu); // resolved only when the pages apply
    // Everything else it carries shows in a second export.
    EXPECT_EQ(Export(), Join(kKnownLines));
}

TEST_F(SettingsTextFile, LayoutOfTheLines) {
    // Bare line feeds, lower-case yes, sections in another order.
    allPropPages.log.flags = 0;
    ASSERT_TRUE(Import(Replaced(kKnownLines, "ONLINE LOG=YES", {"ONLINE LOG=yes"}), "\n"));
    EXPECT_EQ(allPropPages.log.flags & 1u, 1u);

    // Cuts the list at [HISTORY] and puts that section first. Sections are found by their heading,
    // and the export afterwards writes them in the usual order again.
    std::vector<std::string> historyFirst(kKnownLines.begin() + 96, kKnownLines.end());
    historyFirst.insert(historyFirst.end(), kKnownLines.begin(), kKnownLines.begin() + 96);
    ASSERT_EQ(historyFirst.front(), "[HISTORY]");
    allPropPages = AllPropPages();
    ASSERT_TRUE(Import(historyFirst));
    EXPECT_EQ(Export(), Join(kKnownLines));

    // Numbers: a sign is taken, anything else is 0.
    ASSERT_TRUE(Import(Replaced(Replaced(kKnownLines, "INFO LEVEL=3", {"INFO LEVEL=+4"}),
                                "HISTORY LIMIT (MB)=20", {"HISTORY LIMIT (MB)=many"})));
    // "+4" is read as 4, while "many" gives 0 and does not fail the import.
    EXPECT_EQ(allPropPages.log.level, 4u);
    EXPECT_EQ(allPropPages.log.historicalSizeLimit, 0u);

    auto noNets = Replaced(kKnownLines, "NETS=2", {"NETS=0"});
    // Removes the two NETID and TAGNAME pairs. With NETS=0 the next line has to be the next
    // section.
    noNets.erase(noNets.begin() + 30, noNets.begin() + 34);
    ASSERT_TRUE(Import(noNets));
    EXPECT_TRUE(allPropPages.general.networkTags.empty());

    // A family longer than the host takes is cut.
    const std::string family(70, 'f');
    ASSERT_TRUE(Import(Replaced(kKnownLines, "FAMILY PREFIX=Fam", {"FAMILY PREFIX=" + family})));
    CAlarmDef def;
    // Set unpacks the stored definition, which shows the family as the host would get it: 64 of
    // the 70 characters.
    def.Set(allPropPages.otherAlarms.entries.at(0).definition);
    EXPECT_EQ(def.family, family.substr(0, 64));
    EXPECT_TRUE(Messages().empty());
}

// Keys have to match exactly, in case and up to the equals sign, and each count must be met by the
// lines that follow. With RANGES=3, the third range would have to begin at [HISTORY].
TEST_F(SettingsTextFile, BrokenFilesFailAndApplyNothing) {
    const struct {
        std::vector<std::string> lines;
        const char* what;
    } cases[] = {
        {Replaced(kKnownLines, "ONLINE LOG=YES", {"ONLINE LOG =YES"}), "blank before ="},
        {Replaced(kKnownLines, "INFO LEVEL=3", {"INFO LEVEL"}), "no ="},
        {Replaced(kKnownLines, "INFO LEVEL=3", {"info level=3"}), "key case"},
        {Replaced(kKnownLines, "RANGES=2", {"RANGES=3"}), "too many ranges"},
        {Replaced(kKnownLines, "OBJECT COUNT=2", {"OBJECT COUNT=4294967295"}), "huge count"},
        {std::vector<std::string>(kKnownLines.begin(), kKnownLines.end() - 1), "short"},
        {{}, "empty"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Import(c.lines)) << c.what;
    }
    EXPECT_EQ(page_.applied, 0);

    // Without [ALARMS], the sections before it are taken over all the same.
    auto noAlarms = kKnownLines;
    // Takes out the heading and both ranges, so [HISTORY] moves up to index 40.
    noAlarms.erase(noAlarms.begin() + 40, noAlarms.begin() + 96);
    ASSERT_EQ(noAlarms[40], "[HISTORY]");
    allPropPages = AllPropPages();
    EXPECT_FALSE(Import(noAlarms));
    EXPECT_EQ(allPropPages.timeSync.period, 12u);
    EXPECT_EQ(allPropPages.timeSync.masterDevice, "Dev 9");
    // The history section is in the file but stays unread, because the import stops at the section
    // it cannot find. The pages are not told to apply, even though earlier sections have changed
    // the record.
    EXPECT_EQ(allPropPages.history.selectedDevice, "");
    EXPECT_EQ(page_.applied, 0);

    EXPECT_FALSE(CSettingsTextFile(hook_, messages_).Import(dir_.file("missing.txt")));
    EXPECT_FALSE(CSettingsTextFile(hook_, messages_).Export(dir_.file("no/such/folder.txt")));
    // A broken or missing file is reported by the return value alone; message boxes are kept for
    // tags the host refuses.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(page_.applied, 0);
}

// A refused tag does not fail the import: it is reported and left empty, its network number is
// kept, and the pages still apply.
TEST_F(SettingsTextFile, TagsAreCheckedWithTheHost) {
    // The two new pairs come before the file's own, so the three that are read are T9, F1 and D1.
    // T9 is unknown to the host, and F1 exists but has the wrong type; both get the same message.
    auto lines = Replaced(kKnownLines, "NETS=2",
                          {"NETS=3", "NETID=1", "TAGNAME=T9", "NETID=2", "TAGNAME=F1"});
    lines = Replaced(lines, "CONTROL TAG=D1", {"CONTROL TAG=T9"});
    ASSERT_TRUE(Import(lines));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "Error importing 'General' settings:\nInvalid tag specified for network "
                  "control: T9",
                  "Error importing 'General' settings:\nInvalid tag specified for network "
                  "control: F1",
                  "Error importing 'History' settings:\nInvalid tag specified for history "
                  "transfer: T9"}));
    const auto& tags = allPropPages.general.networkTags;
    ASSERT_EQ(tags.size(), 3u); // the file's own pairs that follow are not read
    EXPECT_EQ(tags[0].tagName, "");
    EXPECT_EQ(tags[0].network, 1u);
    EXPECT_EQ(tags[1].tagName, "");
    EXPECT_EQ(tags[2].tagName, "D1");
    EXPECT_EQ(allPropPages.history.controlTag, "");
    EXPECT_EQ(page_.applied, 1);
}

} // namespace
