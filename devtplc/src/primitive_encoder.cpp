/*
 * Turns the tokens of one value into a tagged octet fragment. EncodePrimitive lets a
 * PrimitiveReader check the tokens and fill a Value, then Build puts the tag header in front and
 * the padding zeros behind. The reader picks its method by the tag of the type's code, and a "?"
 * token mostly stands for a default such as zero or "unspecified". Along the way it leaves the
 * array index or property identifier it read in the RunState, for values encoded later. EncodeNull
 * shares Build but reads no tokens.
 */
#include "primitive_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "plx_hex_digit.h"
#include "plxenums.h"
#include "real_number.h"
#include "type_codes.h"

namespace devtplc {

namespace {

using Octets = std::vector<uint8_t>;

// 2^22 - 1, the largest number that fits the 22 bits below the object type in an object
// identifier.
constexpr uint32_t kMaxInstance = 4194303;
// With the character set octet in front, a string takes at most 101 octets, which is just what
// StringArea provides behind a two-octet header. Raising this alone would make the padding
// subtraction in CharacterString wrap around.
constexpr size_t kMaxCharacters = 100;
constexpr uint32_t kMaxBits = 80;
// Marks an unspecified part of a date or time; the accepted ranges of the parts all stay below it.
constexpr uint8_t kUnspecified = 0xFF;

// A value's octets behind its tag, with the zeros of a fixed area after them.
struct Value {
    // Only these octets count towards the length in the header; the padding does not.
    Octets octets;
    size_t padding = 0;
    uint8_t lengthBits = 0xFF; // the length field when it carries the value (BOOLEAN)
};

// Tells malformed text from a number beyond the limit, so that callers can report the two
// differently.
enum class Number { Ok, NotDigits, TooBig };

// Decimal digits only, at most max.
Number ParseDigits(std::string_view text, uint64_t max, uint64_t& value) {
    // The empty text needs its own test, since find_first_not_of finds nothing wrong in it. Signs
    // and spaces are refused, leading zeros are accepted.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return Number::NotDigits;
    value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Testing after each digit keeps the sum from wrapping: the value before a step is at most
        // max, and the callers' limits lie far below a tenth of the 64-bit range.
        if (value > max)
            return Number::TooBig;
    }
    return Number::Ok;
}

// A part of a date or time: "?" for unspecified, or digits from low to high.
bool ParsePart(std::string_view text, uint64_t low, uint64_t high, bool unspecifiedOk,
               uint8_t& part) {
    uint64_t value = 0;
    // Where "?" is not allowed it falls through to ParseDigits, which refuses it as not being
    // digits.
    if (unspecifiedOk && text == "?") {
        part = kUnspecified;
        return true;
    }
    if (ParseDigits(text, high, value) != Number::Ok || value < low)
        return false;
    part = static_cast<uint8_t>(value);
    return true;
}

// The value's octets, most significant first, without leading zero octets.
Octets BigEndian(uint64_t value) {
    Octets octets;
    // The loop runs at least once, so 0 still yields one octet. 300 yields 01 2C.
    do {
        octets.insert(octets.begin(), static_cast<uint8_t>(value));
        value >>= 8;
    } while (value != 0);
    return octets;
}

// Two's complement in the fewest octets that keep the sign.
Octets TwosComplement(int64_t value) {
    Octets octets;
    // Takes the low 32 bits only, so the value must fit a signed 32-bit integer; IntegerValue
    // makes sure of that.
    for (int shift = 24; shift >= 0; shift -= 8)
        octets.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> shift));
    // A leading FF or 00 goes only if the next octet's top bit already shows the same sign. 200
    // shrinks from 00 00 00 C8 to 00 C8 and keeps its zero, as C8 alone would read as -56; -1
    // shrinks to FF.
    while (octets.size() > 1 && ((octets[0] == 0xFF && (octets[1] & 0x80) != 0) ||
                                 (octets[0] == 0x00 && (octets[1] & 0x80) == 0)))
        octets.erase(octets.begin());
    return octets;
}

std::string Quoted(const char* what, const std::string& token) {
    return Format("%s '%s'", what, token.c_str());
}

