/*
 * Packs values into a growing byte buffer and reads them back from a block that the reader borrows
 * and that must outlive it. All reads go through Take, the one place that moves the position. A
 * failure sticks, so callers can chain reads and test the last result.
 */
#include "ini_bytes.h"

#include <cstring>

namespace {
constexpr uint8_t kLongText = 0xFF;       // a wider length follows
constexpr uint16_t kMalformed16 = 0xFFFE; // never written
constexpr uint16_t kLongerText = 0xFFFF;  // a 32-bit length follows
} // namespace

void IniWriter::U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        data_.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void IniWriter::Time(time_t value) {
    // Keeps the low 32 bits; the reader widens them without a sign.
    U32(static_cast<uint32_t>(value));
}

void IniWriter::Text(const std::string& text) {
    size_t n = text.size();
    // Lengths up to 254 take one byte. A length of 300 is written as FF 2C 01. From 65534 on, the
    // bytes FF FF FF come first and then four length bytes, because 0xFFFE is refused by the
    // reader and 0xFFFF is the mark for the longer form.
    if (n < kLongText) {
        data_.push_back(static_cast<uint8_t>(n));
    } else if (n < kMalformed16) {
        data_.push_back(kLongText);
        data_.push_back(static_cast<uint8_t>(n));
        data_.push_back(static_cast<uint8_t>(n >> 8));
    } else {
        data_.push_back(kLongText);
        data_.push_back(static_cast<uint8_t>(kLongerText));
        data_.push_back(static_cast<uint8_t>(kLongerText >> 8));
        U32(static_cast<uint32_t>(n));
    }
    Bytes(text.data(), n);
}

void IniWriter::Texts(const std::vector<std::string>& texts) {
    U32(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts) {
        Text(text);
    }
}

void IniWriter::Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    data_.insert(data_.end(), p, p + size);
}

bool IniReader::Take(size_t size, const uint8_t*& at) {
    // On failure neither the position nor the caller's pointer changes.
    if (!ok_ || size > left_) {
        ok_ = false;
        return false;
    }
    at = data_;
    data_ += size;
    left_ -= size;
    return true;
}

bool IniReader::U32(uint32_t& value) {
    const uint8_t* at = nullptr;
    if (!Take(4, at)) {
        return false;
    }
    value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
            static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return true;
}

bool IniReader::Time(time_t& value) {
    uint32_t seconds = 0;
    if (!U32(seconds)) {
        return false;
    }
    value = static_cast<time_t>(seconds);
    return true;
}

bool IniReader::Text(std::string& text) {
    const uint8_t* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    uint32_t length = at[0];
    if (length == kLongText) {
        if (!Take(2, at)) {
            return false;
        }
        length = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
        if (length == kMalformed16) {
            ok_ = false;
            return false;
        }
        if (length == kLongerText && !U32(length)) {
            return false;
        }
    }
    // The length is checked against the bytes left before the text is assigned, so a huge length
    // costs no memory.
    if (!Take(length, at)) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(at), length);
    return true;
}

bool IniReader::Texts(std::vector<std::string>& texts, size_t minLength) {
    uint32_t count = 0;
    // Each text needs its length byte as well as its characters: with a minimum length of 1 and 10
    // bytes left, a count above 5 fails.
    if (!Count(count, 1 + minLength)) {
        return false;
    }
    std::vector<std::string> read;
    for (uint32_t i = 0; i < count; ++i) {
        std::string& text = read.emplace_back();
        if (!Text(text)) {
            return false;
        }
        if (text.size() < minLength) {
            ok_ = false;
            return false;
        }
    }
    // The caller's list is replaced only once all texts have been read.
    texts = std::move(read);
    return true;
}

bool IniReader::Bytes(void* out, size_t size) {
    const uint8_t* at = nullptr;
    if (!Take(size, at)) {
        return false;
    }
    std::memcpy(out, at, size);
    return true;
}

bool IniReader::Count(uint32_t& count, size_t minItemSize) {
    if (!U32(count)) {
        return false;
    }
    // Dividing avoids the overflow that count times size could give. With 100 bytes left and items
    // of at least 21, a count of 4 passes and 5 fails. A zero item size skips the check.
    if (minItemSize != 0 && count > left_ / minItemSize) {
        ok_ = false;
    }
    return ok_;
}
