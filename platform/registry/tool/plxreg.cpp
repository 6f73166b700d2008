// plxreg: reads and edits the configuration store from the shell.
#include "plx_standard_options.h"
#include "plxregistry.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

// Turns one command line into one operation on the store. main looks the first argument up in a
// table, checks the number of the others against the entry's limits, and then creates the Store
// and calls the handler, which can therefore index its arguments without checking. Handlers that
// read take a snapshot and print a warning for each bad line; handlers that change pass a callback
// to Store::update through a common wrapper. Results go to standard output and messages to
// standard error. The exit status is 0 for success, 1 for a failed operation and 2 for wrong
// usage.
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

const char usage_text[] =
    "usage: plxreg get PATH NAME\n"
    "       plxreg set PATH NAME dword|string|multi|binary VALUE...\n"
    "       plxreg delete PATH [NAME]\n"
    "       plxreg list [PATH]\n"
    "       plxreg import FILE\n"
    "       plxreg export [FILE]\n"
    "       plxreg --help | --version\n"
    "\n"
    "PATH is a key below HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\\n"
    "Pelorix\\Parameters (as Nl\\Port_Table\\Entry1), or a full path starting with\n"
    "HKEY_. An empty NAME is the key's default value. delete without NAME removes\n"
    "the key with everything below it.\n"
    "VALUE: dword a number (decimal, negative, or 0x hex); string one text;\n"
    "multi one argument per string; binary hex octets (01,02,ff or 01 02 ff).\n"
    "import FILE and export FILE take - for standard input and output.\n"
    "The store is $PELORIX_REGISTRY, else /etc/pelorix/pelorix.reg.\n";

// Returns the exit status so that a handler can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "plxreg: " << message << "\n";
    return exit_failure;
}

int fail_errno(const std::string& what, int err) {
    return fail(what + ": " + std::strerror(err));
}

// The length is compared first because a view need not end in a NUL, and strncasecmp must not read
// past it.
bool has_prefix_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string full_key(std::string_view path) {
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (has_prefix_nocase(path, "HKEY_"))
        return std::string(path);
    std::string key(plxreg::parameters_key);
    // An empty path means the parameters key itself, without a trailing backslash. cmd_list relies
    // on this when it gets no argument.
    return path.empty() ? key : key + "\\" + std::string(path);
}

void warn(const plxreg::Store& store, const std::vector<plxreg::Problem>& problems) {
    for (const plxreg::Problem& p : problems)
        std::cerr << "plxreg: warning: " << store.file() << ":" << p.line << ": " << p.reason
                  << " (line ignored)\n";
}

// Returns an exit status, not an errno value, so callers pass it straight on. Bad lines in the
// store are warnings and do not fail the command. Keys and values found in the tree belong to it,
// so the caller must hold the shared pointer while it uses them.
int read_store(plxreg::Store& store, std::shared_ptr<const plxreg::Tree>& tree) {
    std::vector<plxreg::Problem> problems;
    int rc = store.snapshot(tree, &problems);
    if (rc != 0)
        return fail_errno("cannot read " + store.file(), rc);
    warn(store, problems);
    return 0;
}

int change_store(plxreg::Store& store, const std::string& what,
                 const std::function<int(plxreg::Tree&)>& change) {
    // update returns the callback's error as its own, so rc alone cannot tell a refused change
    // from a failed write. The callback's code is therefore kept apart and tested first: deleting
    // an absent key gives ENOENT under "cannot delete", not "cannot write". If update fails before
    // the callback runs, change_rc is still 0 and the second message applies.
    int change_rc = 0;
    int rc = store.update([&](plxreg::Tree& tree) { return change_rc = change(tree); });
    if (change_rc != 0)
        return fail_errno(what, change_rc);
    if (rc != 0)
        return fail_errno("cannot write " + store.file(), rc);
    return 0;
}

std::string hex_octets(const std::vector<uint8_t>& data) {
    std::string out;
    // Room for a comma, two digits and the NUL. The first octet goes without the comma, so 1, 2,
    // 255 give 01,02,ff.
    char hex[4];
    for (uint8_t octet : data) {
        std::snprintf(hex, sizeof hex, out.empty() ? "%02x" : ",%02x", octet);
        out += hex;
    }
    return out;
}

