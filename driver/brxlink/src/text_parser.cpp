// Turning a line of text into a property value: by the data type of the
// property, or by the type the text looks like. Every value is written into
// the caller's descriptor through the access routines.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BacTexts.h"
#include "plx_hex_digit.h"
#include "special_values.h"

namespace {

// Kinds of special values of the API core.

constexpr std::string_view kNullWord = "NULL";
// The record sits at the front of the value's buffer and the octets follow it, so a buffer smaller
// than the record cannot hold even an empty octet string.
constexpr uint32_t kOctetStringRecord = sizeof(PELORIX_OCTET_STRING);

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool is_quote(char c) {
    return c == '"' || c == '\'' || c == '`';
}

// Compares a prefix only, so "infinity" matches "INF". The word must be in capitals, as only the
// text is converted; a shorter text fails at its terminator.
bool starts_with_word(const char* text, const char* word) {
    for (; *word != '\0'; ++text, ++word)
        if (std::toupper(static_cast<unsigned char>(*text)) != *word)
            return false;
    return true;
}

double special_value(DWORD kind) {
    double value = 0.0;
    PelorixGenerateSpecFPValue(kind, &value);
    return value;
}

const char* skip_blanks(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// One octet from at most two hex digits after leading blanks; -1 without a
// digit.
int read_octet(const char* at) {
    at = skip_blanks(at);
    const int high = plxhex::DigitValue(at[0]);
    if (high < 0)
        return -1;
    // Reading the second character is in bounds because the first was a digit and not the
    // terminator. "1f" gives 31, and a single "7" gives 7.
    const int low = plxhex::DigitValue(at[1]);
    return low < 0 ? high : high * 16 + low;
}

void store_octet_string(const char* text, PELORIX_PROPERTY_CONTENTS* value) {
    const DWORD size = PelorixGetContentsBufferSize(value);
    auto* buffer = static_cast<BYTE*>(PelorixGetContentsBufferPtr(value));
    // Leaves before the type is set, so a value without enough room keeps what it held.
    if (buffer == nullptr || size < kOctetStringRecord)
        return;
    PelorixSetContentsType(value, PELORIX_DT_OCTET_STRING);
    PelorixSetContentsElementsNum(value, 1);
    auto* record = reinterpret_cast<PELORIX_OCTET_STRING*>(buffer);
    // Must come before the parse, which takes its capacity and its target pointer from the record.
    PelorixInitOctetString(record, buffer + kOctetStringRecord, size - kOctetStringRecord, 0);
    TxtParseOctets(text, record);
}

void store_quoted(const char* text, PELORIX_PROPERTY_CONTENTS* value) {
    PelorixSetContentsType(value, PELORIX_DT_STRING);
    PelorixSetContentsElementsNum(value, 1);
    auto* buffer = static_cast<char*>(PelorixGetContentsBufferPtr(value));
    if (buffer != nullptr)
        TxtParseQuoted(text, buffer, PelorixGetContentsBufferSize(value));
}

} // namespace

// A case-sensitive prefix test: "NULL" followed by anything else still counts as null.
bool TxtIsNullText(const char* text) {
    return std::strncmp(text, kNullWord.data(), kNullWord.size()) == 0;
}

// Only the first character decides, and only in capitals; "true" is not a boolean here.
bool TxtIsBooleanText(const char* text) {
    return text[0] == 'T' || text[0] == 'F';
}

bool TxtParseBoolean(const char* text) {
    return text[0] == 'T';
}

// The order of the tests decides. "5" is unsigned, "-5" and "+5" are signed, "5.0" is real, and an
// empty text is null. What matches no test is taken as the name of an enumerated value.
PELORIX_DATA_TYPE TxtGuessDataType(const char* text) {
    if (TxtIsNullText(text))
        return PELORIX_DT_NULL;
    if (TxtIsBooleanText(text))
        return PELORIX_DT_BOOLEAN;
    if (text[0] == '\0')
        return PELORIX_DT_NULL;
    if (is_digit(text[0]) || text[0] == '+' || text[0] == '-') {
        // The scan ends at the first character that is neither digit nor dot, so "1e5" counts as
        // unsigned.
        for (const char* at = text + 1; is_digit(*at) || *at == '.'; ++at)
            if (*at == '.')
                return PELORIX_DT_REAL;
        return is_digit(text[0]) ? PELORIX_DT_UNSIGNED : PELORIX_DT_SIGNED;
    }
    if (is_quote(text[0]))
        return PELORIX_DT_STRING;
    if ((text[0] == 'X' || text[0] == 'x') && text[1] == '\'')
        return PELORIX_DT_OCTET_STRING;
    return PELORIX_DT_ENUMERATED;
}

// As a 32-bit unsigned long reads it: beyond the range the largest value, a
// minus sign negating the number modulo 2^32.
uint32_t TxtParseUnsigned(const char* text) {
    // strtoull would skip the blanks itself; they are skipped here so that the sign can be seen.
    const char* start = skip_blanks(text);
    const bool negative = *start == '-';
    errno = 0;
    const unsigned long long read = std::strtoull(start, nullptr, 10);
    if (errno == ERANGE)
        return UINT32_MAX;
    // strtoull has already negated a signed number modulo 2^64, so this takes the negation back
    // before the range check. "-5" is read as 2^64 - 5, gives magnitude 5, and ends as 4294967291.
    const unsigned long long magnitude = negative ? 0 - read : read;
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    return static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
}

// As a 32-bit long reads it: beyond the range the nearest limit.
int32_t TxtParseSigned(const char* text) {
    errno = 0;
    const long long read = std::strtoll(text, nullptr, 10);
    // strtoll stops at the 64-bit limits, so numbers too long even for that are also caught by
    // these two comparisons. Text without a number gives 0.
    if (read > INT32_MAX)
        return INT32_MAX;
    if (read < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(read);
}

// Plain numbers go to sscanf. A letter after the optional sign goes to the word tests instead, in
// either case: "-inf" gives minus infinity. Text that is neither a number nor a known word gives
// not-a-number, never an error.
double TxtParseReal(const char* text) {
    const char* at = skip_blanks(text);
    const char* word = at + (*at == '+' || *at == '-' ? 1 : 0);
    // The words for the special values come from the API core.
    if (!std::isalpha(static_cast<unsigned char>(*word))) {
        double value = 0.0;
        if (std::sscanf(text, "%lf", &value) == 1)
            return value;
    }
    const bool signedText = word != at;
    if (!signedText && starts_with_word(word, "NAN"))
        return special_value(kNotANumber);
    if (starts_with_word(word, "INF"))
        return special_value(*at == '-' ? kMinusInfinity : kPlusInfinity);
    return special_value(kNotANumber);
}

// The record must already have its buffer and capacity. An X' prefix and then a 0x prefix are
// skipped if present.
bool TxtParseOctets(const char* text, PELORIX_OCTET_STRING* record) {
    const DWORD capacity = PelorixGetOctetStringBufferSize(record);
    BYTE* octets = PelorixGetOctetStringBufferPtr(record);
    if ((text[0] == 'X' || text[0] == 'x') && text[1] == '\'')
        text += 2;
    if (text[0] == '0' && text[1] == 'x')
        text += 2;
    DWORD count = 0;
    // Ends at the terminator, at the capacity or at the first character that is no hex digit,
    // which is how the closing quote is met: X'0a1bff' stores 10, 27 and 255. Octets beyond the
    // capacity are dropped.
    while (*text != '\0' && count < capacity) {
        const int octet = read_octet(text);
        if (octet < 0)
            break;
        octets[count++] = static_cast<BYTE>(octet);
        // A lone last digit is passed by one step, so that the pointer lands on the terminator and
        // not behind it.
        text += text[1] != '\0' ? 2 : 1;
    }
    PelorixSetOctetStringCount(record, count);
    return count > 0;
}

void TxtParseQuoted(const char* text, char* destination, uint32_t size) {
    // With no room for even the terminator nothing is written; for other sizes the result is
    // terminated.
    if (size == 0)
        return;
    char closing = '\0';
    if (is_quote(text[0])) {
        // A double quote closes only with its own kind, while an apostrophe and a backquote close
        // each other, as in `abc'. Text without an opening quote runs to its end.
        closing = text[0] == '"' ? '"' : '\'';
        ++text;
    }
    uint32_t copied = 0;
    // Keeps one byte for the terminator: a size of 4 takes at most 3 characters and cuts the rest.
    for (; copied + 1 < size && text[copied] != '\0'; ++copied) {
        const char c = text[copied];
        if (closing != '\0' && (c == closing || (closing == '\'' && c == '`')))
            break;
        destination[copied] = c;
    }
    destination[copied] = '\0';
}

// A leading digit means the number itself; other text must match a standard name exactly, case
// included. An unknown name gives the table's count, one past the last standard index.
int32_t TxtParseEnum(const char* text, PELORIX_PROPERTY_ID property) {
    if (is_digit(text[0]))
        return TxtParseSigned(text);
    const uint32_t table = CBacGeneral::MapPropIDToTableID(property);
    const uint32_t count = CBacGeneral::GetEnumNStandard(table);
    for (uint32_t index = 0; index < count; ++index)
        if (std::strcmp(text, CBacGeneral::GetTableEntry(table, static_cast<int32_t>(index))) == 0)
            return static_cast<int32_t>(index);
    return static_cast<int32_t>(count);
}

void TxtParseContents(const char* text, PELORIX_PROPERTY_CONTENTS* value, PELORIX_OBJECT_TYPE type,
                      PELORIX_PROPERTY_ID property, BYTE byProperty) {
    // The guess holds only when byProperty is 0. Otherwise the property's type decides, except
    // that a null text stays null whatever the property is.
    PELORIX_DATA_TYPE dataType = TxtGuessDataType(text);
    if (byProperty != 0)
        dataType = TxtIsNullText(text) ? PELORIX_DT_NULL
                                       : CBacGeneral::GetPropertyDataType(type, property);
    switch (dataType) {
    case PELORIX_DT_NULL:
        PelorixSetContentsNull(value);
        break;
    case PELORIX_DT_BOOLEAN:
        PelorixSetContentsBool(value, TxtParseBoolean(text));
        break;
    case PELORIX_DT_UNSIGNED:
        PelorixSetContentsUnsigned(value, TxtParseUnsigned(text));
        break;
    case PELORIX_DT_SIGNED:
        PelorixSetContentsSigned(value, TxtParseSigned(text));
        break;
    case PELORIX_DT_REAL:
        PelorixSetContentsReal(value, TxtParseReal(text));
        break;
    case PELORIX_DT_OCTET_STRING:
        store_octet_string(text, value);
        break;
    case PELORIX_DT_STRING:
        store_quoted(text, value);
        break;
    case PELORIX_DT_ENUMERATED:
        PelorixSetContentsEnum(value, static_cast<DWORD>(TxtParseEnum(text, property)));
        break;
    default:
        // Types without a parser of their own here, such as dates, take the text as a plain
        // string.
        PelorixCopyContentsString(value, text);
        break;
    }
}
