// The raw ReadRange result: item data in a property-contents descriptor,
// which must have a buffer when it counts elements.
#include "plxaccess.h"

namespace {

// A null buffer is acceptable only with no elements: ElementsNum 0 with a null Buffer passes,
// ElementsNum 3 with a null Buffer does not. The descriptor itself is required either way.
bool items_usable(const PELORIX_PROPERTY_CONTENTS* items) {
    return items != nullptr && (items->ElementsNum == 0 || items->Buffer != nullptr);
}

BOOLEAN init_raw_result(PELORIX_READ_RANGE_RAW_RESULT* rec, const PELORIX_OBJECT_ID* object,
                        DWORD property, int32_t index, const PELORIX_BIT_STRING* flags,
                        const PELORIX_PROPERTY_CONTENTS* items) {
    // Every argument is checked before the first write, so a refused call leaves the record as it
    // was.
    if (rec == nullptr || object == nullptr || flags == nullptr || !items_usable(items))
        return FALSE;
    rec->ObjectID = *object;
    rec->PropID = property;
    rec->Index = index;
    rec->Flags = *flags;
    // Copies the descriptor but not the data behind it. The record shares the caller's Buffer,
    // which must outlive it.
    rec->Items = *items;
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitRRRawResultV4_1(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                              const PELORIX_OBJECT_ID* object, DWORD property,
                                              int32_t index, const PELORIX_BIT_STRING* flags,
                                              const PELORIX_PROPERTY_CONTENTS* items) {
    if (!init_raw_result(rec, object, property, index, flags, items))
        return FALSE;
    // Reached only after the shared part succeeded, so a failed call does not disturb the old
    // sequence number either.
    rec->SeqNum = 0;
    return TRUE;
}

// The older form leaves the first sequence number as it was.
PLX_EXPORT BOOLEAN PelorixInitRRRawResult(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                          const PELORIX_OBJECT_ID* object, DWORD property,
                                          int32_t index, const PELORIX_BIT_STRING* flags,
                                          const PELORIX_PROPERTY_CONTENTS* items) {
    return init_raw_result(rec, object, property, index, flags, items);
}

// Swaps the items under the same buffer rule as the initialisers. Object, property, index, flags
// and sequence number stay, so the caller must keep them in step with the new data.
PLX_EXPORT BOOLEAN PelorixSetRRRawResultItems(PELORIX_READ_RANGE_RAW_RESULT* rec,
                                              const PELORIX_PROPERTY_CONTENTS* items) {
    if (rec == nullptr || !items_usable(items))
        return FALSE;
    rec->Items = *items;
    return TRUE;
}

} // extern "C"
