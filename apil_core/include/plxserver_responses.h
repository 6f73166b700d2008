/* Answers of the server library to confirmed requests that a hook kept:
 * each encodes its service's acknowledgement or error from API records and
 * sends it. A request that is not held gives PELORIX_STATUS_ILLEGAL_RESPONSE
 * (PELORIX_STATUS_INVALID_PARAMETER when unknown), an answer of a service
 * other than the request's PELORIX_STATUS_ILLEGAL_RESPONSE, an answer that
 * does not fit PELORIX_STATUS_RESPONSE_TOO_LONG (the requester takes
 * segments) or PELORIX_STATUS_SEGMENTATION_NOT_SUPPORTED; after a failure the
 * request stays held and may be answered another way. */
#ifndef PLXSERVER_RESPONSES_H
#define PLXSERVER_RESPONSES_H

#include "plxapicore.h"

PLX_BEGIN_C

PLX_EXPORT PELORIX_STATUS PelorixReadPropResponse(DWORD handle, const PELORIX_READ_INFO* request,
                                                  const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_STATUS PelorixReadPropConResponse(DWORD handle,
                                                     const PELORIX_RPM_RESULT_LIST* list,
                                                     DWORD count);
PLX_EXPORT PELORIX_STATUS PelorixReadPropMultipleResponse(DWORD handle,
                                                          const PELORIX_RPM_RESULT_LIST* list,
                                                          DWORD count);
/* Also for a ReadPropertyMultiple request. */
PLX_EXPORT PELORIX_STATUS PelorixReadRangeResponse(DWORD handle,
                                                   const PELORIX_READ_RANGE_RAW_RESULT* result);
PLX_EXPORT PELORIX_STATUS PelorixReadFileResponse(DWORD handle,
                                                  const PELORIX_READ_FILE_RESULT* result);
PLX_EXPORT PELORIX_STATUS PelorixWriteFileResponse(DWORD handle,
                                                   const PELORIX_WRITE_FILE_RESULT* result);
/* The list is NULL exactly when the count is 0. */
PLX_EXPORT PELORIX_STATUS PelorixAlarmSummResponse(DWORD handle, const PELORIX_ALARM_SUMMARY* list,
                                                   DWORD count);
PLX_EXPORT PELORIX_STATUS PelorixEnrollmentSummResponse(DWORD handle,
                                                        const PELORIX_ENRL_SUMMARY* list,
                                                        DWORD count);
PLX_EXPORT PELORIX_STATUS PelorixEventInfoResponse(DWORD handle,
                                                   const PELORIX_EVENT_INFO_ACK* result);
PLX_EXPORT PELORIX_STATUS PelorixCreateObjectResponse(DWORD handle, const PELORIX_OBJECT_ID* id);
PLX_EXPORT PELORIX_STATUS PelorixPrivateTransferResponse(DWORD handle,
                                                         const PELORIX_PT_INFO* result);
/* Error forms; class and code at most 65535. */
PLX_EXPORT PELORIX_STATUS PelorixCreateObjectError(DWORD handle, DWORD error_class,
                                                   DWORD error_code, DWORD first_failed);
/* For AddListElement and RemoveListElement. */
PLX_EXPORT PELORIX_STATUS PelorixChangeListError(DWORD handle, DWORD error_class, DWORD error_code,
                                                 DWORD first_failed);
PLX_EXPORT PELORIX_STATUS PelorixPrivateTransferError(DWORD handle, DWORD error_class,
                                                      DWORD error_code,
                                                      const PELORIX_PT_INFO* transfer);
/* For WritePropertyMultiple, and ReadPropertyMultiple. */
PLX_EXPORT PELORIX_STATUS PelorixWritePropMultipleError(DWORD handle, DWORD error_class,
                                                        DWORD error_code,
                                                        const PELORIX_OBJ_PROP_REFERENCE* failed);

PLX_END_C

#endif
