// The names of the fields a port's checks can find wrong, as the user knows
// them from the port's dialog, so that a message about the whole table can
// say which field of which port to mend.
#pragma once

#include <cstdint>
#include <string>

namespace plxcfg {

// The field of control id a failed check names; the id's number for a
// control that no check names.
std::string FieldName(uint32_t control);

} // namespace plxcfg
