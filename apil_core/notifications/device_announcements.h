// I-Am and I-Have of a local device, built from the stored values of its
// database (no callbacks) and sent from the device's own address.
#pragma once

#include "device_table.h"
#include "plxapicore.h"

// Reads the device's values under the data mutex, waiting at most the
// library's database time-out (-115 when that passes), and sends.
APIL_RV ApilAnnounceDevice(ApilDeviceRecord* device, const NADDRESS* destination,
                           const PELORIX_APDU_PROP* apdu);
APIL_RV ApilAnnounceObject(ApilDeviceRecord* device, ApilObjectRecord* object,
                           const NADDRESS* destination, const PELORIX_APDU_PROP* apdu);
