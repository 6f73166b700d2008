// The alarm rules: the file "AlarmRules.csv" written and read back, the
// lookups, and the host's alert record.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "AlarmRules.h"
#include "plx_testenv.h"

namespace {

// Binary mode keeps CR LF as it is, which the tests on line ends depend on. A file that cannot be
// opened gives an empty text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// dir_ is declared before path_ because path_ is built from it, and members are initialized in
// that order.
class AlarmRulesFile : public ::testing::Test {
protected:
    std::string Saved() {
        EXPECT_TRUE(rules_.Save(path_.c_str()));
        return ReadAll(path_);
    }
    // Overwrites the file that Saved() writes, so a text to compare must be taken before this
    // call.
    std::map<CDevObjRef, CAlarmDef> Loaded(const std::string& text) {
        WriteAll(path_, text);
        EXPECT_TRUE(rules_.Load(path_.c_str()));
        return rules_.Snapshot();
    }
    plxtest::TempDir dir_;
    std::string path_ = dir_.file(CAlarmRules::DefaultFileName);
    CAlarmRules rules_;
};

TEST_F(AlarmRulesFile, DefaultDefinitionSavesAsOneLine) {
    rules_.Insert({1, 2, 3}, CAlarmDef{});
    // A definition nobody touched is not all zeros: 1073741824 is 1 << 30. The line ends in CR LF.
    EXPECT_EQ(Saved(), "1;2;3;;;;0;0;1;1073741824;1;0;;;;;;;;;;;;;0;;;1\r\n");
}

TEST_F(AlarmRulesFile, TextsWithSeparatorsOrQuotesAreQuotedAndReadBack) {
    CAlarmDef def;
    def.text = "a;b";
    def.family = "say \"hi\"";
    def.voiceFile = "plain";
    rules_.Insert({7, 0, 1}, def);
    std::string line = Saved();
    // A text with a separator or a quote is put in quotes, and quotes inside it are doubled: say
    // "hi" becomes "say ""hi""". The field holding plain needs none.
    EXPECT_NE(line.find(";\"a;b\";\"say \"\"hi\"\"\";"), std::string::npos) << line;
    auto back = Loaded(line);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.at({7, 0, 1}), def);
}

// In order: a quote inside an unquoted field is kept; an unclosed quote takes in the separator and
// runs to the line end; a single quote inside a quoted field is dropped; a doubled one gives one
// quote; an empty quoted field is empty; and a last line without a line end still counts.
TEST_F(AlarmRulesFile, FieldRules) {
    struct Case {
        const char* file;
        const char* text; // column 4 of the first rule
        const char* family;
    } cases[] = {
        {"1;2;3;ab\"c;f\r\n", "ab\"c", "f"}, {"1;2;3;\"open;text\r\n", "open;text", ""},
        {"1;2;3;\"x\"y\";f\n", "xy", "f"},   {"1;2;3;\"a\"\"b\";f\n", "a\"b", "f"},
        {"1;2;3;\"\";f\n", "", "f"},         {"1;2;3;t;f", "t", "f"},
    };
    for (const Case& c : cases) {
        auto back = Loaded(c.file);
        // Must be an ASSERT, since begin() of an empty map may not be dereferenced below.
        ASSERT_EQ(back.size(), 1u) << c.file;
        EXPECT_EQ(back.begin()->second.text, c.text) << c.file;
        EXPECT_EQ(back.begin()->second.family, c.family) << c.file;
    }
}

TEST_F(AlarmRulesFile, LineFeedOnlyReadsLikeCrLf) {
    CAlarmDef def;
    def.text = "one";
    def.severity = 12;
    rules_.Insert({1, 0, 1}, def);
    rules_.Insert({2, 0, 1}, def);
    std::string crlf = Saved();
    // Taken before Loaded() changes rules_, so both readings are compared with the rules as
    // inserted.
    auto expected = rules_.Snapshot();
    std::string lf;
    for (char c : crlf) {
        if (c != '\r') {
            lf += c;
        }
    }
    EXPECT_EQ(Loaded(lf), expected);
    EXPECT_EQ(Loaded(crlf), expected);
}

