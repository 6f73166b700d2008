// Writers of the structured records and character strings that
// PrintContents reaches.
#pragma once

#include "value_writers.h"

namespace brxlink {

void WritePriorityItem(TextOut& out, const PELORIX_PRI_ARRAY_ITEM* item);
void WriteTimeValue(TextOut& out, const PELORIX_TIME_VALUE* value, PELORIX_PROPERTY_ID property,
                    BYTE verbose);
void WriteDailySchedule(TextOut& out, const PELORIX_DAILY_SCHEDULE* schedule,
                        PELORIX_PROPERTY_ID property, BYTE verbose);
void WriteSpecialEvent(TextOut& out, const PELORIX_SPECIAL_EVENT* event,
                       PELORIX_PROPERTY_ID property, BYTE verbose);
void WritePropertyValue(TextOut& out, const PELORIX_PROPERTY_VALUE* value, BYTE verbose);
void WriteAddressBinding(TextOut& out, const PELORIX_ADDRESS_BINDING* binding);
void WriteSetpointReference(TextOut& out, const PELORIX_SETPOINT_REF* reference, BYTE verbose);
void WriteDestination(TextOut& out, const PELORIX_DESTINATION* destination, BYTE verbose);
void WriteTimeStamp(TextOut& out, const PELORIX_TIME_STAMP* stamp);
void WriteDevObjReference(TextOut& out, const PELORIX_DEV_OBJ_REFERENCE* reference);
void WriteClientCOV(TextOut& out, const PELORIX_CLIENT_COV* increment);
void WriteActionList(TextOut& out, const PELORIX_ACTION_LIST* list, BYTE verbose);
void WriteReadAccessSpec(TextOut& out, const PELORIX_RPM_HOOK_LIST* spec, BYTE verbose);
void WriteReadAccessResult(TextOut& out, const PELORIX_RPM_HOOK_RESULT_LIST* result, BYTE verbose);
void WriteCOVSubscription(TextOut& out, const PELORIX_COV_SUBS* subscription, BYTE verbose);
void WriteAccumulatorRecord(TextOut& out, const PELORIX_ACCUMULATOR_RECORD* record,
                            PELORIX_PROPERTY_ID property, BYTE verbose);
void WritePrescale(TextOut& out, const PELORIX_PRESCALE* prescale);
void WriteScale(TextOut& out, const PELORIX_SCALE* scale);
void WriteRawData(TextOut& out, const PELORIX_RAW_ASN1* raw);

// Character strings. Each walk reads at most `bytes` bytes from text and
// ends at the string's zero unit or there, whichever comes first; it returns
// the bytes the string took, its zero unit included when there was one.
size_t WriteAnsiString(TextOut& out, const char* text, size_t bytes);
size_t WriteJisString(TextOut& out, const char* text, size_t bytes);
size_t WriteLatin1String(TextOut& out, const char* text, size_t bytes);
size_t WriteUcs2String(TextOut& out, const uint8_t* text, size_t bytes);
size_t WriteUcs4String(TextOut& out, const uint8_t* text, size_t bytes);
// A double-byte string: its text is bounded by `bytes` when it lies in the
// value's buffer (limit is that buffer's end), else read to its zero byte.
void WriteDbcsString(TextOut& out, const PELORIX_DBCS_STRING* text, const uint8_t* bufferStart,
                     const uint8_t* bufferEnd);

} // namespace brxlink
