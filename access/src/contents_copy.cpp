// The total size of a value and the deep copy of a descriptor's value.
#include <cstring>

#include "contents_size.h"
#include "plxaccess.h"

extern "C" {

PLX_EXPORT DWORD PelorixGetContentsSize(const PELORIX_PROPERTY_CONTENTS* c) {
    return static_cast<DWORD>(plxaccess::contents_total(c));
}

// The destination keeps its own buffer and takes the source's type, count and
// octets; a value that the source's buffer does not hold, or that does not
// fit the destination's, is refused. A type of size 0 copies no octets.
PLX_EXPORT BOOLEAN PelorixCopyContents(PELORIX_PROPERTY_CONTENTS* dst,
                                       const PELORIX_PROPERTY_CONTENTS* src) {
    if (dst == nullptr || src == nullptr)
        return FALSE;
    const size_t total = plxaccess::contents_total(src);
    if (total != 0 && (src->Buffer == nullptr || dst->Buffer == nullptr ||
                       total > src->BufferSize || total > dst->BufferSize))
        return FALSE;
    dst->Type = src->Type;
    dst->ElementsNum = src->ElementsNum;
    if (total != 0)
        std::memmove(dst->Buffer, src->Buffer, total);
    return TRUE;
}

} // extern "C"
