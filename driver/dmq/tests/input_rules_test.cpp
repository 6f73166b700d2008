// The input dialogs' rules without widgets: integer and real texts, client
// increments, enumerated names, date-time fields, addresses and the small
// numeric dialogs.
#include <gtest/gtest.h>

#include "InputRules.h"
#include "plx_packed.h"

using namespace dmq::input;

namespace {

// The rules turn stored values into field texts and list positions, and turn these back into
// values. A parse function gives an empty optional for a refused text. ApplyDateTime and
// CObjectRefRules::Apply work the other way round: they return a Rejection naming the text and the
// field, and an empty result means success, so ASSERT_FALSE marks accepted input there. A refused
// apply must leave the target as it was, which the tests check by reading it afterwards.
constexpr PELORIX_PROPERTY_ID kEventState = 36;

TEST(InputRules, IntegerTextsWithinTheEditsCharacters) {
    EXPECT_EQ(ParseUnsigned("4000000000"), 4000000000u);
    EXPECT_EQ(ParseUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(ParseUnsigned("0"), 0u);
    // The first text is one above the 32-bit maximum. The one with leading zeros is only 1 in
    // value but has eleven characters, one more than the longest valid number, and a plus sign is
    // not taken either.
    for (const char* refused : {"4294967296", "-1", "", "12a", "00000000001", "+5"})
        EXPECT_FALSE(ParseUnsigned(refused)) << refused;

    EXPECT_EQ(ParseSigned("-999999999"), -999999999);
    EXPECT_EQ(ParseSigned("2147483647"), 2147483647);
    // What the arrows reach at the bottom reads back too.
    EXPECT_EQ(ParseSigned("-2147483648"), INT32_MIN);
    // The first text is one above the maximum. A lone minus and a minus between digits show that
    // the sign counts only in front of a number.
    for (const char* refused : {"2147483648", "-", "x", "", "1-2"})
        EXPECT_FALSE(ParseSigned(refused)) << refused;
}

TEST(InputRules, RealTextReadsBackAsTheSameValue) {
    EXPECT_EQ(RealText(21.5), "21.5");
    EXPECT_EQ(RealText(1234567.0), "1234567");
    // The comparison is exact, so the text must carry enough digits: 1/3 needs 17 significant
    // ones, and six would turn 123456.7 into 123457.
    for (double value : {1234567.0, 0.1, 1.0 / 3.0, -2.5e-300, 123456.7})
        EXPECT_EQ(ParseReal(RealText(value)), value) << value;
    EXPECT_EQ(ParseReal("1e3"), 1000.0);
    // The whole text has to be a number, so "1.5x" is not read as 1.5 and blanks are not read as
    // 0.
    for (const char* refused : {"abc", "", "1.5x", "  "})
        EXPECT_FALSE(ParseReal(refused)) << refused;
}

TEST(InputRules, ClientCovKindFollowsTheText) {
    // Empty text is a valid answer of its own: the optional is filled, with type 0 and increment
    // 0. Only a text such as "x" gives an empty optional.
    const std::optional<PELORIX_CLIENT_COV> none = ClientCovFromText("");
    ASSERT_TRUE(none);
    EXPECT_EQ(plxtest::copy(none->Type), 0u);
    EXPECT_EQ(plxtest::copy(none->IncValue), 0.0);
    const std::optional<PELORIX_CLIENT_COV> half = ClientCovFromText("0.5");
    ASSERT_TRUE(half);
    EXPECT_EQ(plxtest::copy(half->Type), 64u);
    EXPECT_EQ(plxtest::copy(half->IncValue), 0.5);
    EXPECT_FALSE(ClientCovFromText("x"));

    // Type 0 decides the text, so the 7.0 next to it is not shown.
    EXPECT_EQ(ClientCovText(PELORIX_CLIENT_COV{0, 7.0}), "");
    EXPECT_EQ(ClientCovText(*half), "0.5");
}

TEST(InputRules, EnumeratedNamesAndProprietaryNumbers) {
    const CEnumeratedRules rules(kEventState);
    // Ends the test before Names() is indexed if the list is too short.
    ASSERT_GE(rules.Names().size(), 5u);
    EXPECT_EQ(rules.Names()[0], "normal");
    EXPECT_EQ(rules.PresetIndex(1), 1);
    // Built from the size of the list, so the number stays without a name even when names are
    // added.
    const DWORD proprietary = static_cast<DWORD>(rules.Names().size()) + 300;
    EXPECT_EQ(rules.PresetIndex(proprietary), -1);
    EXPECT_EQ(rules.PresetText(proprietary), std::to_string(proprietary));
    // Position -1 says that the text was typed and not chosen, so the number is read from the
    // text.
    EXPECT_EQ(rules.Accept(-1, std::to_string(proprietary)), proprietary);
    EXPECT_EQ(rules.Accept(2, rules.Names()[2]), 2u);
    EXPECT_EQ(rules.Accept(-1, "32768"), 32768u);
    EXPECT_FALSE(rules.Accept(-1, "32769"));
    EXPECT_FALSE(rules.Accept(-1, "fault-ish"));
}

TEST(InputRules, DateFieldsPresetAndApply) {
    PELORIX_DATE date{0xFFFF, 0, 32, 0};
    PELORIX_TIME time{10, 255, 0, 50};
    DateTimeFields fields = DateTimeFieldsOf(date, time);
    EXPECT_EQ(fields.year, "");
    // The position is looked up in the list and compared as text, so the test does not depend on
    // how the list is ordered.
    EXPECT_EQ(DayChoices()[static_cast<size_t>(fields.day)], "*Last*");
    EXPECT_EQ(TimeChoices(59)[static_cast<size_t>(fields.minute)], "*");
    EXPECT_EQ(TimeChoices(99)[static_cast<size_t>(fields.hundredths)], "50");
    EXPECT_EQ(TimeChoices(23)[static_cast<size_t>(fields.hour)], "10");

    fields.year = "2024";
    // Position 0 is the unspecified entry. Applying it stores 255 for the day but 0 for the month.
    fields.day = 0;
    fields.month = 0;
    ASSERT_FALSE(ApplyDateTime(fields, true, true, date, time));
    EXPECT_EQ(plxtest::copy(date.Year), 2024);
    EXPECT_EQ(plxtest::copy(date.DayOfMonth), 255);
    EXPECT_EQ(plxtest::copy(date.Month), 0u);
    EXPECT_EQ(plxtest::copy(time.Minute), 255);
    EXPECT_EQ(plxtest::copy(time.Hundredths), 50);

    fields.year = "";
    ASSERT_FALSE(ApplyDateTime(fields, true, false, date, time));
    EXPECT_EQ(plxtest::copy(date.Year), 0xFFFF);

    fields.year = "20x4";
    // The apply before left 0xFFFF in the year. A different number makes it visible that the
    // refused text changes nothing.
    date.Year = 1999;
    const std::optional<Rejection> refused = ApplyDateTime(fields, true, false, date, time);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "Invalid year");
    EXPECT_EQ(refused->field, kYearField);
    EXPECT_EQ(plxtest::copy(date.Year), 1999);
}

TEST(InputRules, DateOutsideTheListsShowsUnspecified) {
    // Apart from the year, these numbers have no entry in their lists. They must fall back to
    // position 0 and not become a position past the end.
    const PELORIX_DATE date{2024, 99, 200, 12};
    const DateTimeFields fields = DateTimeFieldsOf(date, PELORIX_TIME{99, 99, 99, 200});
    EXPECT_EQ(fields.month, 0);
    EXPECT_EQ(fields.day, 0);
    EXPECT_EQ(fields.dayOfWeek, 0);
    EXPECT_EQ(fields.hour, 0);
    EXPECT_EQ(fields.hundredths, 0);
    EXPECT_EQ(MonthChoices().size(), 15u);
    // One unspecified entry, 31 days and the last day make 33.
    EXPECT_EQ(DayChoices().size(), 33u);
}

TEST(InputRules, AddressTakesMacBytesUntilTheFirstEmptyEdit) {
    AddressFields fields;
    fields.remote = true;
    // The number is cut to 16 bits without a refusal: 70000 - 65536 = 4464. The second byte is cut
    // to 8 bits in the same way, 300 - 256 = 44.
    fields.network = "70000";
    // The third edit is empty, so the length is 2 and the 7 and 8 behind it are ignored.
    fields.mac = {"192", "300", "", "7", "8", "", ""};
    const PELORIX_ADDRESS address = AddressOf(fields);
    EXPECT_EQ(plxtest::copy(address.Remote), 1);
    EXPECT_EQ(plxtest::copy(address.NetworkNumber), static_cast<WORD>(70000));
    EXPECT_EQ(plxtest::copy(address.MACLength), 2u);
    EXPECT_EQ(address.MAC[0], 192);
    EXPECT_EQ(address.MAC[1], static_cast<BYTE>(300));

    PELORIX_ADDRESS preset{};
    preset.NetworkNumber = 5;
    // The length claims far more bytes than the seven edits can show. Filling must stop at the
    // last edit, which shows the 0 stored there.
    preset.MACLength = 200;
    const AddressFields shown = AddressFieldsOf(preset);
    EXPECT_EQ(shown.network, "5");
    EXPECT_EQ(shown.mac[6], "0");
}

TEST(InputRules, RangeAndPriority) {
    const RangeRules range{5, 3600};
    EXPECT_FALSE(range.Accepts(4));
    EXPECT_TRUE(range.Accepts(60));
    // Without a stored number the preset is the lower bound.
    EXPECT_EQ(range.Preset(std::nullopt), 5);
    EXPECT_EQ(std::string(PriorityChoices()[0]), "01: Manual-life safety ");
    EXPECT_EQ(std::string(PriorityChoices()[PriorityIndex(16)]), "16: Available");
    EXPECT_EQ(PriorityIndex(8), 7);
}

} // namespace

