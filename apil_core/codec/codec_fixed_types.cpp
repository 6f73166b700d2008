// Constructed types of fixed size whose fields do not map one to one onto
// tagged values: the network address of a recipient, the week-n-day and the
// priority-array item.
#include "codec_io.h"
#include "codec_primitives.h"
#include "codec_types.h"
#include "value_classes.h"

#include <cstring>

namespace apil {

namespace {

// The largest number the 16-bit NetworkNumber can hold, so the cast in decode_address drops no
// bits.
constexpr uint32_t kMaxNetwork = 0xFFFF;
constexpr uint32_t kWeekNDayOctets = 3;
// An unspecified week is all ones in the record, whereas Month and Day use 0 for the same purpose.
constexpr uint32_t kAnyWeek = 0xFFFFFFFFu;

// A week-n-day octet: `none` stands for 255, values from 1 to `high` as
// they are.
bool week_octet(uint32_t value, uint32_t none, uint32_t high, uint8_t* octet) {
    if (value == none)
        *octet = kApilUnspecified;
    else if (value >= 1 && value <= high)
        *octet = static_cast<uint8_t>(value);
    else
        return false;
    return true;
}

// The inverse of week_octet: 255 becomes `none`, while 0 and values above `high` fail and leave
// `value` unset.
bool week_field(uint8_t octet, uint32_t none, uint32_t high, DWORD* value) {
    if (octet == kApilUnspecified)
        *value = none;
    else if (octet >= 1 && octet <= high)
        *value = octet;
    else
        return false;
    return true;
}

// The data types a priority-array item can hold within its 8 value octets.
bool fits_priority_item(uint8_t first) {
    // The tag number sits in the upper four bits of the first octet. Tags not listed, such as
    // dates and bit strings, fall to the default.
    switch (first >> 4) {
    case PLX_TAG_NULL:
    case PLX_TAG_BOOLEAN:
    case PLX_TAG_UNSIGNED:
    case PLX_TAG_SIGNED:
    case PLX_TAG_REAL:
    case PLX_TAG_DOUBLE:
    case PLX_TAG_ENUMERATED:
    case PLX_TAG_TIME:
    case PLX_TAG_OBJECT_IDENTIFIER:
        return true;
    default:
        return false;
    }
}

} // namespace

// The address of a recipient or an address binding: network number
// (0 for the local network) and MAC address, both application-tagged.
APIL_RV decode_address(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                       ApilCursor* dest) {
    Tag net, mac;
    // read_unsigned below also lets a context tag through, so the stricter check for an
    // application tag has to be made here first.
    APIL_RV rv = read_application_tag(in, avail, PLX_TAG_UNSIGNED, &net);
    if (rv != APIL_RV_OK)
        return rv;
    uint32_t network = 0, used = 0;
    rv = read_unsigned(in, avail, PLX_TAG_UNSIGNED, &network, &used);
    // The MAC address starts right behind the network number, so both the pointer and the
    // remaining length move by `used`.
    if (rv == APIL_RV_OK)
        rv = read_application_tag(in + used, avail - used, PLX_TAG_OCTET_STRING, &mac);
    if (rv != APIL_RV_OK)
        return rv;
    // The MAC length is tested before the copy below, which would otherwise run past address.MAC.
    // Network 65535 passes, 65536 does not.
    if (network > kMaxNetwork || mac.length > PELORIX_MAC_SIZE)
        return APIL_RV_OUT_OF_RANGE;
    PELORIX_ADDRESS address{};
    // Remote is not on the wire but derived: network 0 gives a local address, network 5 a remote
    // one.
    address.Remote = network != 0;
    address.NetworkNumber = static_cast<WORD>(network);
    std::memcpy(address.MAC, mac.content, mac.length);
    address.MACLength = mac.length;
    return place_record(dest, &address, sizeof address, used + mac.size, kNetworkAddress, consumed,
                        type);
}

APIL_RV encode_address(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                       uint8_t) {
    PELORIX_ADDRESS address;
    if (!take_record(src, &address))
        return APIL_RV_SOURCE_SHORT;
    // MACLength comes from the caller's record, and a larger value would make the put below read
    // past address.MAC.
    if (address.MACLength > PELORIX_MAC_SIZE)
        return APIL_RV_OUT_OF_RANGE;
    // For a local address the record's NetworkNumber is ignored and 0 is written, which
    // decode_address turns back into Remote being false.
    const uint32_t network = address.Remote ? address.NetworkNumber : 0;
    Output o(out, capacity);
    // The operands run left to right and stop at the first that does not fit. Octets may then
    // already be in `out`, but `written` and the source stay as they were.
    if (!o.integer(network, IO_TAG_UNSIGNED, false) ||
        !o.tag(IO_TAG_OCTET_STRING, address.MACLength) || !o.put(address.MAC, address.MACLength))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof address, o, written);
}

uint32_t size_address(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_ADDRESS);
}

