/* I-Am and I-Have of the server library: from the local device's database
 * (device and object handles; PELORIX_STATUS_BUSY when the database stays
 * locked beyond the library's database time-out) or from a record. A
 * broadcast destination gives the usual announcement. */
#ifndef PLXSERVER_ANNOUNCEMENTS_H
#define PLXSERVER_ANNOUNCEMENTS_H

#include "plxapicore.h"

PLX_BEGIN_C

PLX_EXPORT PELORIX_STATUS PelorixIAm(PELORIX_HDEVICE device, const PELORIX_ADDRESS* destination);
/* The vendor identifier is at most 65535. */
PLX_EXPORT PELORIX_STATUS PelorixIAmEx(const PELORIX_ADDRESS* source,
                                       const PELORIX_ADDRESS* destination,
                                       const PELORIX_IAM_INFO* info, const PELORIX_APDU_PROP* apdu);
/* PELORIX_STATUS_REQUEST_TOO_LONG when the object's name does not fit the
 * request. */
PLX_EXPORT PELORIX_STATUS PelorixIHave(PELORIX_HDEVICE device, PELORIX_HOBJECT object,
                                       const PELORIX_ADDRESS* destination);
PLX_EXPORT PELORIX_STATUS PelorixIHaveEx(const PELORIX_ADDRESS* source,
                                         const PELORIX_ADDRESS* destination,
                                         const PELORIX_IHAVE_INFO* info,
                                         const PELORIX_APDU_PROP* apdu);

PLX_END_C

#endif
