// Defines the shaped routines of the constructed records.
#include "access_shapes.h"

extern "C" {
#include "constructed_table.def"
}
