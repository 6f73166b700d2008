// Lookups in the property datatype table.
#include "prs_tables.h"

// Finds the datatype row of a property by linear search, first for the object type and then for
// the property. A miss returns a null pointer, and GetObjectPropertyDescs then also leaves the
// count at zero, so a loop bounded by that count never touches the pointer.
const PRS_PROPERTY_DESC* GetObjectPropertyDescs(uint32_t objectType, uint32_t* count) {
    *count = 0;
    for (uint32_t i = 0; i < PrsObjectTypeTable.count; ++i) {
        const PRS_OBJECT_TYPE_ENTRY& entry = PrsObjectTypeTable.types[i];
        if (entry.objectType == objectType) {
            *count = entry.properties->count;
            return entry.properties->rows;
        }
    }
    return nullptr;
}

const PRS_PROPERTY_DESC* PrsFindPropertyDesc(uint32_t objectType, uint32_t property) {
    // Legacy rows are searched first, so they win over a main-table row for the same object type
    // and property; other pairs fall through.
    if (PrsLegacyVersion()) {
        for (uint32_t i = 0; i < PrsLegacyRowCount; ++i) {
            if (PrsLegacyRows[i].objectType == objectType &&
                PrsLegacyRows[i].row.property == property)
                return &PrsLegacyRows[i].row;
        }
    }
    uint32_t count = 0;
    const PRS_PROPERTY_DESC* rows = GetObjectPropertyDescs(objectType, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (rows[i].property == property)
            return &rows[i];
    }
    return nullptr;
}
