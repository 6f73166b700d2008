// Preparing a property-contents descriptor to receive a value in its buffer.
#pragma once

#include <cstddef>

#include "pelorix_records_contents.h"

namespace plxaccess {

// Refuses a NULL descriptor and a buffer missing or smaller than size octets;
// otherwise sets the descriptor's Type and ElementsNum so that the caller can
// write the value into its buffer.
bool contents_take(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type, WORD elements,
                   size_t size);

} // namespace plxaccess
