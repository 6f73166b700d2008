// Loading and saving the port table, and the state of each port.
#include "port_table.h"

#include <cerrno>

#include "port_values.h"
#include "stored_entry.h"

namespace plxcfg {

// Reads the port table from a snapshot of the store, writes it back in a single update, and
// derives each port's state from its place in the list. Load notes in origin the entry a port came
// from; Save looks up the stored entry by that name, even after ports have moved, and then sets
// origin to the new names.
std::string EntryName(size_t index) {
    return "Entry" + Decimal(index);
}

bool PortTable::Load(plxreg::Store& store) {
    ports_.clear();
    std::shared_ptr<const plxreg::Tree> tree;
    if (store.snapshot(tree) != 0)
        return false;
    const RegReadKey root = RegReadKey::LocalMachine(*tree);
    RegReadKey table;
    table.OpenForRead(root, kPortTablePath);
    // The stored DWORD is read as signed, so 0x80000000 and above count as negative and are
    // refused below.
    const auto count = static_cast<int32_t>(table.ReadDword("Num_Entries", 0));
    if (count < 0)
        return false;
    const size_t used = std::min<size_t>(static_cast<size_t>(count), kMaxPorts);
    for (size_t n = 0; n < used; ++n) {
        RegReadKey entry;
        entry.OpenForRead(table, EntryName(n));
        std::unique_ptr<Port> port = CreatePortFromKey(entry, *host_);
        // An entry that yields no port is skipped while n runs on: if Entry1 fails, the port of
        // Entry2 sits at index 1 but keeps the origin "Entry2".
        if (!port)
            continue;
        port->origin = EntryName(n);
        ports_.push_back(std::move(port));
    }
    return true;
}

bool PortTable::Save(plxreg::Store& store) {
    const int result = store.update([this](plxreg::Tree& tree) {
        const std::string table_path = JoinPath("HKEY_LOCAL_MACHINE", kPortTablePath);
        // The old entries must be captured before erase_key removes them, since the loop below
        // restores from this copy.
        StoredTable kept = StoredTable::Capture(tree, table_path);
        std::vector<std::optional<StoredEntry>> entries;
        for (const auto& port : ports_)
            entries.push_back(kept.Entry(port->origin));
        if (tree.key(table_path) != nullptr && tree.erase_key(table_path) != 0)
            return EIO;
        RegWriteKey root = RegWriteKey::LocalMachine(tree);
        RegWriteKey table;
        if (!table.CreateForWrite(root, kPortTablePath) || !kept.RestoreOwn(tree, table_path) ||
            !table.WriteDword("Num_Entries", static_cast<uint32_t>(ports_.size())))
            return EIO;
        for (size_t i = 0; i < ports_.size(); ++i) {
            RegWriteKey entry;
            if (!entry.CreateForWrite(table, EntryName(i)) || !ports_[i]->Save(entry) ||
                (entries[i] && !entries[i]->Restore(tree, entry.Path())))
                return EIO;
        }
        return 0;
    });
    if (result != 0)
        return false;
    // Origins change only after the update succeeded; after a failed one they must still name the
    // entries that the store holds.
    for (size_t i = 0; i < ports_.size(); ++i)
        ports_[i]->origin = EntryName(i);
    return true;
}

PortState PortTable::GetPortState(size_t index) const {
    std::vector<PortState> states;
    for (size_t i = 0; i <= index && i < ports_.size(); ++i) {
        const Port& port = *ports_[i];
        PortState state = port.attached ? kPortAttached : kPortDetached;
        if (!port.IsValid(*host_)) {
            state = kPortInvalid;
        } else {
            // Only earlier ports that are attached or detached count as originals. Of three equal
            // valid ports the first keeps its state and the other two become duplicates.
            for (size_t j = 0; j < i; ++j)
                if (states[j] <= kPortDetached && port.IsSame(*ports_[j], *host_)) {
                    state = kPortDuplicate;
                    break;
                }
        }
        states.push_back(state);
    }
    return index < states.size() ? states[index] : kPortInvalid;
}

} // namespace plxcfg
