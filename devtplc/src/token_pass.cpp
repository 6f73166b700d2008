#include "token_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "console.h"
#include "line_reader.h"

namespace devtplc {

namespace {

constexpr char kDelimiters[] = " \t{}():,[]";
constexpr char kOneCharTokens[] = "{}():,[]";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The input lines of the section, up to its end marker or the end of the file.
class SectionLines {
public:
    explicit SectionLines(std::FILE* file) : file_(file) {}

    // Skips to the line after the section marker; false when there is none.
    bool FindMarker() {
        std::string line;
        for (LineResult r; (r = ReadLine(file_, line, kMaxLine)) != LineResult::End;) {
            ++number_;
            if (line.compare(0, std::strlen(kSectionMarker), kSectionMarker) == 0)
                return true;
        }
        return false;
    }

    // The next line of the section; false at its end or on a line too long.
    bool Next(std::string& line) {
        const LineResult r = ReadLine(file_, line, kMaxLine);
        if (r == LineResult::End)
            return false;
        ++number_;
        if (r == LineResult::TooLong) {
            tooLong_ = true;
            Say(Format("Error: Line %u is too long\n", number_));
            return false;
        }
        return line != kEndMarker;
    }

    unsigned number() const { return number_; }
    bool tooLong() const { return tooLong_; }

private:
    std::FILE* file_;
    unsigned number_ = 0;
    bool tooLong_ = false;
};

// The token that starts at pos, and pos moved behind it. Strings keep or gain
// their double quotes; a missing closing quote is added.
std::string CutToken(const std::string& line, size_t& pos) {
    const char c = line[pos];
    if (std::strchr(kOneCharTokens, c) != nullptr)
        return std::string(1, line[pos++]);
    if (c == '"' || c == '\'' || c == '`') {
        const char close = c == '"' ? '"' : '\'';
        const size_t end = line.find(close, pos + 1);
        const size_t stop = end == std::string::npos ? line.size() : end;
        std::string token = '"' + line.substr(pos + 1, stop - pos - 1) + '"';
        pos = end == std::string::npos ? line.size() : end + 1;
        return token;
    }
    const size_t end = std::min(line.find_first_of(kDelimiters, pos), line.size());
    std::string token = line.substr(pos, end - pos);
    pos = end;
    return token;
}

bool Tokenise(SectionLines& lines, std::string line, std::FILE* tokens) {
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size() || line.compare(pos, 2, "--") == 0) {
            if (!lines.Next(line))
                return !lines.tooLong();
            pos = 0;
            continue;
        }
        const std::string token = CutToken(line, pos);
        std::fprintf(tokens, "%04u %s\n", lines.number(), token.c_str());
    }
}

} // namespace

bool WriteTokens(const char* inputName, std::FILE* tokens) {
    std::unique_ptr<std::FILE, FileCloser> input(std::fopen(inputName, "rb"));
    if (!input) {
        Say(Format("Error: Unable to open input file '%s'\n", inputName));
        return false;
    }
    SectionLines lines(input.get());
    if (!lines.FindMarker()) {
        Say(Format("Error: Section '%s' not found\n", kSectionMarker));
        return false;
    }
    std::string first;
    if (!lines.Next(first)) {
        if (!lines.tooLong())
            Say(Format("Error: Section '%s' is empty\n", kSectionMarker));
        return false;
    }
    return Tokenise(lines, first, tokens) && std::fflush(tokens) == 0;
}

} // namespace devtplc
