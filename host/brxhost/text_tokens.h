// Splitting a command or configuration line into words.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Words separated by blanks; "double quotes" keep blanks in a word and \" or
// \\ inside them stand for the character. nullopt for an unclosed quote.
std::optional<std::vector<std::string>> split_words(const std::string& line);

// A text in double quotes with quotes, backslashes and line breaks escaped.
std::string quoted(const std::string& text);

// "key=value" words after the first skip ones: value of key, or fallback.
std::string word_value(const std::vector<std::string>& words, size_t skip, const std::string& key,
                       const std::string& fallback = "");

bool parse_u32(const std::string& text, uint32_t* out);
bool parse_double(const std::string& text, double* out);