// Reads one value, starting at the current token and leaving the value's last token current. It
// keeps references to all its arguments, so they must outlive it. Its methods return false once a
// failure is reported.
class PrimitiveReader {
public:
    PrimitiveReader(TokenReader& tokens, RunState& run, const ValueType& type,
                    const Placement& where)
        : t_(tokens), run_(run), type_(type), where_(where) {}

    bool Read(Value& v) {
        switch (TagOf(type_.code)) {
        case Tag::Null:
            return true;
        case Tag::Boolean:
            return Boolean(v);
        case Tag::Unsigned:
            return UnsignedValue(v);
        case Tag::Integer:
            return IntegerValue(v);
        case Tag::Real:
            return Real(v);
        case Tag::OctetString:
            return OctetString(v);
        case Tag::CharacterString:
            return CharacterString(v);
        case Tag::BitString:
            return BitString(v);
        case Tag::Enumerated:
            return Enumerated(v);
        case Tag::Date:
            return Date(v);
        case Tag::Time:
            return Time(v);
        case Tag::ObjectIdentifier:
            return ObjectIdentifier(v);
        case Tag::Placeholder:
            return Placeholder(v);
        default:
            return NotSupported();
        }
    }

    bool NotSupported() {
        return t_.Fail(Quoted("Value of property", run_.propertyText) + " is not supported now");
    }

private:
    const std::string& token() const { return t_.text(); }

    // Moves on and requires the token to be the given delimiter.
    bool Expect(const char* delimiter) {
        if (!t_.Next())
            return false;
        return t_.Is(delimiter) || t_.Fail(Format("%s Expected", delimiter));
    }

    // The type's parameter is the largest number of octets allowed, not a largest value.
    uint64_t OctetLimit() const { return type_.param == 0 ? 4 : type_.param; }

    // The fixed area of an Unsigned or Integer: the parameter's octets, 4 for 0.
    void PadNumber(Value& v) const {
        // In a fixed area 300 with parameter 0 takes two octets and two of padding. Taking the
        // maximum first keeps the unsigned subtraction from going below zero.
        if (where_.fixedArea())
            v.padding = std::max<size_t>(v.octets.size(), OctetLimit()) - v.octets.size();
    }

    bool Boolean(Value& v) {
        const std::string& s = token();
        if (s != "T" && s != "t" && s != "F" && s != "f" && s != "?")
            return t_.Fail(Quoted("Invalid Boolean value", s));
        // "?" counts as false.
        const uint8_t truth = (s == "T" || s == "t") ? 1 : 0;
        // An application-tagged BOOLEAN has no value octets: its truth sits in the length field of
        // the tag. A context tag says nothing of the type, so there the value takes an octet of
        // its own.
        if (where_.contextTag >= 0)
            v.octets = {truth};
        else
            v.lengthBits = truth;
        return true;
    }

    bool TooBig(const std::string& number) {
        return t_.Fail(Format("Number '%s' is too big", number.c_str()));
    }

    bool UnsignedValue(Value& v) {
        uint64_t value = 0;
        if (token() != "?") {
            const Number n = ParseDigits(token(), 0xFFFFFFFFu, value);
            if (n == Number::NotDigits)
                return t_.Fail(Quoted("Invalid Unsigned value", token()));
            if (n == Number::TooBig)
                return TooBig(token());
        }
        v.octets = BigEndian(value);
        // The limit applies to the shortest encoding: with parameter 1, 255 passes and 256 is too
        // big.
        if (v.octets.size() > OctetLimit())
            return TooBig(std::to_string(value));
        // Recorded only once the value has passed its checks, so a refused number never becomes
        // the array index.
        if (type_.code == kArrayIndex)
            run_.arrayIndex = static_cast<int64_t>(value);
        PadNumber(v);
        return true;
    }

    bool IntegerValue(Value& v) {
        int64_t value = 0;
        if (token() != "?") {
            const std::string& s = token();
            const bool negative = !s.empty() && s[0] == '-';
            // One sign is skipped before the digits are parsed; a sign alone leaves an empty text,
            // which ParseDigits refuses.
            const size_t digits = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
            uint64_t magnitude = 0;
            // The negative side reaches one further, to 2147483648, as two's complement does. The
            // magnitude is negated in 64 bits, where that cannot overflow.
            const Number n = ParseDigits(std::string_view(s).substr(digits),
                                         negative ? 0x80000000u : 0x7FFFFFFFu, magnitude);
            if (n == Number::NotDigits)
                return t_.Fail(Quoted("Invalid Integer value", s));
            if (n == Number::TooBig)
                return TooBig(s);
            value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        }
        v.octets = TwosComplement(value);
        // The sign bit needs room too: with parameter 1, 127 fits, but 128 encodes as 00 80 and is
        // too big.
        if (v.octets.size() > OctetLimit())
            return TooBig(std::to_string(value));
        PadNumber(v);
        return true;
    }

