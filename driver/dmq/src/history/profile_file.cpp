// The private-profile file of the history transfer.
#include "ProfileFile.h"

#include <fstream>
#include <sstream>
#include <strings.h>

#include "replace_file.h"

namespace {

// Ignores case. Comparing the sizes first matters, as the views need not end in a zero and
// strncasecmp must stay within both.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Strips \r too, because the file is read in binary mode and lines ending in \r\n keep it after
// getline.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Turns line breaks into spaces, so "a\nb" is saved as "a b" and cannot start a new entry or
// section in the file.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

// The section of that name in a (const or not) list of sections, or null.
template <typename Sections> auto* FindIn(Sections& sections, std::string_view name) {
    // The front() call only names the pointer type and is never run, so an empty list is fine.
    decltype(&sections.front()) found = nullptr;
    for (auto& s : sections)
        if (found == nullptr && SameName(s.name, name))
            found = &s;
    return found;
}

} // namespace

// Clears the old sections before opening, so a failed load leaves the profile empty.
bool CProfileFile::Load(const std::string& path) {
    sections_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[') {
            const size_t close = text.find(']');
            // A header without its closing bracket is skipped, and the keys after it go to the
            // section before.
            if (close == std::string_view::npos)
                continue;
            const std::string_view name = Trim(text.substr(1, close - 1));
            // A repeated section name continues the earlier section instead of opening a second
            // one.
            current = FindIn(sections_, name);
            if (current == nullptr)
                current = &sections_.emplace_back(Section{std::string(name), {}});
            continue;
        }
        // Splits at the first equals sign: "a=b=c" gives the key "a" and the value "b=c".
        const size_t equals = text.find('=');
        // Keys ahead of the first section header have nowhere to go and are dropped.
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(text.substr(0, equals));
        const std::string_view value = Trim(text.substr(equals + 1));
        bool known = false;
        for (const Entry& e : current->entries)
            known = known || SameName(e.key, key);
        // The first of two equal keys wins, as readers of such files expect.
        if (!known)
            current->entries.push_back(Entry{std::string(key), std::string(value)});
    }
    return true;
}

// Writes sections and entries in the order they are held. Load does not keep comments and blank
// lines, so they are gone from a file that is loaded and saved.
bool CProfileFile::Save(const std::string& path) const {
    std::ostringstream out;
    for (const Section& s : sections_) {
        out << '[' << s.name << "]\n";
        for (const Entry& e : s.entries)
            out << e.key << '=' << e.value << '\n';
    }
    const std::string text = out.str();
    return ReplaceFile(path.c_str(), text.data(), text.size());
}

// Returns nothing for a missing section or key, which differs from a key with an empty value. The
// cut to kMaxValue applies only to the returned copy; the stored value stays whole.
std::optional<std::string> CProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = FindIn(sections_, section);
    if (s == nullptr)
        return std::nullopt;
    for (const Entry& e : s->entries)
        if (SameName(e.key, key))
            return e.value.substr(0, kMaxValue);
    return std::nullopt;
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindIn(sections_, section);
    if (s == nullptr)
        s = &sections_.emplace_back(Section{OneLine(section), {}});
    for (Entry& e : s->entries)
        if (SameName(e.key, key)) {
            // Replaces the value in place, so the entry keeps its position and the spelling of its
            // key.
            e.value = OneLine(value);
            return;
        }
    s->entries.push_back(Entry{OneLine(key), OneLine(value)});
}
