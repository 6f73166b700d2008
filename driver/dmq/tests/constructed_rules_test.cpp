// The rules of the dialogs built from field rows, with what they ask run
// over scripted dialogs: kinds and their defaults, what each row opens and
// with which label, lists, and the refusals without a message.
#include <gtest/gtest.h>

#include "BacGeneral.h"
#include "ConstructedRules.h"
#include "FieldEditRunner.h"
#include "plx_packed.h"
#include "scripted_dialogs.h"

using namespace dmq::input;

namespace {

// BACnet numbers event-enable 35 and units 117. The tests pass or expect these ids where a
// property decides which names a dialog lists.
constexpr PELORIX_PROPERTY_ID kEventEnable = 35;
constexpr PELORIX_PROPERTY_ID kUnits = 117;
// Index of the choice that picks the kind or type, used wherever a rules object offers that choice
// first.
constexpr size_t kFirst = 0;

// Chooses entry text in choice, which must list it.
void Choose(CFieldRules& rules, size_t choice, const std::string& text) {
    // at() throws for an index that is not there, so a missing choice fails the test at this
    // point.
    const KindChoice& box = rules.Choices().at(choice);
    // The first entry with this text wins, and choose gets its position. For entries {"a", "b"}
    // and text "b" it is called with 1.
    for (size_t at = 0; at < box.entries.size(); ++at)
        if (box.entries[at] == text)
            return box.choose(static_cast<int>(at));
    // FAIL leaves Choose but not the calling test, so later checks there still run, against a
    // value that was not changed.
    FAIL() << text << " is not offered";
}

// With no property to fix the number of bits, the user picks the length and the rows get generic
// names.
TEST(BitStringRules, LengthChosenWithoutProperty) {
    PELORIX_BIT_STRING bits{};
    CBitStringRules rules(bits, CValueEditor::kNoProperty);
    EXPECT_TRUE(rules.LengthChosen());
    // A bit count of 0 matches no entry, because the list starts at one bit, so nothing is
    // selected.
    EXPECT_EQ(rules.LengthIndex(), -1);
    EXPECT_EQ(CBitStringRules::Lengths().size(), 80u);
    // Entry n stands for n + 1 bits, so index 11 is twelve bits and the last index, 79, is eighty.
    EXPECT_EQ(CBitStringRules::Lengths()[11], "12 bits");
    rules.ChooseLength(11);
    EXPECT_EQ(plxtest::copy(rules.Value().BitCount), 12u);
    EXPECT_EQ(rules.Names()[11], "bit-11");
    // Bits 0 and 3 survive the cut to four bits below, while bit 9 lies past the new end.
    for (size_t bit : {0u, 3u, 9u})
        rules.Check(bit, true);
    rules.ChooseLength(3);
    const PELORIX_BIT_STRING four = rules.Value();
    EXPECT_EQ(plxtest::copy(four.BitCount), 4u);
    // Bit 0 is the highest bit of the first byte: bit 0 gives 0x80 and bit 3 gives 0x10, together
    // 0x90.
    EXPECT_EQ(four.Bits[0], 0x90);
    EXPECT_EQ(rules.LengthIndex(), 3);
}

// A known property brings its own row names and fixes the length, so the length choice is switched
// off.
TEST(BitStringRules, PropertyNamesTheRows) {
    PELORIX_BIT_STRING bits{};
    bits.BitCount = 3;
    // 0x40 is 0100 0000. Counted from the highest bit that is bit 1, hence the checks false, true,
    // false below.
    bits.Bits[0] = 0x40;
    CBitStringRules rules(bits, kEventEnable);
    EXPECT_FALSE(rules.LengthChosen());
    ASSERT_EQ(rules.Names().size(), 3u);
    EXPECT_EQ(rules.Names()[0], "to-offnormal");
    EXPECT_EQ(rules.Checks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(rules.Value().Bits[0], 0x40);
}

TEST(AnyPrimitiveRules, ChoosingATypeResetsTheValue) {
    CPropertyContents real;
    real.Type = PELORIX_DT_REAL;
    real.ElementsNum = 1;
    const double value = 2.5;
    real.Assign(sizeof value, &value);
    CAnyPrimitiveRules rules(real);
    ASSERT_EQ(rules.Choices().size(), 1u);
    EXPECT_EQ(rules.Choices()[0].entries.size(), 11u);
    EXPECT_EQ(rules.Rows()[0].text(), "2.5");
    // The entry text comes from the same function that names the types, so the test does not
    // depend on the wording.
    Choose(rules, kFirst, CBacGeneral::GetDataTypeString(PELORIX_DT_STRING));
    EXPECT_EQ(plxtest::copy(rules.Value().Type), PELORIX_DT_STRING);
    EXPECT_EQ(plxtest::copy(rules.Value().ElementsNum), 1u);
    // This has to be a fatal check: the scan below reads 1024 bytes and would run past a smaller
    // buffer.
    ASSERT_EQ(plxtest::copy(rules.Value().BufferSize), 1024u);
    const auto* bytes = static_cast<const BYTE*>(rules.Value().Buffer);
    // Scanning the whole buffer shows that no byte of the former 2.5 is carried over into the
    // string.
    EXPECT_TRUE(std::all_of(bytes, bytes + 1024, [](BYTE b) { return b == 0; }));
}

TEST(CalendarEntryRules, WeekAndDayStartsUnspecified) {
    PELORIX_CALENDAR_ENTRY entry{};
    // Starting as a date range means that the choice really has to switch the kind and set new
    // defaults.
    entry.Tag = PELORIX_CAL_ENTRY_DATE_RANGE;
    CCalendarEntryRules rules(entry);
    Choose(rules, kFirst, "week-and-day");
    ScriptedDialogs dialogs;
    PELORIX_WEEK_N_DAY shown{};
    // The script copies what the dialog would open with, so it can be checked after the edit has
    // returned. Returning false cancels the dialog, which is why RunFieldEdit reports false as
    // well.
    dialogs.values.push_back([&shown](ValueDialogRequest& request) {
        std::memcpy(&shown, request.value, sizeof shown);
        return false;
    });
    EXPECT_FALSE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    ASSERT_EQ(dialogs.dialogs, std::vector<ValueDialog>{ValueDialog::WeekNDay});
    EXPECT_EQ(dialogs.labels[0], "week-n-day");
    CWeekNDayRules week(shown);
    // A field without a selection would give -1, which the cast turns into a huge index, and at()
    // then throws instead of passing unnoticed.
    for (const KindChoice& field : week.Choices())
        EXPECT_EQ(field.entries.at(static_cast<size_t>(field.current())), "*Any*");
}

TEST(RecipientRules, DeviceInstanceDefaultsToDeviceZero) {
    PELORIX_RECIPIENT recipient{};
    // The value starts as an address with a MAC length of 1, so the device type and instance
    // checked below must come from the choice.
    recipient.Tag = PELORIX_RECIPIENT_ADDRESS;
    recipient.Address.MACLength = 1;
    CRecipientRules rules(recipient);
    Choose(rules, kFirst, "device-instance");
    // 8 is the BACnet object type for a device.
    EXPECT_EQ(plxtest::copy(rules.Value().Device.Type), 8u);
    EXPECT_EQ(plxtest::copy(rules.Value().Device.InstNum), 0u);
    // The expected text is made with the driver's own formatter, so the row is held to that format
    // without spelling it out here.
    PELORIX_OBJECT_ID device{8, 0};
    char text[64];
    CBacGeneral::PrintObjectID(text, sizeof text, &device);
    EXPECT_EQ(rules.Rows()[0].text(), text);

    ScriptedDialogs dialogs;
    dialogs.values.push_back(ScriptedDialogs::Confirm(PELORIX_OBJECT_ID{8, 1234}));
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_EQ(dialogs.labels[0], "device");
    EXPECT_EQ(plxtest::copy(rules.Value().Device.InstNum), 1234u);
}

TEST(ScaleRules, NeitherKindShowsNothingAndOpensNothing) {
    PELORIX_SCALE scale{};
    // This type matches neither kind, so the choice has no selection, the row text is empty and
    // asking opens no dialog.
    scale.Type = 0xFFFFFFFF;
    CScaleRules rules(scale);
    EXPECT_EQ(rules.Choices()[0].current(), -1);
    EXPECT_EQ(rules.Rows()[0].text(), "");
    ScriptedDialogs dialogs;
    EXPECT_FALSE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_TRUE(dialogs.dialogs.empty());
    // Once a kind is chosen the same row does open a dialog, and the confirmed 1.5 lands in
    // FloatScale.
    Choose(rules, kFirst, "real");
    dialogs.values.push_back(ScriptedDialogs::Confirm(1.5));
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_EQ(dialogs.labels[0], "real scale");
    EXPECT_EQ(plxtest::copy(rules.Value().Type), 64u);
    EXPECT_EQ(plxtest::copy(rules.Value().FloatScale), 1.5);
}

TEST(EventParameterRules, TypesDefaultsAndTheirDialogs) {
    EXPECT_EQ(
        CEventParameterRules::TypeNames(),
        (std::vector<std::string>{"change-of-bit-string", "change-of-state", "change-of-value",
                                  "command-failure", "floating-limit", "out-of-range",
                                  "buffer-ready", "buffer-ready-2", "unsigned-range"}));
    PELORIX_EVENT_PARAMETER2 value{};
    CEventParameterRules rules(value);
    Choose(rules, kFirst, "floating-limit");
    // The value began zero-filled, so the -1 must have been written by choosing the type. Leaving
    // the zero would give the setpoint an index of 0.
    EXPECT_EQ(plxtest::copy(rules.Value().FloatingLimit.Setpoint.Index), -1);

    ScriptedDialogs dialogs;
    // The dialog gets the whole parameter structure, not just the floating-limit part, and edits
    // it in place. Returning true confirms the edit.
    dialogs.values.push_back([](ValueDialogRequest& request) {
        auto* parameters = static_cast<PELORIX_EVENT_PARAMETER2*>(request.value);
        parameters->FloatingLimit.Deadband = 0.5;
        return true;
    });
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_EQ(dialogs.dialogs[0], ValueDialog::EpFloatingLimit);
    EXPECT_EQ(dialogs.labels[0], "parameter");
    EXPECT_EQ(plxtest::copy(rules.Value().FloatingLimit.Deadband), 0.5);
}

// An event type outside the offered names leaves the choice at -1 and disables the row. Asking
// anyway must still open nothing.
TEST(EventParameterRules, TypesWithoutADialogAreShownOnly) {
    PELORIX_EVENT_PARAMETER2 value{};
    value.Tag = PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY;
    CEventParameterRules rules(value);
    EXPECT_EQ(rules.Choices()[0].current(), -1);
    EXPECT_FALSE(rules.Rows()[0].enabled());
    ScriptedDialogs dialogs;
    EXPECT_FALSE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_TRUE(dialogs.dialogs.empty());
}

TEST(EpRules, RowsAndLabelsOfEachType) {
    // Expected layout of one dialog: its row captions in order, and how many buttons it has beside
    // the rows.
    struct Case {
        ValueDialog dialog;
        std::vector<std::string> captions;
        size_t buttons;
    };
    const Case cases[] = {
        {ValueDialog::EpChangeOfBitString, {"&Time delay", "&Bit mask"}, 1},
        {ValueDialog::EpChangeOfState, {"&Time delay"}, 1},
        {ValueDialog::EpChangeOfValue, {"&Time delay", "Criteria &value"}, 0},
        {ValueDialog::EpCommandFailure, {"&Time delay", "&Feedback property"}, 0},
        {ValueDialog::EpFloatingLimit,
         {"&Time delay", "&Low limit", "&High limit", "&Dead band", "&Setpoint"},
         0},
        {ValueDialog::EpOutOfRange, {"&Time delay", "&Low limit", "&High limit", "&Dead band"}, 0},
        {ValueDialog::EpBufferReady, {"&Notify threshold", "&Prev. notify count"}, 0},
        {ValueDialog::EpUnsignedRange, {"&Time delay", "&Low limit", "&High limit"}, 0},
    };
    // The tag stays zero for every case, so the rows can depend on nothing but the dialog passed
    // to the constructor.
    const PELORIX_EVENT_PARAMETER2 value{};
    for (const Case& each : cases) {
        CEpRules rules(each.dialog, value);
        std::vector<std::string> captions;
        for (const FieldRow& row : rules.Rows())
            captions.push_back(row.caption);
        // The dialog caption is added to the message because eight types share this check.
        EXPECT_EQ(captions, each.captions) << rules.Caption();
        EXPECT_EQ(rules.Buttons().size(), each.buttons) << rules.Caption();
    }

    PELORIX_EVENT_PARAMETER2 range{};
    range.Tag = PELORIX_EVENT_UNSIGNED_RANGE;
    CEpRules rules(ValueDialog::EpUnsignedRange, range);
    ScriptedDialogs dialogs;
    // Scripted values are used up in the order pushed: 30 answers the time delay in row 0 and 90
    // the high limit in row 2. Row 1, the low limit, is left out on purpose so that a mix-up of
    // the two limits would show.
    dialogs.values.push_back(ScriptedDialogs::Confirm(DWORD{30}));
    dialogs.values.push_back(ScriptedDialogs::Confirm(DWORD{90}));
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[2].ask()));
    EXPECT_EQ(dialogs.labels, (std::vector<std::string>{"time-delay", "high-limit"}));
    EXPECT_EQ(plxtest::copy(rules.Value().UnsignedRange.TimeDelay), 30u);
    EXPECT_EQ(plxtest::copy(rules.Value().UnsignedRange.UrangeHighLimit), 90u);
    EXPECT_EQ(rules.Rows()[2].text(), "90");
}