    bool Real(Value& v) {
        const std::string& s = token();
        uint32_t bits = 0;
        if (s == "+INF" || s == "INF")
            bits = 0x7F800000;
        else if (s == "-INF")
            bits = 0xFF800000;
        else if (s == "NAN" || s == "NaN")
            bits = 0x7FFFFFFF;
        else if (s != "?") {
            // Checked first because strtold would also take hexadecimal numbers and words such as
            // "infinity", and would stop silently at trailing text.
            if (!IsDecimalNumber(s))
                return t_.Fail(Quoted("Invalid Real value", s));
            const long double value = std::strtold(s.c_str(), nullptr);
            const auto single = SingleBits(value);
            // A number out of range is only a warning: the largest finite value of the same sign
            // is encoded in its place.
            if (!single)
                t_.Warn(Quoted("REAL value", s) + " is out of range; truncated");
            bits = single ? *single : LargestSingle(value < 0);
        }
        v.octets = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                    static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
        return true;
    }

    bool OctetString(Value& v) {
        const std::string& s = token();
        // A length octet above 253 would announce a longer length field.
        const uint32_t limit = type_.param == 0xFFFFFFFF ? 253 : type_.param;
        // Tested before the token, so an unusable parameter fails even for "?". The parameter is
        // the exact length in octets, and 0xFFFFFFFF leaves the length open.
        if (type_.param == 0 || (type_.param >= 256 && type_.param != 0xFFFFFFFF))
            return t_.Fail("Unknown error");
        if (s == "?") {
            if (type_.param == 3 && run_.property == PLX_PROP_DATE_LIST)
                v.octets = {kUnspecified, kUnspecified, kUnspecified};
            return true;
        }
        if (s.empty() || (s[0] != 'X' && s[0] != 'x'))
            return t_.FailText("'X' Expected");
        // The opening quote may also be a backquote; the closing one must be an apostrophe and the
        // last character of the token.
        if (s.size() < 2 || (s[1] != '\'' && s[1] != '`'))
            return t_.Fail("' Expected");
        const size_t close = s.find('\'', 2);
        if (close == std::string::npos || close + 1 != s.size())
            return t_.Fail("' Expected");
        const std::string digits = s.substr(2, close - 2);
        if (digits.size() % 2 != 0)
            return t_.Fail(Quoted("Invalid Hexadecimal value", s));
        // Two digits make one octet, the first being the high half: X'0A1F' gives 0A 1F. The even
        // length tested above keeps i + 1 in range.
        for (size_t i = 0; i < digits.size(); i += 2) {
            const int high = plxhex::DigitValue(digits[i]);
            const int low = plxhex::DigitValue(digits[i + 1]);
            if (high < 0 || low < 0)
                return t_.Fail(Quoted("Invalid Hexadecimal value", s));
            v.octets.push_back(static_cast<uint8_t>(high << 4 | low));
        }
        if (v.octets.size() > limit)
            return t_.Fail("Octet string is too long");
        // Longer strings were refused just above, so this catches a fixed-length string with too
        // few octets.
        if (type_.param != 0xFFFFFFFF && v.octets.size() != type_.param)
            return t_.Fail(Quoted("Invalid Hexadecimal value", s));
        return true;
    }

    bool CharacterString(Value& v) {
        const std::string& s = token();
        std::string text;
        if (s != "?") {
            if (s.empty() || s[0] != '"')
                return t_.Fail("\" Expected");
            // The closing quote is dropped if present but not demanded. The size test keeps a lone
            // quote from serving as both the opening and the closing one.
            text = s.substr(1, s.size() >= 2 && s.back() == '"' ? s.size() - 2 : s.size() - 1);
        }
        // Too long a string is cut with a warning, and encoding goes on.
        if (text.size() > kMaxCharacters) {
            t_.Warn("character string is too long");
            text.resize(kMaxCharacters);
        }
        v.octets.push_back(0); // character set ANSI X3.4
        v.octets.insert(v.octets.end(), text.begin(), text.end());
        if (where_.fixedArea() && type_.param == 0)
            v.padding = StringArea(v.octets.size()) - v.octets.size();
        return true;
    }

