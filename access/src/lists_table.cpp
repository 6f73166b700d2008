// Defines the shaped routines of the multiple-property, list-element and
// conditional-read records.
#include "access_shapes.h"

extern "C" {
#include "lists_table.def"
}