TEST(EpRules, ChangeOfStateEditsItsStatesInTheListDialog) {
    PELORIX_EVENT_PARAMETER2 value{};
    value.Tag = PELORIX_EVENT_CHANGE_OF_STATE;
    CEpRules rules(ValueDialog::EpChangeOfState, value);
    ScriptedDialogs dialogs;
    // This value answers the property state dialog that the list opens when an entry is added, so
    // it must be queued before the button is asked.
    dialogs.values.push_back(ScriptedDialogs::Confirm(PELORIX_PROP_STATES{8, {}}));
    // Stands in for the user in the list dialog: it adds one entry through the same scripted
    // dialogs and returns that result as the answer.
    dialogs.list = [&dialogs](CListDialogRules& list) { return list.Add(dialogs); };
    ASSERT_TRUE(RunFieldEdit(dialogs, rules.Buttons()[0].ask()));
    ASSERT_EQ(dialogs.captions.size(), 1u);
    ASSERT_EQ(dialogs.dialogs.back(), ValueDialog::PropertyState);
    const PELORIX_EP_CO_STATE& states = rules.Value().COState.Params;
    // A fatal check, because the next line reads the first state and needs one to be there.
    ASSERT_EQ(plxtest::copy(states.Count), 1);
    EXPECT_EQ(plxtest::copy(states.PropStates[0].Tag), 8u);
    Parts kept;
    rules.KeepParts(kept);
    EXPECT_EQ(kept.size(), 1u);
}

