// Value conversions the port kinds share: dotted addresses, "%i" numbers and
// the lists of network numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reg_key.h"

namespace plxcfg {

// A dotted IPv4 address in network order; nothing when the text is not one.
std::optional<uint32_t> ParseDotted(const std::string& text);
// The dotted text of a network-order address.
std::string DottedText(uint32_t address);
// A number as "%i" reads it (decimal, 0x hexadecimal, 0 octal); nothing when
// no digit converts.
std::optional<int64_t> ScanNumber(const std::string& text);
// The decimal text of a number.
std::string Decimal(uint64_t number);

// Ptp_Dnets: one "%u" string per network; a string read as 0, or as 65535
// and above, or below 0, is 0. Nothing when the value is missing.
std::optional<std::vector<uint16_t>> ReadDnets(const RegKey& entry);
// Writes Ptp_Dnets when the port has a list; true when there is none.
bool WriteDnets(RegWriteKey& entry, const std::optional<std::vector<uint16_t>>& dnets);
// Every network number 1..65534.
bool DnetsValid(const std::optional<std::vector<uint16_t>>& dnets);

inline constexpr uint16_t kMaxNetwork = 65534;

} // namespace plxcfg
