/*
 * Decides how wide a written value must be and converts the host's number or text to that form.
 * WriteFormOf asks the client layer for the property's data type and, for raw buffers, lets the
 * selector decide by the addressed part. WriteValue::From then converts the value, and Data()
 * hands out a pointer to the member that matches the form. Both steps must use the same form,
 * because the pointer carries no type or size.
 */
#include "write_value_form.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "BacElementParts.h"
#include "BacGeneral.h"
#include "plxenums.h"
#include "saturated.h"

namespace xdi {

namespace {

using namespace brxlink;

ValueForm DatePartForm(int32_t part) {
    switch (part) {
    case kYear:
    case kDayNumber:
        return ValueForm::kHalfWord;
    case kDayOfMonth:
        return ValueForm::kByte;
    case kDateText:
        return ValueForm::kText;
    default:
        return ValueForm::kWord;
    }
}

// Range parts 5 to 8 are the start date's, 9 to 12 the end date's.
ValueForm RangePartForm(int32_t part) {
    // Both dates list their parts in the same order, so subtracting the first part of the group
    // gives the plain date part: part 10 becomes 1, just as part 6 does.
    if (part >= kStartYear && part <= kEndDayOfWeek)
        return DatePartForm(part < kEndYear ? part - kStartYear : part - kEndYear);
    return part == kDateText ? ValueForm::kText : ValueForm::kWord;
}

ValueForm CalendarForm(const BacElementSelector& s) {
    switch (s.first) {
    case kDateKind:
        return DatePartForm(s.second);
    case kRangeKind:
        return RangePartForm(s.second);
    case kWeekNDayKind:
        return s.second == kDateText ? ValueForm::kText : ValueForm::kWord;
    default:
        return ValueForm::kWord;
    }
}

ValueForm TimeValueForm(int32_t part) {
    switch (part) {
    case kTimeText:
        return ValueForm::kText;
    case kMinutesOfDay:
        return ValueForm::kHalfWord;
    case kEntryValue:
        return ValueForm::kReal;
    default:
        return ValueForm::kByte;
    }
}

ValueForm ListElementForm(uint32_t property, const BacElementSelector* s) {
    if (s == nullptr)
        return ValueForm::kWord;
    switch (property) {
    case PLX_PROP_DATE_LIST:
        return CalendarForm(*s);
    case PLX_PROP_EFFECTIVE_PERIOD:
        return RangePartForm(s->second);
    case PLX_PROP_WEEKLY_SCHEDULE:
        // The weekly selector carries the time-value field in first. The exception selector has a
        // fixed first and carries the field in part, so the two cases read different members.
        return TimeValueForm(s->first);
    case PLX_PROP_EXCEPTION_SCHEDULE:
        return TimeValueForm(s->part);
    default:
        return ValueForm::kWord;
    }
}

// A decimal number taking the whole text (blanks around it allowed).
std::optional<double> ParseDecimal(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(start, &end);
    // strtod also accepts "inf" and "nan", which the finite test turns away; end == start means
    // that no number was found at all.
    if (end == start || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return v;
}

// Negative values keep their 32-bit two's complement (signed targets).
uint32_t WordOf(double v) {
    // For example, -1 goes through int32_t and becomes 0xFFFFFFFF, while 3000000000 does not fit
    // int32_t and needs the unsigned branch.
    return v < 0 ? static_cast<uint32_t>(Saturated<int32_t>(v)) : Saturated<uint32_t>(v);
}

} // namespace

ValueForm WriteFormOf(uint32_t objectType, uint32_t property, const BacElementSelector* selector) {
    switch (CBacGeneral::GetWriteDataType(static_cast<PELORIX_OBJECT_TYPE>(objectType),
                                          static_cast<PELORIX_PROPERTY_ID>(property))) {
    case PELORIX_DT_RAW_BUFFER:
        return ListElementForm(property, selector);
    case PELORIX_DT_BIT_STRING:
    case PELORIX_DT_BOOLEAN:
        return ValueForm::kByte;
    case PELORIX_DT_REAL:
        return ValueForm::kReal;
    case PELORIX_DT_STRING:
        return ValueForm::kText;
    default:
        return ValueForm::kWord;
    }
}

std::optional<WriteValue> WriteValue::From(const HostValue& value, ValueForm form) {
    WriteValue w;
    w.form_ = form;
    if (form == ValueForm::kText) {
        if (value.isText) {
            w.text_ = value.text;
        } else {
            // The longest %.15g result has 22 characters (sign, 15 digits, point and an exponent
            // such as e+308), so 32 bytes hold it with its terminator.
            char text[32];
            std::snprintf(text, sizeof text, "%.15g", value.number);
            w.text_ = text;
        }
        return w;
    }
    double number = value.number;
    if (value.isText) {
        const std::optional<double> parsed = ParseDecimal(value.text);
        if (!parsed)
            return std::nullopt;
        number = *parsed;
    }
    // Every numeric member is filled whatever the form, each from the double itself, so the narrow
    // ones are not cut out of word_.
    w.real_ = number;
    w.word_ = WordOf(number);
    w.halfWord_ = Saturated<uint16_t>(number);
    w.byte_ = Saturated<uint8_t>(number);
    return w;
}

// The pointer leads into this object, so it is valid only while the WriteValue lives and is
// neither moved nor assigned to.
const void* WriteValue::Data() const {
    switch (form_) {
    case ValueForm::kReal:
        return &real_;
    case ValueForm::kWord:
        return &word_;
    case ValueForm::kHalfWord:
        return &halfWord_;
    case ValueForm::kByte:
        return &byte_;
    case ValueForm::kText:
        return text_.c_str();
    }
    return &real_;
}

} // namespace xdi