TEST(SpecialEventRules, PriorityMustBeChosen) {
    PELORIX_SPECIAL_EVENT event{};
    CSpecialEventRules rules(event);
    // Choice 1 is the priority. The zero of a fresh event matches no entry, so nothing is
    // selected.
    EXPECT_EQ(rules.Choices()[1].current(), -1);
    const std::optional<Rejection> refused = rules.Accept();
    ASSERT_TRUE(refused);
    // An empty text means refusal without a message; the field still tells which control is at
    // fault, here choice 1.
    EXPECT_EQ(refused->text, "");
    EXPECT_EQ(refused->field, kChoiceField + 1);
    Choose(rules, 1, "16");
    // An empty optional means the value is accepted.
    EXPECT_FALSE(rules.Accept());
    EXPECT_EQ(plxtest::copy(rules.Value().Priority), 16);

    Choose(rules, kFirst, "calendar-reference");
    // 6 is the BACnet object type for a calendar.
    EXPECT_EQ(plxtest::copy(rules.Value().CalRef.Type), 6u);
    Choose(rules, kFirst, "calendar-entry");
    EXPECT_EQ(plxtest::copy(rules.Value().CalEntry.Tag), PELORIX_CAL_ENTRY_DATE);
    // The event started zero-filled, so 0xFFFF in the year shows that the choice writes date
    // defaults.
    EXPECT_EQ(plxtest::copy(rules.Value().CalEntry.Date.Year), 0xFFFF);
}

