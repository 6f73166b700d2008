// The private-profile file of the history transfer.
#include "ProfileFile.h"

#include <fstream>
#include <sstream>

#include "replace_file.h"

namespace {

// The name as it is compared: ASCII letters in lower case, every other
// byte as it is.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string_view Trim(std::string_view text) {
    // The carriage return counts as blank so that lines ending in CR LF read like those ending in
    // LF. The result is a view into the caller's text and must not outlive it.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    // A line break inside a name or value would be read back as a separate line, so each such
    // character becomes a space.
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

} // namespace

const CProfileFile::Section* CProfileFile::Find(std::string_view section) const {
    const auto it = byName_.find(Folded(section));
    return it == byName_.end() ? nullptr : &sections_[it->second];
}

CProfileFile::Section& CProfileFile::Take(std::string_view section) {
    // The map holds positions, not pointers: the third section gets index 2, and growth of the
    // list does not invalidate it. The name keeps the spelling it was first seen with, while
    // lookups ignore ASCII case.
    const auto [it, added] = byName_.try_emplace(Folded(section), sections_.size());
    if (added)
        sections_.push_back(Section{std::string(section), {}, {}});
    return sections_[it->second];
}

std::string& CProfileFile::Value(Section& s, std::string_view key, bool* added) {
    // Works as Take does, for the keys of one section. The reference returned should be used at
    // once, before further keys are added.
    const auto [it, isNew] = s.byKey.try_emplace(Folded(key), s.entries.size());
    if (isNew)
        s.entries.push_back(Entry{std::string(key), {}});
    if (added != nullptr)
        *added = isNew;
    return s.entries[it->second].value;
}

bool CProfileFile::Load(const std::string& path) {
    // Cleared before opening, so a file that cannot be read leaves an empty profile, not the
    // previous one.
    sections_.clear();
    byName_.clear();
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
            // For "[ab]" the bracket is at 3, so two characters from position 1 are taken. The
            // pointer is renewed at every accepted header, the only step in this loop that can add
            // a section.
            if (close != std::string_view::npos)
                current = &Take(Trim(text.substr(1, close - 1)));
            continue;
        }
        // The first equals sign divides the line, so "a=b=c" gives key "a" and value "b=c".
        // Entries before the first section are dropped.
        const size_t equals = text.find('=');
        if (current == nullptr || equals == std::string_view::npos)
            continue;
        bool added = false;
        std::string& value = Value(*current, Trim(text.substr(0, equals)), &added);
        // The first of two equal keys wins, as readers of such files expect.
        if (added)
            value = Trim(text.substr(equals + 1));
    }
    return true;
}

bool CProfileFile::Save(const std::string& path) const {
    // The text is completed in memory and handed over in one piece. Sections and keys keep their
    // order of arrival; comments and blank lines were not kept by Load, so they are not written
    // back.
    std::ostringstream out;
    for (const Section& s : sections_) {
        out << '[' << s.name << "]\n";
        for (const Entry& e : s.entries)
            out << e.key << '=' << e.value << '\n';
    }
    const std::string text = out.str();
    return ReplaceFile(path.c_str(), text.data(), text.size());
}

std::optional<std::string> CProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (s == nullptr)
        return std::nullopt;
    const auto it = s->byKey.find(Folded(key));
    if (it == s->byKey.end())
        return std::nullopt;
    // Only the returned copy is cut to the maximum length; the stored value stays whole and is
    // saved whole. A key with an empty value gives an empty string, unlike a missing key.
    return s->entries[it->second].value.substr(0, kMaxValue);
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Missing sections and keys are created. Unlike in Load, an existing value is overwritten.
    Value(Take(OneLine(section)), OneLine(key)) = OneLine(value);
}
