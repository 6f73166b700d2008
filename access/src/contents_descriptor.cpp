// Setting up a property-contents descriptor over a caller buffer.
#include <cstring>

#include "contents_buffer.h"
#include "plxaccess.h"

namespace {

// A buffer and a size belong together: one without the other is an error.
bool half_given(const void* buffer, DWORD size) {
    // With NULL and 0 both sides are true, so the pair is accepted as no buffer. NULL with 16, or
    // a real buffer with 0, makes the sides differ and is refused.
    return (buffer == nullptr) != (size == 0);
}

// Writes all four fields without testing the descriptor; each caller has already refused NULL.
BOOLEAN set_up(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type, void* buffer, DWORD size,
               WORD count) {
    c->Type = type;
    c->Buffer = buffer;
    c->BufferSize = size;
    c->ElementsNum = count;
    return TRUE;
}

} // namespace

extern "C" {

// A null value needs no buffer; any other value does.
PLX_EXPORT BOOLEAN PelorixInitContentsToVar(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type,
                                            void* buffer, DWORD size) {
    // Only presence is tested: the size is not compared with what the type needs. Routines that
    // write a value through contents_take check that later.
    if (c == nullptr || (type != PELORIX_DT_NULL && (buffer == nullptr || size == 0)))
        return FALSE;
    return set_up(c, type, buffer, size, 1);
}

// Differs from the single-variable form in that a count of 0 also lifts the need for a buffer,
// whatever the type.
PLX_EXPORT BOOLEAN PelorixInitContentsToArray(PELORIX_PROPERTY_CONTENTS* c, PELORIX_DATA_TYPE type,
                                              void* buffer, DWORD size, WORD count) {
    if (c == nullptr || (type != PELORIX_DT_NULL && count != 0 && (buffer == nullptr || size == 0)))
        return FALSE;
    return set_up(c, type, buffer, size, count);
}

// A raw buffer of unknown type, ready for a decoder to fill.
PLX_EXPORT BOOLEAN PelorixInitContentsToBuf(PELORIX_PROPERTY_CONTENTS* c, void* buffer,
                                            DWORD size) {
    if (c == nullptr || half_given(buffer, size))
        return FALSE;
    // The count is 0 because no element has been decoded. PelorixIsContentsEmpty reports TRUE
    // while the type stays raw, even with a buffer attached.
    return set_up(c, PELORIX_DT_RAW_BUFFER, buffer, size, 0);
}

// Empty covers a missing buffer, a null value and a raw buffer not yet given a type. A NULL
// descriptor gives FALSE.
PLX_EXPORT BOOLEAN PelorixIsContentsEmpty(const PELORIX_PROPERTY_CONTENTS* c) {
    if (c == nullptr)
        return FALSE;
    return c->Buffer == nullptr || c->BufferSize == 0 || c->Type == PELORIX_DT_NULL ||
           c->Type == PELORIX_DT_RAW_BUFFER;
}

// Swaps the buffer only. Type and ElementsNum stay, and no octets move from the old buffer to the
// new one.
PLX_EXPORT BOOLEAN PelorixSetContentsBuffer(PELORIX_PROPERTY_CONTENTS* c, void* buffer,
                                            DWORD size) {
    if (c == nullptr || half_given(buffer, size))
        return FALSE;
    c->Buffer = buffer;
    c->BufferSize = size;
    return TRUE;
}

// Keeps the buffer and its size, so the descriptor can take another value later. The count is 1,
// since a null is one value.
PLX_EXPORT BOOLEAN PelorixSetContentsNull(PELORIX_PROPERTY_CONTENTS* c) {
    if (c == nullptr)
        return FALSE;
    c->Type = PELORIX_DT_NULL;
    c->ElementsNum = 1;
    return TRUE;
}

// Here a NULL descriptor counts as null, whereas PelorixIsContentsEmpty gives FALSE for it.
PLX_EXPORT BOOLEAN PelorixIsContentsNull(const PELORIX_PROPERTY_CONTENTS* c) {
    return c == nullptr || c->Type == PELORIX_DT_NULL;
}

PLX_EXPORT BOOLEAN PelorixCopyContentsObjList(PELORIX_PROPERTY_CONTENTS* c,
                                              const PELORIX_OBJECT_ID* list, WORD count) {
    if (list == nullptr && count != 0)
        return FALSE;
    const size_t size = sizeof(PELORIX_OBJECT_ID) * count;
    // An empty list skips contents_take, so a descriptor without a buffer can still receive it;
    // otherwise the buffer must hold count identifiers.
    if (c == nullptr ||
        (count != 0 && !plxaccess::contents_take(c, PELORIX_DT_OBJECT_ID, count, size)))
        return FALSE;
    // Needed for the empty list, where contents_take did not run to set these fields.
    c->Type = PELORIX_DT_OBJECT_ID;
    c->ElementsNum = count;
    if (count != 0)
        std::memmove(c->Buffer, list, size);
    return TRUE;
}

} // extern "C"
