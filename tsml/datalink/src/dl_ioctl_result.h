// Results of management requests (the first value of every answer) that the
// frame and the data links write, and the writing of a result.
#pragma once

#include "util_tagcodec.h"

namespace dl {

enum IoctlResult : uint32_t {
    kIoctlOk = 0,
    kIoctlInvalidNumArg = 2,
    kIoctlInvalidPortType = 5,
    kIoctlInvalidParam = 6,
    kIoctlNotSupported = 7,
    kIoctlOutOfMemory = 10,
    kIoctlNoPdu = 12,
    kIoctlTooBig = 13,
    kIoctlNotFound = 14
};

inline bool put_result(IO_WRITER* answer, uint32_t result) {
    return IoPutAnyInteger(answer, sizeof result, &result, IO_TAG_ENUMERATED, FALSE) != FALSE;
}

} // namespace dl
