// The handlers of incoming services of the libraries that hold local
// devices (server and gateway), by service choice.
#pragma once

#include "core_state.h"
#include "indication_dispatch.h"
#include "settings.h"

extern const ApilUnconfHandler kApilLocalDeviceUnconfHandlers[PLX_UNCONF_CHOICES];
extern const ApilConfHandler kApilLocalDeviceConfHandlers[PLX_CONF_CHOICES];

// The profile of a library that holds local devices: it registers the
// services of the core's settings and serves requests with the handlers
// above; its registry group, where an accepted DeviceCommunicationControl
// puts its value and whether requests leave from the device the caller names
// are its own.
constexpr ApilLibraryProfile ApilLocalDeviceProfile(const char* group,
                                                    APIL_RV (*set_dcc)(const NADDRESS*, uint32_t),
                                                    bool sends_from_source) {
    return {group,
            ApilSetServicesSupported,
            false,
            kApilLocalDeviceConfHandlers,
            kApilLocalDeviceUnconfHandlers,
            set_dcc,
            sends_from_source};
}

// Confirmed services answered by the library itself (after their hooks).
uint32_t ApilHandleAddListElement(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleRemoveListElement(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleReadProperty(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleReadPropertyMultiple(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleWriteProperty(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleWritePropertyMultiple(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleDcc(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleSubscribeCOV(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleSubscribeCOVProperty(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleReinitialize(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandlePrivateTransfer(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleTextMessage(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleGetAlarmSummary(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleAcknowledgeAlarm(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleGetEnrollmentSummary(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleCreateObject(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleReadPropertyConditional(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleDeleteObject(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleLifeSafetyOperation(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleGetEventInformation(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleAtomicReadFile(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleAtomicWriteFile(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
uint32_t ApilHandleReadRange(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);

// Unconfirmed services the library only decodes for their hooks.
void ApilHandleUnconfPrivateTransfer(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
void ApilHandleUnconfTextMessage(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
// TimeSynchronization and UTCTimeSynchronization: no clock is set here.
void ApilHandleTimeSynchronization(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
