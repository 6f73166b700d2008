/*
 * Expands the shared property rows into constant tables and looks rows up in them. The row file is
 * included three times, each time under different macros: once for one array per object type, once
 * for the index of those arrays, and once for the version 3.0 rows. The index takes its sizes from
 * the arrays, so it has to come after them.
 */
#include "api_descriptor_table.h"

#include <cstddef>

namespace {

#define PLX_OBJECT_BEGIN(t) constexpr ApiPropertyRow kRows##t[] = {
// The optional flag arrives third but is stored last, and the final three arguments are dropped.
#define PLX_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {p, f, s, l, d, o},
#define PLX_OBJECT_END(t)                                                                          \
    }                                                                                              \
    ;
#include "plx_property_rows.def"

constexpr ApiObjectRows kTypes[] = {
#define PLX_OBJECT_BEGIN(t) {t, kRows##t, sizeof(kRows##t) / sizeof(kRows##t[0])},
#include "plx_property_rows.def"
};

struct LegacyRow {
    uint32_t objectType;
    ApiPropertyRow row;
};

constexpr LegacyRow kLegacy[] = {
#define PLX_LEGACY_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {t, {p, f, s, l, d, o}},
#include "plx_property_rows.def"
};

} // namespace

const ApiObjectRows* ApiObjectTypes(uint32_t* count) {
    *count = sizeof(kTypes) / sizeof(kTypes[0]);
    return kTypes;
}

const ApiPropertyRow* ApiFindRow(uint32_t objectType, uint32_t property, bool legacy) {
    // A legacy row hides the standard one; without a match the search goes on below.
    if (legacy) {
        for (const LegacyRow& l : kLegacy)
            if (l.objectType == objectType && l.row.property == property)
                return &l.row;
    }
    for (const ApiObjectRows& type : kTypes) {
        if (type.objectType != objectType)
            continue;
        for (uint32_t i = 0; i < type.count; ++i)
            if (type.rows[i].property == property)
                return &type.rows[i];
    }
    return nullptr;
}
