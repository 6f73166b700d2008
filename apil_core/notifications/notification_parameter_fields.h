// The fields of the choices of BACnetNotificationParameters, as the decoder
// reads them from an event notification and the encoder writes them from a
// PELORIX_NOTIFICATION_PARAMETER record (offsets from the record's start).
#pragma once

#include <span>

#include "codec_sequence.h"

namespace apil::notification {

#define AT(field) offsetof(PELORIX_NOTIFICATION_PARAMETER, field)

constexpr Field status_flags(uint8_t number, size_t offset) {
    return context(number, PELORIX_DT_BIT_STRING, offset);
}

inline constexpr Field kChangeOfBitstring[] = {
    context(0, PELORIX_DT_BIT_STRING, AT(COBitString.RefBitString)),
    status_flags(1, AT(COBitString.StatusFlags)),
};
inline constexpr Field kChangeOfState[] = {
    enclosed(0, PELORIX_DT_PROP_STATES, AT(COState.NewState)),
    status_flags(1, AT(COState.StatusFlags)),
};
// The new value: changed bits [0] or a changed REAL [1], a choice of the
// same form as the change-of-value criteria of an event enrollment.
inline constexpr Field kChangeOfValue[] = {
    enclosed(0, kCovCriteria, AT(COV.COVType)),
    status_flags(1, AT(COV.StatusFlags)),
};
inline constexpr Field kFloatingLimit[] = {
    context(0, PELORIX_DT_REAL, AT(FloatingLimit.RefValue)),
    status_flags(1, AT(FloatingLimit.StatusFlags)),
    context(2, PELORIX_DT_REAL, AT(FloatingLimit.SetpointValue)),
    context(3, PELORIX_DT_REAL, AT(FloatingLimit.ErrorLimit)),
};
inline constexpr Field kOutOfRange[] = {
    context(0, PELORIX_DT_REAL, AT(OutOfRange.ExceedingValue)),
    status_flags(1, AT(OutOfRange.StatusFlags)),
    context(2, PELORIX_DT_REAL, AT(OutOfRange.Deadband)),
    context(3, PELORIX_DT_REAL, AT(OutOfRange.ExceededLimit)),
};
inline constexpr Field kBufferReadyOld[] = {
    context(0, PELORIX_DT_OBJECT_ID, AT(BufferReadyOld.BufferDev)),
    context(1, PELORIX_DT_OBJECT_ID, AT(BufferReadyOld.BufferObj)),
    enclosed(2, PELORIX_DT_DATE_TIME, AT(BufferReadyOld.PrevNotif)),
    enclosed(3, PELORIX_DT_DATE_TIME, AT(BufferReadyOld.CurrNotif)),
};
inline constexpr Field kChangeOfLifeSafety[] = {
    context(0, PELORIX_DT_ENUMERATED, AT(COLifeSafety.NewState)),
    context(1, PELORIX_DT_ENUMERATED, AT(COLifeSafety.NewMode)),
    status_flags(2, AT(COLifeSafety.StatusFlags)),
    context(3, PELORIX_DT_ENUMERATED, AT(COLifeSafety.OperationExpected)),
};
inline constexpr Field kBufferReady[] = {
    enclosed(0, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, AT(BufferReady.BufferProp)),
    context(1, PELORIX_DT_UNSIGNED, AT(BufferReady.PrevNotif)),
    context(2, PELORIX_DT_UNSIGNED, AT(BufferReady.CurrNotif)),
};
inline constexpr Field kUnsignedRange[] = {
    context(0, PELORIX_DT_UNSIGNED, AT(UnsignedRange.UrangeExceedingValue)),
    status_flags(1, AT(UnsignedRange.StatusFlags)),
    context(2, PELORIX_DT_UNSIGNED, AT(UnsignedRange.UrangeExceededLimit)),
};
inline constexpr Field kCommandFailureFlags[] = {status_flags(1, AT(CmdFailure.StatusFlags))};
inline constexpr Field kExtendedHead[] = {
    context(0, PELORIX_DT_UNSIGNED, AT(Extended.VendorID)),
    context(1, PELORIX_DT_UNSIGNED, AT(Extended.ExtendedEventType)),
};

#undef AT

// The primitive types an extended parameter may have.
inline bool is_parameter_type(uint32_t code) {
    switch (code) {
    case PELORIX_DT_NULL:
    case PELORIX_DT_BOOLEAN:
    case PELORIX_DT_UNSIGNED:
    case PELORIX_DT_REAL:
    case PELORIX_DT_DOUBLE:
    case PELORIX_DT_OCTET_STRING:
    case PELORIX_DT_BIT_STRING:
    case PELORIX_DT_ENUMERATED:
        return true;
    default:
        return false;
    }
}

// The choices of fixed form by number; the others (3 command failure,
// 6 complex event, 9 extended) have parts of variable size.
inline constexpr uint32_t kChoices = 12;
inline constexpr std::span<const Field> kFixedForms[kChoices] = {
    kChangeOfBitstring,
    kChangeOfState,
    kChangeOfValue,
    {},
    kFloatingLimit,
    kOutOfRange,
    {},
    kBufferReadyOld,
    kChangeOfLifeSafety,
    {},
    kBufferReady,
    kUnsignedRange,
};

} // namespace apil::notification
