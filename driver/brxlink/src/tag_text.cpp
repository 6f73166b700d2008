// The text a host tag takes from a property value: strings, dates and
// times in the tag's own forms, everything else as the value printers show it.
#include "tag_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BacGeneral.h"
#include "special_values.h"

namespace brxlink {

namespace {

// Writes a field of width digits, zero-padded; an unspecified field gives
// asterisks, and a number wider than its field shows its first digits.
void put_field(char* out, unsigned value, int width, bool unspecified) {
    char digits[16];
    if (unspecified)
        std::memset(digits, '*', static_cast<size_t>(width));
    else
        std::snprintf(digits, sizeof digits, "%0*u", width, value);
    std::memcpy(out, digits, static_cast<size_t>(width));
    out[width] = '\0';
}

constexpr unsigned kUnspecifiedMonth = 0;
constexpr int kYearWidth = 4, kFieldWidth = 2;

} // namespace

void TagDateText(const PELORIX_DATE& date, char* out) {
    put_field(out, date.Year, kYearWidth, date.Year == kUnspecifiedYear);
    out[4] = '-';
    put_field(out + 5, date.Month, kFieldWidth, date.Month == kUnspecifiedMonth);
    out[7] = '-';
    put_field(out + 8, date.DayOfMonth, kFieldWidth, date.DayOfMonth == kUnspecifiedField);
}

void TagTimeText(const PELORIX_TIME& time, char* out) {
    const BYTE fields[] = {time.Hour, time.Minute, time.Second};
    for (int i = 0; i < 3; ++i) {
        put_field(out + 3 * i, fields[i], kFieldWidth, fields[i] == kUnspecifiedField);
        if (i < 2)
            out[3 * i + 2] = ':';
    }
}

void TagText(const PELORIX_PROPERTY_CONTENTS& value, PELORIX_PROPERTY_ID property, char* text) {
    text[0] = '\0';
    switch (value.Type) {
    case PELORIX_DT_STRING:
    case PELORIX_DT_STRING_JISC6226:
    case PELORIX_DT_STRING_88591: {
        const char* s = PelorixGetContentsStringPtr(&value);
        if (s == nullptr)
            return;
        const size_t length = strnlen(s, kTagTextMax);
        std::memcpy(text, s, length);
        text[length] = '\0';
        return;
    }
    case PELORIX_DT_DATE: {
        const PELORIX_DATE* d = PelorixGetContentsDatePtr(&value);
        if (d != nullptr)
            TagDateText(*d, text);
        return;
    }
    case PELORIX_DT_TIME: {
        const PELORIX_TIME* t = PelorixGetContentsTimePtr(&value);
        if (t != nullptr)
            TagTimeText(*t, text);
        return;
    }
    case PELORIX_DT_DATE_TIME: {
        const PELORIX_DATE_TIME* dt = PelorixGetContentsDateTimePtr(&value);
        if (dt == nullptr)
            return;
        TagDateText(dt->Date, text);
        text[kDateTextLength] = ' ';
        TagTimeText(dt->Time, text + kDateTextLength + 1);
        return;
    }
    default:
        CBacGeneral::PrintContents(text, static_cast<int32_t>(kTagTextMax), &value, property, 0);
        return;
    }
}

} // namespace brxlink
