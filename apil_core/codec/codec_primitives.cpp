// Primitive values after clause 20.2 of ANSI/ASHRAE 135: null, boolean,
// unsigned, signed, real, double, bit string, enumerated, date, time and
// object identifier.
#include "codec_primitives.h"
#include "value_classes.h"

#include "codec_io.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace apil {

namespace {

// The encoded year is an offset from this base: octet 124 is 2024.
constexpr uint32_t kYearBase = 1900;
constexpr uint16_t kAnyYear = 0xFFFF;
// An object identifier packs the instance into its lower 22 bits and leaves the upper 10 for the
// type.
constexpr uint32_t kInstanceBits = 22;

// Takes at most four octets, as earlier ones would be shifted out. The octets 01 2C give 1 * 256 +
// 44 = 300.
uint32_t big_endian(const uint8_t* octets, uint32_t count) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i)
        v = (v << 8) | octets[i];
    return v;
}

void put_big_endian(uint8_t* out, uint64_t value, uint32_t count) {
    // The most significant octet goes first. For a count of 4 the shifts are 24, 16, 8 and 0, so
    // 0x12345678 starts with 0x12.
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
}

// A value tag whose content is exactly `length` octets.
APIL_RV read_fixed(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t length, Tag* t) {
    const APIL_RV rv = read_value_tag(in, avail, number, t);
    if (rv != APIL_RV_OK)
        return rv;
    // Callers index the content without further checks and rely on this exact length.
    return t->length == length ? APIL_RV_OK : APIL_RV_MALFORMED;
}

// The null that stands for a relinquished value: type 0, nothing written.
APIL_RV decode_null_instead(uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    // The 1 is the single octet 0x00 that is_null has recognised. With a front and back of 0 the
    // cursor stays where it is, and decode_element uses the null type to refuse such an element.
    return finish_decode(dest, 0, 0, 1, PELORIX_DT_NULL, consumed, type);
}

// Writes a tag and a content of fixed octets.
APIL_RV write_fixed(ApilSource* src, uint32_t record, uint8_t tag, uint32_t number,
                    const uint8_t* content, uint32_t length, uint8_t* out, uint32_t capacity,
                    uint32_t* written) {
    // The source is only advanced here, by `record` octets. Reading and checking it is up to the
    // caller, and the record may differ in size from the content, as for a real.
    Output o(out, capacity);
    if (!o.tag(tag_word(tag, number), length) || !o.put(content, length))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, record, o, written);
}

APIL_RV decode_u32(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                   ApilCursor* dest, uint32_t number, int32_t code) {
    // Tested before the tag is read, since read_unsigned would refuse a null as the wrong type.
    if (is_null(in, avail))
        return decode_null_instead(consumed, type, dest);
    uint32_t value = 0, used = 0;
    const APIL_RV rv = read_unsigned(in, avail, number, &value, &used);
    if (rv != APIL_RV_OK)
        return rv;
    // Unsigned and enumerated values share this body and differ only in tag number and reported
    // type.
    return place_record(dest, &value, sizeof value, used, code, consumed, type);
}

APIL_RV encode_u32(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written, uint8_t tag,
                   uint32_t number) {
    uint32_t value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    if (!o.integer(value, tag_word(tag, number), false))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

// Sizes of rows whose null decodes to nothing.
uint32_t size_or_null(const uint8_t* in, uint32_t avail, uint32_t size) {
    // Has to agree with the decoders that accept a null, because list_sequence_size and the list
    // decoder reserve exactly this much room per element.
    return is_null(in, avail) ? 0 : size;
}

} // namespace

APIL_RV read_unsigned(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* value,
                      uint32_t* used) {
    Tag t;
    const APIL_RV rv = read_value_tag(in, avail, number, &t);
    if (rv != APIL_RV_OK)
        return rv;
    // An unsigned needs at least one octet, so an empty content is not read as 0.
    if (t.length == 0)
        return APIL_RV_MALFORMED;
    // The length decides and not the value: five octets are refused even if the leading ones are
    // zero.
    if (t.length > sizeof(uint32_t))
        return APIL_RV_OUT_OF_RANGE;
    // The value may be a field of a packed record.
    const uint32_t read = big_endian(t.content, t.length);
    std::memcpy(value, &read, sizeof read);
    *used = t.size;
    return APIL_RV_OK;
}

