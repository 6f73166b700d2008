// Defines the shaped routines of the file, trend-log and read-range records.
#include "access_shapes.h"

extern "C" {
#include "files_table.def"
}