// Prints a value in the form set takes for its type.
void print_value(const plxreg::Value& v) {
    // A DWORD with another length than 4 cannot be shown as a number and falls through to the last
    // branch.
    if (v.type == plxreg::type_dword && v.data.size() == 4) {
        // The lowest octet comes first: 0A 00 00 00 is 10. The top octet is widened to unsigned
        // before the shift, since 0x80 or more shifted by 24 does not fit a signed int.
        uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                     (static_cast<uint32_t>(v.data[3]) << 24);
        // Printed unsigned, so a value set as -1 is shown as 4294967295.
        std::printf("%" PRIu32 "\n", n);
    } else if (v.type == plxreg::type_string || v.type == plxreg::type_expand_string) {
        // %s stops at the first NUL, which keeps the stored terminator out of the output; data
        // without one still ends properly because the std::string adds it.
        std::printf("%s\n", std::string(v.data.begin(), v.data.end()).c_str());
    } else if (v.type == plxreg::type_multi_string) {
        for (const std::string& s : plxreg::multi_strings(v))
            std::printf("%s\n", s.c_str());
    } else if (v.type == plxreg::type_binary) {
        std::printf("%s\n", hex_octets(v.data).c_str());
    } else {
        // The empty name makes value_line start with @=, and substr(2) cuts that off, leaving the
        // type and data as registry text.
        std::printf("%s\n", plxreg::value_line({"", v.type, v.data}).substr(2).c_str());
    }
}

bool parse_dword(const std::string& text, uint32_t& number) {
    // Needed because strtoll would turn an empty text into 0 with end at the NUL, which the test
    // below would accept.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would look
    // like a new one.
    errno = 0;
    // Base 0 takes the base from the prefix: 0x10 is 16 and 10 is ten.
    long long n = std::strtoll(text.c_str(), &end, 0);
    // end must have reached the NUL, which refuses 12x as well as text without digits. The limits
    // join the signed and unsigned 32-bit ranges, and long long can hold both.
    if (errno != 0 || *end != '\0' || n < INT32_MIN || n > static_cast<long long>(UINT32_MAX))
        return false;
    // Negative numbers wrap modulo 2^32, so -1 is stored as 0xFFFFFFFF.
    number = static_cast<uint32_t>(n);
    return true;
}

