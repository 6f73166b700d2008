// Capturing and restoring what the port table holds beyond the port model.
#include "stored_entry.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace plxcfg {

namespace {

// Copies out of a tree what the port table holds beyond the known values, and puts it back where
// the tree has nothing of that name. Capture walks the table and separates the numbered entries
// from everything else; copy filters each level through a Known function. Capture has to run
// before the table is rewritten and Restore afterwards, because Restore only fills gaps. Names are
// compared without regard to case throughout.
bool same_name(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Needs at least one digit after the prefix and nothing but digits: "Entry12" and "entry3" match,
// "Entry" and "Entry1a" do not.
bool numbered_name(const std::string& name, const char* prefix) {
    const size_t length = std::char_traits<char>::length(prefix);
    return name.size() > length && strncasecmp(name.c_str(), prefix, length) == 0 &&
           std::all_of(name.begin() + static_cast<long>(length), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The values of an entry key that the port kinds read and write.
constexpr const char* kEntryValues[] = {
    "Type",          "Protocol",        "Port",      "Connected",   "Dnet", "Nic", "Secondary_Info",
    "Ptp_Permanent", "Ptp_Performance", "Ptp_Dnets", "Ptp_Password"};
constexpr const char* kBipValues[] = {
    "Bbmd",        "Two_Hops",        "Num_Bdt_Entries", "This_Subnet_Mask",
    "Fdt_Present", "Max_Fdt_Entries", "Foreign_Device",  "Fd_Bbmd_Ip",
    "Fd_Bbmd_Udp", "Fd_Time_To_Live"};
constexpr const char* kPtpValues[] = {"In_Passwords"};

// A name missing from these lists counts as unknown and is captured. If a port kind then stops
// writing that value, Restore would bring the old one back, so a newly handled value must be added
// to its list.
template <size_t N> bool listed(const std::string& name, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* known) { return same_name(name, known); });
}

using Known = bool (*)(const std::string& name);

bool known_in_entry(const std::string& name) {
    return listed(name, kEntryValues);
}
bool known_in_bip(const std::string& name) {
    return listed(name, kBipValues) || numbered_name(name, "Bdt_Entry");
}
bool known_in_ptp(const std::string& name) {
    return listed(name, kPtpValues);
}
bool nothing_known(const std::string&) {
    return false;
}

// The subkey rule below a key of an entry: Bip and PTP hold known values.
Known known_below_entry(const std::string& child) {
    if (same_name(child, "Bip"))
        return known_in_bip;
    if (same_name(child, "PTP"))
        return known_in_ptp;
    return nothing_known;
}

// The rule for subkeys changes with depth. For an entry, entry_level is true and Bip and PTP get
// their own lists; further down nothing is known, so a key below Bip is copied with all its
// values.
StoredKey copy(const plxreg::Key& key, Known known, bool entry_level) {
    StoredKey out;
    for (const plxreg::Value& v : key.values)
        if (!known(v.name))
            out.values.push_back(v);
    for (const auto& [folded, child] : key.children) {
        StoredKey below =
            copy(*child, entry_level ? known_below_entry(child->name) : nothing_known, false);
        // Restore adds a key for each child it holds. Keeping a Bip key whose values were all
        // known would thus create an empty Bip under an entry that may no longer have one.
        if (!below.empty())
            out.children.emplace_back(child->name, std::move(below));
    }
    return out;
}

} // namespace

// Stops at the first failure and leaves in the tree what was set up to then.
bool StoredKey::Restore(plxreg::Tree& tree, const std::string& path) const {
    if (tree.add_key(path) != 0)
        return false;
    for (const plxreg::Value& v : values)
        if (tree.value(path, v.name) == nullptr && tree.set_value(path, v) != 0)
            return false;
    for (const auto& [name, child] : children)
        if (!child.Restore(tree, path + "\\" + name))
            return false;
    return true;
}

StoredTable StoredTable::Capture(const plxreg::Tree& tree, const std::string& table_path) {
    StoredTable table;
    const plxreg::Key* key = tree.key(table_path);
    if (key == nullptr)
        return table;
    for (const plxreg::Value& v : key->values)
        if (!same_name(v.name, "Num_Entries"))
            table.own_.values.push_back(v);
    for (const auto& [folded, child] : key->children) {
        // An entry is recorded even when nothing unknown was found in it, so Entry returns an
        // empty StoredEntry for it and nullopt only for a name the table did not have.
        if (numbered_name(child->name, "Entry"))
            table.entries_.emplace_back(child->name, copy(*child, known_in_entry, true));
        else
            table.own_.children.emplace_back(child->name, copy(*child, nothing_known, false));
    }
    return table;
}

std::optional<StoredEntry> StoredTable::Entry(const std::string& name) const {
    // An empty name stands for no stored entry and is not searched for.
    if (name.empty())
        return std::nullopt;
    for (const auto& [entry_name, entry] : entries_)
        if (strcasecmp(entry_name.c_str(), name.c_str()) == 0)
            return entry;
    return std::nullopt;
}

} // namespace plxcfg
