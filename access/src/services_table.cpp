// Defines the shaped routines of the service request records.
#include "access_shapes.h"

extern "C" {
#include "services_table.def"
}
