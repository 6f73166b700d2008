// The octets a property value takes in its descriptor's buffer.
#pragma once

#include <cstddef>

#include "pelorix_records_contents.h"

namespace plxaccess {

// The total size of the descriptor's ElementsNum elements. Fixed-size
// elements count ElementsNum times their size; strings are measured in the
// buffer, one after the other, and never past its end (an unterminated string
// counts to the end). A NULL descriptor and types of size 0 give 0.
size_t contents_total(const PELORIX_PROPERTY_CONTENTS* c);

} // namespace plxaccess
