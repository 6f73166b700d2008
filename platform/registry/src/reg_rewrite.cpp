// Rewriting a store's file after a change. Only the lines of keys and values
// that changed are touched: what an administrator wrote by hand (comments,
// blank lines, lines this reader does not understand, the exact octets of
// every value) comes back as it was.
#include "reg_read.h"
#include "utf16.h"

#include <map>
#include <optional>
#include <set>

namespace plxreg {
namespace {

constexpr size_t none = static_cast<size_t>(-1);

bool same_value(const Value* a, const Value* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->type == b->type && a->data == b->data;
}

using ValueId = std::pair<const Key*, std::string>; // key of the changed tree, folded name

class Rewriter {
public:
    Rewriter(std::string_view file, const Tree& changed)
        : after_(changed), read_(read_text(file, before_)) {
        eol_ = read_.text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    }

    std::string run() {
        classify();
        for (const Key* k : after_.keys())
            place_new_values(*k);
        return encode(assemble());
    }

private:
    // Decides for every line: kept, dropped or replaced.
    void classify() {
        replaced_.assign(read_.lines.size(), std::nullopt);
        dropped_.assign(read_.lines.size(), false);
        owner_.assign(read_.lines.size(), nullptr);
        for (size_t i = 0; i < read_.lines.size(); ++i) {
            const TextLine& line = read_.lines[i];
            if (line.kind == LineKind::section)
                classify_section(i, line);
            else if (line.kind == LineKind::erase_section)
                note_erase(i, line);
            else if (line.kind == LineKind::value || line.kind == LineKind::erase_value)
                classify_value(i, line);
        }
        for (const auto& [id, index] : last_set_) {
            const Value* v = after_.value(id.first->path(), id.second);
            if (v != nullptr && changed_.count(id) != 0)
                replaced_[index] = value_text(*v, read_.dialect);
        }
    }

    void classify_section(size_t i, const TextLine& line) {
        const Key* k = after_.key(line.path);
        if (k == nullptr) {
            dropped_[i] = true;
            return;
        }
        owner_[i] = k;
        last_section_[k] = i;
        block_end_[i] = i;
    }

    // A deletion line stays; it matters only to the keys below it that live on.
    void note_erase(size_t i, const TextLine& line) {
        if (const Key* k = after_.key(line.path))
            last_erase_[k] = i;
    }

    void classify_value(size_t i, const TextLine& line) {
        const Key* k = owner_[line.section];
        if (k == nullptr) {
            dropped_[i] = true;
            return;
        }
        block_end_[line.section] = i;
        const std::string& path = read_.lines[line.section].path;
        const Value* now = after_.value(path, line.name);
        const Value* was = before_.value(path, line.name);
        if (same_value(was, now))
            return;
        if (now == nullptr) {
            dropped_[i] = true;
            return;
        }
        ValueId id{k, folded_name(line.name)};
        if (was != nullptr)
            changed_.insert(id);
        if (line.kind == LineKind::value)
            last_set_[id] = i;
    }

    // The section a new value of k can join: its last one, unless a deletion
    // of k or a key above it follows.
    size_t anchor(const Key& k) const {
        auto it = last_section_.find(&k);
        if (it == last_section_.end())
            return none;
        for (const Key* up = &k; up != nullptr; up = up->parent) {
            auto erase = last_erase_.find(up);
            if (erase != last_erase_.end() && erase->second > it->second)
                return none;
        }
        return it->second;
    }

    // New values join the key's last section, or a new one at the end; so
    // does a key without values or subkeys that no section names any more.
    void place_new_values(const Key& k) {
        const std::string path = k.path();
        const Key* old = before_.key(path);
        std::string text;
        for (const Value& v : k.values)
            if (old == nullptr || before_.value(path, v.name) == nullptr)
                text += value_text(v, read_.dialect) + "\n";
        size_t at = anchor(k);
        if (text.empty() && (at != none || !k.children.empty()))
            return;
        if (at == none)
            tail_ += "\n[" + path + "]\n" + text;
        else
            inserted_[block_end_.at(at)] += text;
    }

    std::string assemble() const {
        std::string out;
        if (read_.text.empty() && !tail_.empty())
            out = std::string(header_v5) + "\n";
        for (size_t i = 0; i < read_.lines.size(); ++i) {
            const TextLine& line = read_.lines[i];
            std::string_view raw(read_.text.data() + line.begin, line.end - line.begin);
            if (replaced_[i])
                out += line_ended(*replaced_[i] + "\n");
            else if (!dropped_[i])
                out += raw;
            auto more = inserted_.find(i);
            if (more != inserted_.end())
                append(out, more->second);
        }
        append(out, tail_);
        return out;
    }

    void append(std::string& out, const std::string& text) const {
        if (text.empty())
            return;
        if (!out.empty() && out.back() != '\n')
            out += eol_;
        out += line_ended(text);
    }

    std::string line_ended(const std::string& text) const {
        if (eol_ == "\n")
            return text;
        std::string out;
        for (char c : text)
            out += c == '\n' ? eol_ : std::string(1, c);
        return out;
    }

    std::string encode(const std::string& text) const {
        if (read_.encoding == Encoding::utf8_bom)
            return "\xEF\xBB\xBF" + text;
        if (read_.encoding == Encoding::utf8)
            return text;
        std::vector<uint8_t> units = utf8_to_utf16le(text, true);
        return "\xFF\xFE" + std::string(units.begin(), units.end()) + read_.odd_octet;
    }

    const Tree& after_;
    Tree before_;
    ReadText read_;
    std::string eol_;
    std::vector<std::optional<std::string>> replaced_;
    std::vector<bool> dropped_;
    std::vector<const Key*> owner_;             // section lines: their key, if it stays
    std::map<const Key*, size_t> last_section_; // per key of the changed tree
    std::map<const Key*, size_t> last_erase_;
    std::map<size_t, size_t> block_end_; // section line -> its last value line
    std::map<ValueId, size_t> last_set_; // changed or new values: their last line
    std::set<ValueId> changed_;
    std::map<size_t, std::string> inserted_; // after that line
    std::string tail_;                       // new sections at the end
};

} // namespace

// A rewrite that would not read back as the changed tree (a file laid out in
// a way the line edits do not foresee) falls back to writing the tree whole:
// the content is what must never be lost.
std::string rewrite_text(std::string_view text, const Tree& changed) {
    std::string out = Rewriter(text, changed).run();
    Tree check;
    if (check.merge_text(out), check.same_content(changed))
        return out;
    return changed.to_text();
}

} // namespace plxreg
