/*
 * Keeps registry keys as a tree in memory and turns it back into registry text. A path is split at
 * its backslashes, and each name is folded to lower case to look it up among a key's children,
 * while the key itself keeps the spelling it was created with. Parents own their children and
 * children point back without owning, so copying a tree has to rebuild those pointers. Changes
 * check their input first, and set_value relies on add_key to create the path before find looks it
 * up.
 */
#include "plxregistry.h"
#include "reg_syntax.h"

#include <algorithm>
#include <cerrno>

namespace plxreg {
namespace {

// Folds only A to Z, whatever the locale; octets of multi-octet UTF-8 characters pass unchanged,
// so accented letters still differ by case.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold(x) == fold(y); });
}

// The names of a path; empty when the path cannot name a key.
std::vector<std::string_view> names_of(std::string_view path) {
    // The views point into path, so the caller's string must outlive the result.
    std::vector<std::string_view> names;
    size_t start = 0;
    // Running up to and including path.size() makes an empty path or a trailing backslash yield an
    // empty last name, which refuses the whole path: "A\" gives "A", then start 2 equals the size
    // and end equals start.
    while (start <= path.size()) {
        size_t end = std::min(path.find('\\', start), path.size());
        if (end == start || names.size() == max_key_depth)
            return {};
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool valid_key_path(std::string_view path) {
    // A leading '-' would read back as the deletion of the key.
    return !path.empty() && path.front() != '-' && valid_name(path) && !names_of(path).empty();
}

const Value* value_named(const Key& k, std::string_view name) {
    for (const Value& v : k.values)
        if (same_name(v.name, name))
            return &v;
    return nullptr;
}

std::unique_ptr<Key> clone(const Key& k, const Key* parent) {
    auto copy = std::make_unique<Key>();
    copy->name = k.name;
    copy->values = k.values;
    copy->parent = parent;
    for (const auto& [id, child] : k.children)
        copy->children.emplace(id, clone(*child, copy.get()));
    return copy;
}

void collect(const Key& k, std::vector<const Key*>& out) {
    // A key comes before its subkeys. The pointers hold only while the tree keeps those keys.
    for (const auto& [id, child] : k.children) {
        out.push_back(child.get());
        collect(*child, out);
    }
}

bool same_values(const Key& a, const Key& b) {
    if (a.values.size() != b.values.size())
        return false;
    // With equal counts, finding each value of a in b is enough as long as names are unique within
    // a key, which set_value ensures. The order of values does not matter.
    return std::all_of(a.values.begin(), a.values.end(), [&](const Value& v) {
        const Value* w = value_named(b, v.name);
        return w != nullptr && w->type == v.type && w->data == v.data;
    });
}

bool same_keys(const Key& a, const Key& b) {
    if (a.children.size() != b.children.size() || !same_values(a, b))
        return false;
    // Children are matched by folded name, so two trees differing only in the case of names count
    // as equal.
    for (const auto& [id, child] : a.children) {
        auto other = b.children.find(id);
        if (other == b.children.end() || !same_keys(*child, *other->second))
            return false;
    }
    return true;
}

} // namespace

std::string folded_name(std::string_view name) {
    std::string id(name);
    std::transform(id.begin(), id.end(), id.begin(), fold);
    return id;
}

std::string Key::path() const {
    std::vector<const Key*> chain;
    // The root has no parent and is left out, so the path begins with the first real key.
    for (const Key* k = this; k != nullptr && k->parent != nullptr; k = k->parent)
        chain.push_back(k);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        out += (out.empty() ? "" : "\\") + (*it)->name;
    return out;
}

Tree::Tree(const Tree& other) {
    *this = other;
}

Tree& Tree::operator=(const Tree& other) {
    if (this != &other) {
        // Top-level copies must point to this tree's own root_, not to the other's, or erase_key
        // would change the wrong tree.
        root_.children.clear();
        for (const auto& [id, child] : other.root_.children)
            root_.children.emplace(id, clone(*child, &root_));
    }
    return *this;
}

Key* Tree::find(std::string_view path) {
    Key* k = &root_;
    for (std::string_view name : names_of(path)) {
        auto it = k->children.find(folded_name(name));
        if (it == k->children.end())
            return nullptr;
        k = it->second.get();
    }
    // A malformed path has no names and leaves k at the root, which is reported as not found.
    // Callers therefore never get the root and may rely on a parent.
    return k == &root_ ? nullptr : k;
}

const Key* Tree::key(std::string_view path) const {
    return const_cast<Tree*>(this)->find(path);
}

const Value* Tree::value(std::string_view key_path, std::string_view name) const {
    const Key* k = key(key_path);
    return k == nullptr ? nullptr : value_named(*k, name);
}

std::vector<std::string> Tree::subkeys(std::string_view path) const {
    // The empty path means the root here, though key() finds nothing for it. An unknown key gives
    // the same empty list as a key without subkeys.
    const Key* k = path.empty() ? &root_ : key(path);
    std::vector<std::string> names;
    if (k != nullptr)
        for (const auto& [id, child] : k->children)
            names.push_back(child->name);
    return names;
}

std::vector<const Key*> Tree::keys() const {
    std::vector<const Key*> all;
    collect(root_, all);
    return all;
}

bool Tree::same_content(const Tree& other) const {
    return same_keys(root_, other.root_);
}

int Tree::add_key(std::string_view path) {
    // The whole path is checked before the first key is made, so a refused path leaves no partial
    // chain behind.
    if (!valid_key_path(path))
        return EINVAL;
    Key* k = &root_;
    for (std::string_view name : names_of(path)) {
        // try_emplace leaves a null pointer for a new name, which must be filled before the walk
        // goes on. An existing key keeps its spelling.
        auto [it, added] = k->children.try_emplace(folded_name(name));
        if (added) {
            it->second = std::make_unique<Key>();
            it->second->name = name;
            it->second->parent = k;
        }
        k = it->second.get();
    }
    return 0;
}

int Tree::set_value(std::string_view key_path, Value value) {
    // Checked before add_key so that a bad value name does not create the key.
    if (!valid_name(value.name))
        return EINVAL;
    int rc = add_key(key_path);
    if (rc != 0)
        return rc;
    Key* k = find(key_path);
    for (Value& v : k->values) {
        // Replacing in place keeps the value's position and first spelling: setting "a" over "A"
        // leaves "A".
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
    Key* k = find(path);
    if (k == nullptr)
        return ENOENT;
    Key* parent = const_cast<Key*>(k->parent);
    // Destroys k and its whole subtree; k must not be used afterwards.
    parent->children.erase(folded_name(k->name));
    return 0;
}

std::string Tree::to_text() const {
    std::string text = std::string(header_v5) + "\n";
    // A key with subkeys is implied by them; it needs a section of its own
    // only to carry values.
    for (const Key* k : keys()) {
        if (k->values.empty() && !k->children.empty())
            continue;
        text += "\n[" + k->path() + "]\n";
        for (const Value& v : k->values)
            text += value_line(v) + "\n";
    }
    return text;
}

} // namespace plxreg
