/* The confirmed requests of the alarm, file, list, object-creation,
 * conditional-read, range, life-safety and private-transfer services, and
 * the unconfirmed Who-Has, time synchronisations and private transfer.
 *
 * The confirmed exports take the common arguments of plxapicore.h (source,
 * destination, request record, callback, apdu, handle) followed by the
 * service's result records and the error record. */
#ifndef PLXAPISERVICES_H
#define PLXAPISERVICES_H

#include "plxapicore.h"

/* The two headers include each other, and the guards make either order work: plxapicore.h pulls
   this one in after its own declarations, and when this one comes first it pulls in plxapicore.h
   above. Either way PelorixConfirmProc and the records are known from here on, so the include at
   the end of plxapicore.h must stay behind its declarations. */
PLX_BEGIN_C

/* Completion forms: services with one result record are called with
 * (..., result, error); the others as their typedef says. */
typedef void (*PelorixConfirmResult)(DWORD handle, const PELORIX_ADDRESS* responder,
                                     const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                     void* result, PELORIX_ERROR* error);
/* The element number arrives by value, although the exports take a WORD pointer for it. A routine
   declared with a pointer here would take the number for an address, and the cast to
   PelorixConfirmProc hides the mistake from the compiler. */
typedef void (*PelorixConfirmListElement)(DWORD handle, const PELORIX_ADDRESS* responder,
                                          const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                          PELORIX_ERROR* error, WORD first_failed);
/* Here the result comes before the error and the element number is passed as a pointer, unlike
   PelorixConfirmListElement; the order is that of the last arguments of PelorixCreateObjectEx. */
typedef void (*PelorixConfirmCreateObject)(DWORD handle, const PELORIX_ADDRESS* responder,
                                           const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                           PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                           DWORD* first_failed);
/* One form serves both summary services, so the routine casts summaries to the record type of the
   export it was passed to. Only the smaller of capacity and *count entries are filled: with a
   capacity of 10 and 14 summaries in the answer, *count is 14 and the loop must stop at 10. */
typedef void (*PelorixConfirmSummaries)(DWORD handle, const PELORIX_ADDRESS* responder,
                                        const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                        void* summaries, DWORD capacity, DWORD* count,
                                        PELORIX_ERROR* error);
/* The error comes before the reference, as in PelorixWritePropertyMultipleEx. */
typedef void (*PelorixConfirmWPM)(DWORD handle, const PELORIX_ADDRESS* responder,
                                  const PELORIX_ADDRESS* own, PELORIX_STATUS status,
                                  PELORIX_ERROR* error, PELORIX_OBJ_PROP_REFERENCE* first_failed);

/* Without result data (PelorixConfirmPlain). */
PLX_EXPORT PELORIX_STATUS PelorixAcknowledgeAlarmEx(const PELORIX_ADDRESS* source,
                                                    const PELORIX_ADDRESS* destination,
                                                    const PELORIX_ACK_ALARM* request,
                                                    PelorixConfirmProc callback,
                                                    const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                    PELORIX_ERROR* error);
/* With a callback the call returns before the answer is in, so the error record has to stay alive
   until the routine has run; a local variable of a function that returns earlier will not do. The
   same holds for the result records of the other confirmed exports. */
PLX_EXPORT PELORIX_STATUS PelorixLifeSafetyOperationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_LSI* request,
                                                       PelorixConfirmProc callback,
                                                       const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                       PELORIX_ERROR* error);

/* Summaries into the caller's array while the capacity lasts; *count gets
 * all the answer holds (PelorixConfirmSummaries). */
PLX_EXPORT PELORIX_STATUS PelorixGetAlarmSummaryEx(const PELORIX_ADDRESS* source,
                                                   const PELORIX_ADDRESS* destination,
                                                   PelorixConfirmProc callback,
                                                   const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                   PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                                   DWORD* count, PELORIX_ERROR* error);
/* The capacity counts records, not octets: an array of 20 PELORIX_ENRL_SUMMARY passes 20. Unlike
   the alarm summaries, this service takes a request record, the filter. */
PLX_EXPORT PELORIX_STATUS PelorixGetEnrollmentSummaryEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_ENRL_FILTER* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_ENRL_SUMMARY* summaries, DWORD capacity, DWORD* count,
    PELORIX_ERROR* error);

/* One result record (PelorixConfirmResult). request may be NULL for
 * GetEventInformation. */
PLX_EXPORT PELORIX_STATUS PelorixGetEventInfoEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination, const PELORIX_EII* request,
    PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu, DWORD* handle,
    PELORIX_EVENT_INFO_ACK* result, PELORIX_ERROR* error);
/* The caller prepares result for the access method it asks for. Stream access needs a buffer and
   its size in StreamData. Record access needs an array of octet strings in RecordData, each with
   its own buffer and size, and there the size of the array is in octets: room for 4 records is 4 *
   sizeof(PELORIX_OCTET_STRING), not 4. */