// The counterpart of read_unsigned for a caller that holds the value itself. There is no source
// record, so only `written` is reported.
APIL_RV write_unsigned(uint32_t value, uint32_t number, uint8_t* out, uint32_t capacity,
                       uint32_t* written, uint8_t tag) {
    Output o(out, capacity);
    if (!o.integer(value, tag_word(tag, number), false))
        return APIL_RV_TOO_SMALL;
    if (written != nullptr)
        *written = o.used;
    return APIL_RV_OK;
}

APIL_RV decode_null(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                    ApilCursor* dest) {
    Tag t;
    // A null with a context tag is accepted too, as long as its content is empty.
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_NULL, 0, &t);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_decode(dest, 0, 0, t.size, PELORIX_DT_NULL, consumed, type);
}

APIL_RV encode_null(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                    uint8_t tag) {
    // A null has no record, so the source is neither read nor advanced.
    return write_fixed(src, 0, tag, PLX_TAG_NULL, nullptr, 0, out, capacity, written);
}

uint32_t size_null(const uint8_t*, uint32_t) {
    return 0;
}

APIL_RV decode_boolean(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                       ApilCursor* dest) {
    Tag t;
    APIL_RV rv = read_value_tag(in, avail, PLX_TAG_BOOLEAN, &t);
    if (rv != APIL_RV_OK)
        return rv;
    uint8_t value;
    // With a context tag the value is one content octet, while an application tag holds it in its
    // low three bits and has no content. True is thus 0x11 as an application tag, and 0x12 is
    // malformed.
    if (is_context(t)) {
        if (t.length != 1 || t.content[0] > 1)
            return APIL_RV_MALFORMED;
        value = t.content[0];
    } else {
        if ((t.word & 0x07) > 1)
            return APIL_RV_MALFORMED;
        value = t.word & 0x01;
    }
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_BOOLEAN, consumed, type);
}

APIL_RV encode_boolean(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                       uint8_t tag) {
    uint8_t value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    // Any nonzero octet becomes 1. Other values would be refused by decode_boolean, and in the
    // application form they would end up in the length field.
    value = value != 0;
    if (tag != APIL_APPLICATION_TAG)
        return write_fixed(src, sizeof value, tag, PLX_TAG_BOOLEAN, &value, 1, out, capacity,
                           written);
    // The application boolean carries its value in the tag's length field.
    Output o(out, capacity);
    // The value is passed as the length, and no content may follow.
    if (!o.tag(tag_word(tag, PLX_TAG_BOOLEAN), value))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

uint32_t size_boolean(const uint8_t*, uint32_t) {
    return 1;
}

APIL_RV decode_unsigned(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                        ApilCursor* dest) {
    return decode_u32(in, avail, consumed, type, dest, PLX_TAG_UNSIGNED, PELORIX_DT_UNSIGNED);
}

APIL_RV encode_unsigned(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                        uint8_t tag) {
    return encode_u32(src, out, capacity, written, tag, PLX_TAG_UNSIGNED);
}

uint32_t size_unsigned(const uint8_t* in, uint32_t avail) {
    // Four octets, or none for a null, matching what decode_u32 writes.
    return size_or_null(in, avail, sizeof(uint32_t));
}

APIL_RV decode_enumerated(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                          ApilCursor* dest) {
    return decode_u32(in, avail, consumed, type, dest, PLX_TAG_ENUMERATED, PELORIX_DT_ENUMERATED);
}

APIL_RV encode_enumerated(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t tag) {
    return encode_u32(src, out, capacity, written, tag, PLX_TAG_ENUMERATED);
}

uint32_t size_enumerated(const uint8_t* in, uint32_t avail) {
    return size_or_null(in, avail, sizeof(uint32_t));
}

// A null is not accepted in place of a signed value, so size_signed can be constant.
APIL_RV decode_signed(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                      ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_value_tag(in, avail, PLX_TAG_SIGNED, &t);
    if (rv != APIL_RV_OK)
        return rv;
    if (t.length == 0)
        return APIL_RV_MALFORMED;
    if (t.length > sizeof(int32_t))
        return APIL_RV_OUT_OF_RANGE;
    uint32_t bits = big_endian(t.content, t.length);
    // Extends the sign of a short value: the single octet 0xFE becomes 0xFFFFFFFE, which is -2.
    // Four octets are left out because they need no extension and a shift by 32 is undefined.
    if (t.length < sizeof bits && (t.content[0] & 0x80))
        bits |= ~0u << (8 * t.length);
    const int32_t value = static_cast<int32_t>(bits);
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_SIGNED, consumed, type);
}