// Joins the arguments and drops the separators before pairing digits, so 01,02,ff in one argument
// and 01 02 ff in three give the same octets. No digits at all is a valid empty value. After a
// false return octets may hold the pairs read so far, so the caller must not use it.
bool parse_binary(const std::vector<std::string>& args, std::vector<uint8_t>& octets) {
    std::string digits;
    for (const std::string& arg : args)
        for (char c : arg)
            if (c != ',' && c != ' ' && c != ':')
                digits += c;
    if (digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        // Checked before stoul, which throws on text that is not a number and would accept a sign.
        // The cast is needed because isxdigit is undefined for negative char values.
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
            return false;
        octets.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// Builds the value set asks for; "" on success, else what is wrong.
std::string make_value(const std::string& name, const std::string& type,
                       const std::vector<std::string>& args, plxreg::Value& v) {
    if (type == "dword") {
        uint32_t number;
        if (args.size() != 1 || !parse_dword(args[0], number))
            return "dword takes one number from -2147483648 to 4294967295";
        v = plxreg::dword_value(name, number);
    } else if (type == "string") {
        if (args.size() != 1)
            return "string takes one text (quote it)";
        v = plxreg::string_value(name, args[0]);
    } else if (type == "multi") {
        // In a multi-string value an empty string marks the end of the list, so one in the middle
        // would cut off the rest. No arguments at all gives an empty list.
        for (const std::string& s : args)
            if (s.empty())
                return "the strings of a multi value cannot be empty";
        v = plxreg::multi_string_value(name, args);
    } else if (type == "binary") {
        std::vector<uint8_t> octets;
        if (!parse_binary(args, octets))
            return "binary takes hex octets such as 01,02,ff";
        v = plxreg::binary_value(name, std::move(octets));
    } else {
        return "unknown type " + type + " (dword, string, multi or binary)";
    }
    return "";
}

int cmd_get(plxreg::Store& store, const std::vector<std::string>& args) {
    std::shared_ptr<const plxreg::Tree> tree;
    if (int rc = read_store(store, tree))
        return rc;
    std::string key = full_key(args[0]);
    // Points into the snapshot, which tree keeps alive until the value is printed.
    const plxreg::Value* v = tree->value(key, args[1]);
    if (v == nullptr)
        return fail("no value \"" + args[1] + "\" in " + key);
    print_value(*v);
    return 0;
}

int cmd_set(plxreg::Store& store, const std::vector<std::string>& args) {
    plxreg::Value v;
    // The table demands three arguments, so begin() + 3 is valid, though the range may be empty.
    // The value is built before the store is touched, so a bad one changes nothing.
    std::string reason = make_value(args[1], args[2], {args.begin() + 3, args.end()}, v);
    if (!reason.empty())
        return fail(reason);
    std::string key = full_key(args[0]);
    return change_store(store, "cannot set \"" + args[1] + "\" in " + key,
                        [&](plxreg::Tree& tree) { return tree.set_value(key, v); });
}

int cmd_delete(plxreg::Store& store, const std::vector<std::string>& args) {
    std::string key = full_key(args[0]);
    // The number of arguments decides, not whether NAME is empty: with an empty NAME given, just
    // the default value goes; without NAME, the key and everything below it.
    if (args.size() == 1)
        return change_store(store, "cannot delete " + key,
                            [&](plxreg::Tree& tree) { return tree.erase_key(key); });
    return change_store(store, "cannot delete \"" + args[1] + "\" in " + key,
                        [&](plxreg::Tree& tree) { return tree.erase_value(key, args[1]); });
}

int cmd_list(plxreg::Store& store, const std::vector<std::string>& args) {
    std::shared_ptr<const plxreg::Tree> tree;
    if (int rc = read_store(store, tree))
        return rc;
    std::string key = full_key(args.empty() ? "" : args[0]);
    const plxreg::Key* k = tree->key(key);
    // A missing key is a failure, while a key with neither subkeys nor values prints nothing and
    // succeeds.
    if (k == nullptr)
        return fail("no key " + key);
    // The trailing backslash tells subkeys from the value lines that follow.
    for (const std::string& sub : tree->subkeys(key))
        std::printf("%s\\\n", sub.c_str());
    for (const plxreg::Value& v : k->values)
        std::printf("%s\n", plxreg::value_line(v).c_str());
    return 0;
}

bool read_file(const std::string& name, std::string& text) {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// A file with any line that cannot be taken is refused as a whole, so that an
// import never half happens.
int cmd_import(plxreg::Store& store, const std::vector<std::string>& args) {
    std::string text;
    if (!read_file(args[0], text))
        return fail_errno("cannot read " + args[0], errno);
    // A scratch tree that is thrown away; it serves to find the problems in the text before the
    // store is opened for the change.
    plxreg::Tree check;
    std::vector<plxreg::Problem> problems = check.merge_text(text);
    for (const plxreg::Problem& p : problems)
        std::cerr << "plxreg: " << args[0] << ":" << p.line << ": " << p.reason << "\n";
    if (!problems.empty())
        return fail("nothing imported");
    return change_store(store, "cannot import " + args[0], [&](plxreg::Tree& tree) {
        // The result can be dropped because the same text has just parsed without problems.
        // Merging keeps what the file does not mention, and deletion lines in it act on the store.
        tree.merge_text(text);
        return 0;
    });
}

int cmd_export(plxreg::Store& store, const std::vector<std::string>& args) {
    std::shared_ptr<const plxreg::Tree> tree;
    if (int rc = read_store(store, tree))
        return rc;
    std::string text = tree->to_text();
    if (args.empty() || args[0] == "-") {
        // The flush brings a write error to light before the stream is tested.
        std::cout << text << std::flush;
        return std::cout ? 0 : fail("cannot write the export");
    }
    // Truncates the target, so it comes after the store was read: a failed read leaves an existing
    // file as it was.
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out << text;
    // Closing writes out what is still buffered, so a full disk shows in the stream's state before
    // the return tests it.
    out.close();
    return out ? 0 : fail_errno("cannot write " + args[0], errno);
}

// The limits count the arguments after the command's name and are inclusive. run returns the exit
// status of the process.
struct Command {
    const char* name;
    size_t min_args;
    size_t max_args;
    int (*run)(plxreg::Store&, const std::vector<std::string>&);
};

constexpr Command commands[] = {
    {"get", 2, 2, cmd_get},   {"set", 3, SIZE_MAX, cmd_set}, {"delete", 1, 2, cmd_delete},
    {"list", 0, 1, cmd_list}, {"import", 1, 1, cmd_import},  {"export", 0, 1, cmd_export},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << usage_text;
        return exit_usage;
    }
    // Comes before the command lookup, which would reject --help and --version as unknown
    // commands.
    if (const auto answered = plxcli::AnswerHelpOrVersion(argc, argv, {"plxreg", usage_text}))
        return *answered;
    std::string name = argv[1];
    if (name == "help") {
        std::cout << usage_text;
        return 0;
    }
    // Leaves out the program and the command name, so args[0] is PATH or FILE in the handlers.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : commands) {
        if (name != c.name)
            continue;
        // The handlers depend on this check; a lower minimum in the table needs a matching check
        // in its handler.
        if (args.size() < c.min_args || args.size() > c.max_args) {
            std::cerr << usage_text;
            return exit_usage;
        }
        plxreg::Store store(plxreg::default_store_path());
        return c.run(store, args);
    }
    std::cerr << "plxreg: unknown command " << name << "\n" << usage_text;
    return exit_usage;
}
