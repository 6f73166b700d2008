// The configuration store: registry keys and values kept in one text file in
// the registry export format, shared by every process of an installation.
//
// Keys are paths of names separated by '\' ("HKEY_LOCAL_MACHINE\SYSTEM\...");
// key and value names compare without regard to ASCII case and keep the case
// they were stored with. Results are 0 or an errno value: ENOENT for a missing
// key or value, EINVAL for a name the store cannot hold.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace plxreg {

// Value types, numbered as the registry numbers them.
enum ValueType : uint32_t {
    type_none = 0,
    type_string = 1,
    type_expand_string = 2,
    type_binary = 3,
    type_dword = 4,
    type_multi_string = 7,
};

// A value as the registry holds it: strings are UTF-8 octets with their NUL,
// string lists every string with its NUL and a closing NUL, DWORDs 4 octets
// little-endian.
struct Value {
    std::string name;
    uint32_t type = type_none;
    std::vector<uint8_t> data;
};

Value dword_value(std::string name, uint32_t number);
Value string_value(std::string name, std::string_view text);
Value multi_string_value(std::string name, const std::vector<std::string>& strings);
Value binary_value(std::string name, std::vector<uint8_t> octets);

// The strings of a string-list value (up to the first empty string).
std::vector<std::string> multi_strings(const Value& value);

// The registry-text line of a value, as in "\"Name\"=dword:0000002a".
std::string value_line(const Value& value);

// The path of a key's parent and its last name; "" parent for a root key.
std::pair<std::string_view, std::string_view> split_last(std::string_view path);

// A line of registry text that could not be taken, with the reason.
struct Problem {
    unsigned line;
    std::string reason;
};

// Keys deeper than this are refused: deeper paths serve no configuration and
// would only cost memory.
inline constexpr size_t max_key_depth = 512;

// One key with its values and subkeys. Each key holds only its own name, so
// a tree takes memory in proportion to the text it was read from.
struct Key {
    std::string name; // as first stored
    std::vector<Value> values;
    const Key* parent = nullptr;
    std::map<std::string, std::unique_ptr<Key>> children; // by folded name

    // The full path, names separated by ''.
    std::string path() const;
};

// The whole content of a store, in memory.
class Tree {
public:
    Tree() = default;
    Tree(const Tree& other);
    Tree& operator=(const Tree& other);
    Tree(Tree&&) = default;
    Tree& operator=(Tree&&) = default;

    const Key* key(std::string_view path) const;
    const Value* value(std::string_view key, std::string_view name) const;
    // The names of the keys directly below path, in order.
    std::vector<std::string> subkeys(std::string_view path) const;
    // Every key, parents before their children.
    std::vector<const Key*> keys() const;
    // True when both hold the same keys with the same values.
    bool same_content(const Tree& other) const;

    // Creates the key and every missing parent; EINVAL for an empty name, one
    // holding control characters, or a path deeper than max_key_depth.
    int add_key(std::string_view path);
    // Creates the key as needed and sets (replaces) the value of that name.
    int set_value(std::string_view key, Value value);
    int erase_value(std::string_view key, std::string_view name);
    // Removes the key with every key and value below it.
    int erase_key(std::string_view path);

    // Applies registry text: sections create keys, value lines set values,
    // "[-KEY]" and "\"Name\"=-" delete. Lines that cannot be taken are skipped
    // and returned.
    std::vector<Problem> merge_text(std::string_view text);
    // The registry text of the whole tree.
    std::string to_text() const;

private:
    Key* find(std::string_view path);

    Key root_; // unnamed; its children are the root keys
};

// The text of a store after a change: lines whose keys and values did not
// change stay octet for octet, with the comments, blank lines and lines that
// could not be read in their places. text is the store's current file.
std::string rewrite_text(std::string_view text, const Tree& changed);

// One store file. Reading needs no lock: writers replace the file by rename,
// so a reader sees either the old or the new content. Every change is a
// read-modify-write under an exclusive lock on FILE.lock.
class Store {
public:
    explicit Store(std::string file);

    const std::string& file() const { return file_; }

    // The current content; a missing file is an empty store. problems (when
    // given) receives the lines of the file that could not be taken.
    int snapshot(std::shared_ptr<const Tree>& out, std::vector<Problem>* problems = nullptr);
    // Runs change on the current content under the lock and writes the result
    // when it returns 0; otherwise its result is returned and nothing written.
    int update(const std::function<int(Tree&)>& change);

private:
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        int64_t mtime_ns = 0;
        bool operator==(const FileId&) const = default;
    };
    int load(std::shared_ptr<const Tree>& out, std::vector<Problem>* problems, std::string* text);
    int write(const std::string& text);

    std::string file_;
    std::mutex mutex_; // guards the cache
    FileId cached_id_;
    std::shared_ptr<const Tree> cached_;
    std::vector<Problem> cached_problems_;
    std::string cached_text_; // the file the cache was read from
};

// $PELORIX_REGISTRY, else /etc/pelorix/pelorix.reg.
std::string default_store_path();

// The key below which the stack keeps its configuration.
inline constexpr std::string_view parameters_key =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Pelorix\\Parameters";

} // namespace plxreg
