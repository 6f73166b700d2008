// Character strings of the six character sets. Plain characters are copied,
// others are shown as escapes "\xAB" ("\0" for a zero byte); each character
// or escape is a piece of its own. No walk reads past the bytes it is given.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "record_writers.h"

namespace brxlink {

namespace {

constexpr uint8_t kHighBit = 0x80;
constexpr uint8_t kEscape = 0x1B;
// Both shift sequences must keep the same length: starts_with accepts only arrays of three bytes,
// and WriteJisString binds one reference to either of them.
constexpr uint8_t kToDoubleByte[] = {kEscape, 0x24, 0x40};
constexpr uint8_t kToSingleByte[] = {kEscape, 0x28, 0x42};
// Bounds of half-open ranges: high surrogates run from 0xD800 to 0xDBFF and low ones from 0xDC00
// to 0xDFFF.
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kPastLowSurrogates = 0xE000;
constexpr char32_t kFirstSupplementary = 0x10000;

void put_char(TextOut& out, char c) {
    out.Put(std::string_view(&c, 1));
}

void put_escape(TextOut& out, uint8_t byte) {
    if (byte == 0) {
        out.Put("\\0");
        return;
    }
    // The longest escape is four characters and a terminator, so the text is never cut and n is
    // its true length.
    char text[8];
    const int n = std::snprintf(text, sizeof text, "\\x%02X", byte);
    out.Put(std::string_view(text, n));
}

// The bytes before the string's zero byte, at most `bytes`.
size_t ansi_length(const char* text, size_t bytes) {
    // Without a zero byte within the limit the whole range counts as text.
    const void* zero = std::memchr(text, 0, bytes);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : bytes;
}

// The bytes a string used up, terminator included. Length 5 in 6 bytes gives 6; length 5 in 5
// bytes gives 5, as there was no room for a terminator.
size_t with_terminator(size_t length, size_t unit, size_t bytes) {
    return length + unit <= bytes ? length + unit : bytes;
}

// The array reference keeps sizeof at three; a pointer parameter would give the size of a pointer.
// The length is tested first so that memcmp stays within the bytes left.
bool starts_with(const uint8_t* at, size_t left, const uint8_t (&sequence)[3]) {
    return left >= sizeof sequence && std::memcmp(at, sequence, sizeof sequence) == 0;
}

template <typename Unit> Unit read_unit(const uint8_t* at) {
    // Copied because the bytes may not be aligned for the unit. The value is read in the byte
    // order of the host.
    Unit unit;
    std::memcpy(&unit, at, sizeof unit);
    return unit;
}

// The units of a string of 2- or 4-byte units before its zero unit.
template <typename Unit> size_t unit_count(const uint8_t* text, size_t bytes) {
    size_t units = 0;
    // The limit is checked before the read, and a partial unit at the end is not counted: 7 bytes
    // hold at most three 2-byte units.
    while ((units + 1) * sizeof(Unit) <= bytes && read_unit<Unit>(text + units * sizeof(Unit)) != 0)
        ++units;
    return units;
}

void put_multibyte(TextOut& out, char32_t character) {
    char text[MB_LEN_MAX];
    // A fresh state for each character, so that nothing carries over from an earlier or failed
    // conversion.
    std::mbstate_t state{};
    const size_t n = std::wcrtomb(text, static_cast<wchar_t>(character), &state);
    if (n != static_cast<size_t>(-1))
        out.Put(std::string_view(text, n));
}

} // namespace

size_t WriteAnsiString(TextOut& out, const char* text, size_t bytes) {
    const size_t length = ansi_length(text, bytes);
    out.Put("\"");
    // Copied as one piece with no escapes, even for bytes above 0x7F.
    out.Put(std::string_view(text, length));
    out.Put("\"");
    return with_terminator(length, 1, bytes);
}

size_t WriteLatin1String(TextOut& out, const char* text, size_t bytes) {
    const size_t length = ansi_length(text, bytes);
    out.Put("(ISO 8859-1) ");
    out.Put("\"");
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < kHighBit)
            put_char(out, text[i]);
        else
            put_escape(out, byte);
    }
    out.Put("\"");
    return with_terminator(length, 1, bytes);
}

