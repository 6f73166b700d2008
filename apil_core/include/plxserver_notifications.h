/* The server library's senders of change-of-value notifications, event
 * notifications and text messages. The handle forms send from the local
 * device's own address with the identifiers of its database; the Ex forms
 * take a complete record. Confirmed senders wait for the answer (the Ex
 * forms may instead take a completion routine of the form
 * PelorixConfirmPlain) and fill the error record from an Error, Reject or
 * Abort. */
#ifndef PLXSERVER_NOTIFICATIONS_H
#define PLXSERVER_NOTIFICATIONS_H

#include "plxapicore.h"

PLX_BEGIN_C

PLX_EXPORT PELORIX_STATUS PelorixConfCOVNotification(PELORIX_HDEVICE device, PELORIX_HOBJECT object,
                                                     DWORD subscriber, DWORD time_remaining,
                                                     const PELORIX_PROPERTY_VALUE* values,
                                                     DWORD count,
                                                     const PELORIX_ADDRESS* destination,
                                                     PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixUnconfCOVNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, DWORD subscriber, DWORD time_remaining,
    const PELORIX_PROPERTY_VALUE* values, DWORD count, const PELORIX_ADDRESS* destination);
/* The message text (character set 0) and the conditional part may be NULL;
 * an acknowledgement notification (PLX_NOTIFY_ACK_NOTIFICATION) needs no
 * conditional part, the others need one whose parameters' choice is the
 * event type. */
PLX_EXPORT PELORIX_STATUS PelorixConfEventNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, const PELORIX_EN_MANDATORY* mandatory,
    const PELORIX_EN_COND* conditional, const char* text, const PELORIX_ADDRESS* destination,
    PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixUnconfEventNotification(
    PELORIX_HDEVICE device, PELORIX_HOBJECT object, const PELORIX_EN_MANDATORY* mandatory,
    const PELORIX_EN_COND* conditional, const char* text, const PELORIX_ADDRESS* destination);

PLX_EXPORT PELORIX_STATUS PelorixConfCOVNotificationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_COV_NOTIF* request,
                                                       PelorixConfirmProc callback,
                                                       const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                       PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixConfEventNotificationEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_EVENT_INFO* request,
                                                         PelorixConfirmProc callback,
                                                         const PELORIX_APDU_PROP* apdu,
                                                         DWORD* handle, PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixConfTextMessageEx(const PELORIX_ADDRESS* source,
                                                   const PELORIX_ADDRESS* destination,
                                                   const PELORIX_MSG_INFO* request,
                                                   PelorixConfirmProc callback,
                                                   const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                   PELORIX_ERROR* error);
PLX_EXPORT PELORIX_STATUS PelorixUnconfCOVNotificationEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_COV_NOTIF* request,
                                                         const PELORIX_APDU_PROP* apdu);
PLX_EXPORT PELORIX_STATUS PelorixUnconfEventNotificationEx(const PELORIX_ADDRESS* source,
                                                           const PELORIX_ADDRESS* destination,
                                                           const PELORIX_EVENT_INFO* request,
                                                           const PELORIX_APDU_PROP* apdu);
PLX_EXPORT PELORIX_STATUS PelorixUnconfTextMessageEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_MSG_INFO* request,
                                                     const PELORIX_APDU_PROP* apdu);

PLX_END_C

#endif
