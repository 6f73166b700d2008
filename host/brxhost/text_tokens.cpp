/*
 * Breaks command text into words and reads values out of them. A line goes through split_words,
 * word_value picks the text after a key, and the number parsers convert such text, leaving their
 * target unchanged on failure. No state is kept between calls.
 */
#include "text_tokens.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

std::optional<std::vector<std::string>> split_words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        // A quote is special only at the start of a word. To keep blanks in a value, quote the
        // whole word: "key=a b" is one word, while key="a b" splits into two. An empty pair of
        // quotes gives an empty word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size() && !closed) {
                char c = line[i++];
                if (c == '\\' && i < line.size())
                    word += line[i++];
                else if (c == '"')
                    closed = true;
                else
                    word += c;
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

std::string word_value(const std::vector<std::string>& words, size_t skip, const std::string& key,
                       const std::string& fallback) {
    // The first match wins, and "key=" returns an empty text, not the fallback.
    for (size_t i = skip; i < words.size(); ++i)
        if (words[i].rfind(key + "=", 0) == 0)
            return words[i].substr(key.size() + 1);
    return fallback;
}

bool parse_u32(const std::string& text, uint32_t* out) {
    if (text.empty() || text[0] == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 follows the prefix: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > UINT32_MAX)
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool parse_double(const std::string& text, double* out) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // A number out of range, such as 1e999, sets errno; trailing characters leave *end non-zero.
    if (errno != 0 || *end != '\0')
        return false;
    *out = v;
    return true;
}
