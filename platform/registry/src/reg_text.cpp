// Reading registry text into a tree: the header, sections, value lines,
// comments and the continuation lines of long hex data.
#include "reg_read.h"
#include "utf16.h"

#include <algorithm>

namespace plxreg {
namespace {

// Exports from the registry editor are UTF-16LE with a byte-order mark;
// anything else is taken as UTF-8. Lone surrogates and an odd last octet of
// a UTF-16 file are kept, so that a change elsewhere writes them back as
// they were.
void decode(std::string_view file, ReadText& out) {
    if (file.size() >= 2 && static_cast<uint8_t>(file[0]) == 0xFF &&
        static_cast<uint8_t>(file[1]) == 0xFE) {
        out.encoding = Encoding::utf16;
        file.remove_prefix(2);
        if (file.size() % 2 != 0)
            out.odd_octet = file.substr(file.size() - 1);
        out.text = utf16le_to_utf8(reinterpret_cast<const uint8_t*>(file.data()),
                                   file.size() - out.odd_octet.size(), true);
        return;
    }
    if (file.substr(0, 3) == "\xEF\xBB\xBF") {
        out.encoding = Encoding::utf8_bom;
        file.remove_prefix(3);
    }
    out.text = std::string(file);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A logical line: a value line ending in '\' goes on with the next physical
// line (sections and comments never go on). It keeps the number of its first
// line; cut is set when the file ends where a continuation was promised.
struct Line {
    unsigned number;
    size_t begin;
    size_t end;
    std::string text;
    bool cut = false;
};

std::vector<Line> logical_lines(std::string_view text) {
    std::vector<Line> lines;
    bool continued = false;
    unsigned number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = trimmed(text.substr(start, end - start));
        ++number;
        if (continued)
            lines.back().text += line;
        else
            lines.push_back({number, start, 0, std::string(line)});
        start = std::min(end + 1, text.size());
        lines.back().end = start;
        std::string& last = lines.back().text;
        continued =
            !last.empty() && last.back() == '\\' && last.front() != '[' && last.front() != ';';
        if (continued)
            last.pop_back();
    }
    if (continued)
        lines.back().cut = true;
    return lines;
}

size_t depth_of(std::string_view path) {
    return static_cast<size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

class Merger {
public:
    Merger(Tree& tree, ReadText& out) : tree_(tree), out_(out) {}

    void take(const Line& line) {
        TextLine& record = out_.lines.emplace_back();
        record.begin = line.begin;
        record.end = line.end;
        const std::string& s = line.text;
        if (s.empty() || s.front() == ';')
            return;
        if (line.cut)
            return fail(line, "value cut short at the end of the file");
        if (!header_seen_) {
            header_seen_ = true;
            if (take_header(s)) {
                record.kind = LineKind::header;
                return;
            }
            fail(line, "missing header \"Windows Registry Editor Version 5.00\"");
        }
        if (s.front() == '[')
            take_section(line, record);
        else
            take_value(line, record);
    }

private:
    bool take_header(std::string_view s) {
        if (s == header_v4)
            out_.dialect = Dialect::regedit4;
        return s == header_v5 || s == header_v4;
    }

    void take_section(const Line& line, TextLine& record) {
        std::string_view s = line.text;
        section_ = no_section;
        if (s.back() != ']')
            return fail(line, "section not closed by ']'");
        s = s.substr(1, s.size() - 2);
        bool erase = !s.empty() && s.front() == '-';
        if (erase)
            s.remove_prefix(1);
        if (depth_of(s) > max_key_depth)
            return fail(line, "key deeper than 512 levels");
        record.path = s;
        if (erase) {
            record.kind = LineKind::erase_section;
            tree_.erase_key(s);
            return;
        }
        if (tree_.add_key(s) != 0)
            return fail(line, "bad key path");
        record.kind = LineKind::section;
        section_ = out_.lines.size() - 1;
    }

    void take_value(const Line& line, TextLine& record) {
        if (section_ == no_section)
            return fail(line, "value outside a key");
        ValueLine parsed;
        std::string reason = parse_value_line(line.text, out_.dialect, parsed);
        if (!reason.empty())
            return fail(line, reason);
        const std::string& key = out_.lines[section_].path;
        record.section = section_;
        record.name = parsed.value.name;
        record.kind = parsed.erase ? LineKind::erase_value : LineKind::value;
        if (parsed.erase)
            tree_.erase_value(key, parsed.value.name);
        else
            tree_.set_value(key, std::move(parsed.value));
    }

    void fail(const Line& line, std::string reason) {
        out_.problems.push_back({line.number, std::move(reason)});
    }

    static constexpr size_t no_section = static_cast<size_t>(-1);

    Tree& tree_;
    ReadText& out_;
    bool header_seen_ = false;
    size_t section_ = no_section; // the section line the value lines belong to
};

} // namespace

ReadText read_text(std::string_view file, Tree& tree) {
    ReadText out;
    decode(file, out);
    Merger merger(tree, out);
    for (const Line& line : logical_lines(out.text))
        merger.take(line);
    return out;
}

std::vector<Problem> Tree::merge_text(std::string_view text) {
    return read_text(text, *this).problems;
}

} // namespace plxreg
