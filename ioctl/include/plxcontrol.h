/* The management library: management requests built value by value, executed
 * in the local service or in a remote device, and read back value by value;
 * and the access filter by which an application admits the management
 * requests that other devices send it.
 *
 * A request is an object reached through a handle. Each operation takes the
 * object for its own duration; an object in use by another thread, or in a
 * state without the operation's bit, refuses the operation instead of
 * waiting. The library needs an API library whose receive threads run. */
#ifndef PLXCONTROL_H
#define PLXCONTROL_H

#include "pelorix_records_basic.h"
#include "pelorix_status.h"
#include "tsml_ioctl_codes.h"

PLX_BEGIN_C

/* A management request object; 0 names none. */
typedef DWORD PELORIX_IOREQ;

/* Bits of a request object's state: what may be done with it now. */
enum {
    IOREQ_STATE_PUT = 0x01,
    IOREQ_STATE_GET = 0x02,
    IOREQ_STATE_EXEC = 0x04,
    IOREQ_STATE_DELETE = 0x10,
    IOREQ_STATE_CLONE = 0x20,
    IOREQ_STATE_EXECUTING = 0x40,
    IOREQ_STATE_BUILT = 0x35,    /* values may be put, then executed */
    IOREQ_STATE_ANSWERED = 0x32, /* the answer may be read */
    IOREQ_STATE_INCOMING = 0x02  /* a received request shown to the access filter */
};

/* Completion routine of an execution, called once with the object's handle,
 * the destination (NULL for the local service) and the result. A local
 * execution calls it on the executing thread before PelorixIoctlExec returns;
 * a remote one on the link's confirmation thread. The object is free again
 * when the routine runs: it may read the answer or delete the object. */
typedef void (*PelorixIoACR)(PELORIX_IOREQ handle, const PELORIX_ADDRESS* destination,
                             PELORIX_STATUS result);

/* What an access filter decides for a received management request. Only
 * PELORIX_IOCTL_EXECUTE lets the request run in this computer's service;
 * PELORIX_IOCTL_IGNORE drops it without an answer; PELORIX_IOCTL_DENY and
 * every other value answer "No permission". */
enum { PELORIX_IOCTL_DENY = 1, PELORIX_IOCTL_IGNORE = 2, PELORIX_IOCTL_EXECUTE = 3 };

/* The application's access filter, called on the API library's thread of
 * confirmed indications with the requester's address, the request code and a
 * handle through which the arguments can be read (get only; the handle is
 * deleted when the filter returns). It must not wait for another confirmed
 * indication. */
typedef DWORD (*PelorixIoctlAccessFilter)(const PELORIX_ADDRESS* source, DWORD code,
                                          PELORIX_IOREQ request);

PLX_EXPORT PELORIX_IOREQ PelorixCreateIoctl(void);
PLX_EXPORT BOOLEAN PelorixIoReqDelete(PELORIX_IOREQ handle);
PLX_EXPORT PELORIX_IOREQ PelorixIoReqClone(PELORIX_IOREQ handle);
PLX_EXPORT BOOLEAN PelorixIoSetACR(PELORIX_IOREQ handle, PelorixIoACR routine, uintptr_t user_data);
PLX_EXPORT uintptr_t PelorixIoGetUserData(PELORIX_IOREQ handle);

/* Arguments, appended in order. A text of length -1 runs to its terminating
 * zero. */
PLX_EXPORT BOOLEAN PelorixIoPutBoolean(PELORIX_IOREQ handle, BOOLEAN value);
PLX_EXPORT BOOLEAN PelorixIoPutUnsigned(PELORIX_IOREQ handle, DWORD value);
PLX_EXPORT BOOLEAN PelorixIoPutSigned(PELORIX_IOREQ handle, int32_t value);
PLX_EXPORT BOOLEAN PelorixIoPutEnum(PELORIX_IOREQ handle, DWORD value);
PLX_EXPORT BOOLEAN PelorixIoPutAsciiStr(PELORIX_IOREQ handle, int32_t length, const char* text);
PLX_EXPORT BOOLEAN PelorixIoPutOctetStr(PELORIX_IOREQ handle, DWORD length, const BYTE* data);
PLX_EXPORT BOOLEAN PelorixIoPutBitStr(PELORIX_IOREQ handle, DWORD count, BYTE unused_bits,
                                      const BYTE* data);

/* Values of the answer, in order, the first being the IOCTL_RESULT. Strings
 * point into the answer: they stay valid while the object lives and carry no
 * terminating zero. */
PLX_EXPORT BOOLEAN PelorixIoGetBoolean(PELORIX_IOREQ handle, BOOLEAN* value);
PLX_EXPORT BOOLEAN PelorixIoGetUnsigned(PELORIX_IOREQ handle, DWORD* value);
PLX_EXPORT BOOLEAN PelorixIoGetSigned(PELORIX_IOREQ handle, int32_t* value);
PLX_EXPORT BOOLEAN PelorixIoGetEnum(PELORIX_IOREQ handle, DWORD* value);
PLX_EXPORT BOOLEAN PelorixIoGetAsciiStr(PELORIX_IOREQ handle, DWORD* length, const char** text);
PLX_EXPORT BOOLEAN PelorixIoGetOctetStr(PELORIX_IOREQ handle, DWORD* length, const BYTE** data);
PLX_EXPORT BOOLEAN PelorixIoGetBitStr(PELORIX_IOREQ handle, DWORD* count, BYTE* unused_bits,
                                      const BYTE** data);
PLX_EXPORT BOOLEAN PelorixIoGetStatus(PELORIX_IOREQ handle, PELORIX_STATUS* status);
PLX_EXPORT BOOLEAN PelorixIoGetRejectReason(PELORIX_IOREQ handle, BYTE* reason);
PLX_EXPORT BOOLEAN PelorixIoGetAbortReason(PELORIX_IOREQ handle, BYTE* reason);

/* Execution in the local service, and in a remote device as a
 * ConfirmedPrivateTransfer (source NULL: this application's own address;
 * APDU properties NULL: the library's). With a completion routine the remote
 * form returns 0 at once and the routine reports the result. */
PLX_EXPORT PELORIX_STATUS PelorixIoctlExec(PELORIX_IOREQ handle);
PLX_EXPORT PELORIX_STATUS PelorixIoctlRemoteExec(PELORIX_IOREQ handle,
                                                 const PELORIX_ADDRESS* source,
                                                 const PELORIX_ADDRESS* destination,
                                                 const PELORIX_APDU_PROP* props);

/* Installs the access filter (NULL removes it): PELORIX_STATUS_OK, or
 * PELORIX_STATUS_ERROR when the API library's receive threads do not run. */
PLX_EXPORT PELORIX_STATUS PelorixSetIoctlAccessFilter(PelorixIoctlAccessFilter filter);

PLX_END_C

#endif
