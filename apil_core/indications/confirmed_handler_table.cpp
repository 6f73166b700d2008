// The confirmed services a local device serves, by service choice. The
// library does not register the services without a handler (VT,
// Authenticate, RequestKey) with the service, which refuses them itself as
// unrecognized.
#include "server_handlers.h"

const ApilConfHandler kApilLocalDeviceConfHandlers[PLX_CONF_CHOICES] = {
    ApilHandleAcknowledgeAlarm,        // 0 AcknowledgeAlarm
    nullptr,                           // 1 ConfirmedCOVNotification (the core's)
    nullptr,                           // 2 ConfirmedEventNotification (the core's)
    ApilHandleGetAlarmSummary,         // 3 GetAlarmSummary
    ApilHandleGetEnrollmentSummary,    // 4 GetEnrollmentSummary
    ApilHandleSubscribeCOV,            // 5 SubscribeCOV
    ApilHandleAtomicReadFile,          // 6 AtomicReadFile
    ApilHandleAtomicWriteFile,         // 7 AtomicWriteFile
    ApilHandleAddListElement,          // 8 AddListElement
    ApilHandleRemoveListElement,       // 9 RemoveListElement
    ApilHandleCreateObject,            // 10 CreateObject
    ApilHandleDeleteObject,            // 11 DeleteObject
    ApilHandleReadProperty,            // 12 ReadProperty
    ApilHandleReadPropertyConditional, // 13 ReadPropertyConditional
    ApilHandleReadPropertyMultiple,    // 14 ReadPropertyMultiple
    ApilHandleWriteProperty,           // 15 WriteProperty
    ApilHandleWritePropertyMultiple,   // 16 WritePropertyMultiple
    ApilHandleDcc,                     // 17 DeviceCommunicationControl
    ApilHandlePrivateTransfer,         // 18 ConfirmedPrivateTransfer
    ApilHandleTextMessage,             // 19 ConfirmedTextMessage
    ApilHandleReinitialize,            // 20 ReinitializeDevice
    nullptr,                           // 21 VT-Open
    nullptr,                           // 22 VT-Close
    nullptr,                           // 23 VT-Data
    nullptr,                           // 24 Authenticate
    nullptr,                           // 25 RequestKey
    ApilHandleReadRange,               // 26 ReadRange
    ApilHandleLifeSafetyOperation,     // 27 LifeSafetyOperation
    ApilHandleSubscribeCOVProperty,    // 28 SubscribeCOVProperty
    ApilHandleGetEventInformation,     // 29 GetEventInformation
};
