/*
 * Appends text to a caller's buffer through one cursor, used_, which the writers move forward and
 * Truncate moves back. Numbers are formatted in a local array and pass through PutGenerated to
 * Put, while PutOctets writes its hex digits straight into the buffer. A piece that does not fit
 * is dropped without notice, and a shorter one may still follow it.
 */
#include "text_out.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace brxlink {

// A null buffer or a size below 1 becomes size 0, which leaves no room and turns every append into
// a no-op.
TextOut::TextOut(char* buffer, int32_t size)
    : buffer_(buffer), size_(buffer != nullptr && size > 0 ? size : 0) {
    Truncate(0);
}

void TextOut::Truncate(int32_t count) {
    if (count < 0 || count > used_)
        return;
    used_ = count;
    if (size_ > 0)
        buffer_[used_] = '\0';
}

void TextOut::Put(std::string_view piece) {
    if (static_cast<int64_t>(piece.size()) + 1 > Room())
        return;
    std::memcpy(buffer_ + used_, piece.data(), piece.size());
    used_ += static_cast<int32_t>(piece.size());
    buffer_[used_] = '\0';
}

void TextOut::PutGenerated(std::string_view piece, int32_t minRoom) {
    if (Room() >= minRoom)
        Put(piece);
}

void TextOut::PutUnsigned(uint32_t value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%" PRIu32, value);
    PutGenerated(std::string_view(digits, n), kUnsignedRoom);
}

void TextOut::PutSigned(int32_t value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%" PRId32, value);
    PutGenerated(std::string_view(digits, n), kSignedRoom);
}

void TextOut::PutChoice(uint32_t choice) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "[%" PRId32 "]", static_cast<int32_t>(choice));
    PutGenerated(std::string_view(text, n), kChoiceRoom);
}

void TextOut::PutOctets(const uint8_t* octets, uint32_t count) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (octets == nullptr)
        count = 0;
    // The 4 covers X, two quotes and the terminator: three octets need 10 bytes.
    if (2 * static_cast<int64_t>(count) + 4 > Room())
        return;
    char* at = buffer_ + used_;
    *at++ = 'X';
    *at++ = '\'';
    for (uint32_t i = 0; i < count; ++i) {
        *at++ = kHex[octets[i] >> 4];
        *at++ = kHex[octets[i] & 0x0F];
    }
    *at++ = '\'';
    *at = '\0';
    used_ = static_cast<int32_t>(at - buffer_);
}

} // namespace brxlink
