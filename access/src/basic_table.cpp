// Defines the shaped routines of the basic records.
#include "access_shapes.h"

extern "C" {
#include "basic_table.def"
}