APIL_RV decode_week_n_day(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                          ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_value_tag(in, avail, PLX_TAG_OCTET_STRING, &t);
    if (rv != APIL_RV_OK)
        return rv;
    // The three content octets are indexed below without further checks, so the length must be
    // exact.
    if (t.length != kWeekNDayOctets)
        return APIL_RV_MALFORMED;
    PELORIX_WEEK_N_DAY value;
    // Octets 255, 2, 3 give Month 0, Week 2 and Day 3. The limits 14, 6 and 7 must match those in
    // encode_week_n_day, or a decoded value could not be encoded again.
    if (!week_field(t.content[0], 0, 14, &value.Month) ||
        !week_field(t.content[1], kAnyWeek, 6, &value.Week) ||
        !week_field(t.content[2], 0, 7, &value.Day))
        return APIL_RV_OUT_OF_RANGE;
    return place_record(dest, &value, sizeof value, t.size, PELORIX_DT_WEEK_N_DAY, consumed, type);
}

APIL_RV encode_week_n_day(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t tag) {
    PELORIX_WEEK_N_DAY value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    uint8_t c[kWeekNDayOctets];
    // The fields are checked before an Output exists, so a value out of range leaves the output
    // buffer untouched.
    if (!week_octet(value.Month, 0, 14, &c[0]) || !week_octet(value.Week, kAnyWeek, 6, &c[1]) ||
        !week_octet(value.Day, 0, 7, &c[2]))
        return APIL_RV_OUT_OF_RANGE;
    Output o(out, capacity);
    if (!o.tag(tag_word(tag, PLX_TAG_OCTET_STRING), sizeof c) || !o.put(c, sizeof c))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

uint32_t size_week_n_day(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_WEEK_N_DAY);
}

// An item holds the type of its value and the value; types whose records do
// not fit the item's 8 value octets are refused rather than overflow it.
APIL_RV decode_priority_item(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                             ApilCursor* dest) {
    // The first octet is looked at before a tag reader has checked the input, so empty or null
    // input has to be caught here.
    if (avail == 0 || in == nullptr)
        return APIL_RV_MALFORMED;
    // A context tag is an encoding error here, while an application tag of another type is a valid
    // value the item cannot hold.
    if (!fits_priority_item(in[0]))
        return (in[0] & IO_TAG_CONTEXT) ? APIL_RV_MALFORMED : APIL_RV_OUT_OF_RANGE;
    // Zeroed so that value octets the held type does not use are defined when the whole item is
    // copied out.
    PELORIX_PRI_ARRAY_ITEM item{};
    // The cursor spans just the item's value octets. As its room is not 0, the value is really
    // decoded even when `dest` only measures.
    ApilCursor value{item.Value.Octets, sizeof item.Value};
    int32_t held = 0;
    uint32_t used = 0;
    // Consumed octets and type go to locals, so the caller's places are set only once the whole
    // item has been placed.
    const APIL_RV rv = decode_any_primitive(in, avail, &used, &held, &value);
    if (rv != APIL_RV_OK)
        return rv;
    item.Tag = static_cast<DWORD>(held);
    return place_record(dest, &item, sizeof item, used, PELORIX_DT_PRI_ARRAY, consumed, type);
}

APIL_RV encode_priority_item(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                             uint8_t) {
    PELORIX_PRI_ARRAY_ITEM item;
    if (!take_record(src, &item))
        return APIL_RV_SOURCE_SHORT;
    const int32_t held = static_cast<int32_t>(item.Tag);
    if (held != PELORIX_DT_NULL && held != PELORIX_DT_UNSIGNED && held != PELORIX_DT_REAL &&
        held != PELORIX_DT_ENUMERATED)
        return APIL_RV_SOURCE_SHORT;
    // The inner encoder advances this local source. The caller's source moves once, by the whole
    // item, in finish_encode.
    ApilSource value{item.Value.Octets, sizeof item.Value};
    Output o(out, capacity);
    const APIL_RV rv = o.run(ApilFindDatatype(held)->encode, &value, APIL_APPLICATION_TAG);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, sizeof item, o, written);
}

uint32_t size_priority_item(const uint8_t*, uint32_t) {
    return sizeof(PELORIX_PRI_ARRAY_ITEM);
}

// An unsigned held in one octet, as the priority of a special event.
APIL_RV decode_unsigned8(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                         ApilCursor* dest) {
    // No null is accepted in place of the value, unlike in decode_unsigned.
    uint32_t value = 0, used = 0;
    const APIL_RV rv = read_unsigned(in, avail, PLX_TAG_UNSIGNED, &value, &used);
    if (rv != APIL_RV_OK)
        return rv;
    if (value > UINT8_MAX)
        return APIL_RV_OUT_OF_RANGE;
    const uint8_t octet = static_cast<uint8_t>(value);
    // The type reported is the plain unsigned although the record is one octet, so its size comes
    // from size_unsigned8 and not from size_unsigned.
    return place_record(dest, &octet, sizeof octet, used, PELORIX_DT_UNSIGNED, consumed, type);
}

APIL_RV encode_unsigned8(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                         uint8_t tag) {
    uint8_t octet;
    if (!take_record(src, &octet))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    if (!o.integer(octet, tag_word(tag, PLX_TAG_UNSIGNED), false))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof octet, o, written);
}

uint32_t size_unsigned8(const uint8_t*, uint32_t) {
    return sizeof(uint8_t);
}

} // namespace apil
