/*
 * Lets the user choose an event type and edit its parameters in a dialog for that type.
 * CEventParameterRules holds the whole record, and its value row opens the dialog DialogOf names,
 * over a copy of the record. CEpRules builds that dialog's rows for one type and reaches the
 * members by byte offset. Lists edited on the way live in m_storage; KeepParts passes them on, and
 * they must live as long as the record that points to them.
 */
#include <cstddef>

#include "BacGeneral.h"
#include "ConstructedRules.h"

namespace dmq::input {

namespace {

// Index given to a new reference in place of the 0 that clearing the record leaves there.
constexpr int32_t kWholeProperty = -1;

struct EventType {
    DWORD type;
    const char* name;
};

// The order here is the order of the drop-down. Types and TypeNames both walk this table, so a
// position means the same type in each, and the tag values themselves need not be consecutive.
const EventType kEventTypes[] = {
    {PELORIX_EVENT_CHANGE_OF_BITSTRING, "change-of-bit-string"},
    {PELORIX_EVENT_CHANGE_OF_STATE, "change-of-state"},
    {PELORIX_EVENT_CHANGE_OF_VALUE, "change-of-value"},
    {PELORIX_EVENT_COMMAND_FAILURE, "command-failure"},
    {PELORIX_EVENT_FLOATING_LIMIT, "floating-limit"},
    {PELORIX_EVENT_OUT_OF_RANGE, "out-of-range"},
    {PELORIX_EVENT_BUFFER_READY_OLD, "buffer-ready"},
    {PELORIX_EVENT_BUFFER_READY, "buffer-ready-2"},
    {PELORIX_EVENT_UNSIGNED_RANGE, "unsigned-range"},
};

struct EpDialog {
    ValueDialog dialog;
    const char* caption;
};

// One caption for each dialog CEpRules can build. CFieldRules keeps only the pointer, so the
// captions have to be literals or live as long.
const EpDialog kEpDialogs[] = {
    {ValueDialog::EpChangeOfBitString, "Input ep-change-of-bitstring"},
    {ValueDialog::EpChangeOfState, "Input ep-change-of-state"},
    {ValueDialog::EpChangeOfValue, "Input ep-change-of-value"},
    {ValueDialog::EpCommandFailure, "Input ep-command-failure"},
    {ValueDialog::EpFloatingLimit, "Input ep-floating-limit"},
    {ValueDialog::EpOutOfRange, "Input ep-out-of-range"},
    {ValueDialog::EpBufferReady, "Input ep-buffer-ready"},
    {ValueDialog::EpUnsignedRange, "Input ep-unsigned-range"},
};

// Offsets of the parameters inside the record.
constexpr size_t kParameters = offsetof(PELORIX_EVENT_PARAMETER2, COBitString);
// The parameters of each type are taken to start at the same place, kParameters, and the time
// delay to come first in the types that have one. One offset therefore serves all their time delay
// rows.
constexpr size_t kTimeDelay = kParameters;
constexpr size_t kBitMask = kParameters + offsetof(PELORIX_EP2_CO_BITSTRING, Params.BitMask);
constexpr size_t kCovTag = kParameters + offsetof(PELORIX_EP2_COV, Params.COVTag);
// The criteria are expected right behind the 4-byte tag, with no padding before the double. This
// holds only while the record is packed: with kCovTag at 8, the criteria are at 12, where an
// aligned double could not start.
constexpr size_t kCovCriteria = kCovTag + sizeof(DWORD);
constexpr size_t kFeedback = kParameters + offsetof(PELORIX_EP2_CMD_FAILURE, FeedbackProp);
constexpr size_t kSetpoint = kParameters + offsetof(PELORIX_EP2_FLOATING_LIMIT, Setpoint);
constexpr size_t kFloatingLow = kParameters + offsetof(PELORIX_EP2_FLOATING_LIMIT, LowDiffLimit);
constexpr size_t kFloatingHigh = kParameters + offsetof(PELORIX_EP2_FLOATING_LIMIT, HighDiffLimit);
constexpr size_t kFloatingDeadband = kParameters + offsetof(PELORIX_EP2_FLOATING_LIMIT, Deadband);
constexpr size_t kRangeLow = kParameters + offsetof(PELORIX_EP2_OUT_OF_RANGE, Params.LowLimit);
constexpr size_t kRangeHigh = kParameters + offsetof(PELORIX_EP2_OUT_OF_RANGE, Params.HighLimit);
constexpr size_t kRangeDeadband = kParameters + offsetof(PELORIX_EP2_OUT_OF_RANGE, Params.Deadband);
constexpr size_t kThreshold = kParameters + offsetof(PELORIX_EP2_BUFFER_READY, NotifyThreshold);
constexpr size_t kPrevCount = kParameters + offsetof(PELORIX_EP2_BUFFER_READY, PrevNotifyCount);
constexpr size_t kUnsignedLow = kParameters + offsetof(PELORIX_EP2_UNSIGNED_RANGE, UrangeLowLimit);
constexpr size_t kUnsignedHigh =
    kParameters + offsetof(PELORIX_EP2_UNSIGNED_RANGE, UrangeHighLimit);

// Copies the bytes out because a member of the packed record may be misaligned for its type.
// Nothing checks that Field fits the offset, so the caller has to name the member's real type.
template <typename Field> Field Read(const PELORIX_EVENT_PARAMETER2& value, size_t offset) {
    Field field;
    std::memcpy(&field, reinterpret_cast<const std::byte*>(&value) + offset, sizeof field);
    return field;
}

// The address is meant for memcpy and memset only; it may be misaligned for the member's type.
void* At(PELORIX_EVENT_PARAMETER2& value, size_t offset) {
    return reinterpret_cast<std::byte*>(&value) + offset;
}

// Appends to what the target already holds. The source is cleared afterwards, so a second call
// finds nothing to move.
void Keep(Parts& from, Parts& to) {
    for (auto& part : from)
        to.push_back(std::move(part));
    from.clear();
}

} // namespace

const std::vector<DWORD>& CEventParameterRules::Types() {
    static const std::vector<DWORD> types = [] {
        std::vector<DWORD> all;
        for (const EventType& type : kEventTypes)
            all.push_back(type.type);
        return all;
    }();
    return types;
}

std::vector<std::string> CEventParameterRules::TypeNames() {
    std::vector<std::string> names;
    for (const EventType& type : kEventTypes)
        names.emplace_back(type.name);
    return names;
}

CEventParameterRules::CEventParameterRules(const PELORIX_EVENT_PARAMETER2& value)
    : CFieldRules("Input event-parameter"), m_value(value) {
    // The tag is looked up in Types, not used as an index. A type missing from the table gives -1
    // and shows no selection, while its record is kept as it is until the user chooses.
    AddChoice({"&Type", TypeNames(),
               [this] {
                   const auto& types = Types();
                   for (size_t at = 0; at < types.size(); ++at)
                       if (types[at] == m_value.Tag)
                           return static_cast<int>(at);
                   return -1;
               },
               [this](int index) {
                   // Parameters of different types share their bytes, so the whole record is
                   // cleared before the new tag is set. Choosing the type already shown clears it
                   // too. The two types that hold a reference then get their Index, which must
                   // come after the clearing.
                   m_value = PELORIX_EVENT_PARAMETER2{};
                   m_value.Tag = Types().at(static_cast<size_t>(index));
                   if (m_value.Tag == PELORIX_EVENT_COMMAND_FAILURE)
                       m_value.CmdFailure.FeedbackProp.Index = kWholeProperty;
                   if (m_value.Tag == PELORIX_EVENT_FLOATING_LIMIT)
                       m_value.FloatingLimit.Setpoint.Index = kWholeProperty;
               }});
    AddRow({"&Value",
            [this] {
                return Printed([this](char* text, int32_t size) {
                    return CBacGeneral::PrintEventParameter2(text, size, &m_value,
                                                             CValueEditor::kNoProperty, 0);
                });
            },
            [this]() -> std::optional<FieldEdit> {
                // A tag without a dialog opens nothing, and the row's enabled function below uses
                // the same test, so the button and the answer can't disagree.
                const std::optional<ValueDialog> dialog = CEpRules::DialogOf(m_value.Tag);
                if (!dialog)
                    return std::nullopt;
                // The confirmed record may point to lists made in the nested dialog. Passing
                // m_storage moves their memory here along with the record; without it, those
                // pointers would outlast what they point to.
                return AskField<PELORIX_EVENT_PARAMETER2>(Request(*dialog, "parameter"), &m_value,
                                                          &m_storage);
            },
            [this] { return CEpRules::DialogOf(m_value.Tag).has_value(); }});
}

void CEventParameterRules::KeepParts(Parts& parts) {
    Keep(m_storage, parts);
}

// Both buffer-ready types share one dialog. It edits a copy of the record that includes the tag,
// so the type chosen stays the same.
std::optional<ValueDialog> CEpRules::DialogOf(DWORD type) {
    switch (type) {
    case PELORIX_EVENT_CHANGE_OF_BITSTRING:
        return ValueDialog::EpChangeOfBitString;
    case PELORIX_EVENT_CHANGE_OF_STATE:
        return ValueDialog::EpChangeOfState;
    case PELORIX_EVENT_CHANGE_OF_VALUE:
        return ValueDialog::EpChangeOfValue;
    case PELORIX_EVENT_COMMAND_FAILURE:
        return ValueDialog::EpCommandFailure;
    case PELORIX_EVENT_FLOATING_LIMIT:
        return ValueDialog::EpFloatingLimit;
    case PELORIX_EVENT_OUT_OF_RANGE:
        return ValueDialog::EpOutOfRange;
    case PELORIX_EVENT_BUFFER_READY_OLD:
    case PELORIX_EVENT_BUFFER_READY:
        return ValueDialog::EpBufferReady;
    case PELORIX_EVENT_UNSIGNED_RANGE:
        return ValueDialog::EpUnsignedRange;
    default:
        return std::nullopt;
    }
}

const char* CEpRules::CaptionOf(ValueDialog dialog) {
    for (const EpDialog& each : kEpDialogs)
        if (each.dialog == dialog)
            return each.caption;
    return "";
}

// Adds the rows of one dialog over a copy of the whole record, in the order they are shown. The
// dialog, not the tag in value, decides which members are read, so the two have to match, as they
// do when DialogOf picked the dialog. A dialog without a case gets no rows.
CEpRules::CEpRules(ValueDialog dialog, const PELORIX_EVENT_PARAMETER2& value)
    : CFieldRules(CaptionOf(dialog)), m_value(value) {
    switch (dialog) {
    case ValueDialog::EpChangeOfBitString:
        AddTimeDelay();
        AddRow({"&Bit mask",
                [this] {
                    return Printed([this](char* text, int32_t size) {
                        const auto mask = Read<PELORIX_BIT_STRING>(m_value, kBitMask);
                        return CBacGeneral::PrintBitString(text, size, &mask,
                                                           CValueEditor::kNoProperty, 0);
                    });
                },
                [this]() -> std::optional<FieldEdit> {
                    return AskField<PELORIX_BIT_STRING>(Request(ValueDialog::BitString, "bit-mask"),
                                                        At(m_value, kBitMask));
                },
                {}});
        AddButton({"Edit value &list...", [this]() -> std::optional<FieldEdit> {
                       // The reference names a member of m_value, not a local, so the callback
                       // capturing it stays valid as long as this object does. The callback sets
                       // pointer and count together, and m_storage holds the memory of the new
                       // list.
                       PELORIX_EP_CO_BITSTRING& list = m_value.COBitString.Params;
                       return AskBitStringList(list.BitStrings, list.Count, m_storage,
                                               [&list](PELORIX_BIT_STRING* bits, WORD count) {
                                                   list.BitStrings = bits;
                                                   list.Count = count;
                                               });
                   }});
        break;
    case ValueDialog::EpChangeOfState:
        AddTimeDelay();
        AddButton({"Edit value &list...", [this]() -> std::optional<FieldEdit> {
                       PELORIX_EP_CO_STATE& list = m_value.COState.Params;
                       return AskPropertyStateList(
                           list.PropStates, list.Count, m_storage,
                           [&list](PELORIX_PROP_STATES* states, WORD count) {
                               list.PropStates = states;
                               list.Count = count;
                           });
                   }});
        break;
    case ValueDialog::EpChangeOfValue:
        AddTimeDelay();
        AddCriteria();
        break;
    case ValueDialog::EpCommandFailure:
        AddTimeDelay();
        AddReference("&Feedback property", "feedback-property", kFeedback);
        break;
    case ValueDialog::EpFloatingLimit:
        AddTimeDelay();
        AddReal("&Low limit", "low-limit", kFloatingLow);
        AddReal("&High limit", "high-limit", kFloatingHigh);
        AddReal("&Dead band", "dead-band", kFloatingDeadband);
        AddReference("&Setpoint", "setpoint", kSetpoint);
        break;
    case ValueDialog::EpOutOfRange:
        AddTimeDelay();
        AddReal("&Low limit", "low-limit", kRangeLow);
        AddReal("&High limit", "high-limit", kRangeHigh);
        AddReal("&Dead band", "dead-band", kRangeDeadband);
        break;
    case ValueDialog::EpBufferReady:
        // The buffer-ready parameters are shown without a time delay row, unlike the other types.
        AddUnsigned("&Notify threshold", "notify-threshold", kThreshold);
        AddUnsigned("&Prev. notify count", "prev-notify-count", kPrevCount);
        break;
    case ValueDialog::EpUnsignedRange:
        AddTimeDelay();
        AddUnsigned("&Low limit", "low-limit", kUnsignedLow);
        AddUnsigned("&High limit", "high-limit", kUnsignedHigh);
        break;
    default:
        break;
    }
}

void CEpRules::AddTimeDelay() {
    AddUnsigned("&Time delay", "time-delay", kTimeDelay);
}

// Only for members that are a DWORD: the offset carries no type, and 4 bytes are read and, on
// confirm, written there. The caption and label are kept as given, so label has to be a literal or
// outlive the row.
void CEpRules::AddUnsigned(const char* caption, const char* label, size_t offset) {
    AddRow({caption,
            [this, offset] {
                return Printed([this, offset](char* text, int32_t size) {
                    return CBacGeneral::PrintUnsigned(text, size, Read<DWORD>(m_value, offset));
                });
            },
            [this, label, offset]() -> std::optional<FieldEdit> {
                return AskField<DWORD>(Request(ValueDialog::Unsigned, label), At(m_value, offset));
            },
            {}});
}

// The same for members that are a double. Used on a 4-byte member it would read, and on confirm
// overwrite, the 4 bytes behind it.
void CEpRules::AddReal(const char* caption, const char* label, size_t offset) {
    AddRow({caption,
            [this, offset] {
                return Printed([this, offset](char* text, int32_t size) {
                    return CBacGeneral::PrintReal(text, size, Read<double>(m_value, offset));
                });
            },
            [this, label, offset]() -> std::optional<FieldEdit> {
                return AskField<double>(Request(ValueDialog::Real, label), At(m_value, offset));
            },
            {}});
}

void CEpRules::AddReference(const char* caption, const char* label, size_t offset) {
    AddRow({caption,
            [this, offset] {
                return Printed([this, offset](char* text, int32_t size) {
                    const auto reference = Read<PELORIX_DEV_OBJ_PROP_REFERENCE>(m_value, offset);
                    return CBacGeneral::PrintDevObjPropReference(text, size, &reference, 0);
                });
            },
            [this, label, offset]() -> std::optional<FieldEdit> {
                ValueDialogRequest request = Request(ValueDialog::ObjectReference, label);
                // The record names a device, an object and a property, so the dialog is asked to
                // show the device and property fields as well.
                request.deviceShown = true;
                request.propertyShown = true;
                return AskField<PELORIX_DEV_OBJ_PROP_REFERENCE>(std::move(request),
                                                                At(m_value, offset));
            },
            {}});
}

// The criteria: a bit mask or an increment, chosen like the kinds of the
// other choice dialogs.
void CEpRules::AddCriteria() {
    AddChoice({"Criteria t&ype",
               {"bit-mask", "increment"},
               [this] {
                   // The index is stored as the tag, so the entries must stay in the order of
                   // PELORIX_COV_BITMASK and PELORIX_COV_INCREMENT; a tag above the latter shows
                   // no entry.
                   const auto tag = Read<DWORD>(m_value, kCovTag);
                   return tag <= PELORIX_COV_INCREMENT ? static_cast<int>(tag) : -1;
               },
               [this](int index) {
                   const DWORD tag = static_cast<DWORD>(index);
                   std::memcpy(At(m_value, kCovTag), &tag, sizeof tag);
                   // Mask and increment share these bytes. Clearing the size of a mask keeps an
                   // old mask from being read as a number after a change to "increment"; the time
                   // delay in front of the tag is not touched.
                   std::memset(At(m_value, kCovCriteria), 0, sizeof(PELORIX_BIT_STRING));
               }});
    AddRow({"Criteria &value",
            [this] {
                return Printed([this](char* text, int32_t size) -> int32_t {
                    const auto tag = Read<DWORD>(m_value, kCovTag);
                    if (tag == PELORIX_COV_BITMASK) {
                        const auto mask = Read<PELORIX_BIT_STRING>(m_value, kCovCriteria);
                        return CBacGeneral::PrintBitString(text, size, &mask,
                                                           CValueEditor::kNoProperty, 0);
                    }
                    if (tag == PELORIX_COV_INCREMENT)
                        return CBacGeneral::PrintReal(text, size,
                                                      Read<double>(m_value, kCovCriteria));
                    return 0;
                });
            },
            [this]() -> std::optional<FieldEdit> {
                const auto tag = Read<DWORD>(m_value, kCovTag);
                // The tag is read anew on each call, so the dialog follows the latest choice, and
                // the type copied matches what the tag says is stored.
                if (tag == PELORIX_COV_BITMASK)
                    return AskField<PELORIX_BIT_STRING>(
                        Request(ValueDialog::BitString, "bit-mask criteria"),
                        At(m_value, kCovCriteria));
                if (tag == PELORIX_COV_INCREMENT)
                    return AskField<double>(Request(ValueDialog::Real, "increment criteria"),
                                            At(m_value, kCovCriteria));
                return std::nullopt;
            },
            {}});
}

// The record's list pointers still lead into the memory moved here, so parts must be kept with the
// record.
void CEpRules::KeepParts(Parts& parts) {
    Keep(m_storage, parts);
}

} // namespace dmq::input
