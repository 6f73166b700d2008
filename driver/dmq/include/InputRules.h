// The rules of the value input dialogs, without widgets: what each dialog
// shows for a value, and what the user's entries give back on OK or why they
// are refused. The dialogs only move texts and choices between these rules
// and their controls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plxaccess.h"

namespace dmq::input {

// A refused entry: the text shown in the error box (empty for a refusal
// without a message) and the field the focus goes back to.
struct Rejection {
    std::string text;
    int field = 0;
};

// The integer edits hold at most this many characters.
constexpr int kIntegerTextLength = 10;

// Whole decimal numbers as the integer edits take them: an optional sign,
// digits only, within the edit's characters and the type's range.
std::optional<uint32_t> ParseUnsigned(const std::string& text);
std::optional<int32_t> ParseSigned(const std::string& text);
extern const char* const kUnsignedRefused;
extern const char* const kSignedRefused;

// Real values: the short form when it reads back as the same value, else the
// shortest text that does.
std::string RealText(double value);
// The whole text as a decimal number; nothing for an empty text or one with
// characters left over.
std::optional<double> ParseReal(const std::string& text);
extern const char* const kInvalidReal;

// Client-cov: an increment text, empty for the default increment.
std::string ClientCovText(const PELORIX_CLIENT_COV& value);
std::optional<PELORIX_CLIENT_COV> ClientCovFromText(const std::string& text);

// Enumerated values: the property's standard names, the preset and OK.
class CEnumeratedRules {
public:
    static constexpr DWORD kHighestTyped = 32768;

    explicit CEnumeratedRules(PELORIX_PROPERTY_ID property);
    const std::vector<std::string>& Names() const { return m_names; }
    // The name index to select, or -1 with the text to show.
    int PresetIndex(DWORD value) const;
    std::string PresetText(DWORD value) const;
    // chosen is the index of a name the text equals, or -1.
    std::optional<DWORD> Accept(int chosen, const std::string& text) const;

private:
    std::vector<std::string> m_names;
};
extern const char* const kInvalidValue;

// Date and time: the indices of the drop-downs and the year's text.
struct DateTimeFields {
    int dayOfWeek = 0;
    int day = 0;
    int month = 0;
    std::string year;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};
enum DateTimeField { kYearField = 1 };
// A drop-down's index for value: the value itself, or 0 beyond last.
int IndexWithin(DWORD value, int last);
DateTimeFields DateTimeFieldsOf(const PELORIX_DATE& date, const PELORIX_TIME& time);
// Writes the fields shown back; a refused year changes nothing.
std::optional<Rejection> ApplyDateTime(const DateTimeFields& fields, bool dateShown, bool timeShown,
                                       PELORIX_DATE& date, PELORIX_TIME& time);
std::vector<std::string> DayOfWeekChoices();
std::vector<std::string> DayChoices();
std::vector<std::string> MonthChoices();
// "*" then the two-digit numbers 0 to last.
std::vector<std::string> TimeChoices(int last);
extern const char* const kInvalidYear;

// Address: the check box, the network text and the seven MAC edits.
constexpr int kMacEdits = PELORIX_MAC_SIZE;
struct AddressFields {
    bool remote = false;
    std::string network;
    std::array<std::string, kMacEdits> mac;
};
AddressFields AddressFieldsOf(const PELORIX_ADDRESS& address);
PELORIX_ADDRESS AddressOf(const AddressFields& fields);

// The small numeric input: a value within a range.
struct RangeRules {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t Preset(const std::optional<int32_t>& value) const;
    bool Accepts(int32_t position) const { return position >= minimum && position <= maximum; }
};

// The write priority: 16 levels, entry n - 1 for priority n.
constexpr int kPriorityLevels = 16;
const std::array<const char*, kPriorityLevels>& PriorityChoices();
int PriorityIndex(int priority);

} // namespace dmq::input
