// The checker's property datatype table, built from the property rows that
// the API core's descriptor table is built from too.
#include "prs_tables.h"

namespace {

// Builds the property tables from plx_property_rows.def, included four times under different macro
// definitions. The passes yield a row array per object type, a counted list for each, the table of
// object types and a flat array of legacy rows. The included file has to undefine the macros after
// each pass and give empty defaults to those a pass leaves out.
#define PLX_OBJECT_BEGIN(t) constexpr PRS_PROPERTY_DESC kRows##t[] = {
// Keeps the property and the last three columns; the others are dropped here.
#define PLX_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {p, ct, cs, cl},
#define PLX_OBJECT_END(t)                                                                          \
    }                                                                                              \
    ;
#include "plx_property_rows.def"

// Takes the size of each row array, so this pass must follow the one that declares them.
#define PLX_OBJECT_BEGIN(t)                                                                        \
    constexpr PRS_PROPERTY_LIST kList##t = {sizeof(kRows##t) / sizeof(kRows##t[0]), kRows##t};
#include "plx_property_rows.def"

constexpr PRS_OBJECT_TYPE_ENTRY kObjectTypes[] = {
#define PLX_OBJECT_BEGIN(t) {t, &kList##t},
#include "plx_property_rows.def"
};

// Each legacy row carries its own object type, as this array is not grouped by type.
constexpr PRS_LEGACY_ROW kLegacyRows[] = {
#define PLX_LEGACY_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) {t, {p, ct, cs, cl}},
#include "plx_property_rows.def"
};

} // namespace

const PRS_OBJECT_TYPE_TABLE PrsObjectTypeTable = {sizeof(kObjectTypes) / sizeof(kObjectTypes[0]),
                                                  kObjectTypes};
const PRS_LEGACY_ROW* const PrsLegacyRows = kLegacyRows;
const uint32_t PrsLegacyRowCount = sizeof(kLegacyRows) / sizeof(kLegacyRows[0]);
