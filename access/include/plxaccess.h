/* The access routines of libplxaccess: initialise, read, write, test, copy
 * and clone the fields of the API records. The library keeps no state,
 * allocates nothing and calls no other library; the caller serialises access
 * to a record that several threads share. */
#ifndef PLXACCESS_H
#define PLXACCESS_H

#include "pelorix_records.h"
#include "plxaccess_actions.h"
#include "plxaccess_alarms.h"
#include "plxaccess_basic.h"
#include "plxaccess_constructed.h"
#include "plxaccess_contents.h"
#include "plxaccess_events.h"
#include "plxaccess_files.h"
#include "plxaccess_lists.h"
#include "plxaccess_services.h"

#endif
