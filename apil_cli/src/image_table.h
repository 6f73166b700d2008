// The client's device table: device images with their object images, whose
// property slots each hold the last value read or reported. Every function
// here runs with the data mutex held.
#pragma once

#include <cstdint>

#include "apil_rv.h"
#include "device_table.h"
#include "plxclient.h"

// Results of the image operations beside the link's.
constexpr APIL_RV APIL_RV_LIST_NOT_IDENTIFIER = -60; // list does not start with 75 (16)
constexpr APIL_RV APIL_RV_TABLE_EXISTS = -61;        // a table exists already (18)
constexpr APIL_RV APIL_RV_OBJECT_EXISTS = -63;       // (18)
constexpr APIL_RV APIL_RV_NO_FREE_RECORD = -65;      // (33)
constexpr APIL_RV APIL_RV_NO_STORAGE = -78;          // a property without storage (16)
constexpr APIL_RV APIL_RV_DEVICE_UNUSED = -88;       // (16)

// The table of max_devices images (and the unused record 0).
APIL_RV ApilCliCreateImageTable(uint32_t max_devices);
// Deletes every image and frees the table; false when there is none.
bool ApilCliFreeImages();

// A new image with its Device object image, whose properties are the
// built-in list for an explicit image and the start record's list for a
// learnt one (nothing is left when that fails); or -62 with *out set to the
// image of the same device (whose address a learnt image takes over).
APIL_RV ApilCliCreateDeviceImage(ApilDeviceRecord** out, const NADDRESS* address,
                                 const uint8_t id[4], bool explicit_image);
// A device heard from: a new image with its Device object image, or the
// existing one (-62) readdressed and no longer marked by a Who-Is.
APIL_RV ApilCliLearnDevice(ApilDeviceRecord** out, const NADDRESS* address, const uint8_t id[4]);
APIL_RV ApilCliCreateObjectImage(ApilObjectRecord** out, ApilDeviceRecord* device,
                                 const uint8_t id[4], uint32_t count,
                                 const PELORIX_PROP_LIST_ITEM* list);
bool ApilCliDeleteDeviceImage(ApilDeviceRecord* device);
bool ApilCliDeleteObjectImage(ApilObjectRecord* object);

// Marks the images a Who-Is to target for [low, high] asks (low 0xFFFFFFFF:
// any instance).
void ApilCliMarkDevices(const NADDRESS* target, uint32_t low, uint32_t high);
// The images not dropped: explicit ones and those not marked; marked
// learnt images are deleted. Stores up to capacity handles; the count of
// all kept.
uint32_t ApilCliListDevices(PELORIX_HDEVICE* handles, uint32_t capacity);

// The property is one the object image was created with.
bool ApilCliIsImageProperty(ApilObjectRecord* object, uint32_t property);
// Read mode 0 with a value present.
bool ApilCliIsValueCached(ApilObjectRecord* object, uint32_t property);
// The whole encoded value into the property's slot when it passes the
// checks; a value that does not fit leaves the slot without value.
void ApilCliStoreImageValue(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                            uint32_t length);