size_t WriteJisString(TextOut& out, const char* text, size_t bytes) {
    const size_t length = ansi_length(text, bytes);
    const auto* at = reinterpret_cast<const uint8_t*>(text);
    bool doubleByte = false;
    out.Put("(JIS C 6226) ");
    out.Put("\"");
    for (size_t i = 0; i < length;) {
        // Only the sequence that leaves the current mode is looked for, so a repeated shift into
        // the same mode is treated as ordinary bytes.
        const uint8_t(&shift)[3] = doubleByte ? kToSingleByte : kToDoubleByte;
        if (starts_with(at + i, length - i, shift)) {
            for (uint8_t byte : shift)
                put_escape(out, byte);
            doubleByte = !doubleByte;
            i += sizeof shift;
            continue;
        }
        // Double-byte text is escaped one byte per pass, and each pass looks for the shift back
        // first.
        if (doubleByte)
            put_escape(out, at[i]);
        else
            put_char(out, text[i]);
        ++i;
    }
    out.Put("\"");
    return with_terminator(length, 1, bytes);
}

size_t WriteUcs4String(TextOut& out, const uint8_t* text, size_t bytes) {
    const size_t units = unit_count<char32_t>(text, bytes);
    out.Put("(UCS-4) ");
    out.Put("\"");
    for (size_t i = 0; i < units; ++i) {
        const char32_t character = read_unit<char32_t>(text + i * sizeof(char32_t));
        // The three zero bytes and the character go out as one piece: 'A' becomes "\0\0\0A".
        if (character < kHighBit) {
            const char plain[] = {'\\', '0', '\\', '0', '\\', '0', static_cast<char>(character)};
            out.Put(std::string_view(plain, sizeof plain));
            continue;
        }
        // Highest byte first, whatever the host's order: 0x20AC prints as "\0\0\x20\xAC".
        for (int shift = 24; shift >= 0; shift -= 8)
            put_escape(out, static_cast<uint8_t>(character >> shift));
    }
    out.Put("\"");
    return with_terminator(units * sizeof(char32_t), sizeof(char32_t), bytes);
}

// Each character, a surrogate pair joined into one, in the multibyte form of
// the current locale; a character that has none, or a lone surrogate, is
// left out.
size_t WriteUcs2String(TextOut& out, const uint8_t* text, size_t bytes) {
    const size_t units = unit_count<char16_t>(text, bytes);
    out.Put("(UCS-2) ");
    out.Put("\"");
    for (size_t i = 0; i < units; ++i) {
        char32_t character = read_unit<char16_t>(text + i * sizeof(char16_t));
        // A high surrogate in the last unit has no partner to read, hence the test on i + 1.
        if (character >= kFirstHighSurrogate && character < kFirstLowSurrogate && i + 1 < units) {
            const char32_t low = read_unit<char16_t>(text + (i + 1) * sizeof(char16_t));
            if (low >= kFirstLowSurrogate && low < kPastLowSurrogates) {
                // For 0xD83D and 0xDE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
                // step below then skips the low half.
                character = kFirstSupplementary + ((character - kFirstHighSurrogate) << 10) +
                            (low - kFirstLowSurrogate);
                ++i;
            }
        }
        if (character < kFirstHighSurrogate || character >= kPastLowSurrogates)
            put_multibyte(out, character);
    }
    out.Put("\"");
    return with_terminator(units * sizeof(char16_t), sizeof(char16_t), bytes);
}

void WriteDbcsString(TextOut& out, const PELORIX_DBCS_STRING* text, const uint8_t* bufferStart,
                     const uint8_t* bufferEnd) {
    const char* string = PelorixGetDBCSStringStringPtr(text);
    const auto* at = reinterpret_cast<const uint8_t*>(string);
    // The limit is the rest of the buffer when the string lies inside it. A string elsewhere is
    // measured by its zero byte, and a null one has no bytes, so the loop does not run.
    const size_t bytes = at == nullptr                         ? 0
                         : at >= bufferStart && at < bufferEnd ? static_cast<size_t>(bufferEnd - at)
                                                               : std::strlen(string) + 1;
    char codePage[32];
    const int n = std::snprintf(codePage, sizeof codePage, "Code Page %u, ",
                                static_cast<unsigned>(PelorixGetDBCSStringCodePage(text)));
    out.Put("(DBCS) ");
    out.Put("(");
    out.Put(std::string_view(codePage, n));
    out.Put("\"");
    for (size_t i = 0; i < bytes && at[i] != 0; ++i) {
        if (at[i] < kHighBit) {
            put_char(out, string[i]);
            continue;
        }
        // A byte from 0x80 up leads a pair, and its second byte is escaped too, even when it is a
        // plain character.
        put_escape(out, at[i]);
        // A lead byte without a partner gets "\0" in the partner's place and ends the text.
        if (i + 1 >= bytes || at[i + 1] == 0) {
            put_escape(out, 0);
            break;
        }
        put_escape(out, at[++i]);
    }
    out.Put("\"");
    out.Put(")");
}

} // namespace brxlink
