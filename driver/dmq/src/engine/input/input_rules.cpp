/*
 * Converts between stored values and what a dialog shows, which is text or the position of an
 * entry in a choice list. Each kind of value has a function that fills the fields and mostly a
 * counterpart that reads them back, returning nothing or a Rejection when the input is refused.
 * The parsers trim blanks first and share one digit check. The choice lists and the index
 * conversions depend on each other: an entry's position is what gets translated into the stored
 * value, so they must change together.
 */
#include "InputRules.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "BacGeneral.h"

namespace dmq::input {

const char* const kUnsignedRefused = "Enter a whole number from 0 to 4294967295.";
const char* const kSignedRefused = "Enter a whole number from -999999999 to 2147483647.";
const char* const kInvalidReal = "Invalid real value";
const char* const kInvalidValue = "Invalid value";
const char* const kInvalidYear = "Invalid year";

namespace {

constexpr WORD kUnspecifiedYear = 0xFFFF;
constexpr BYTE kUnspecifiedDay = 0xFF;
constexpr BYTE kUnspecifiedField = 0xFF;
// These three are the positions of the last entries in DayChoices, MonthChoices and
// DayOfWeekChoices, and must follow any change to those lists.
constexpr int kLastDayIndex = 32;
constexpr int kLastMonthIndex = 14;
constexpr int kLastWeekdayIndex = 7;
constexpr int kShortRealDigits = 6;
// 17 significant digits are enough for any double to read back unchanged.
constexpr int kExactRealDigits = 17;
constexpr int kClientCovDigits = 20;
constexpr int kMacDigits = 3;

// Also false when nothing follows from, which refuses an empty text and a lone minus sign.
bool AllDigits(const std::string& text, size_t from) {
    if (text.size() <= from)
        return false;
    for (size_t at = from; at < text.size(); ++at)
        if (text[at] < '0' || text[at] > '9')
            return false;
    return true;
}

// The digits of text as a number, or nothing when it holds anything else or
// more digits than the edit takes (the arrows may add a sign to ten digits).
std::optional<int64_t> ParseWhole(const std::string& text, bool signedValue) {
    const bool negative = signedValue && !text.empty() && text[0] == '-';
    // The length limit also keeps strtoll below from overflowing, so its result needs no error
    // check.
    if (text.size() > static_cast<size_t>(kIntegerTextLength + (negative ? 1 : 0)))
        return std::nullopt;
    if (!AllDigits(text, negative ? 1 : 0))
        return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Position 0 is the "*" entry, so values are shifted by one: hour 23 becomes 24, while 255 or
// anything else above last becomes 0. TimeValue reverses this, turning 24 into 23 and 0 into 0xFF.
int TimeIndex(BYTE value, int last) {
    return value <= last ? value + 1 : 0;
}

BYTE TimeValue(int index) {
    return index <= 0 ? kUnspecifiedField : static_cast<BYTE>(index - 1);
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Must be caught here, since the substr arithmetic below needs at least one character that is
    // not blank.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Formatted(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

} // namespace

// Values past the last entry fall back to position 0, which is "*Any*" in the date lists; a month
// of 255 gives 0 and 14 stays 14.
int IndexWithin(DWORD value, int last) {
    return value <= static_cast<DWORD>(last) ? static_cast<int>(value) : 0;
}

std::optional<uint32_t> ParseUnsigned(const std::string& text) {
    const std::optional<int64_t> number = ParseWhole(Trimmed(text), false);
    // Ten digits can still exceed 32 bits: 4294967295 is taken and 4294967296 is refused.
    if (!number || *number > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*number);
}

std::optional<int32_t> ParseSigned(const std::string& text) {
    const std::optional<int64_t> number = ParseWhole(Trimmed(text), true);
    if (!number || *number > INT32_MAX || *number < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(*number);
}

// Finds the shortest text, from 6 digits up, that reads back as the same double. 0.1 is done at
// once as "0.1", one third needs 16 digits, and 0.1 + 0.2 passes through the whole loop and gets
// 17.
std::string RealText(double value) {
    for (int digits = kShortRealDigits; digits < kExactRealDigits; ++digits) {
        const std::string text = Formatted(value, digits);
        // A refused text compares unequal to any value, so the loop simply tries more digits; NaN
        // equals nothing and ends at the final return.
        if (ParseReal(text) == value)
            return text;
    }
    return Formatted(value, kExactRealDigits);
}

std::optional<double> ParseReal(const std::string& text) {
    const std::string number = Trimmed(text);
    if (number.empty())
        return std::nullopt;
    char* end = nullptr;
    // strtod sets errno only on failure, so an old ERANGE would otherwise refuse a good number.
    errno = 0;
    const double value = std::strtod(number.c_str(), &end);
    // Requires the whole text to be used, so "1.5x" is refused, and so is "1e999", which is out of
    // range.
    if (end != number.c_str() + number.size() || errno == ERANGE)
        return std::nullopt;
    return value;
}

std::string ClientCovText(const PELORIX_CLIENT_COV& value) {
    // An increment that is not a real shows as blank, and ClientCovFromText accepts blank as well.
    if (value.Type != PELORIX_DT_REAL)
        return {};
    return Formatted(value.IncValue, kClientCovDigits);
}

std::optional<PELORIX_CLIENT_COV> ClientCovFromText(const std::string& text) {
    PELORIX_CLIENT_COV value{};
    // Blank is a valid answer and returns the zeroed record, unlike unreadable text, which returns
    // nothing.
    if (Trimmed(text).empty())
        return value;
    const std::optional<double> increment = ParseReal(text);
    if (!increment)
        return std::nullopt;
    value.Type = PELORIX_DT_REAL;
    value.IncValue = *increment;
    return value;
}

CEnumeratedRules::CEnumeratedRules(PELORIX_PROPERTY_ID property) {
    const uint32_t table = CBacGeneral::MapPropIDToTableID(property);
    const uint32_t count = CBacGeneral::GetEnumNStandard(table);
    // A name's position in m_names is its enumerated value, so entries must be added in table
    // order without skipping any.
    for (uint32_t index = 0; index < count; ++index)
        m_names.emplace_back(CBacGeneral::GetTableEntry(table, static_cast<int32_t>(index)));
}

// Returns -1 when the value has no name and no entry can be preselected; PresetText then supplies
// a number instead.
int CEnumeratedRules::PresetIndex(DWORD value) const {
    return value < m_names.size() ? static_cast<int>(value) : -1;
}

std::string CEnumeratedRules::PresetText(DWORD value) const {
    if (value < m_names.size())
        return m_names[value];
    return std::to_string(static_cast<int32_t>(value));
}

// A valid selection wins over the text. Otherwise the text must be a number up to kHighestTyped; a
// typed name is not looked up.
std::optional<DWORD> CEnumeratedRules::Accept(int chosen, const std::string& text) const {
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_names.size())
        return static_cast<DWORD>(chosen);
    const std::optional<uint32_t> number = ParseUnsigned(text);
    if (!number || *number > kHighestTyped)
        return std::nullopt;
    return *number;
}

// The opposite of ApplyDateTime. An unspecified year leaves the year field as constructed, and the
// other parts become list positions, with 0 for unspecified or out of range.
DateTimeFields DateTimeFieldsOf(const PELORIX_DATE& date, const PELORIX_TIME& time) {
    DateTimeFields fields;
    fields.dayOfWeek = IndexWithin(date.DayOfWeek, kLastWeekdayIndex);
    fields.day = IndexWithin(date.DayOfMonth, kLastDayIndex);
    fields.month = IndexWithin(date.Month, kLastMonthIndex);
    if (date.Year != kUnspecifiedYear)
        fields.year = std::to_string(date.Year);
    fields.hour = TimeIndex(time.Hour, 23);
    fields.minute = TimeIndex(time.Minute, 59);
    fields.second = TimeIndex(time.Second, 59);
    fields.hundredths = TimeIndex(time.Hundredths, 99);
    return fields;
}

// Writes only the halves that are shown. The year is the only part that can be refused, and it is
// checked before anything is written, so a Rejection leaves both date and time as they were.
std::optional<Rejection> ApplyDateTime(const DateTimeFields& fields, bool dateShown, bool timeShown,
                                       PELORIX_DATE& date, PELORIX_TIME& time) {
    if (dateShown) {
        WORD year = kUnspecifiedYear;
        const std::string text = Trimmed(fields.year);
        if (!text.empty()) {
            const std::optional<uint32_t> number = ParseUnsigned(text);
            // 0xFFFF is reserved for a blank year, so 65534 is the highest that can be typed.
            if (!number || *number >= kUnspecifiedYear)
                return Rejection{kInvalidYear, kYearField};
            year = static_cast<WORD>(*number);
        }
        date.DayOfWeek = static_cast<DWORD>(fields.dayOfWeek);
        date.Month = static_cast<PELORIX_MONTH>(fields.month);
        // Position 0 must become 0xFF here, whereas the weekday and month are stored as their
        // positions, 0 included.
        date.DayOfMonth = fields.day == 0 ? kUnspecifiedDay : static_cast<BYTE>(fields.day);
        date.Year = year;
    }
    if (timeShown) {
        time.Hour = TimeValue(fields.hour);
        time.Minute = TimeValue(fields.minute);
        time.Second = TimeValue(fields.second);
        time.Hundredths = TimeValue(fields.hundredths);
    }
    return std::nullopt;
}

std::vector<std::string> DayOfWeekChoices() {
    return {"*Any*", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
}

std::vector<std::string> DayChoices() {
    std::vector<std::string> choices{"*Any*"};
    for (int day = 1; day < kLastDayIndex; ++day)
        choices.push_back(std::to_string(day));
    // Lands on position 32, right after days 1 to 31, which is the stored number for this choice.
    choices.emplace_back("*Last*");
    return choices;
}

std::vector<std::string> MonthChoices() {
    return {"*Any*",  "January",   "February", "March",    "April",    "May",   "June",  "July",
            "August", "September", "October",  "November", "December", "*Odd*", "*Even*"};
}

// The leading "*" puts each value one place later, as TimeIndex expects: "07" is at position 8,
// and a last of 23 gives 25 entries.
std::vector<std::string> TimeChoices(int last) {
    std::vector<std::string> choices{"*"};
    char text[16];
    for (int value = 0; value <= last; ++value) {
        std::snprintf(text, sizeof text, "%02d", value);
        choices.emplace_back(text);
    }
    return choices;
}

AddressFields AddressFieldsOf(const PELORIX_ADDRESS& address) {
    AddressFields fields;
    fields.remote = address.Remote != 0;
    fields.network = std::to_string(address.NetworkNumber);
    const DWORD macLength = address.MACLength;
    // Only as many bytes as there are edits are shown; a longer MAC is cut.
    const DWORD length = std::min<DWORD>(macLength, kMacEdits);
    for (DWORD at = 0; at < length; ++at)
        fields.mac[at] = std::to_string(address.MAC[at]);
    return fields;
}

// Nothing here is refused: each text is read as far as it holds digits and
// cut to its field's width, as the address has always been entered.
PELORIX_ADDRESS AddressOf(const AddressFields& fields) {
    PELORIX_ADDRESS address{};
    address.Remote = fields.remote ? 1 : 0;
    // The cast keeps the low 16 bits, so 70000 becomes 4464; text without leading digits gives 0.
    address.NetworkNumber = static_cast<WORD>(std::strtoul(fields.network.c_str(), nullptr, 10));
    for (const std::string& text : fields.mac) {
        // The first blank edit ends the MAC, so "1", "", "3" gives a length of 1 and the 3 is
        // ignored.
        if (Trimmed(text).empty())
            break;
        // Keeps three characters, so "1234" is read as 123; the cast below then keeps the low
        // byte, making 300 into 44.
        const std::string digits = Trimmed(text).substr(0, kMacDigits);
        address.MAC[address.MACLength++] =
            static_cast<BYTE>(std::strtoul(digits.c_str(), nullptr, 10));
    }
    return address;
}

int32_t RangeRules::Preset(const std::optional<int32_t>& value) const {
    return value ? *value : minimum;
}

// Priority n stands at position n - 1, the mapping PriorityIndex uses. The array is static, so the
// returned reference stays valid.
const std::array<const char*, kPriorityLevels>& PriorityChoices() {
    static const std::array<const char*, kPriorityLevels> choices{"01: Manual-life safety ",
                                                                  "02: Automatic-life safety",
                                                                  "03: Available",
                                                                  "04: Available",
                                                                  "05: Critical equipment control",
                                                                  "06: Minimum on/off",
                                                                  "07: Available",
                                                                  "08: Manual operator",
                                                                  "09: Available",
                                                                  "10: Available",
                                                                  "11: Available",
                                                                  "12: Available",
                                                                  "13: Available",
                                                                  "14: Available",
                                                                  "15: Available",
                                                                  "16: Available"};
    return choices;
}

// Anything outside the range selects the last entry: 8 gives 7, while 0 and 17 both give 15.
int PriorityIndex(int priority) {
    return priority >= 1 && priority <= kPriorityLevels ? priority - 1 : kPriorityLevels - 1;
}

} // namespace dmq::input
