// Discovery, reads and writes through the client library.
#include "device_access.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "value_text.h"

namespace browse {

namespace {

// Room for the longest value the browser shows: an object-list of a few
// thousand identifiers, or a long text.
constexpr size_t kValueRoom = 64 * 1024;

// These three statuses mean that the device itself answered with a refusal, and only for them does
// FailureOf look at the error record.
bool is_refusal(PELORIX_STATUS status) {
    return status == PELORIX_STATUS_BACNET_ERROR || status == PELORIX_STATUS_BACNET_REJECT ||
           status == PELORIX_STATUS_BACNET_ABORT;
}

// A typed value for WriteProperty, its record held in `record`.
bool parse_value(const std::string& text, std::vector<BYTE>& record,
                 PELORIX_PROPERTY_CONTENTS* value) {
    // Splits at the first colon only, so "string:a:b" carries the text "a:b".
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string body = colon == std::string::npos ? "" : text.substr(colon + 1);
    // Stores the bytes in `record` and points `value` at them, so `record` must not be changed or
    // destroyed while `value` is in use. It returns true so that the checks below can be chained
    // with it.
    const auto put = [&](PELORIX_DATA_TYPE type, const auto& v) {
        record.resize(sizeof v);
        std::memcpy(record.data(), &v, sizeof v);
        *value = PELORIX_PROPERTY_CONTENTS{type, record.data(), static_cast<DWORD>(sizeof v), 1};
        return true;
    };
    char* end = nullptr;
    // Only the bare word counts; "null:" with anything or nothing after it falls through to a
    // refusal.
    if (kind == "null" && colon == std::string::npos)
        return put(PELORIX_DT_NULL, BYTE{0});
    // Stands before the check for an empty body, so "string:" writes an empty text. The size
    // includes the ending NUL: "string:abc" makes a record of 4 bytes.
    if (kind == "string") {
        record.assign(body.begin(), body.end());
        record.push_back(0);
        *value = PELORIX_PROPERTY_CONTENTS{PELORIX_DT_STRING, record.data(),
                                           static_cast<DWORD>(record.size()), 1};
        return true;
    }
    if (kind == "boolean" && (body == "true" || body == "false"))
        return put(PELORIX_DT_BOOLEAN, static_cast<BYTE>(body == "true"));
    // The number parsers accept an empty text as 0 with `end` at the NUL, so it has to be refused
    // here.
    if (body.empty())
        return false;
    if (kind == "real") {
        // The library's REAL record is a double, not a float. Requiring `end` at the NUL refuses
        // trailing characters, as in "21.5x".
        const double v = std::strtod(body.c_str(), &end);
        return *end == '\0' && put(PELORIX_DT_REAL, v);
    }
    if (kind == "signed") {
        const long v = std::strtol(body.c_str(), &end, 10);
        // The range is checked before the cast narrows the number, so that 2147483648 is refused
        // and not wrapped to a negative value.
        return *end == '\0' && v >= INT32_MIN && v <= INT32_MAX &&
               put(PELORIX_DT_SIGNED, static_cast<int32_t>(v));
    }
    const bool is_unsigned = kind == "unsigned";
    if (!is_unsigned && kind != "enumerated")
        return false;
    const unsigned long v = std::strtoul(body.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps the number, so a leading '-' is checked for
    // separately. The largest value taken is 4294967295.
    return *end == '\0' && body[0] != '-' && v <= UINT32_MAX &&
           put(is_unsigned ? PELORIX_DT_UNSIGNED : PELORIX_DT_ENUMERATED, static_cast<DWORD>(v));
}

} // namespace

// Expects a status other than OK. Without a refusal the error record is ignored and the library's
// status is reported.
Outcome FailureOf(PELORIX_STATUS status, const PELORIX_ERROR& error) {
    if (!is_refusal(status))
        return {Outcome::Kind::Failed, "failed status=" + std::to_string(status)};
    switch (error.FailureType) {
    case PELORIX_FAILURE_ERROR:
        return {Outcome::Kind::Refused, "error class=" + std::to_string(error.ErrorClass) +
                                            " code=" + std::to_string(error.ErrorCode)};
    case PELORIX_FAILURE_REJECT:
        return {Outcome::Kind::Refused, "reject reason=" + std::to_string(error.RejectReason)};
    default:
        return {Outcome::Kind::Refused, "abort reason=" + std::to_string(error.AbortReason)};
    }
}

PELORIX_HDEVICE Discover(DWORD instance, std::chrono::milliseconds limit) {
    // Network number 0xFFFF is BACnet's global broadcast, so devices behind routers are asked as
    // well.
    PELORIX_ADDRESS everyone{};
    everyone.Remote = 1;
    everyone.NetworkNumber = 0xFFFF;
    const auto end = std::chrono::steady_clock::now() + limit;
    const auto number = static_cast<int32_t>(instance);
    // The time is checked between rounds only: a round of 30 polls 10 ms apart takes about 300 ms
    // and may run past the limit by that much. With a limit of zero nothing is sent.
    while (std::chrono::steady_clock::now() < end) {
        // The instance is both the low and the high end of the range, so just that device should
        // answer. A failed send ends the search at once instead of using up the limit.
        if (PelorixWhoIs(&everyone, number, number) != PELORIX_STATUS_OK)
            return nullptr;
        for (int i = 0; i < 30; ++i) {
            if (PELORIX_HDEVICE device = PelorixDeviceInstNumToHandle(instance))
                return device;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return nullptr;
}

bool IsTypeWithinLibrary(DWORD type) {
    return type <= PLX_OBJ_LAST_STANDARD;
}

PELORIX_HOBJECT ObjectImage(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& id,
                            DWORD property) {
    if (!IsTypeWithinLibrary(id.Type))
        return nullptr;
    // The image starts with the object identifier alone; the property the caller wants is set to
    // be read from the device further down.
    PELORIX_PROP_LIST_ITEM identifier{PLX_PROP_OBJECT_IDENTIFIER, PELORIX_READ_FROM_IMAGE};
    PELORIX_HOBJECT object = nullptr;
    const PELORIX_STATUS s = PelorixCreateObjectImage(device, &id, &identifier, 1, &object);
    // An existing image is as good as a new one: the object table asks for the same object twice,
    // once for its name and once for its present value.
    if (s != PELORIX_STATUS_OK && s != PELORIX_STATUS_ALREADY_EXISTS)
        return nullptr;
    // A property outside the image's list is always asked for; one on it
    // may have been set to answer from the image.
    PelorixSetPropertyReadMode(object, property, PELORIX_READ_FROM_DEVICE);
    return object;
}

Outcome ReadValue(PELORIX_HOBJECT object, DWORD property, int32_t index) {
    std::vector<double> room(kValueRoom / sizeof(double)); // aligned for every record
    // The size given is the room available, and the element count starts at 0 for the library to
    // fill in.
    PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_NULL, room.data(), kValueRoom, 0};
    const Outcome read = ReadContents(object, property, index, &value);
    if (read.kind != Outcome::Kind::Done)
        return read;
    // The contents point into `room`, so the text has to be made before this function returns.
    return {Outcome::Kind::Done, ValueText(value)};
}

Outcome ReadContents(PELORIX_HOBJECT object, DWORD property, int32_t index,
                     PELORIX_PROPERTY_CONTENTS* value) {
    PELORIX_ERROR error{};
    const PELORIX_STATUS s = PelorixReadProperty(object, property, index, value, &error);
    if (s != PELORIX_STATUS_OK)
        return FailureOf(s, error);
    return {Outcome::Kind::Done, ""};
}

bool IsTooLongForDevice(PELORIX_STATUS status, const PELORIX_ERROR& error) {
    // A reject counts whatever its reason; for an abort the reason decides, and any other abort is
    // an ordinary failure.
    if (status == PELORIX_STATUS_BACNET_REJECT)
        return true;
    return status == PELORIX_STATUS_BACNET_ABORT &&
           (error.AbortReason == PLX_ABORT_BUFFER_OVERFLOW ||
            error.AbortReason == PLX_ABORT_SEGMENTATION_NOT_SUPPORTED);
}

Outcome WriteValue(PELORIX_HOBJECT object, DWORD property, int32_t priority,
                   const std::string& text) {
    // Declared here because `value` only points into it; it has to last until the write call has
    // returned.
    std::vector<BYTE> record;
    PELORIX_PROPERTY_CONTENTS value{};
    // A text that cannot be parsed ends here, before any request is sent.
    if (!parse_value(text, record, &value))
        return {Outcome::Kind::Failed, "failed value " + text};
    PELORIX_ERROR error{};
    // Index -1 addresses the whole property, so single array elements cannot be written this way.
    // A priority of -1, the command line's default, means that none was given.
    const PELORIX_STATUS s = PelorixWriteProperty(object, property, -1, priority, &value, &error);
    if (s != PELORIX_STATUS_OK)
        return FailureOf(s, error);
    return {Outcome::Kind::Done, ""};
}

} // namespace browse
