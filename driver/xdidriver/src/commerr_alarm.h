// The host alarm of a device that stopped answering; how it looks comes
// from the host's environment keys ALARM_COMMERRXDI_*.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace xdi {

// The parsed forms of the keys' texts: yes/no ("Y", "YES", "N", "NO", any
// case) and numbers in C notation (decimal, 0x hexadecimal, 0 octal) that
// take the whole text. None for anything else.
std::optional<bool> ParseYesNo(const std::string& text);
std::optional<uint64_t> ParseNumber(const std::string& text);

// Raises the alarm for device; the host's result, the alert id on success.
uint16_t RaiseCommErrAlarm(uint8_t hostClient, uint32_t device, uint32_t* alertId);

} // namespace xdi