APIL_RV encode_signed(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                      uint8_t tag) {
    int32_t value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    // The bits are handed over unchanged, and the last argument tells the writer to treat them as
    // signed.
    if (!o.integer(static_cast<uint32_t>(value), tag_word(tag, PLX_TAG_SIGNED), true))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

uint32_t size_signed(const uint8_t*, uint32_t) {
    return sizeof(int32_t);
}

APIL_RV decode_real(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                    ApilCursor* dest) {
    // The null is caught before read_fixed, which would refuse its tag and length.
    if (is_null(in, avail))
        return decode_null_instead(consumed, type, dest);
    Tag t;
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_REAL, sizeof(float), &t);
    if (rv != APIL_RV_OK)
        return rv;
    const uint32_t bits = big_endian(t.content, sizeof(float));
    float single;
    std::memcpy(&single, &bits, sizeof single);
    // A real is four octets on the wire but a double in the record, which is why size_real gives
    // eight. Widening a single to a double loses nothing.
    const double value = single;
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_REAL, consumed, type);
}

APIL_RV encode_real(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                    uint8_t tag) {
    double value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    uint8_t content[sizeof(float)];
    // Packing comes before any output, so a value beyond the range of a single leaves the buffer
    // and the source untouched.
    if (!ApilPackReal(value, content))
        return APIL_RV_OUT_OF_RANGE;
    // The two sizes differ on purpose: the source advances by the eight octets of the double,
    // while four octets of content are written.
    return write_fixed(src, sizeof value, tag, PLX_TAG_REAL, content, sizeof content, out, capacity,
                       written);
}

uint32_t size_real(const uint8_t* in, uint32_t avail) {
    return size_or_null(in, avail, sizeof(double));
}

APIL_RV decode_double(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                      ApilCursor* dest) {
    if (is_null(in, avail))
        return decode_null_instead(consumed, type, dest);
    Tag t;
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_DOUBLE, sizeof(double), &t);
    if (rv != APIL_RV_OK)
        return rv;
    // The upper half is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
    // undefined.
    const uint64_t bits = (uint64_t{big_endian(t.content, 4)} << 32) | big_endian(t.content + 4, 4);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_DOUBLE, consumed, type);
}

APIL_RV encode_double(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                      uint8_t tag) {
    double value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    uint8_t content[sizeof value];
    // Packing a double cannot fail, so there is no range check as in encode_real.
    ApilPackDouble(value, content);
    return write_fixed(src, sizeof value, tag, PLX_TAG_DOUBLE, content, sizeof content, out,
                       capacity, written);
}

uint32_t size_double(const uint8_t* in, uint32_t avail) {
    return size_or_null(in, avail, sizeof(double));
}

APIL_RV decode_bit_string(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                          ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_value_tag(in, avail, PLX_TAG_BIT_STRING, &t);
    if (rv != APIL_RV_OK)
        return rv;
    // The first content octet gives the number of unused bits, so even a string without bits has
    // one octet.
    if (t.length == 0)
        return APIL_RV_MALFORMED;
    const uint32_t octets = t.length - 1;
    const uint8_t unused = t.content[0];
    // Guards the copy into value.Bits below.
    if (octets > PELORIX_BIT_STRING_OCTETS)
        return APIL_RV_OUT_OF_RANGE;
    // At most seven bits of the last octet can be unused. Without data octets the number must be
    // 0, or the subtraction for BitCount would wrap.
    if (unused > 7 || (octets == 0 && unused != 0))
        return APIL_RV_MALFORMED;
    PELORIX_BIT_STRING value{};
    // With one data octet and 5 unused bits, BitCount is 8 - 5 = 3.
    value.BitCount = 8 * octets - unused;
    std::memcpy(value.Bits, t.content + 1, octets);
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_BIT_STRING, consumed, type);
}

