// Reads a semicolon-separated file field by field, line by line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CCsvReader {
public:
    ~CCsvReader() { Clear(); }

    // Reads the whole file into memory. A missing file gives an empty buffer
    // and true unless missingIsError is set; any other error gives false.
    bool Read(const char* path, bool missingIsError);
    // The next field of the current line; false (and an empty text) when the
    // line has no further field.
    bool ReadField(std::string& field);
    // Moves past the next line feed; true while data remains after it.
    bool NextLine();
    bool AtEnd() const { return pos_ >= data_.size(); }
    void Rewind();
    size_t GetLine() const { return line_; }
    unsigned GetProgress() const;
    void Clear();

private:
    // The character at the position, skipping a CR; -1 at a line feed or the
    // end of the data. Consumes it when take is set.
    int Next(bool take);

    std::vector<char> data_;
    size_t pos_ = 0;
    size_t line_ = 0;
};
