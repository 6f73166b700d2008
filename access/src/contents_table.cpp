// Defines the shaped routines of the property-contents descriptor.
#include "access_shapes.h"

extern "C" {
#include "contents_table.def"
}