APIL_RV encode_bit_string(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t tag) {
    PELORIX_BIT_STRING value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    if (value.BitCount == 0 || value.BitCount > PELORIX_BIT_STRING_MAX_BITS)
        return APIL_RV_OUT_OF_RANGE;
    // Rounds up to whole octets: 3 bits need (3 + 7) / 8 = 1 octet, of which 8 - 3 = 5 bits are
    // unused.
    const uint32_t octets = (value.BitCount + 7) / 8;
    Output o(out, capacity);
    // The length includes the leading octet for the unused bits.
    if (!o.tag(tag_word(tag, PLX_TAG_BIT_STRING), octets + 1) ||
        !o.put(static_cast<uint8_t>(8 * octets - value.BitCount)) || !o.put(value.Bits, octets))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

uint32_t size_bit_string(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_BIT_STRING);
}

APIL_RV decode_date(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                    ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_DATE, 4, &t);
    if (rv != APIL_RV_OK)
        return rv;
    const uint8_t* c = t.content;
    PELORIX_DATE value{};
    // 255 is tested before the base is added, as it would otherwise come out as the year 2155.
    value.Year = c[0] == kApilUnspecified ? kAnyYear : static_cast<WORD>(c[0] + kYearBase);
    value.Month = c[1] == kApilUnspecified ? 0 : c[1];
    // The day of the month keeps 255 for unspecified, unlike month and day of week, which turn it
    // into 0. encode_date passes a different `none` for it accordingly.
    value.DayOfMonth = c[2];
    value.DayOfWeek = c[3] == kApilUnspecified ? 0 : c[3];
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_DATE, consumed, type);
}

namespace {

// A date field: `none` written as 255, values from `low` to `high` as they
// are.
bool date_octet(uint32_t value, uint32_t none, uint32_t low, uint32_t high, uint8_t* octet) {
    // `none` is tested before the range because it may lie outside it, as 255 does for a day of
    // the month that ends at 32.
    if (value == none)
        *octet = kApilUnspecified;
    else if (value >= low && value <= high)
        *octet = static_cast<uint8_t>(value);
    else
        return false;
    return true;
}

} // namespace

APIL_RV encode_date(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                    uint8_t tag) {
    PELORIX_DATE value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    uint8_t c[4];
    // Years 1900 to 2154 give the offsets 0 to 254. 2155 is refused, since its offset 255 would
    // read back as unspecified.
    if (value.Year == kAnyYear)
        c[0] = kApilUnspecified;
    else if (value.Year >= kYearBase && value.Year < kYearBase + kApilUnspecified)
        c[0] = static_cast<uint8_t>(value.Year - kYearBase);
    else
        return APIL_RV_OUT_OF_RANGE;
    // Month and day go up to 14 and 32, beyond the calendar, so these limits must not be tightened
    // to 12 and 31.
    if (!date_octet(value.Month, 0, 1, 14, &c[1]) ||
        !date_octet(value.DayOfMonth, kApilUnspecified, 1, 32, &c[2]) ||
        !date_octet(value.DayOfWeek, 0, 1, 7, &c[3]))
        return APIL_RV_OUT_OF_RANGE;
    return write_fixed(src, sizeof value, tag, PLX_TAG_DATE, c, sizeof c, out, capacity, written);
}

uint32_t size_date(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_DATE);
}

APIL_RV decode_time(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                    ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_TIME, 4, &t);
    if (rv != APIL_RV_OK)
        return rv;
    // The four octets are copied in wire order, and 255 stays 255 in the record, which is the form
    // encode_time expects.
    const PELORIX_TIME value{t.content[0], t.content[1], t.content[2], t.content[3]};
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_TIME, consumed, type);
}

