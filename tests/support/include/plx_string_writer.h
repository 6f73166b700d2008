// A management answer collected as octets, for tests and fuzz targets that
// make requests through the tag codec's writer.
#pragma once

#include <cstdint>
#include <string>

#include "plxtools.h"

namespace plxtest {

struct StringWriter {
    IO_WRITER base{write};
    std::string octets;

    static BOOLEAN write(IO_WRITER* w, const uint8_t* o, uint32_t n) {
        reinterpret_cast<StringWriter*>(w)->octets.append(reinterpret_cast<const char*>(o), n);
        return TRUE;
    }
};

} // namespace plxtest
