#include "plxregistry.h"
#include "reg_syntax.h"

#include <cerrno>

namespace plxreg {
namespace {

// The separator inside folded paths sorts below every name character, so a
// key's children follow it directly in the map.
constexpr char folded_separator = '\x01';

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view path) {
    std::string id;
    id.reserve(path.size());
    for (char c : path)
        id += c == '\\' ? folded_separator : fold(c);
    return id;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

bool valid_key_path(std::string_view path) {
    // A leading '-' would read back as the deletion of the key.
    if (path.empty() || path.front() == '-' || !valid_name(path))
        return false;
    return path.front() != '\\' && path.back() != '\\' &&
           path.find("\\\\") == std::string_view::npos;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Key* Tree::find(std::string_view path) {
    auto it = keys_.find(folded(path));
    return it == keys_.end() ? nullptr : &it->second;
}

const Key* Tree::key(std::string_view path) const {
    return const_cast<Tree*>(this)->find(path);
}

const Value* Tree::value(std::string_view key_path, std::string_view name) const {
    const Key* k = key(key_path);
    if (k == nullptr)
        return nullptr;
    for (const Value& v : k->values)
        if (same_name(v.name, name))
            return &v;
    return nullptr;
}

bool Tree::has_children(const std::string& id) const {
    auto next = keys_.upper_bound(id);
    return next != keys_.end() && starts_with(next->first, id + folded_separator);
}

std::vector<std::string> Tree::subkeys(std::string_view path) const {
    std::string prefix = path.empty() ? "" : folded(path) + folded_separator;
    std::vector<std::string> names;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && starts_with(it->first, prefix);
         ++it) {
        if (it->first.find(folded_separator, prefix.size()) == std::string::npos)
            names.emplace_back(split_last(it->second.path).second);
    }
    return names;
}

std::vector<const Key*> Tree::keys() const {
    std::vector<const Key*> all;
    all.reserve(keys_.size());
    for (const auto& [id, k] : keys_)
        all.push_back(&k);
    return all;
}

int Tree::add_key(std::string_view path) {
    if (!valid_key_path(path))
        return EINVAL;
    std::string stored;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view prefix = path.substr(0, end);
        auto [it, added] = keys_.try_emplace(folded(prefix));
        if (added) {
            std::string name(path.substr(start, end - start));
            it->second.path = stored.empty() ? name : stored + "\\" + name;
        }
        stored = it->second.path;
        start = end + 1;
    }
    return 0;
}

int Tree::set_value(std::string_view key_path, Value value) {
    if (!valid_name(value.name))
        return EINVAL;
    int rc = add_key(key_path);
    if (rc != 0)
        return rc;
    Key* k = find(key_path);
    for (Value& v : k->values) {
        if (same_name(v.name, value.name)) {
            v.type = value.type;
            v.data = std::move(value.data);
            return 0;
        }
    }
    k->values.push_back(std::move(value));
    return 0;
}

int Tree::erase_value(std::string_view key_path, std::string_view name) {
    Key* k = find(key_path);
    if (k == nullptr)
        return ENOENT;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (same_name(it->name, name)) {
            k->values.erase(it);
            return 0;
        }
    }
    return ENOENT;
}

int Tree::erase_key(std::string_view path) {
    std::string id = folded(path);
    auto first = keys_.find(id);
    if (first == keys_.end())
        return ENOENT;
    auto last = std::next(first);
    while (last != keys_.end() && starts_with(last->first, id + folded_separator))
        ++last;
    keys_.erase(first, last);
    return 0;
}

std::string Tree::to_text() const {
    std::string text = "Windows Registry Editor Version 5.00\n";
    // A key with subkeys is implied by them; it needs a section of its own
    // only to carry values.
    for (const auto& [id, k] : keys_) {
        if (k.values.empty() && has_children(id))
            continue;
        text += "\n[" + k.path + "]\n";
        for (const Value& v : k.values)
            text += value_line(v) + "\n";
    }
    return text;
}

} // namespace plxreg
