// Keys of the configuration store opened by paths of several components, with
// typed reads that never fail (a default stands in for whatever cannot be
// read) and typed writes.
//
// A key works on a tree of the store in memory: a snapshot for reading, or
// the tree a store update hands over for writing, so that every write of one
// update reaches the file together or not at all. The class text and the
// security of a key have no meaning in the store and are not kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plxregistry.h"

namespace plxcfg {

class RegKey {
public:
    virtual ~RegKey() = default;

    bool IsOpen() const { return tree_ != nullptr; }
    const std::string& Path() const { return path_; }

    bool HasValue(std::string_view name) const {
        return tree_ != nullptr && tree_->value(path_, name) != nullptr;
    }

    // Reads: the value of that name and type, else the default.
    uint32_t ReadDword(std::string_view name, uint32_t def) const;
    uint8_t ReadByte(std::string_view name, uint8_t def) const;
    uint16_t ReadWord(std::string_view name, uint16_t def) const;
    bool ReadBool(std::string_view name, bool def) const;
    // Cut to size - 1 characters, as a destination of that size with its NUL
    // holds them; the default is cut alike.
    std::string ReadString(std::string_view name, size_t size, std::string_view def) const;
    // A string list in its stored form: every string with its NUL, then the
    // final empty string ("a\0b\0\0"; an empty list is "\0"). def is in the
    // same form; an empty def stands for the empty list.
    std::string ReadMultiString(std::string_view name, std::string_view def) const;

    // The value at index in the key's order; false past the last one.
    bool EnumValue(size_t index, std::string& name, uint32_t& type,
                   std::vector<uint8_t>& data) const;
    // The longest value name plus one, and the largest value data; 0 without
    // a key.
    size_t GetMaxValueNameLength() const;
    size_t GetMaxValueLength() const;

    // Writes, true on success; false without a writable key.
    bool WriteDword(std::string_view name, uint32_t value);
    bool WriteByte(std::string_view name, uint32_t value) { return WriteDword(name, value % 256); }
    bool WriteBool(std::string_view name, uint32_t value) { return WriteDword(name, value % 256); }
    bool WriteWord(std::string_view name, uint32_t value) {
        return WriteDword(name, value % 65536);
    }
    bool WriteString(std::string_view name, std::string_view text);
    bool WriteMultiString(std::string_view name, const std::vector<std::string>& strings);

    // Below parent: every component but the last is created as needed; then
    // the value of the last name is deleted, or else the key of that name
    // with everything below it. False when neither exists or parent is not
    // writable.
    static bool DeletePath(const RegKey& parent, std::string_view path);

protected:
    friend class RegReadKey;
    friend class RegWriteKey;

    RegKey() = default;
    const plxreg::Key* Key() const;
    bool Set(plxreg::Value value);

    const plxreg::Tree* tree_ = nullptr;
    plxreg::Tree* writable_ = nullptr;
    std::string path_;
};

// A key opened for reading.
class RegReadKey : public RegKey {
public:
    RegReadKey() = default;
    // The root key HKEY_LOCAL_MACHINE of a tree.
    static RegReadKey LocalMachine(const plxreg::Tree& tree);
    // Opens the components of path below parent one after the other; the
    // key stays closed when one is missing. An empty path is the parent.
    bool OpenForRead(const RegKey& parent, std::string_view path);
};

// A key created or opened for writing.
class RegWriteKey : public RegKey {
public:
    RegWriteKey() = default;
    static RegWriteKey LocalMachine(plxreg::Tree& tree);
    // Creates the missing components of path below a writable parent; the
    // key stays closed when that fails.
    bool CreateForWrite(const RegKey& parent, std::string_view path);
};

// The parent's path joined with a relative path.
std::string JoinPath(std::string_view parent, std::string_view path);

} // namespace plxcfg
