// Defines the shaped routines of references, bindings, scales, raw values and
// action commands.
#include "access_shapes.h"

extern "C" {
#include "actions_table.def"
}
