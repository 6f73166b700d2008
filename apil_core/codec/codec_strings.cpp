// Octet strings and character strings after clauses 20.2.8 and 20.2.9 of
// ANSI/ASHRAE 135. A decoded text of the sets 0, 2, 3, 4 and 5 lies inline
// with a zero unit behind it; DBCS text and the octets of an octet string lie
// at the end of the destination behind their records.
#include "codec_io.h"
#include "codec_primitives.h"

#include <cstring>

namespace apil {

namespace {

// Converts octet strings and character strings between their tagged wire form and the records or
// inline text that callers hold. Decoding reads the tag, derives the layout from the set octet and
// the length, checks the room, writes the data and lets finish_decode settle the cursor and the
// results. Encoding finds the length of the source first, writes tag, header and units through an
// Output, and then has finish_encode account for the source consumed. The character set table
// drives both directions, so unit widths and header sizes are stated once.
constexpr uint32_t kSetCount = 6;
constexpr uint8_t kLeadOctet = 0x80;

// How the text of each character set is held when decoded: the data-type
// code, the width of one unit, and the octets of the set header (the set
// octet and, for DBCS, the code page).
struct CharacterSet {
    int32_t code;
    uint32_t unit;
    uint32_t header;
};

// Indexed by the set octet from the wire, so the order of the entries is the set numbering 0 to 5
// and must not change. DBCS alone has a header of three octets: the set and a two-octet code page.
constexpr CharacterSet kSets[kSetCount] = {
    {PELORIX_DT_STRING, 1, 1},          {PELORIX_DT_STRING_DBCS, 1, 3},
    {PELORIX_DT_STRING_JISC6226, 1, 1}, {PELORIX_DT_STRING_UCS4, 4, 1},
    {PELORIX_DT_STRING_UCS2, 2, 1},     {PELORIX_DT_STRING_88591, 1, 1},
};

// The decoded form of one encoded string: its set, its units, and the
// octets it takes at the front and at the end of a destination.
struct StringLayout {
    uint32_t set;
    uint32_t units;
    uint32_t front;
    uint32_t back;
};

// Works out the decoded size without touching a destination. Five content octets in UCS-2 are one
// header octet and 4 / 2 = 2 units, so front is (2 + 1) * 2 = 6 and back is 0. Seven octets in
// DBCS are three header octets and four units, so back is 5 and front is the record size.
APIL_RV string_layout(const Tag& t, StringLayout* l) {
    // Even an empty text carries its set octet, so no content at all is malformed and content[0]
    // must not be read.
    if (t.length == 0)
        return APIL_RV_MALFORMED;
    l->set = t.content[0];
    if (l->set >= kSetCount)
        return APIL_RV_NOT_SUPPORTED;
    const CharacterSet& cs = kSets[l->set];
    // The header test comes first because the subtraction is unsigned and would wrap. A remainder
    // means a split unit: four content octets in UCS-2 leave 3, which two does not divide.
    if (t.length < cs.header || (t.length - cs.header) % cs.unit != 0)
        return APIL_RV_MALFORMED;
    l->units = (t.length - cs.header) / cs.unit;
    if (l->set == PELORIX_CHARSET_DBCS) {
        l->front = sizeof(PELORIX_DBCS_STRING);
        l->back = l->units + 1;
    } else {
        l->front = (l->units + 1) * cs.unit;
        l->back = 0;
    }
    return APIL_RV_OK;
}

// Writes the units of the text, big-endian on the wire, as native units
// followed by a zero unit.
void put_units(uint8_t* to, const uint8_t* from, uint32_t units, uint32_t width) {
    // Each unit is gathered with the most significant octet first, so 0x00 0x41 becomes 0x0041
    // whatever the byte order of the host.
    for (uint32_t i = 0; i < units; ++i, from += width, to += width) {
        uint32_t unit = 0;
        for (uint32_t k = 0; k < width; ++k)
            unit = (unit << 8) | from[k];
        // The copy goes through memcpy because an inline text may start at an address that is not
        // aligned for its unit.
        if (width == sizeof(char32_t)) {
            const char32_t u = unit;
            std::memcpy(to, &u, width);
        } else if (width == sizeof(char16_t)) {
            const char16_t u = static_cast<char16_t>(unit);
            std::memcpy(to, &u, width);
        } else {
            *to = static_cast<uint8_t>(unit);
        }
    }
    // The loop has moved the pointer past the last unit, so the zero unit lands right behind the
    // text. An empty text skips the loop and consists of this unit alone.
    std::memset(to, 0, width);
}

APIL_RV decode_text(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                    uint32_t* set, ApilCursor* dest) {
    Tag t;
    StringLayout l;
    APIL_RV rv = read_value_tag(in, avail, PLX_TAG_CHARACTER_STRING, &t);
    if (rv == APIL_RV_OK)
        rv = string_layout(t, &l);
    if (rv != APIL_RV_OK)
        return rv;
    const CharacterSet& cs = kSets[l.set];
    // Reported before the room is checked, so a caller that gets APIL_RV_TOO_SMALL still learns
    // the set.
    if (set != nullptr)
        *set = l.set;
    if (!measuring(dest)) {
        if (dest->avail < l.front + l.back)
            return APIL_RV_TOO_SMALL;
        const uint8_t* text = t.content + cs.header;
        if (l.set == PELORIX_CHARSET_DBCS) {
            // The text is placed first because the record needs its address. That pointer refers
            // into the destination buffer, so the record is valid only as long as the buffer is.
            uint8_t* body = body_at_end(dest, l.back);
            put_units(body, text, l.units, 1);
            const PELORIX_DBCS_STRING record{static_cast<WORD>(t.content[1] << 8 | t.content[2]),
                                             reinterpret_cast<const char*>(body)};
            std::memcpy(dest->next, &record, sizeof record);
        } else {
            put_units(dest->next, text, l.units, cs.unit);
        }
    }
    return finish_decode(dest, l.front, l.back, t.size, cs.code, consumed, type);
}

// Writes the tag, the set header and the units of a text.
APIL_RV write_text(Output& o, uint8_t tag, uint32_t set, WORD code_page, const uint8_t* units,
                   uint32_t count) {
    const CharacterSet& cs = kSets[set];
    // All three octets are prepared, but only cs.header of them are written; the code page is
    // therefore dropped for the sets with a one-octet header.
    uint8_t header[3] = {static_cast<uint8_t>(set), static_cast<uint8_t>(code_page >> 8),
                         static_cast<uint8_t>(code_page)};
    // The tag length covers header and text: two UCS-2 units give 1 + 2 * 2 = 5. The terminating
    // zero unit is not sent.
    if (!o.tag(tag_word(tag, PLX_TAG_CHARACTER_STRING), cs.header + count * cs.unit) ||
        !o.put(header, cs.header))
        return APIL_RV_TOO_SMALL;
    for (uint32_t i = 0; i < count; ++i, units += cs.unit) {
        uint32_t unit = *units;
        if (cs.unit == sizeof(char32_t)) {
            char32_t u;
            std::memcpy(&u, units, sizeof u);
            unit = u;
        } else if (cs.unit == sizeof(char16_t)) {
            char16_t u;
            std::memcpy(&u, units, sizeof u);
            unit = u;
        }
        // Counts the shift down from the top octet, so 0x0041 goes out as 0x00 0x41, the reverse
        // of put_units.
        for (uint32_t k = cs.unit; k-- > 0;)
            if (!o.put(static_cast<uint8_t>(unit >> (8 * k))))
                return APIL_RV_TOO_SMALL;
    }
    return APIL_RV_OK;
}

// Counts the units before the zero unit that ends an inline text; the zero
// unit must lie inside the source.
bool inline_units(const ApilSource* src, uint32_t width, uint32_t* count) {
    if (src->next == nullptr)
        return false;
    // Steps by whole units, so a zero octet inside a unit doesn't end the text: with width 2, a
    // unit of 0x0041 has one zero octet and is still counted. A trailing fragment shorter than a
    // unit is never examined.
    for (uint32_t at = 0; at + width <= src->avail; at += width) {
        bool zero = true;
        for (uint32_t k = 0; k < width; ++k)
            zero = zero && src->next[at + k] == 0;
        if (zero) {
            *count = at / width;
            return true;
        }
    }
    return false;
}

APIL_RV encode_inline(uint32_t set, ApilSource* src, uint8_t* out, uint32_t capacity,
                      uint32_t* written, uint8_t tag) {
    const uint32_t width = kSets[set].unit;
    uint32_t count;
    if (!inline_units(src, width, &count))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    const APIL_RV rv = write_text(o, tag, set, 0, src->next, count);
    if (rv != APIL_RV_OK)
        return rv;
    // The terminator is counted as consumed although it isn't sent, so that the next inline text
    // of a run starts right behind it.
    return finish_encode(src, (count + 1) * width, o, written);
}

// Octets of a DBCS text before its NUL: a lead octet takes the next octet
// with it, and a lead octet just before the NUL leaves the text incomplete.
bool dbcs_length(const char* text, uint32_t* length) {
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = 0;
    while (t[n] != 0) {
        // The octet after a lead octet is skipped without being tested as a lead octet itself. For
        // 0x88 0x90 0x41 0x00 the pair counts two and the single octet one, giving 3; for 0x88
        // 0x00 the result is false.
        if (t[n] & kLeadOctet) {
            if (t[n + 1] == 0)
                return false;
            ++n;
        }
        ++n;
    }
    *length = n;
    return true;
}

} // namespace

APIL_RV decode_octet_string(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                            ApilCursor* dest) {
    Tag t;
    const APIL_RV rv = read_value_tag(in, avail, PLX_TAG_OCTET_STRING, &t);
    if (rv != APIL_RV_OK)
        return rv;
    constexpr uint32_t front = sizeof(PELORIX_OCTET_STRING);
    if (!measuring(dest)) {
        // Compared in two steps because front + t.length could wrap in 32 bits; the subtraction is
        // reached only when the record fits.
        if (dest->avail < front || dest->avail - front < t.length)
            return APIL_RV_TOO_SMALL;
        uint8_t* body = body_at_end(dest, t.length);
        if (t.length > 0)
            std::memcpy(body, t.content, t.length);
        // Both counts are set to the decoded length, so the record can be passed back to
        // encode_octet_string, which requires BufferSize to be at least Count.
        const PELORIX_OCTET_STRING record{body, t.length, t.length};
        std::memcpy(dest->next, &record, sizeof record);
    }
    return finish_decode(dest, front, t.length, t.size, PELORIX_DT_OCTET_STRING, consumed, type);
}

APIL_RV encode_octet_string(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                            uint8_t tag) {
    PELORIX_OCTET_STRING value;
    // A null buffer is accepted only with a size of zero, and Count can't exceed that size, so
    // nothing is then read through the pointer.
    if (!take_record(src, &value) || value.BufferSize < value.Count ||
        (value.Buffer == nullptr && value.BufferSize != 0))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    if (!o.tag(tag_word(tag, PLX_TAG_OCTET_STRING), value.Count) ||
        !o.put(value.Buffer, value.Count))
        return APIL_RV_TOO_SMALL;
    // Only the record is consumed from the source; the octets lie wherever Buffer points and don't
    // count.
    return finish_encode(src, sizeof value, o, written);
}

// Zero means unreadable input. A readable empty octet string still needs its record, so it never
// gives zero.
uint32_t size_octet_string(const uint8_t* in, uint32_t avail) {
    Tag t;
    if (read_value_tag(in, avail, PLX_TAG_OCTET_STRING, &t) != APIL_RV_OK)
        return 0;
    return sizeof(PELORIX_OCTET_STRING) + t.length;
}

APIL_RV decode_string(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                      ApilCursor* dest) {
    return decode_text(in, avail, consumed, type, nullptr, dest);
}

APIL_RV encode_string(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                      uint8_t tag) {
    return encode_inline(PELORIX_CHARSET_ANSI, src, out, capacity, written, tag);
}

// Gives the same front plus back that decode_text demands as room, or zero when the tag or the
// layout is refused.
uint32_t size_string(const uint8_t* in, uint32_t avail) {
    Tag t;
    StringLayout l;
    if (read_value_tag(in, avail, PLX_TAG_CHARACTER_STRING, &t) != APIL_RV_OK ||
        string_layout(t, &l) != APIL_RV_OK)
        return 0;
    return l.front + l.back;
}

// The source is a record with a pointer, not inline text. A missing record gives
// APIL_RV_SOURCE_SHORT, while a null pointer or a text that ends in a lead octet gives
// APIL_RV_INVALID_ARGUMENT.
APIL_RV encode_string_dbcs(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag) {
    PELORIX_DBCS_STRING value;
    if (!take_record(src, &value))
        return APIL_RV_SOURCE_SHORT;
    uint32_t length;
    if (value.String == nullptr || !dbcs_length(value.String, &length))
        return APIL_RV_INVALID_ARGUMENT;
    Output o(out, capacity);
    const APIL_RV rv = write_text(o, tag, PELORIX_CHARSET_DBCS, value.CodePage,
                                  reinterpret_cast<const uint8_t*>(value.String), length);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_encode(src, sizeof value, o, written);
}

APIL_RV encode_string_jis(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t tag) {
    return encode_inline(PELORIX_CHARSET_JISC6226, src, out, capacity, written, tag);
}

APIL_RV encode_string_ucs4(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag) {
    return encode_inline(PELORIX_CHARSET_UCS4, src, out, capacity, written, tag);
}

APIL_RV encode_string_ucs2(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag) {
    return encode_inline(PELORIX_CHARSET_UCS2, src, out, capacity, written, tag);
}

APIL_RV encode_string_8859(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag) {
    return encode_inline(PELORIX_CHARSET_88591, src, out, capacity, written, tag);
}

} // namespace apil

// Hands back the set number from the wire in place of a datatype code, which is why the type
// argument is null.
APIL_RV ApilDecodeStringOfAnySet(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                                 uint32_t* set, ApilCursor* dest) {
    return apil::decode_text(in, avail, consumed, nullptr, set, dest);
}

APIL_RV ApilEncodeStringOfSet(uint32_t set, ApilSource* src, uint8_t* out, uint32_t capacity,
                              uint32_t* written, uint8_t tag) {
    // DBCS is split off first because its source is a record and not inline text. The range check
    // below must precede encode_inline, which indexes the set table without testing.
    if (set == PELORIX_CHARSET_DBCS)
        return apil::encode_string_dbcs(src, out, capacity, written, tag);
    if (set >= apil::kSetCount)
        return APIL_RV_INVALID_ARGUMENT;
    return apil::encode_inline(set, src, out, capacity, written, tag);
}
