// Reading a property for a host tag: the whole value into a read buffer of
// the call's own, then its text or its number.
#include <vector>

#include "BacGeneral.h"
#include "client_numbers.h"
#include "tag_results.h"
#include "tag_text.h"

namespace {

// Set apart from kFailed so that a caller can tell a device that timed out or rejected the request
// from a read that failed in another way.
constexpr int kNoAnswer = 2;

bool is_no_answer(PELORIX_STATUS status) {
    return status == PELORIX_STATUS_TIMEOUT || status == PELORIX_STATUS_BACNET_REJECT;
}

} // namespace

namespace {

// The whole property read into buffer; a failure goes to the last-error text.
int read_whole(CBacGeneral& client, PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
               PELORIX_PROPERTY_ID property, std::vector<uint8_t>& buffer,
               PELORIX_PROPERTY_CONTENTS& value) {
    // A disabled device, or a buffer that cannot be set up, returns kFailed without an entry in
    // the last-error text; that text is set here only after a failed ReadProperty.
    if (!client.isDeviceEnable(device))
        return kFailed;
    // The vector gets its full size before its data pointer is handed on, because a later resize
    // could move the storage away from under value.
    buffer.assign(kReadBufferSize, 0);
    if (!CBacGeneral::InitContentsToBuf(&value, buffer.data(), kReadBufferSize))
        return kFailed;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        client.ReadProperty(device, object, property, brxlink::kWholeValue, value, &error);
    if (status == PELORIX_STATUS_OK)
        return kOk;
    client.SetErrorStatus(status, &error);
    return is_no_answer(status) ? kNoAnswer : kFailed;
}

} // namespace

// Selector and index are unnamed and ignored, so the text covers the whole value. The buffer
// behind text needs kTagTextMax + 1 = 256 characters and stays untouched when the read fails.
int CBacGeneral::GetBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, const BacElementSelector*, int,
                                     char* text) {
    std::vector<uint8_t> buffer;
    PELORIX_PROPERTY_CONTENTS value{};
    const int result = read_whole(*this, device, object, property, buffer, value);
    if (result != kOk)
        return result;
    brxlink::TagText(value, property, text);
    return kOk;
}

int CBacGeneral::GetBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property,
                                     const BacElementSelector* selector, int index,
                                     double* number) {
    std::vector<uint8_t> buffer;
    PELORIX_PROPERTY_CONTENTS value{};
    const int result = read_whole(*this, device, object, property, buffer, value);
    if (result != kOk)
        return result;
    // The conversion's result is stored as the last status, on success too, and returned unmapped.
    const int converted = GetPropertyValue(&value, property, selector, index, number);
    SetErrorStatus(static_cast<PELORIX_STATUS>(converted), nullptr);
    return converted;
}
