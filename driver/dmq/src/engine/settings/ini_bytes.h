// The encodings inside a dmq.ini record: little-endian u32, texts with a
// 1-, 3- or 7-byte length, times as u32 seconds, counted lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class IniWriter {
public:
    void U32(uint32_t value);
    void Time(time_t value);
    void Text(const std::string& text);
    void Texts(const std::vector<std::string>& texts);
    void Bytes(const void* data, size_t size);
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

// Reads from one record's data. Every length and count is checked against
// the bytes left before anything is allocated; the first overrun or
// malformed length fails this and every later read.
class IniReader {
public:
    IniReader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
    bool U32(uint32_t& value);
    bool Time(time_t& value);
    bool Text(std::string& text);
    // A counted list of texts of at least minLength characters each; the
    // count is bounded by what the bytes left can hold of such texts, and
    // the list grows as its texts are read, so a shorter text or an
    // overrun fails before a list of the counted size is made.
    bool Texts(std::vector<std::string>& texts, size_t minLength = 0);
    bool Bytes(void* out, size_t size);
    // A count of items of at least minItemSize bytes each, checked against
    // the bytes left.
    bool Count(uint32_t& count, size_t minItemSize);
    bool Ok() const { return ok_; }

private:
    bool Take(size_t size, const uint8_t*& at);

    const uint8_t* data_;
    size_t left_;
    bool ok_ = true;
};