// An empty line is not skipped but gives a rule for 0, 0, 0. Its missing fields read as zero or
// empty and do not keep the values of a new CAlarmDef, such as the 1 << 30 in the first test.
TEST_F(AlarmRulesFile, BlankLineGivesZeroRule) {
    auto back = Loaded("\r\n");
    ASSERT_EQ(back.size(), 1u);
    const auto& [ref, def] = *back.begin();
    EXPECT_EQ(ref, CDevObjRef(0, 0, 0));
    EXPECT_TRUE(def.text.empty());
    EXPECT_EQ(def.accessList, 0u);
    EXPECT_EQ(def.targets, 0u);
    EXPECT_EQ(def.attributes, 0u);
    EXPECT_FALSE(def.synthesizedText);
}

TEST_F(AlarmRulesFile, LaterLineWinsAndExtraFieldsAreIgnored) {
    // Both lines have the key 5, 0, 1, so the second replaces the first. The 1 after the run of
    // separators lands in the synthesizedText column, and what follows is dropped.
    auto back = Loaded("5;0;1;first\r\n5;0;1;second;;;;;;;;;;;;;;;;;;;;;;;;1;extra;more\r\n");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.begin()->second.text, "second");
    EXPECT_TRUE(back.begin()->second.synthesizedText);
    EXPECT_TRUE(back.begin()->second.voiceFile.empty());
}

TEST_F(AlarmRulesFile, NumbersStopAtTheFirstNonDigit) {
    auto back = Loaded("1;2;3;;;;70000;abc;  12x\r\n");
    ASSERT_EQ(back.size(), 1u);
    const CAlarmDef& def = back.begin()->second;
    // Severity keeps 16 bits: 70000 - 65536 = 4464. A field without leading digits gives 0, and
    // blanks before the digits are skipped, so "  12x" gives 12.
    EXPECT_EQ(def.severity, 4464);
    EXPECT_EQ(def.zone, 0);
    EXPECT_EQ(def.accessList, 12u);
}

TEST_F(AlarmRulesFile, ObjectTypeMinusOneSortsFirst) {
    rules_.Insert({9, 0, 1}, CAlarmDef{});
    rules_.Insert({9, -1, 1}, CAlarmDef{});
    std::string text = Saved();
    // -1 is written as the unsigned 2^32 - 1 but sorts before 0, so the order is that of signed
    // numbers. It must also read back as -1.
    EXPECT_EQ(text.rfind("9;4294967295;1;", 0), 0u) << text;
    auto back = Loaded(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.begin()->first, CDevObjRef(9, -1, 1));
}

TEST_F(AlarmRulesFile, MissingAndUnreadableFiles) {
    rules_.Insert({1, 2, 3}, CAlarmDef{});
    EXPECT_TRUE(rules_.Save(path_.c_str()));
    // Save sets fileTime to the modification time of the file it wrote.
    time_t saved = rules_.fileTime;
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(saved, st.st_mtime);

    // A folder exists but cannot be read as a file: Load fails and leaves both the rules and
    // fileTime as they were.
    std::string folder = dir_.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(rules_.Load(folder.c_str()));
    EXPECT_EQ(rules_.Snapshot().size(), 1u);
    EXPECT_EQ(rules_.fileTime, saved);

    // A missing file is no failure: Load returns true, empties the table and sets fileTime to 0.
    EXPECT_TRUE(rules_.Load(dir_.file("none.csv").c_str()));
    EXPECT_TRUE(rules_.Snapshot().empty());
    EXPECT_EQ(rules_.fileTime, 0);

    EXPECT_FALSE(rules_.Save(dir_.file("no/such/folder.csv").c_str()));
}

