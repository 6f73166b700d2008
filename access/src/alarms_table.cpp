// Defines the shaped routines of the alarm, event and COV service records.
#include "access_shapes.h"

extern "C" {
#include "alarms_table.def"
}