PLX_EXPORT PELORIX_STATUS PelorixReadFileEx(const PELORIX_ADDRESS* source,
                                            const PELORIX_ADDRESS* destination,
                                            const PELORIX_READ_FILE_INFO* request,
                                            PelorixConfirmProc callback,
                                            const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                            PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error);
/* Unlike the read, the result carries no buffer to prepare; a zeroed record is enough. */
PLX_EXPORT PELORIX_STATUS PelorixWriteFileEx(const PELORIX_ADDRESS* source,
                                             const PELORIX_ADDRESS* destination,
                                             const PELORIX_WRITE_FILE_INFO* request,
                                             PelorixConfirmProc callback,
                                             const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                             PELORIX_WRITE_FILE_RESULT* result,
                                             PELORIX_ERROR* error);
/* The caller sets the buffer in Items and its size in octets before the call, because the answer
   is decoded straight into it. A null buffer goes with a size of 0. */
PLX_EXPORT PELORIX_STATUS PelorixReadRangeEx(const PELORIX_ADDRESS* source,
                                             const PELORIX_ADDRESS* destination,
                                             const PELORIX_READ_RANGE_INFO* request,
                                             PelorixConfirmProc callback,
                                             const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                             PELORIX_READ_RANGE_RAW_RESULT* result,
                                             PELORIX_ERROR* error);
/* The room in result is nested and has to be set up at every level: an array of lists with its
   capacity, in each list an array of items with its capacity, and in each item a value buffer with
   its size in octets. After success Count is at most the number of lists given, so it can bound a
   loop directly, unlike the count of the summary exports. */
PLX_EXPORT PELORIX_STATUS PelorixReadPropertyConditionalEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_RPC_INFO* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_RPC_RESULT* result, PELORIX_ERROR* error);
/* The vendor, service number and result block into result; an Error answer
 * fills it from the error's own parameters. */
PLX_EXPORT PELORIX_STATUS PelorixConfPrivateTransferEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_PT_INFO* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_PT_INFO* result, PELORIX_ERROR* error);

/* Services whose Error names what failed first. */
PLX_EXPORT PELORIX_STATUS PelorixAddListElementEx(const PELORIX_ADDRESS* source,
                                                  const PELORIX_ADDRESS* destination,
                                                  const PELORIX_ARLE_HOOK_INFO* request,
                                                  PelorixConfirmProc callback,
                                                  const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                  PELORIX_ERROR* error, WORD* first_failed);
/* Takes the same request record as PelorixAddListElementEx, so only the choice of export decides
   whether elements are added or removed. Element numbers start at 1: 3 names the third element of
   the request, and 0 means that the failure was not tied to an element. */
PLX_EXPORT PELORIX_STATUS PelorixRemoveListElementEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_ARLE_HOOK_INFO* request,
                                                     PelorixConfirmProc callback,
                                                     const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                     PELORIX_ERROR* error, WORD* first_failed);
/* first_failed is a DWORD here but a WORD in the list services; a WORD variable forced in by a
   cast would be written past its end. It gives the position, from 1, of the initial value that was
   refused, or 0 when the failure had another cause. */
PLX_EXPORT PELORIX_STATUS PelorixCreateObjectEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_CREATE_OBJ_INFO* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                                DWORD* first_failed);
/* The responder writes in the order of the request and stops at the first failure without undoing
   earlier writes. If the third of five properties fails, first_failed names it, the first two are
   already changed and the last two are not attempted. */
PLX_EXPORT PELORIX_STATUS PelorixWritePropertyMultipleEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_WPM_HOOK_INFO* request,
                                                         PelorixConfirmProc callback,
                                                         const PELORIX_APDU_PROP* apdu,
                                                         DWORD* handle, PELORIX_ERROR* error,
                                                         PELORIX_OBJ_PROP_REFERENCE* first_failed);

/* Unconfirmed senders. Who-Has limits: both -1, or both given. */
PLX_EXPORT PELORIX_STATUS PelorixWhoHas(const PELORIX_ADDRESS* destination, int32_t low,
                                        int32_t high, const PELORIX_WHO_HAS_PARAM* param);
/* No answer comes back, so there is no callback, handle or error record, and a good status does
   not show that a device has set its clock. The time is local time. */
PLX_EXPORT PELORIX_STATUS PelorixTimeSynchronization(const PELORIX_ADDRESS* destination,
                                                     const PELORIX_DATE_TIME* date_time);
/* Expects UTC in the same record type as the local form, so the compiler cannot catch a mix-up;
   the caller converts beforehand. */
PLX_EXPORT PELORIX_STATUS PelorixUTCTimeSynchronization(const PELORIX_ADDRESS* destination,
                                                        const PELORIX_DATE_TIME* date_time);
/* The only unconfirmed sender in this header with a source and APDU properties. It shares the
   request record of the confirmed transfer but has no result record, since no result block is
   returned. */
PLX_EXPORT PELORIX_STATUS PelorixUnconfPrivateTransferEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_PT_INFO* request,
                                                         const PELORIX_APDU_PROP* apdu);

PLX_END_C

#endif
