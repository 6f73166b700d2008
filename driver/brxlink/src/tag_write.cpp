// Writing a host tag's value to a property: the data type and priority the
// property takes, the status-flags bit, and the elements of calendar and
// schedule lists.
#include <cstring>

#include "BacGeneral.h"
#include "client_numbers.h"
#include "plxenums.h"
#include "tag_results.h"

namespace {

constexpr int kRejected = 2;
constexpr int kUseDefaultPriority = 0;
// Offset that turns a priority into a relinquish request: 108 means slot 8, and the accepted range
// is 101 to 116.
constexpr int kRelinquishBase = 100;
constexpr int kLowestPriority = 16;

bool is_commanded_value(PELORIX_PROPERTY_ID property) {
    return property == PLX_PROP_PRESENT_VALUE || property == PLX_PROP_RELINQUISH_DEFAULT;
}

// One primitive value from what the caller's pointer designates.
struct Primitive {
    // The members share one address, so the same &p serves every type and only the size passed
    // with it differs.
    union {
        BYTE boolean;
        DWORD number;
        int32_t signedNumber;
        double real;
    };
};

} // namespace

// Last step of both the plain value writes and the status-flag write. A reject gets its own
// result, while a timeout counts as kFailed here, unlike on the read side.
int CBacGeneral::WriteTagValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                               PELORIX_PROPERTY_ID property, int priority,
                               const PELORIX_PROPERTY_CONTENTS& value) {
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        WriteProperty(device, object, property, brxlink::kWholeValue, priority, value, &error);
    if (status == PELORIX_STATUS_OK)
        return kOk;
    SetErrorStatus(status, &error);
    return status == PELORIX_STATUS_BACNET_REJECT ? kRejected : kFailed;
}

int CBacGeneral::PutBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int priority,
                                     const BacElementSelector* selector, int index,
                                     const void* value) {
    if (value == nullptr)
        return kFailed;
    // List elements and bit strings leave before the priority is worked out, so the caller's
    // priority has no effect on them.
    const PELORIX_DATA_TYPE type = GetWriteDataType(object.Type, property);
    if (type == PELORIX_DT_RAW_BUFFER)
        return WriteListElement(device, object, property, selector, index, value);
    if (type == PELORIX_DT_BIT_STRING)
        return WriteStatusFlag(device, object, property, selector, value);

    // The priority: only present-value of commandable objects takes one; a
    // priority above 100 relinquishes the slot 100 below it.
    bool relinquish = false;
    // 100 itself and anything above 116 fail this test and keep their value. With 108 the priority
    // becomes 8 and a null is written instead of the caller's value.
    if (is_commanded_value(property) && PlxIsCommandableObjectType(object.Type) &&
        priority > kRelinquishBase && priority <= kRelinquishBase + kLowestPriority) {
        relinquish = true;
        priority -= kRelinquishBase;
    }
    int sent = brxlink::kNoPriority;
    // For a commandable present-value, 0 picks DefaultPriority and any other number goes out as
    // given; every other property keeps kNoPriority.
    if (property == PLX_PROP_PRESENT_VALUE && PlxIsCommandableObjectType(object.Type))
        sent = priority == kUseDefaultPriority ? DefaultPriority : priority;

    PELORIX_PROPERTY_CONTENTS contents{};
    // Handled before the value is looked at: a relinquish needs a non-null pointer, but the bytes
    // behind it are not read.
    if (relinquish) {
        SetContentsNull(&contents);
        return WriteTagValue(device, object, property, sent, contents);
    }
    if (type == PELORIX_DT_STRING) {
        const char* text = static_cast<const char*>(value);
        // The length counts the terminator, so "on" is passed as 3 bytes. The text must therefore
        // be zero-terminated.
        PelorixInitContentsToVar(&contents, PELORIX_DT_STRING, const_cast<char*>(text),
                                 static_cast<DWORD>(std::strlen(text) + 1));
        return WriteTagValue(device, object, property, sent, contents);
    }
    Primitive p{};
    // Four bytes suit the unsigned, enumerated and signed cases; boolean and real replace the size
    // with their own.
    DWORD size = sizeof p.number;
    switch (type) {
    case PELORIX_DT_BOOLEAN:
        p.boolean = *static_cast<const BYTE*>(value) != 0 ? 1 : 0;
        size = sizeof p.boolean;
        break;
    case PELORIX_DT_REAL:
        // Copies eight bytes, so the caller must point at a double even though the type is called
        // real. Copying instead of dereferencing also avoids any demand on the alignment of the
        // pointer.
        std::memcpy(&p.real, value, sizeof p.real);
        size = sizeof p.real;
        break;
    case PELORIX_DT_SIGNED:
        std::memcpy(&p.signedNumber, value, sizeof p.signedNumber);
        break;
    default: // unsigned, enumerated
        std::memcpy(&p.number, value, sizeof p.number);
        break;
    }
    PelorixInitContentsToVar(&contents, type, &p, size);
    return WriteTagValue(device, object, property, sent, contents);
}

// Changes one bit by reading the whole bit string, setting the bit and writing everything back,
// since the write covers the whole property. selector->first is the zero-based bit number, and any
// nonzero byte behind value sets the bit.
int CBacGeneral::WriteStatusFlag(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                                 const void* value) {
    PELORIX_BIT_STRING flags{};
    if (selector == nullptr || selector->first < 0 ||
        ReadProperty(device, object, property, brxlink::kWholeValue, &flags, sizeof flags,
                     nullptr) != PELORIX_STATUS_OK)
        return kFailed;
    // A bit the string does not accept ends the call before anything is sent to the device.
    if (!SetBitStringBit(&flags, static_cast<unsigned>(selector->first),
                         *static_cast<const BYTE*>(value) != 0 ? 1 : 0))
        return kFailed;
    PELORIX_PROPERTY_CONTENTS contents{};
    PelorixInitContentsToVar(&contents, PELORIX_DT_BIT_STRING, &flags, sizeof flags);
    return WriteTagValue(device, object, property, brxlink::kNoPriority, contents);
}
