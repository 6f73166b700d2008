// The port-table rules: which entries of a table may be bound.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "port_entry_check.h"

namespace {

// Builds small port tables in memory and compares the checker's verdict for each entry with the
// expected one, in table order. Each case goes through a helper that turns the checker's flag
// array into a vector. Whole tables are needed because a verdict can depend on the other entries.
NL_PORT_ENTRY entry(uint32_t port, uint32_t dnet, uint32_t type, int32_t protocol,
                    uint32_t connected = 1) {
    NL_PORT_ENTRY e{};
    e.Port = port;
    e.Dnet = dnet;
    e.Type = type;
    e.Protocol = protocol;
    e.Connected = connected;
    std::snprintf(e.Label, sizeof e.Label, "{%u}", port);
    return e;
}

std::vector<bool> check(const std::vector<NL_PORT_ENTRY>& table) {
    // Room for 255 flags, so a table passed here must not be longer.
    bool valid[255] = {};
    nl::check_port_entries(table.data(), static_cast<uint32_t>(table.size()), valid);
    return std::vector<bool>(valid, valid + table.size());
}

TEST(PortEntryCheck, TableOfCases) {
    using V = std::vector<bool>;
    // Of two clashing entries the earlier one wins, but an invalid entry claims nothing: port id 0
    // on net 5 leaves net 5 free for port 2. A later entry can also matter: physical net 0 is
    // valid alone and refused once a second port follows.
    struct Case {
        const char* name;
        std::vector<NL_PORT_ENTRY> table;
        V valid;
    } cases[] = {
        {"virtual and PTP", {entry(1, 5, 1, -1), entry(2, 0, 2, 2)}, V{true, true}},
        {"port id 0 and 256", {entry(0, 1, 0, 1), entry(256, 2, 0, 1)}, V{false, false}},
        {"same dnet both connected", {entry(1, 5, 0, 1), entry(2, 5, 0, 1)}, V{true, false}},
        {"same dnet, second down", {entry(1, 5, 0, 1), entry(2, 5, 0, 1, 0)}, V{true, true}},
        {"same port id", {entry(1, 5, 0, 1), entry(1, 6, 0, 1)}, V{true, false}},
        {"clash only with valid entries", {entry(0, 5, 0, 1), entry(2, 5, 0, 1)}, V{false, true}},
        {"single physical on net 0", {entry(1, 0, 0, 1)}, V{true}},
        {"router physical on net 0", {entry(1, 0, 0, 1), entry(2, 3, 0, 1)}, V{false, true}},
        {"net 65535", {entry(1, 65535, 0, 1)}, V{false}},
        {"physical with PTP protocol", {entry(1, 1, 0, 2), entry(2, 2, 0, 9)}, V{false, false}},
        {"PTP with B/IP protocol", {entry(1, 0, 2, 1)}, V{false}},
        {"unknown type", {entry(1, 1, 3, 1)}, V{false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.table), c.valid);
    }
}

} // namespace
