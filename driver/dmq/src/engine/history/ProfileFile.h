// A small private-profile file: "[section]" lines and "key=value" lines
// below them. Section and key names compare without regard to case (ASCII
// letters); a value is read up to 40 characters. Sections and keys are
// indexed, so a file of many thousand keys reads, looks up and writes in
// time proportional to its size. The file is rewritten whole, in its own
// order, through a temporary file renamed over it, so a crash never leaves
// half a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plxtypes.h"

class PLX_EXPORT CProfileFile {
public:
    static constexpr size_t kMaxValue = 40;

    // Reads the file; a missing or unreadable one is an empty profile.
    // False when it could not be read.
    bool Load(const std::string& path);
    // Writes every section anew; false (the file untouched) on any error.
    bool Save(const std::string& path) const;

    // The value, cut at kMaxValue characters; none when the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets the value, adding the section and the key when missing. Line
    // breaks in the value are replaced by blanks.
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> byKey; // folded key -> entry
    };

    const Section* Find(std::string_view section) const;
    Section& Take(std::string_view section);
    // The value of key in s; a missing key is added with an empty value,
    // and added (when given) says whether it was.
    static std::string& Value(Section& s, std::string_view key, bool* added = nullptr);

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> byName_; // folded name -> section
};
