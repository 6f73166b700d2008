// The gateway's device table: MaxDevices + 1 records (record 0 never used)
// that virtual devices take and give back while the library runs, and the
// list of the handles of the records in use.
#pragma once

#include <cstdint>

#include "device_table.h"
#include "plxapicore.h"
#include "plxtemplate.h"

// The table of max_devices free records and its handle list; -64 without
// memory (nothing left allocated).
APIL_RV ApilGtwCreateTable(uint32_t max_devices);
// Frees every virtual device, last to first of its objects, then the table
// and the list; with the data mutex held.
void ApilGtwFreeTable();

// Fills the handle list with the records in use, in table order, and
// returns it with their number in *count; with the data mutex held.
PELORIX_HDEVICE* ApilGtwListDevices(uint32_t* count);

// Builds a device from the template into the first free record; with the
// data mutex held. A device with the same MAC and instance exists: -62 and
// *out is that device; only one of the two is taken: -50; table full: -65.
APIL_RV ApilGtwBuildDevice(const TEMPLATE_DEVICE* tpl, const NADDRESS* address, uint32_t instance,
                           uint16_t max_objects, ApilDeviceRecord** out);
