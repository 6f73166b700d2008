// Local devices built from device templates: the object table, every
// template object with its property slots and initial values, and the
// device identifier of the start record written over the template's own.
#pragma once

#include <cstdint>

#include "device_table.h"
#include "plxtemplate.h"

// Builds a device into a free device record; on failure nothing of it is
// left allocated and the result is the first check that failed (-50, -64,
// -65, -75, -77 or -92).
APIL_RV ApilBuildTemplateDevice(ApilDeviceRecord* device, const TEMPLATE_DEVICE* tpl,
                                uint32_t instance, uint16_t capacity, int32_t kind,
                                const NADDRESS* address);

// Frees a device's objects (last to first) and its object table.
void ApilFreeDevice(ApilDeviceRecord* device);