    // The value area of a character string in a fixed area: 100 octets after a
    // one-octet header, 101 after a two-octet one. Elements of an array all take
    // the larger area, so that the array keeps one stride.
    size_t StringArea(size_t length) const {
        // The length includes the character set octet. Outside an array "abc" has 4 octets, so the
        // area is 101 - 1 = 100 and the padding 96. As an array element it gets 103 - 1 = 102 and
        // a padding of 98, so that header and area always add up to 103.
        const size_t header = length <= 4 ? 1 : 2;
        return (where_.reserve ? 103 : header == 1 ? 101 : 103) - header;
    }

    bool BitString(Value& v) {
        const bool free = type_.code == kFreeBitString;
        if (type_.param == 0 || type_.param > kMaxBits)
            return t_.Fail("Unknown error");
        std::vector<bool> bits;
        // "?" gives a full-length string of cleared bits, for a free bit string as well.
        if (token() == "?")
            bits.assign(type_.param, false);
        else if (!ReadBits(free, bits))
            return false;
        const size_t count = bits.size();
        // The first octet counts the unused bits at the end of the last one; bits fill each octet
        // from the top. (T,F,T) gives 05 A0: five unused bits, then 80 and 20 combined.
        v.octets.assign(1 + (count + 7) / 8, 0);
        v.octets[0] = static_cast<uint8_t>(count % 8 == 0 ? 0 : 8 - count % 8);
        for (size_t i = 0; i < count; ++i) {
            if (bits[i])
                v.octets[1 + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        return true;
    }

    bool ReadBits(bool free, std::vector<bool>& bits) {
        // A free bit string may have any length from 1 to 80 bits; others must have exactly the
        // parameter's number.
        const uint32_t most = free ? kMaxBits : type_.param;
        if (!t_.Is("("))
            return t_.Fail("( Expected");
        // Each round reads one bit and the token behind it, so "()" is refused: a bit must follow
        // the bracket. The loop leaves ")" as the current token.
        for (;;) {
            if (!t_.Next())
                return false;
            const std::string& s = token();
            if (s != "T" && s != "t" && s != "F" && s != "f" && s != "?")
                return t_.Fail(Quoted("Invalid Bit value", s));
            if (bits.size() == most)
                return t_.Fail("bit string is too long");
            bits.push_back(s == "T" || s == "t");
            if (!t_.Next())
                return false;
            if (t_.Is(")"))
                break;
            // Once a string of set length is full only ")" can follow, and the message says so.
            if (!t_.Is(","))
                return t_.Fail(!free && bits.size() == most ? ") Expected" : ", Expected");
        }
        if (!free && bits.size() < type_.param)
            return t_.Fail("bit string is too short");
        return true;
    }

    bool Enumerated(Value& v) {
        if (type_.names == nullptr)
            return NotSupported();
        // "?" encodes as 0, the first entry of the table.
        uint32_t value = 0;
        if (token() != "?") {
            const auto found = LookupName(*type_.names, token());
            if (!found) {
                const bool property = type_.names == &kPropertyIdentifierNames;
                return t_.Fail(
                    Quoted(property ? "Unknown property identifier" : "Unknown Enumerated value",
                           token()));
            }
            value = *found;
        }
        // Remembers which property was named, for later use through the RunState; a "?" records
        // property 0.
        if (type_.code == kPropertyEnumerated)
            run_.propertyId = value;
        v.octets = BigEndian(value);
        return true;
    }

    bool Date(Value& v) {
        if (token() == "?") {
            v.octets.assign(4, kUnspecified);
            return true;
        }
        if (!t_.Is("("))
            return t_.Fail("( Expected");
        if (!t_.Next())
            return false;
        uint8_t weekday = kUnspecified;
        if (token() != "?") {
            const auto found = LookupName(kWeekdayNames, token());
            if (!found)
                return t_.Fail(Quoted("Unknown day of week", token()));
            weekday = static_cast<uint8_t>(*found);
        }
        // The date itself is one token between "," and ")". The chain stops at the first failure,
        // which has already been reported.
        uint8_t day = 0, month = 0, year = 0;
        if (!Expect(",") || !t_.Next() || !DayMonthYear(day, month, year) || !Expect(")"))
            return false;
        // The octets go out in the order year, month, day, weekday, unlike the written order,
        // which starts with the weekday.
        v.octets = {year, month, day, weekday};
        return true;
    }

    // "day-month-year", where the day may be "last-day-of-month" and the month
    // a name holding '-' itself ("odd-months").
    bool DayMonthYear(uint8_t& day, uint8_t& month, uint8_t& year) {
        static constexpr std::string_view kLastDay = "last-day-of-month";
        const std::string& s = token();
        if (s.size() == 1 && std::strchr("{}():,[]", s[0]) != nullptr)
            return t_.Fail("Invalid Date value");
        // The first 17 characters are compared in normalised form, so "Last_Day_Of_Month" is taken
        // too.
        const bool lastDay = NormaliseName(s.substr(0, kLastDay.size())) == kLastDay;
        // The day ends at the first dash and the year starts after the last one; whatever lies
        // between is the month, dashes included. "1-odd-months-?" splits into "1", "odd-months"
        // and "?".
        const size_t dash = lastDay ? kLastDay.size() : s.find('-');
        const size_t yearDash = s.rfind('-');
        // The bounds test must precede s[dash]: a bare "last-day-of-month" puts dash just past the
        // end. A single dash fails as well, because both searches then find the same one.
        if (dash == std::string::npos || dash >= s.size() || s[dash] != '-' || yearDash <= dash)
            return t_.Fail("- Expected");
        const std::string dayText = s.substr(0, dash);
        const std::string monthText = s.substr(dash + 1, yearDash - dash - 1);
        const std::string yearText = s.substr(yearDash + 1);
        // 32 is the standard's code for the last day of a month, one above the largest day that
        // can be written as a number.
        if (lastDay)
            day = 32;
        else if (!ParsePart(dayText, 1, 31, true, day))
            return t_.Fail(Quoted("Invalid day of month", dayText));
        if (monthText == "?") {
            month = kUnspecified;
        } else {
            const auto found = LookupName(kMonthNames, monthText);
            if (!found)
                return t_.Fail(Quoted("Unknown month", monthText));
            month = static_cast<uint8_t>(*found);
        }
        uint64_t fullYear = 0;
        if (yearText == "?")
            year = kUnspecified;
        else if (ParseDigits(yearText, 2154, fullYear) == Number::Ok && fullYear >= 1900)
            year = static_cast<uint8_t>(fullYear - 1900);
        else
            return t_.Fail(Quoted("Invalid year", yearText));
        return true;
    }

    bool Time(Value& v) {
        if (token() == "?") {
            v.octets.assign(4, kUnspecified);
            return true;
        }
        uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
        // The hour has no "?" of its own, as a "?" here has already made the whole time
        // unspecified.
        if (!ParsePart(token(), 0, 23, false, hour))
            return t_.Fail(Quoted("Invalid hour", token()));
        if (!Expect(":") || !t_.Next())
            return false;
        if (!ParsePart(token(), 0, 59, true, minute))
            return t_.Fail(Quoted("Invalid minute", token()));
        if (!Expect(":") || !t_.Next())
            return false;
        const std::string& s = token();
        const size_t dot = s.find('.');
        // Seconds and hundredths come as one token and both must be there, so unspecified ones are
        // written "?.?". 12:30:15.07 encodes as 0C 1E 0F 07.
        if (dot == std::string::npos)
            return t_.Fail(". Expected");
        if (s.find('.', dot + 1) != std::string::npos)
            return t_.Fail("Invalid Time value");
        const std::string secondText = s.substr(0, dot);
        const std::string hundredthsText = s.substr(dot + 1);
        if (!ParsePart(secondText, 0, 59, true, second))
            return t_.Fail(Quoted("Invalid second", secondText));
        if (!ParsePart(hundredthsText, 0, 99, true, hundredths))
            return t_.Fail(Quoted("Invalid hundredths", hundredthsText));
        v.octets = {hour, minute, second, hundredths};
        return true;
    }

    bool ObjectIdentifier(Value& v) {
        uint32_t type = 0;
        uint64_t instance = 0;
        if (token() != "?" && !ObjectTypeAndInstance(type, instance))
            return false;
        // The type takes the top 10 bits and the instance the 22 below: type 8 with instance 1
        // gives 02 00 00 01. A "?" for the whole or for either part counts as 0.
        const uint32_t id = type << 22 | static_cast<uint32_t>(instance);
        v.octets = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                    static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
        return true;
    }

    bool ObjectTypeAndInstance(uint32_t& type, uint64_t& instance) {
        if (!t_.Is("("))
            return t_.Fail("( Expected");
        if (!t_.Next())
            return false;
        if (token() != "?") {
            const auto found = LookupName(kObjectTypeNames, token());
            if (!found)
                return t_.Fail(Quoted("Unknown object type", token()));
            type = *found;
        }
        if (!Expect(",") || !t_.Next())
            return false;
        if (token() != "?") {
            const Number n = ParseDigits(token(), kMaxInstance, instance);
            if (n == Number::NotDigits)
                return t_.Fail(Quoted("Invalid instance number", token()));
            if (n == Number::TooBig)
                return t_.Fail(Quoted("Instance number", token()) + " is out of range");
        }
        return Expect(")");
    }

    // Accepts only "?", with a warning, and leaves the Value untouched; EncodePrimitive writes the
    // octet for it.
    bool Placeholder(Value& v) {
        if (token() != "?")
            return NotSupported();
        t_.Warn(Quoted("Property", run_.propertyText) + " got incorrect value");
        return true;
    }

    TokenReader& t_;
    RunState& run_;
    const ValueType& type_;
    const Placement& where_;
};

// The tag octet, and a length octet for five octets and more.
Octets Header(uint8_t tagNumber, const Placement& where, const Value& v) {
    const size_t length = v.octets.size();
    const bool context = where.contextTag >= 0;
    const uint8_t number = context ? static_cast<uint8_t>(where.contextTag) : tagNumber;
    // Lengths up to 4 stand in the tag octet itself; 5 means that the length follows in the next
    // octet. Two octets under context tag 1 give 10 + 08 + 2 = 1A.
    const auto lengthBits =
        static_cast<uint8_t>(v.lengthBits != 0xFF ? v.lengthBits : std::min<size_t>(length, 5));
    Octets header{static_cast<uint8_t>(number << 4 | (context ? 0x08 : 0) | lengthBits)};
    if (lengthBits == 5)
        header.push_back(static_cast<uint8_t>(length));
    return header;
}

Fragment Build(uint8_t tagNumber, const Placement& where, const Value& v) {
    // The header is made from the unpadded value, so a decoder sees the true length and the zeros
    // lie behind the value.
    Octets value = v.octets;
    value.resize(value.size() + v.padding, 0);
    return PrimitiveFragment(Header(tagNumber, where, v), value);
}

} // namespace

bool EncodePrimitive(TokenReader& tokens, RunState& run, const ValueType& type,
                     const Placement& where, Fragment& out) {
    Value v;
    PrimitiveReader reader(tokens, run, type, where);
    const auto tag = static_cast<uint8_t>(TagOf(type.code));
    if (!reader.Read(v))
        return false;
    // A placeholder has no tag or length: a single FF stands in its place.
    if (TagOf(type.code) == Tag::Placeholder) {
        out = PrimitiveFragment({0xFF}, {});
        return true;
    }
    out = Build(tag, where, v);
    return true;
}

Fragment EncodeNull(const ValueType& type, const Placement& where) {
    // With no octets and tag number 0, an application-tagged NULL is the single octet 00.
    Value v;
    // The room kept fits the value that may come later: one octet for an enumeration, four for
    // other types.
    if (where.fixedArea() && KindOf(type.code) == kPrimitiveOrNull)
        v.padding = TagOf(type.code) == Tag::Enumerated ? 1 : 4;
    return Build(0, where, v);
}

uint32_t ObjectTypeAt(const std::vector<uint8_t>& octets, size_t at) {
    // The reverse of the shift in ObjectIdentifier: the type is the first octet and the top two
    // bits of the second. 02 00 gives 8. The caller must make sure that at + 1 is within the
    // vector.
    return static_cast<uint32_t>(octets[at]) << 2 | octets[at + 1] >> 6;
}

} // namespace devtplc
