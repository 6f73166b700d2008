// Defines the shaped routines of event and notification parameters.
#include "access_shapes.h"

extern "C" {
#include "events_table.def"
}