#include "ObjectRefRules.h"

namespace {

constexpr DWORD kAnalogValue = 2;
constexpr DWORD kPresentValue = 85;

// Gives a new valid reference without a device and without an array index, so that a test can see
// which members an apply has changed.
PELORIX_DEV_OBJ_PROP_REFERENCE Reference() {
    PELORIX_DEV_OBJ_PROP_REFERENCE value{};
    value.ObjID = {kAnalogValue, 3};
    value.PropID = kPresentValue;
    value.Index = -1;
    return value;
}

TEST(ObjectRefRules, PresetShowsNamesNumbersAndBlanks) {
    const CObjectRefRules rules(true, true);
    PELORIX_DEV_OBJ_PROP_REFERENCE value = Reference();
    ObjectRefFields fields = rules.Preset(value);
    EXPECT_EQ(fields.device, "");
    EXPECT_EQ(fields.type, "analog-value");
    EXPECT_EQ(fields.instance, "3");
    EXPECT_EQ(fields.property, "present-value");
    EXPECT_EQ(fields.index, "");

    value.DevPresent = 1;
    value.Dev = {8, 17};
    // Type 130 lies outside the 25 named types and shows as its number. The instance is one above
    // the highest, 4194303, and shows as empty text.
    value.ObjID = {130, 4194304};
    value.PropID = 5000;
    value.Index = 2;
    fields = rules.Preset(value);
    EXPECT_EQ(fields.device, "17");
    EXPECT_EQ(fields.type, "130");
    EXPECT_EQ(fields.instance, "");
    EXPECT_EQ(fields.property, "5000");
    EXPECT_EQ(fields.index, "2");
    EXPECT_EQ(CObjectRefRules::TypeNames().size(), 25u);
}

TEST(ObjectRefRules, ChecksInOrderAndWritesOnlyWhenAllPass) {
    const CObjectRefRules rules(true, true);
    struct Case {
        ObjectRefFields fields;
        const char* refusal;
        int field;
    };
    // A row is wrong in the field it names, and most rows are wrong in later fields too, so the
    // refusal that comes back proves the order of the checks. The first row has a bad device,
    // type, property and index, yet only the device is reported.
    const Case cases[] = {
        {{"4194304", "1024", "1", "x", "x"}, "Invalid instance number", kDeviceField},
        {{"", "1024", "1", "x", "x"}, "Invalid object type", kTypeField},
        {{"", "analog-value", "4194304", "x", "x"}, "Invalid instance number", kInstanceField},
        {{"", "analog-value", "1", "no-such-property", "x"}, "Invalid property", kPropertyField},
        {{"", "analog-value", "1", "4194304", ""}, "Invalid property", kPropertyField},
        {{"", "analog-value", "1", "present-value", "x"}, "Invalid array index", kIndexField},
    };
    for (const Case& each : cases) {
        PELORIX_DEV_OBJ_PROP_REFERENCE value = Reference();
        const std::optional<Rejection> refused = rules.Apply(each.fields, value);
        ASSERT_TRUE(refused) << each.refusal;
        EXPECT_EQ(refused->text, each.refusal);
        EXPECT_EQ(refused->field, each.field);
        // No row holds instance 3, so finding it still there means that nothing was written before
        // the refusal.
        EXPECT_EQ(plxtest::copy(value.ObjID.InstNum), 3u);
    }

    PELORIX_DEV_OBJ_PROP_REFERENCE value = Reference();
    // The highest device number is accepted, and the device's type 8 is filled in by the rules. An
    // empty instance counts as 0.
    ASSERT_FALSE(rules.Apply({"4194303", "130", "", "77", "4"}, value));
    EXPECT_EQ(plxtest::copy(value.DevPresent), 1);
    EXPECT_EQ(plxtest::copy(value.Dev.Type), 8u);
    EXPECT_EQ(plxtest::copy(value.Dev.InstNum), 4194303u);
    EXPECT_EQ(plxtest::copy(value.ObjID.Type), 130u);
    EXPECT_EQ(plxtest::copy(value.ObjID.InstNum), 0u);
    EXPECT_EQ(plxtest::copy(value.PropID), 77u);
    EXPECT_EQ(plxtest::copy(value.Index), 4);

    // The same value is used again, so this shows that empty texts clear what the last apply set:
    // the device mark goes from 1 to 0 and the index from 4 to -1.
    ASSERT_FALSE(rules.Apply({"", "analog-value", "9", "present-value", ""}, value));
    EXPECT_EQ(plxtest::copy(value.DevPresent), 0);
    EXPECT_EQ(plxtest::copy(value.Index), -1);
    EXPECT_EQ(plxtest::copy(value.PropID), kPresentValue);
}

TEST(ObjectRefRules, HiddenFieldsAreNotChecked) {
    const CObjectRefRules rules(false, false);
    PELORIX_DEV_OBJ_PROP_REFERENCE value = Reference();
    // With both flags off, the device, property and index texts are not even read, so the junk
    // causes no refusal and the property keeps its number.
    ASSERT_FALSE(rules.Apply({"junk", "device", "12", "junk", "junk"}, value));
    EXPECT_EQ(plxtest::copy(value.ObjID.Type), 8u);
    EXPECT_EQ(plxtest::copy(value.ObjID.InstNum), 12u);
    EXPECT_EQ(plxtest::copy(value.PropID), kPresentValue);
}

TEST(ObjectRefRules, TypeChangeKeepsThePropertyOrShowsItsNumber) {
    // present-value is in both lists; a device has none.
    EXPECT_EQ(CObjectRefRules::PropertyAfterTypeChange(kAnalogValue, 0, "present-value"),
              "present-value");
    EXPECT_EQ(CObjectRefRules::PropertyAfterTypeChange(kAnalogValue, 8, "present-value"), "85");
    // A text that names no property of the old type has no number to show, so it stays as typed
    // and is left for Apply to judge.
    EXPECT_EQ(CObjectRefRules::PropertyAfterTypeChange(kAnalogValue, 8, "zz"), "zz");
}

} // namespace
