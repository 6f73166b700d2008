// The way of a COV or event notification to its hook: decoded into a hook
// record, passed only where a hook is installed and the subscriber process
// is this application's, answered for a confirmed one.
#pragma once

#include <cstdint>

#include "indication_dispatch.h"

enum class ApilNotificationOutcome : uint8_t {
    Decoded,
    UnsupportedObjectType,  // Error object / unsupported-object-type
    InconsistentParameters, // Error services / inconsistent-parameters
    UndefinedEnumeration,   // Reject undefined-enumeration
    InvalidTag,             // Reject invalid-tag
    NoMemory,               // Error resources / other
};

// One kind of notification: its decoder (an OSAAlloc'ed record headed by an
// ApilHookHead), the subscriber process of a record and the info record the
// hook receives.
struct ApilNotificationKind {
    ApilNotificationOutcome (*decode)(const TL_BUFFER& request, const TSM_INFO& info,
                                      void** record);
    uint32_t (*process_id)(const void* record);
    void* (*info)(void* record);
};

extern const ApilNotificationKind kApilCovNotification;
extern const ApilNotificationKind kApilEventNotification;

// The handlers of the confirmed and unconfirmed forms.
uint32_t ApilConfirmedNotification(const ApilNotificationKind& kind, uint32_t tsm,
                                   TL_BUFFER* request, TSM_INFO* info);
void ApilUnconfirmedNotification(const ApilNotificationKind& kind, TL_BUFFER* request,
                                 TSM_INFO* info);
