// The descriptor table, built from the property rows shared with the PDU
// checker: the rows exist once, in plx_property_rows.def.
#include "apil_descriptors.h"

#include <atomic>

namespace {

// Each object type in the row file becomes an array of its own, named gRows plus the type. The
// columns are reordered to suit ApilPropertyDescriptor, and the last three are dropped.
#define PLX_OBJECT_BEGIN(t) ApilPropertyDescriptor gRows##t[] = {
#define PLX_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {p, f, s, l, d, o},
#define PLX_OBJECT_END(t)                                                                          \
    }                                                                                              \
    ;
#include "plx_property_rows.def"

// Legacy rows form one flat list, so each carries its object type along.
struct LegacyRow {
    uint32_t objectType;
    ApilPropertyDescriptor row;
};

// The forms an application of version 3.0 sees.
const LegacyRow kLegacy[] = {
#define PLX_LEGACY_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {t, {p, f, s, l, d, o}},
#include "plx_property_rows.def"
};

// Atomic because lookups read it without taking a lock.
std::atomic<bool> gLegacy{false};

} // namespace

// ApilObjectTypeDescriptors indexes this table by object type, so the blocks of the row file must
// follow the type numbers from 0 without gaps.
ApilObjectDescriptors ApilPropertyDescriptorTable[APIL_OBJECT_TYPES] = {
#define PLX_OBJECT_BEGIN(t) {t, gRows##t, sizeof(gRows##t) / sizeof(gRows##t[0])},
#include "plx_property_rows.def"
};

// Only exactly 3.0 selects the legacy rows; a later call with any other version switches back.
void ApilUseDescriptorVersion(uint8_t major, uint8_t minor) {
    gLegacy.store(major == 3 && minor == 0);
}

// Gives the current rows whatever version is set; an unknown type yields null with a count of 0,
// so loops over it do nothing.
const ApilPropertyDescriptor* ApilObjectTypeDescriptors(uint32_t objectType, uint32_t* count) {
    if (objectType >= APIL_OBJECT_TYPES) {
        *count = 0;
        return nullptr;
    }
    *count = ApilPropertyDescriptorTable[objectType].count;
    return ApilPropertyDescriptorTable[objectType].rows;
}

const ApilPropertyDescriptor* ApilFindPropertyDescriptor(uint32_t objectType, uint32_t property) {
    if (gLegacy.load()) {
        // A legacy row hides the current one for the same pair. Pairs without a legacy row fall
        // through to the current table.
        for (const LegacyRow& l : kLegacy)
            if (l.objectType == objectType && l.row.property == property)
                return &l.row;
    }
    uint32_t count = 0;
    const ApilPropertyDescriptor* rows = ApilObjectTypeDescriptors(objectType, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (rows[i].property == property)
            return &rows[i];
    return nullptr;
}

BOOLEAN ApilHasPropertyDescriptor(uint32_t objectType, uint32_t property) {
    return ApilFindPropertyDescriptor(objectType, property) != nullptr;
}

// Both outputs are left untouched when the result is FALSE.
BOOLEAN ApilDescriptorTypeAndKind(uint32_t objectType, uint32_t property, int32_t* datatype,
                                  uint32_t* kind) {
    const ApilPropertyDescriptor* row = ApilFindPropertyDescriptor(objectType, property);
    if (row == nullptr)
        return FALSE;
    *datatype = row->datatype;
    // The array flag outranks the list flag: a property with both is reported as APIL_KIND_ARRAY.
    const uint8_t shape = row->flags & (APIL_DESC_ARRAY | APIL_DESC_LIST);
    *kind = shape == 0                ? APIL_KIND_SINGLE
            : shape == APIL_DESC_LIST ? APIL_KIND_LIST
                                      : APIL_KIND_ARRAY;
    return TRUE;
}
