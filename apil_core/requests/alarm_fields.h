// The fields of AcknowledgeAlarm, GetEnrollmentSummary, GetEventInformation
// and LifeSafetyOperation requests, written by the client's encoders and read
// by the server's handlers.
#pragma once

#include "codec_sequence.h"

namespace apil {

#define AT(record, field) offsetof(record, field)

// AcknowledgeAlarm: the fields before and after [4] the acknowledgment
// source.
inline constexpr Field kAckAlarmHead[] = {
    context(0, PELORIX_DT_UNSIGNED, AT(PELORIX_ACK_ALARM, ProcessID)),
    context(1, PELORIX_DT_OBJECT_ID, AT(PELORIX_ACK_ALARM, ObjectID)),
    context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_ACK_ALARM, EventState)),
    enclosed(3, PELORIX_DT_TIME_STAMP, AT(PELORIX_ACK_ALARM, TimeStamp)),
};
inline constexpr Field kAckAlarmTail[] = {
    enclosed(5, PELORIX_DT_TIME_STAMP, AT(PELORIX_ACK_ALARM, AckTime)),
};

// GetEnrollmentSummary: the filters before and after [4] the priority
// filter.
inline constexpr Field kEnrollmentHead[] = {
    context(0, PELORIX_DT_ENUMERATED, AT(PELORIX_ENRL_FILTER, Ack)),
    masked(enclosed(1, kRecipientProcess, AT(PELORIX_ENRL_FILTER, Recipient)),
           AT(PELORIX_ENRL_FILTER, Mask), PELORIX_ENRL_RECIPIENT),
    masked(context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_ENRL_FILTER, EventState)),
           AT(PELORIX_ENRL_FILTER, Mask), PELORIX_ENRL_EVENT_STATE),
    masked(context(3, PELORIX_DT_ENUMERATED, AT(PELORIX_ENRL_FILTER, EventType)),
           AT(PELORIX_ENRL_FILTER, Mask), PELORIX_ENRL_EVENT_TYPE),
};
inline constexpr Field kEnrollmentTail[] = {
    masked(context(5, PELORIX_DT_UNSIGNED, AT(PELORIX_ENRL_FILTER, NotClass)),
           AT(PELORIX_ENRL_FILTER, Mask), PELORIX_ENRL_NOT_CLASS),
};

// GetEventInformation: the optional last object received.
inline constexpr Field kEventInformation[] = {
    masked(context(0, PELORIX_DT_OBJECT_ID, AT(PELORIX_EII, LastReceived)), AT(PELORIX_EII, Mask),
           PELORIX_EII_LAST_RECEIVED),
};

// LifeSafetyOperation: the fields after [1] the requesting source.
inline constexpr Field kLifeSafetyTail[] = {
    context(2, PELORIX_DT_ENUMERATED, AT(PELORIX_LSI, Request)),
    masked(context(3, PELORIX_DT_OBJECT_ID, AT(PELORIX_LSI, ObjectID)),
           AT(PELORIX_LSI, ObjectIDPresent), 1),
};

#undef AT

} // namespace apil
