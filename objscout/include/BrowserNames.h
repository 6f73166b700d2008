// The name texts the browser shows for object types, properties and names
// read from the network.
#pragma once

#include <cstdint>
#include <string>

#include "plxaccess.h"

namespace objscout {

// Types 0..24 by their standard names; 25..127 "reserved-%u", 128..1023
// "proprietary-%u", above "invalid-%u"; a negative value an empty text.
std::string ObjectTypeText(int64_t type);
// Identifiers 0..192 by their standard names; 193..511 "reserved-%u",
// 512..4194303 "proprietary-%u", above "invalid-%u"; negative: empty.
std::string PropertyText(int64_t property);
// "(?)" for an empty name.
std::string ShownName(const std::string& name);
// The text of a character-string value, bounded by its buffer; empty for
// any other value, so a device cannot hand a number or a list as a name.
std::string NameFromValue(const PELORIX_PROPERTY_CONTENTS& value);

} // namespace objscout
