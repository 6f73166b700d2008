// Building a printer's text from pieces in a caller's buffer of a given size.
// A piece is appended whole or not at all: it needs its length plus the
// terminator in the room left, and numbers need at least their fixed room.
// The text is kept terminated after every piece; nothing is ever written at
// or past the size.
#pragma once

#include <cstdint>
#include <string_view>

namespace brxlink {

// Rooms (terminator included) below which a generated number is left out.
inline constexpr int32_t kUnsignedRoom = 11;
inline constexpr int32_t kSignedRoom = 12;
inline constexpr int32_t kChoiceRoom = 14;
inline constexpr int32_t kRealRoom = 13;
inline constexpr int32_t kTwoDigitRoom = 3;
inline constexpr int32_t kYearRoom = 5;
inline constexpr int32_t kHexFieldRoom = 3;

class TextOut {
public:
    // Terminates the (still empty) text when there is room for it.
    TextOut(char* buffer, int32_t size);

    int32_t Count() const { return used_; }
    int32_t Room() const { return size_ - used_; }

    // A fixed piece: a literal, a name or a string value.
    void Put(std::string_view piece);
    // A generated piece that also needs at least minRoom bytes of room.
    void PutGenerated(std::string_view piece, int32_t minRoom);
    void PutUnsigned(uint32_t value);
    void PutSigned(int32_t value);
    // "[n]" of a choice.
    void PutChoice(uint32_t choice);
    // The octet form X'0a1bff' as one piece.
    void PutOctets(const uint8_t* octets, uint32_t count);

    // A nested printer writes at the current end into the room left and
    // returns what it wrote.
    template <typename Printer> void Nest(Printer&& printer) {
        if (Room() > 0)
            used_ += printer(buffer_ + used_, Room());
    }

    // Drops what was written after the first count characters.
    void Truncate(int32_t count);

private:
    char* buffer_;
    int32_t size_;
    int32_t used_ = 0;
};

} // namespace brxlink
