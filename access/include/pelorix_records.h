/* Every API record, for the API libraries, the driver and applications. */
#ifndef PELORIX_RECORDS_H
#define PELORIX_RECORDS_H

#include "pelorix_records_actions.h"
#include "pelorix_records_alarms.h"
#include "pelorix_records_basic.h"
#include "pelorix_records_constructed.h"
#include "pelorix_records_contents.h"
#include "pelorix_records_events.h"
#include "pelorix_records_files.h"
#include "pelorix_records_lists.h"
#include "pelorix_records_services.h"

#endif
