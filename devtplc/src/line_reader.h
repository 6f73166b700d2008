// Reads text lines of bounded length, with "\n" or "\r\n" line ends.
#pragma once

#include <cstdio>
#include <string>

namespace devtplc {

// The longest input line, without its line end.
inline constexpr size_t kMaxLine = 255;
// The longest token-file line: an input line's token with the quotes a string
// may gain and the line number in front.
inline constexpr size_t kMaxTokenLine = kMaxLine + 16;

enum class LineResult { Line, End, TooLong };

// Reads one line into text, without its line end (a carriage return before the
// line feed is dropped too). A line longer than limit is read to its end and
// reported as TooLong; End when the file holds no further line.
LineResult ReadLine(std::FILE* file, std::string& text, size_t limit);

} // namespace devtplc