APIL_RV encode_time(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                    uint8_t tag) {
    PELORIX_TIME value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    const uint8_t c[4] = {value.Hour, value.Minute, value.Second, value.Hundredths};
    // The limits are exclusive: hour 23 passes and 24 does not. Each field may be 255
    // independently of the others.
    const uint8_t limits[4] = {24, 60, 60, 100};
    for (int i = 0; i < 4; ++i)
        if (c[i] >= limits[i] && c[i] != kApilUnspecified)
            return APIL_RV_OUT_OF_RANGE;
    return write_fixed(src, sizeof value, tag, PLX_TAG_TIME, c, sizeof c, out, capacity, written);
}

uint32_t size_time(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_TIME);
}

APIL_RV decode_object_id(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                         ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_fixed(in, avail, PLX_TAG_OBJECT_IDENTIFIER, 4, &t);
    if (rv != APIL_RV_OK)
        return rv;
    const uint32_t packed = big_endian(t.content, 4);
    // PELORIX_MAX_INSTANCE serves as the mask for the lower 22 bits. The packed value 0x02000005
    // gives type 8 and instance 5.
    const PELORIX_OBJECT_ID value{packed >> kInstanceBits, packed & PELORIX_MAX_INSTANCE};
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_OBJECT_ID, consumed, type);
}

// A type or instance wider than its field would spill into the other.
APIL_RV encode_object_id(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                         uint8_t tag) {
    PELORIX_OBJECT_ID value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    // The type has 32 - 22 = 10 bits, so 1023 is the largest that passes.
    if (value.Type >= (1u << (32 - kInstanceBits)) || value.InstNum > PELORIX_MAX_INSTANCE)
        return APIL_RV_OUT_OF_RANGE;
    uint8_t c[4];
    put_big_endian(c, (value.Type << kInstanceBits) | value.InstNum, sizeof c);
    return write_fixed(src, sizeof value, tag, PLX_TAG_OBJECT_IDENTIFIER, c, sizeof c, out,
                       capacity, written);
}

uint32_t size_object_id(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_OBJECT_ID);
}

// Leaves the cursor and the result places untouched, so the caller learns nothing but the return
// code.
APIL_RV decode_unsupported(const uint8_t*, uint32_t, uint32_t*, int32_t*, ApilCursor*) {
    return APIL_RV_NOT_SUPPORTED;
}

APIL_RV encode_unsupported(ApilSource*, uint8_t*, uint32_t, uint32_t*, uint8_t) {
    return APIL_RV_NOT_SUPPORTED;
}

uint32_t size_none(const uint8_t*, uint32_t) {
    return 0;
}

} // namespace apil

// Infinities and not-a-number keep their meaning; a finite value beyond the
// largest finite single cannot be carried.
BOOLEAN ApilPackReal(double value, uint8_t out[4]) {
    uint32_t bits;
    // Comparisons with not-a-number are false, so without this test it would reach the cast.
    // Whatever its payload, it is written as one fixed pattern.
    if (std::isnan(value)) {
        bits = 0x7FFFFFFFu;
    } else if (std::isinf(value)) {
        // Infinities are handled before the range test, which would refuse them for being larger
        // than FLT_MAX.
        bits = value > 0 ? 0x7F800000u : 0xFF800000u;
    } else if (std::fabs(value) > FLT_MAX) {
        // `out` is not written in this case, so the caller must test the result before using it.
        return FALSE;
    } else {
        // The value is rounded to single precision, so 0.1 does not come back as exactly the same
        // double.
        const float single = static_cast<float>(value);
        std::memcpy(&bits, &single, sizeof bits);
    }
    apil::put_big_endian(out, bits, sizeof bits);
    return TRUE;
}

void ApilPackDouble(double value, uint8_t out[8]) {
    uint64_t bits;
    // As in ApilPackReal, not-a-number becomes one fixed pattern. Infinities need no case of their
    // own, since their bits are copied as they are.
    if (std::isnan(value))
        bits = 0x7FFFFFFFFFFFFFFFull;
    else
        std::memcpy(&bits, &value, sizeof bits);
    apil::put_big_endian(out, bits, sizeof bits);
}