TEST(AlarmRulesLookup, SearchInsertDelete) {
    CAlarmRules rules;
    CAlarmDef def;
    def.text = "found";
    EXPECT_TRUE(rules.Insert({1, 2, 3}, def));
    CAlarmDef out;
    // Marks the output, to show that a failed search does not write to it.
    out.text = "untouched";
    EXPECT_FALSE(rules.Search({1, 2, 4}, out));
    EXPECT_EQ(out.text, "untouched");
    EXPECT_TRUE(rules.Search({1, 2, 3}, out));
    EXPECT_EQ(out.text, "found");
    EXPECT_FALSE(rules.Delete({1, 2, 4}));
    EXPECT_TRUE(rules.Delete({1, 2, 3}));
    EXPECT_FALSE(rules.Search({1, 2, 3}, out));
}

// Looks at the shared table AlarmRules, so it holds only while no test in this program fills that
// table first.
TEST(AlarmRulesLookup, ExportedTableStartsEmpty) {
    EXPECT_TRUE(AlarmRules.Snapshot().empty());
    EXPECT_STREQ(CAlarmRules::DefaultFileName, "AlarmRules.csv");
}

// No byte of these numbers and texts is 0xAA, the filler in the next test, so a written byte can
// be told from an untouched one.
CAlarmDef FilledDef() {
    CAlarmDef def;
    def.text = "text";
    def.family = "FAM";
    def.helpFile = "help";
    def.severity = 0x1234;
    def.zone = 0x5678;
    def.accessList = 0x01020304;
    def.targets = 0x80010002;
    def.attributes = 0x0075;
    def.actionFlags = 0x61;
    for (int i = 0; i < 5; ++i) {
        def.userFields[i] = "user" + std::to_string(i);
    }
    def.image = "img";
    def.zoneName = "zone";
    def.window = "win";
    def.context = "ctx";
    def.startMacro = "a1";
    def.ackMacro = "b2";
    def.endMacro = "c3";
    def.recipientsGroup = 0x0A0B0C0D;
    def.printerFile = "print.txt";
    def.voiceFile = "voice.wav";
    def.synthesizedText = false;
    return def;
}

TEST(AlarmDefRecord, GetWritesOnlyItsFields) {
    BRX_ALERT_DEF_EXP record;
    std::memset(record.bytes, 0xAA, sizeof record.bytes);
    CAlarmDef def = FilledDef();
    def.Get(record);
    struct Range {
        size_t from, to; // inclusive, untouched
    } untouched[] = {{0, 3}, {375, 383}, {388, 399}, {1053, 1055}, {1221, 1235}};
    for (size_t i = 0; i < sizeof record.bytes; ++i) {
        bool outside = false;
        for (const Range& r : untouched) {
            outside = outside || (i >= r.from && i <= r.to);
        }
        if (outside) {
            EXPECT_EQ(record.bytes[i], 0xAA) << "byte " << i;
        } else {
            EXPECT_NE(record.bytes[i], 0xAA) << "byte " << i;
        }
    }
    uint16_t severity;
    std::memcpy(&severity, record.bytes + BRX_ADE_SEVERITY, 2);
    EXPECT_EQ(severity, 0x1234);
    // The user fields lie 33 bytes apart, so the third starts 66 bytes in.
    EXPECT_STREQ(reinterpret_cast<char*>(record.bytes + BRX_ADE_USER_FIELDS + 2 * 33), "user2");
    EXPECT_EQ(record.bytes[BRX_ADE_SYNTHESIZED], 0);

    CAlarmDef back;
    back.Set(record);
    EXPECT_EQ(back, def);
}

TEST(AlarmDefRecord, LongTextsAreCutToTheirFields) {
    CAlarmDef def;
    def.text = std::string(300, 't');
    def.family = std::string(100, 'f');
    def.printerFile = std::string(400, 'p');
    BRX_ALERT_DEF_EXP record{};
    def.Get(record);
    CAlarmDef back;
    back.Set(record);
    // The texts come back cut to 253, 64 and 259 characters. The check on byte 64 of the family
    // shows that a closing zero follows the 64 characters kept.
    EXPECT_EQ(back.text, std::string(253, 't'));
    EXPECT_EQ(back.family, std::string(64, 'f'));
    EXPECT_EQ(back.printerFile, std::string(259, 'p'));
    EXPECT_EQ(record.bytes[BRX_ADE_FAMILY + 64], 0);
}

} // namespace
