/*
 * Converts text between UTF-8 and UTF-16LE without failing on malformed input. Going to UTF-16,
 * sequence_length judges each position and an octet it refuses is escaped as a single unit in the
 * low surrogate range; going back, such units turn into the raw octet again. The two directions
 * must agree on escape_base and on keep_surrogates for the round trip to hold.
 */
#include "utf16.h"

namespace plxreg {
namespace {

constexpr char32_t escape_base = 0xDC00;
constexpr char32_t replacement = 0xFFFD;

// Length of the UTF-8 sequence that starts at text[i], 0 when it is invalid
// (a surrogate's form too, unless it is to be kept).
size_t sequence_length(std::string_view text, size_t i, char32_t& code, bool keep_surrogates) {
    // The cast keeps octets from 0x80 up from turning negative where char is signed.
    auto at = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
    uint8_t lead = at(0);
    size_t len;
    if (lead < 0x80) {
        code = lead;
        // On return 0 code may hold a partial result, so callers look at it only when the length
        // is not 0.
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 only codes
        // past U+10FFFF, so neither range is accepted.
        len = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to text[i + len - 1].
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((at(k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(k) & 0x3F);
    }
    // A code written longer than needed is refused: E0 80 80 decodes to 0, which is below 0x800.
    bool overlong = (len == 3 && code < 0x800) || (len == 4 && code < 0x10000);
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || (surrogate && !keep_surrogates) || code > 0x10FFFF)
        return 0;
    return len;
}

void put_unit(std::vector<uint8_t>& out, char16_t unit) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
}

void put_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::vector<uint8_t> utf8_to_utf16le(std::string_view text, bool keep_surrogates) {
    std::vector<uint8_t> out;
    // Each input octet yields at most one two-octet unit, so this is an upper bound.
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        size_t len = sequence_length(text, i, code, keep_surrogates);
        if (len == 0) {
            // Only one octet is escaped before trying again at the next, so valid text after a bad
            // octet is still recognised. FF becomes U+DCFF.
            put_unit(out, static_cast<char16_t>(escape_base + static_cast<uint8_t>(text[i])));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            code -= 0x10000;
            put_unit(out, static_cast<char16_t>(0xD800 + (code >> 10)));
            put_unit(out, static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            put_unit(out, static_cast<char16_t>(code));
        }
        i += len;
    }
    return out;
}

std::string utf16le_to_utf8(const uint8_t* octets, size_t size, bool keep_surrogates) {
    size_t units = size / 2;
    auto unit = [&](size_t k) {
        return static_cast<char16_t>(octets[2 * k] | (octets[2 * k + 1] << 8));
    };
    std::string out;
    out.reserve(units);
    for (size_t k = 0; k < units; ++k) {
        char16_t u = unit(k);
        // Pairs are tested before escapes because a pair's second half may lie in the escape
        // range: D83D DC80 is the one character U+1F480, not an escaped octet.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF) {
            put_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= escape_base + 0x80 && u <= escape_base + 0xFF) {
            out += static_cast<char>(u - escape_base);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Kept, D800 is written as ED A0 80, which sequence_length accepts again only with
            // keep_surrogates.
            put_utf8(out, keep_surrogates ? u : replacement);
        } else {
            put_utf8(out, u);
        }
    }
    return out;
}

} // namespace plxreg
