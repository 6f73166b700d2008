// BACnetNotificationParameters of an event notification (clause 21 of
// ANSI/ASHRAE 135) into a PELORIX_NOTIFICATION_PARAMETER. The choice's
// fields go into the record behind its tag; the parts of variable size (the
// values of a command failure, the property values of a complex event, the
// parameters of an extended event) go into a storage area that the caller
// sizes first with ApilNotificationParametersSize.
#pragma once

#include <cstdint>

#include "apil_codec.h"
#include "apil_rv.h"
#include "pelorix_records.h"

// The record to fill and its room; a room of 0 only measures.
struct ApilNotifWriter {
    PELORIX_NOTIFICATION_PARAMETER* record;
    uint32_t room;
};

// Decodes the choice whose opening tag is at `in`. *consumed (may be NULL)
// gets the octets up to and including its closing tag. -50 for a choice
// outside 0 to 11; any other failure of a field leaves the record as it was.
// The property values of a complex event are typed by `object_type`.
APIL_RV ApilDecodeNotificationParameters(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                         uint32_t* consumed, const ApilNotifWriter& writer,
                                         uint8_t* storage, uint32_t storage_size);

// Walks the choice as the decoding does: the octets it takes and the octets
// of storage its parts of variable size need.
APIL_RV ApilNotificationParametersSize(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                       uint32_t* consumed, uint32_t* storage);

// Encodes the record at the source (at least one whole record; else -50)
// into `capacity` octets (at least 2; else -65): the choice's opening tag,
// its fields and its closing tag. A choice above 11 is coded as a complex
// event. With a written place the source advances past the record.
APIL_RV ApilEncodeNotificationParameters(ApilSource* src, uint8_t* out, uint32_t capacity,
                                         uint32_t* written);
