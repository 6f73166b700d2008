// Reads, writes and deletions of the store's keys.
#include "reg_key.h"

#include <algorithm>

namespace plxcfg {

namespace {

// Gives typed access to values in a registry-like tree held in memory. A key object stores a path
// and pointers to the tree, not the data, so the tree must outlive it and each access looks the
// path up again. Reads fall back to the caller's default when the value is missing or has the
// wrong type. Writes need a second pointer, which is set only on keys that come from a writable
// tree, and they report failure as false.
constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";

// The text of a string value without its NUL; nothing for another type.
bool string_of(const plxreg::Value& value, std::string& text) {
    if (value.type != plxreg::type_string && value.type != plxreg::type_expand_string)
        return false;
    text.assign(value.data.begin(), value.data.end());
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return true;
}

// The size counts a closing NUL, as for a character buffer: "abcdefgh" with size 6 gives "abcde".
// Size 0 gives an empty text without computing 0 - 1, and npos keeps the text whole.
std::string cut(std::string_view text, size_t size) {
    return std::string(text.substr(0, size == 0 ? 0 : std::min(text.size(), size - 1)));
}

// A string list in its stored form, ending with the final empty string.
std::string list_form(const std::vector<std::string>& strings) {
    std::string out;
    for (const std::string& s : strings)
        out.append(s).push_back('\0');
    out.push_back('\0');
    return out;
}

} // namespace

// Adds the separator only between two non-empty parts, so neither a leading nor a trailing
// backslash is introduced.
std::string JoinPath(std::string_view parent, std::string_view path) {
    if (path.empty())
        return std::string(parent);
    if (parent.empty())
        return std::string(path);
    return std::string(parent) + "\\" + std::string(path);
}

// Null when the key is closed, and also when it has been deleted from the tree since it was
// opened.
const plxreg::Key* RegKey::Key() const {
    return tree_ != nullptr ? tree_->key(path_) : nullptr;
}

uint32_t RegKey::ReadDword(std::string_view name, uint32_t def) const {
    const plxreg::Value* v = tree_ != nullptr ? tree_->value(path_, name) : nullptr;
    if (v == nullptr || v->type != plxreg::type_dword || v->data.size() != 4)
        return def;
    // The bytes are stored lowest first and put together by shifts, so the result does not depend
    // on the machine's byte order. The bytes 0x10, 0x27, 0, 0 give 0x2710, which is 10000.
    return static_cast<uint32_t>(v->data[0]) | static_cast<uint32_t>(v->data[1]) << 8 |
           static_cast<uint32_t>(v->data[2]) << 16 | static_cast<uint32_t>(v->data[3]) << 24;
}

uint8_t RegKey::ReadByte(std::string_view name, uint8_t def) const {
    // Keeps the low eight bits, so a stored 300 reads as 44 and not as the default.
    return static_cast<uint8_t>(ReadDword(name, def));
}

uint16_t RegKey::ReadWord(std::string_view name, uint16_t def) const {
    // Keeps the low sixteen bits, so a stored 70000 reads as 4464.
    return static_cast<uint16_t>(ReadDword(name, def));
}

bool RegKey::ReadBool(std::string_view name, bool def) const {
    return ReadDword(name, def ? 1 : 0) != 0;
}

std::string RegKey::ReadString(std::string_view name, size_t size, std::string_view def) const {
    const plxreg::Value* v = tree_ != nullptr ? tree_->value(path_, name) : nullptr;
    std::string text;
    // The default is cut to the size too, so callers get the same length limit either way.
    if (v == nullptr || !string_of(*v, text))
        return cut(def, size);
    return cut(text, size);
}

// Returns the strings one after another, each with its NUL, and one more NUL at the end. Callers
// can thus scan for the closing empty string without checking for a missing one.
std::string RegKey::ReadMultiString(std::string_view name, std::string_view def) const {
    const plxreg::Value* v = tree_ != nullptr ? tree_->value(path_, name) : nullptr;
    if (v != nullptr && v->type == plxreg::type_multi_string)
        return list_form(plxreg::multi_strings(*v));
    if (def.empty())
        return std::string(1, '\0');
    std::vector<std::string> strings;
    // Accepts a default with or without its closing NULs. For "a", NUL, "b" the second search
    // finds no NUL, so the end becomes 3, "b" is taken, and the next start of 4 ends the loop.
    for (size_t at = 0; at < def.size() && def[at] != '\0';) {
        const size_t end = std::min(def.find('\0', at), def.size());
        strings.emplace_back(def.substr(at, end - at));
        at = end + 1;
    }
    return list_form(strings);
}

// Meant for counting up from 0 until it returns false, in which case the outputs are left
// unchanged. Deleting values in between shifts the later indexes.
bool RegKey::EnumValue(size_t index, std::string& name, uint32_t& type,
                       std::vector<uint8_t>& data) const {
    const plxreg::Key* key = Key();
    if (key == nullptr || index >= key->values.size())
        return false;
    const plxreg::Value& v = key->values[index];
    name = v.name;
    type = v.type;
    data = v.data;
    return true;
}

size_t RegKey::GetMaxValueNameLength() const {
    const plxreg::Key* key = Key();
    if (key == nullptr)
        return 0;
    size_t longest = 0;
    for (const plxreg::Value& v : key->values)
        longest = std::max(longest, v.name.size());
    // One more for the NUL, so a buffer of this size holds the longest name. A key without values
    // gives 1, a missing key 0.
    return longest + 1;
}

size_t RegKey::GetMaxValueLength() const {
    const plxreg::Key* key = Key();
    size_t largest = 0;
    if (key != nullptr)
        for (const plxreg::Value& v : key->values)
            largest = std::max(largest, v.data.size());
    return largest;
}

// The one place where the value writers reach the tree. A key opened for reading has no writable
// pointer, so the write fails without touching anything.
bool RegKey::Set(plxreg::Value value) {
    return writable_ != nullptr && writable_->set_value(path_, std::move(value)) == 0;
}

bool RegKey::WriteDword(std::string_view name, uint32_t value) {
    return Set(plxreg::dword_value(std::string(name), value));
}

bool RegKey::WriteString(std::string_view name, std::string_view text) {
    return Set(plxreg::string_value(std::string(name), text));
}

bool RegKey::WriteMultiString(std::string_view name, const std::vector<std::string>& strings) {
    return Set(plxreg::multi_string_value(std::string(name), strings));
}

bool RegKey::DeletePath(const RegKey& parent, std::string_view path) {
    if (parent.writable_ == nullptr)
        return false;
    plxreg::Tree& tree = *parent.writable_;
    const auto [above, last] = plxreg::split_last(path);
    const std::string key = JoinPath(parent.path_, above);
    if (tree.add_key(key) != 0)
        return false;
    // A value is looked for before a key, so when both carry this name, only the value is deleted.
    if (tree.value(key, last) != nullptr)
        return tree.erase_value(key, last) == 0;
    const std::string target = JoinPath(key, last);
    // An empty last part would make the target the parent key itself, so it is refused before
    // anything is erased.
    return !last.empty() && tree.key(target) != nullptr && tree.erase_key(target) == 0;
}

// Leaves the writable pointer unset, so writes through this key or one opened from it fail.
RegReadKey RegReadKey::LocalMachine(const plxreg::Tree& tree) {
    RegReadKey key;
    key.tree_ = &tree;
    key.path_ = kLocalMachine;
    return key;
}

bool RegReadKey::OpenForRead(const RegKey& parent, std::string_view path) {
    // Dropped first, so an object used again does not keep its old tree when opening fails. The
    // parent must therefore be a different object from this one.
    tree_ = nullptr;
    writable_ = nullptr;
    path_ = JoinPath(parent.path_, path);
    if (parent.tree_ != nullptr && parent.tree_->key(path_) != nullptr)
        tree_ = parent.tree_;
    return IsOpen();
}

RegWriteKey RegWriteKey::LocalMachine(plxreg::Tree& tree) {
    RegWriteKey key;
    key.tree_ = &tree;
    key.writable_ = &tree;
    key.path_ = kLocalMachine;
    return key;
}

// Passes on write access only when the parent has it and the tree accepts the path. Otherwise the
// key stays closed, and later reads through it give their defaults.
bool RegWriteKey::CreateForWrite(const RegKey& parent, std::string_view path) {
    tree_ = nullptr;
    writable_ = nullptr;
    path_ = JoinPath(parent.path_, path);
    if (parent.writable_ != nullptr && parent.writable_->add_key(path_) == 0) {
        writable_ = parent.writable_;
        tree_ = writable_;
    }
    return IsOpen();
}

} // namespace plxcfg
