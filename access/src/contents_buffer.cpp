/*
 * Admits a value only if the buffer can hold it, and changes no descriptor field when it refuses.
 */
#include "contents_buffer.h"

namespace plxaccess {

bool contents_take(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type, WORD elements,
                   size_t size) {
    if (c == nullptr || c->Buffer == nullptr || c->BufferSize < size)
        return false;
    c->Type = type;
    c->ElementsNum = elements;
    return true;
}

} // namespace plxaccess
