// The confirmed request encoders, one per service choice, each turning its
// request record into the service parameters behind a writer.
#pragma once

#include "pelorix_records.h"
#include "pelorix_status.h"
#include "request_writer.h"

// Writes the parameters; false when they do not fit, or a result code.
using ApilParamEncoder = APIL_RV (*)(ApilWriter& w, const void* request);

APIL_RV ApilEncodeReadProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeRPMRequest(ApilWriter& w, const void* request);

// A WriteProperty with its value encoded before the request starts.
struct ApilWriteRequest {
    PELORIX_OBJECT_ID object;
    uint32_t property;
    int32_t index;
    const uint8_t* value;
    uint32_t length;
    int32_t priority;
};

APIL_RV ApilEncodeSubscribeCOV(ApilWriter& w, const void* request);
APIL_RV ApilEncodeSubscribeCOVProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeWriteProperty(ApilWriter& w, const void* request);
APIL_RV ApilEncodeDeleteObject(ApilWriter& w, const void* request);
APIL_RV ApilEncodeDCC(ApilWriter& w, const void* request);
APIL_RV ApilEncodeReinitializeDevice(ApilWriter& w, const void* request);
APIL_RV ApilEncodeNoParameters(ApilWriter& w, const void* request);

APIL_RV ApilEncodeAcknowledgeAlarm(ApilWriter& w, const void* request);
APIL_RV ApilEncodeEnrollmentSummary(ApilWriter& w, const void* request);
// The request record may be NULL: no last received object.
APIL_RV ApilEncodeEventInformation(ApilWriter& w, const void* request);
APIL_RV ApilEncodeLifeSafetyOperation(ApilWriter& w, const void* request);
APIL_RV ApilEncodeReadFile(ApilWriter& w, const void* request);
APIL_RV ApilEncodeWriteFile(ApilWriter& w, const void* request);
// AddListElement and RemoveListElement alike.
APIL_RV ApilEncodeListElements(ApilWriter& w, const void* request);
APIL_RV ApilEncodeCreateObject(ApilWriter& w, const void* request);
APIL_RV ApilEncodeRPCRequest(ApilWriter& w, const void* request);
APIL_RV ApilEncodeWPMRequest(ApilWriter& w, const void* request);
APIL_RV ApilEncodeReadRange(ApilWriter& w, const void* request);
APIL_RV ApilEncodeTextMessage(ApilWriter& w, const void* request);
// Notifications: PELORIX_COV_NOTIF and PELORIX_EVENT_INFO (its mandatory
// part present), checked by the caller.
APIL_RV ApilEncodeCOVNotification(ApilWriter& w, const void* request);
APIL_RV ApilEncodeEventNotification(ApilWriter& w, const void* request);
