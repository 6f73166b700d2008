// Decoders of the ACKs of the alarm, file, range and conditional-read
// services: each reads the answer's parameters by their tags into the
// caller's records. -107 for an answer whose structure does not match,
// -65 or -74 for a caller buffer that is too small.
#pragma once

#include <cstdint>

#include "pelorix_records.h"
#include "pelorix_status.h"

// Summaries into the array while the capacity lasts; *count gets all the
// answer holds.
APIL_RV ApilDecodeAlarmSummaryAck(const uint8_t* data, uint32_t length,
                                  PELORIX_ALARM_SUMMARY* array, uint32_t capacity, uint32_t* count);
APIL_RV ApilDecodeEnrollmentSummaryAck(const uint8_t* data, uint32_t length,
                                       PELORIX_ENRL_SUMMARY* array, uint32_t capacity,
                                       uint32_t* count);
// Summaries while result->Count lasts, all counted in ActualCount.
APIL_RV ApilDecodeEventInformationAck(const uint8_t* data, uint32_t length,
                                      PELORIX_EVENT_INFO_ACK* result);

// Stream data or records into the caller's buffers (-74 when they are too
// small); -150 for an access that is neither stream nor record, -107 for
// another access than the one requested (the result's buffers are those of
// the requested access).
APIL_RV ApilDecodeReadFileAck(const uint8_t* data, uint32_t length, uint32_t access,
                              PELORIX_READ_FILE_RESULT* result);
APIL_RV ApilDecodeWriteFileAck(const uint8_t* data, uint32_t length,
                               PELORIX_WRITE_FILE_RESULT* result);

// The items decoded into result->Items; the first sequence number only from
// callers of API version 4.1 on.
APIL_RV ApilDecodeReadRangeAck(const uint8_t* data, uint32_t length,
                               PELORIX_READ_RANGE_RAW_RESULT* result);

// The read-access results into the caller's lists (-65 when one does not
// fit), their number in result->Count.
APIL_RV ApilDecodeReadPropCondAck(const uint8_t* data, uint32_t length, PELORIX_RPC_RESULT* result);
