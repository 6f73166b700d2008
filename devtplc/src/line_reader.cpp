/*
 * Reads a line character by character, storing at most limit + 1 of them however long it is.
 */
#include "line_reader.h"

namespace devtplc {

LineResult ReadLine(std::FILE* file, std::string& text, size_t limit) {
    text.clear();
    bool tooLong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return LineResult::End;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        // With limit 255 a 256th character is still stored, as it may be the carriage return
        // dropped below.
        if (text.size() <= limit)
            text += static_cast<char>(c);
        else
            tooLong = true;
    }
    if (!text.empty() && text.back() == '\r' && c == '\n')
        text.pop_back();
    if (tooLong || text.size() > limit)
        return LineResult::TooLong;
    return LineResult::Line;
}

} // namespace devtplc
