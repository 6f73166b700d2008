// Host tags that accompany a written tag: its priority tag (the address
// with "PV" made "PR", or ".PR" appended) and the start and end tags of a
// calendar's date range ("DRP" made "DRS" and "DRE").
#pragma once

#include <cstdint>
#include <string>

namespace xdi {

struct HostTagAccess {
    uint8_t client;
    uint8_t driver;
};

// The address of the priority tag of address, without its change-of-value
// prefix.
std::string PriorityTagAddress(const std::string& address);
// The priority the priority tag holds; 0 when there is none or it cannot be
// read (with the message the case asks for).
int32_t ReadPriorityTag(const HostTagAccess& host, const char* address);
// The day numbers of the start (low 16 bits) and end (high 16 bits) tags.
uint32_t ReadDateRangeTags(const HostTagAccess& host, const std::string& address);

} // namespace xdi
