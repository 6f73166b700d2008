// What the store holds in the port table beyond what this library knows
// (Label, values of other tools, keys below an entry), captured before a
// save rewrites the table and put back after, so that nothing of it is lost.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plxregistry.h"

namespace plxcfg {

// A key's values and subkeys, copied out of a tree.
struct StoredKey {
    std::vector<plxreg::Value> values;
    std::vector<std::pair<std::string, StoredKey>> children;

    bool empty() const { return values.empty() && children.empty(); }
    // Sets every value the tree does not hold yet at path and below.
    bool Restore(plxreg::Tree& tree, const std::string& path) const;
};

// An entry without the values the port kinds read and write.
using StoredEntry = StoredKey;

class StoredTable {
public:
    static StoredTable Capture(const plxreg::Tree& tree, const std::string& table_path);

    // The unknown part of the entry of that name, when the store has it.
    std::optional<StoredEntry> Entry(const std::string& name) const;
    // The table key's own values (Num_Entries aside) and subkeys other than
    // its entries.
    bool RestoreOwn(plxreg::Tree& tree, const std::string& table_path) const {
        return own_.Restore(tree, table_path);
    }

private:
    StoredKey own_;
    std::vector<std::pair<std::string, StoredEntry>> entries_;
};

} // namespace plxcfg
