// Reading registry text into a tree: the header, sections, value lines,
// comments and the continuation lines of long hex data.
#include "plxregistry.h"
#include "reg_syntax.h"
#include "utf16.h"

namespace plxreg {
namespace {

constexpr std::string_view header_v5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view header_v4 = "REGEDIT4";

// Exports from the registry editor are UTF-16LE with a byte-order mark;
// anything else is taken as UTF-8.
std::string as_utf8(std::string_view text) {
    if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFF &&
        static_cast<uint8_t>(text[1]) == 0xFE)
        return utf16le_to_utf8(reinterpret_cast<const uint8_t*>(text.data()) + 2, text.size() - 2);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return std::string(text);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits text into logical lines: a value line ending in '\' goes on with the
// next physical line (sections and comments never go on). Each logical line keeps the number of its
// first line.
struct Line {
    unsigned number;
    std::string text;
};

std::vector<Line> logical_lines(std::string_view text) {
    std::vector<Line> lines;
    bool continued = false;
    unsigned number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (continued)
            lines.back().text += line;
        else
            lines.push_back({number, std::string(line)});
        std::string& last = lines.back().text;
        continued =
            !last.empty() && last.back() == '\\' && last.front() != '[' && last.front() != ';';
        if (continued)
            last.pop_back();
    }
    return lines;
}

class Merger {
public:
    explicit Merger(Tree& tree) : tree_(tree) {}

    void take(const Line& line) {
        const std::string& s = line.text;
        if (s.empty() || s.front() == ';')
            return;
        if (!header_seen_) {
            header_seen_ = true;
            if (take_header(s))
                return;
            fail(line, "missing header \"Windows Registry Editor Version 5.00\"");
        }
        if (s.front() == '[')
            take_section(line);
        else
            take_value(line);
    }

    std::vector<Problem> problems() { return std::move(problems_); }

private:
    bool take_header(std::string_view s) {
        if (s == header_v4)
            dialect_ = Dialect::regedit4;
        return s == header_v5 || s == header_v4;
    }

    void take_section(const Line& line) {
        std::string_view s = line.text;
        key_.clear();
        if (s.back() != ']')
            return fail(line, "section not closed by ']'");
        s = s.substr(1, s.size() - 2);
        if (!s.empty() && s.front() == '-') {
            tree_.erase_key(s.substr(1));
            return;
        }
        if (tree_.add_key(s) != 0)
            return fail(line, "bad key path");
        key_ = s;
    }

    void take_value(const Line& line) {
        if (key_.empty())
            return fail(line, "value outside a key");
        ValueLine parsed;
        std::string reason = parse_value_line(line.text, dialect_, parsed);
        if (!reason.empty())
            return fail(line, reason);
        if (parsed.erase)
            tree_.erase_value(key_, parsed.value.name);
        else
            tree_.set_value(key_, std::move(parsed.value));
    }

    void fail(const Line& line, std::string reason) {
        problems_.push_back({line.number, std::move(reason)});
    }

    Tree& tree_;
    Dialect dialect_ = Dialect::version5;
    bool header_seen_ = false;
    std::string key_; // the section the value lines belong to
    std::vector<Problem> problems_;
};

} // namespace

std::vector<Problem> Tree::merge_text(std::string_view text) {
    Merger merger(*this);
    for (const Line& line : logical_lines(as_utf8(text)))
        merger.take(line);
    return merger.problems();
}

} // namespace plxreg