TEST(DestinationRules, SevenRowsWithTheirDialogs) {
    PELORIX_DESTINATION destination{};
    CDestinationRules rules(destination);
    ASSERT_EQ(rules.Rows().size(), 7u);
    ScriptedDialogs dialogs;
    // No answers are scripted and the results are ignored, since the test looks at which dialogs
    // the rows open and in what order.
    for (const FieldRow& row : rules.Rows())
        RunFieldEdit(dialogs, row.ask());
    EXPECT_EQ(dialogs.labels,
              (std::vector<std::string>{"valid-days", "from-time", "to-time", "recipient",
                                        "process-id", "issue-conf-notification", "transitions"}));
    EXPECT_EQ(dialogs.dialogs[0], ValueDialog::BitString);
    EXPECT_EQ(dialogs.dialogs[3], ValueDialog::Recipient);
}

TEST(PropertyStateRules, KindChoosesTheEditorAndItsNames) {
    PELORIX_PROP_STATES state{};
    CPropertyStateRules rules(state);
    EXPECT_EQ(CPropertyStateRules::Kinds().size(), 14u);
    Choose(rules, kFirst, "units");
    ScriptedDialogs dialogs;
    // Zero differs from the units id, so a dialog that never opens fails the check below.
    PELORIX_PROPERTY_ID listed = 0;
    dialogs.values.push_back([&listed](ValueDialogRequest& request) {
        listed = request.property;
        *static_cast<DWORD*>(request.value) = 62;
        return true;
    });
    EXPECT_TRUE(RunFieldEdit(dialogs, rules.Rows()[0].ask()));
    EXPECT_EQ(dialogs.dialogs[0], ValueDialog::Enumerated);
    // The kind passes the units property on to the enumerated dialog, and the confirmed 62 goes
    // into the Units member.
    EXPECT_EQ(listed, kUnits);
    EXPECT_EQ(plxtest::copy(rules.Value().Tag), 10u);
    EXPECT_EQ(plxtest::copy(rules.Value().Units), 62u);
}

TEST(PrescaleRules, EmptyOrNonNumericTextsAreRefusedSilently) {
    PELORIX_PRESCALE prescale{3, 4};
    const PrescaleFields fields = PrescaleFieldsOf(prescale);
    EXPECT_EQ(fields.multiplier, "3");
    EXPECT_EQ(fields.moduloDivide, "4");
    // The empty multiplier is refused although the other text is valid, and the rejection points
    // at the field to correct.
    const std::optional<Rejection> empty = ApplyPrescale({"", "4"}, prescale);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "");
    EXPECT_EQ(empty->field, kMultiplierField);
    const std::optional<Rejection> letters = ApplyPrescale({"5", "x"}, prescale);
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->field, kModuloDivideField);
    // "5" was valid, yet the multiplier is still 3: neither number is stored until both texts have
    // passed.
    EXPECT_EQ(plxtest::copy(prescale.Multiplier), 3u);
    EXPECT_FALSE(ApplyPrescale({"5", "6"}, prescale));
    EXPECT_EQ(plxtest::copy(prescale.Multiplier), 5u);
    EXPECT_EQ(plxtest::copy(prescale.ModuloDivide), 6u);
}

} // namespace
