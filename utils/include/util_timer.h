/* Flags and the timer queue: the timer queue that drives the
 * protocol timers from one thread, the comparison of internal network
 * addresses, two process-wide flags, a debug-status query and the abort
 * entry. */
#ifndef UTIL_TIMER_H
#define UTIL_TIMER_H

#include "plxtypes.h"

PLX_BEGIN_C

/* Called by UtilProceedTimerQueue on the thread that owns the queue, with the
 * timer already unlinked, and with the user value given to UtilStartTimer. It
 * may start, delay or cancel timers of the same queue, this one included. */
typedef void (*UTIL_TIMER_CALLBACK)(uintptr_t user);

/* A timer, owned and placed by the caller (for example inside a transaction
 * record). The fields belong to the timer functions while it is queued. */
typedef struct UTIL_TIMER {
    struct UTIL_TIMER* next;  /* first field: the queue word acts as a next link */
    struct UTIL_TIMER** prev; /* the link that points at this timer (the previous
                                 timer's next, or the queue word); NULL while the
                                 timer is not queued */
    uint32_t due;             /* tick count in milliseconds */
    uintptr_t user;
    UTIL_TIMER_CALLBACK callback;
} UTIL_TIMER;

/* A timer queue is one word holding the first timer: UTIL_TIMER* q = NULL. */
typedef UTIL_TIMER* UTIL_TIMER_QUEUE;

/* The "no timer" answer of UtilProceedTimerQueue; the system layer's waits take
 * it as no limit. */
#define UTIL_TIMER_NO_LIMIT 0x7FFFFFFF

/* Queues the timer due at now + delay (a queued timer is first unlinked). A
 * timer due at the same time as queued ones goes in front of them. */
PLX_EXPORT void UtilStartTimer(UTIL_TIMER* timer, UTIL_TIMER_QUEUE* queue, int32_t delay,
                               uintptr_t user, UTIL_TIMER_CALLBACK callback);
/* Moves a queued timer to now + delay when that is later than its due time. */
PLX_EXPORT void UtilDelayTimer(UTIL_TIMER* timer, int32_t delay);
PLX_EXPORT void UtilCancelTimer(UTIL_TIMER* timer);
/* Runs the due timers; the milliseconds until the next due time, or
 * UTIL_TIMER_NO_LIMIT when the queue is empty. */
PLX_EXPORT int32_t UtilProceedTimerQueue(UTIL_TIMER_QUEUE* queue);
PLX_EXPORT void UtilCancelTimerQueue(UTIL_TIMER_QUEUE* queue);

/* NADDRESS, the 12-octet internal network address, is laid down at the
 * bottom of the stack (plxnaddress.h): u8 access point octet, u8
 * network-present flag, u16 network number, u8 MAC length, 7 MAC octets.
 * TRUE when the addresses are equal: network-present flags, network numbers
 * when present, MAC lengths and MAC octets (the access point octet is not
 * compared; at most the 7 MAC octets are read). */
struct NADDRESS;
PLX_EXPORT BOOLEAN UtilCompNAddress(const struct NADDRESS* a, const struct NADDRESS* b);
/* The address as log lines show it, cut to size with its terminating NUL:
 * "NET:" when remote, then a B/IP MAC as "a.b.c.d:port", another MAC in
 * hexadecimal, or "broadcast". UTIL_NADDRESS_TEXT octets hold any address. */
#define UTIL_NADDRESS_TEXT 40
PLX_EXPORT void UtilNAddressText(const struct NADDRESS* address, char* out, uint32_t size);

PLX_EXPORT uintptr_t UtilGetOverloadAbort(void);
PLX_EXPORT uintptr_t UtilSetOverloadAbort(uintptr_t value);
PLX_EXPORT uintptr_t UtilGetAbortTriggered(void);
PLX_EXPORT uintptr_t UtilSetAbortTriggered(uintptr_t value);
PLX_EXPORT uint32_t UtilGetDebugStatus(void);
/* Ends the process through OSAPanic with the function name and the message. */
PLX_EXPORT void UtilAbort(const char* function, const char* message) __attribute__((noreturn));

PLX_END_C

#endif
