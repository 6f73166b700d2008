// The client library's default APDU properties from the INT file's keys.
#include <string>

#include "BacGeneral.h"

namespace {

// Ties a key's name to the CBacGeneral member that holds its value. A pointer to member lets one
// static table serve whichever object is passed in.
struct ApduKey {
    const char* name;
    int32_t CBacGeneral::*value;
};

// The configured APDU keys as one text for the log.
std::string ConfiguredKeys(const CBacGeneral& self) {
    static const ApduKey keys[] = {
        {"APDU_MAX_LENGTH", &CBacGeneral::ApduMaxLength},
        {"APDU_SEGMENTATION", &CBacGeneral::ApduSegmentation},
        {"APDU_MAX_SEGMENTS", &CBacGeneral::ApduMaxSegments},
        {"APDU_WINDOW_SIZE", &CBacGeneral::ApduWindowSize},
        {"APDU_SEGMENT_TIMEOUT", &CBacGeneral::ApduSegmentTimeout},
        {"APDU_TIMEOUT", &CBacGeneral::ApduTimeout},
        {"APDU_NUM_RETRIES", &CBacGeneral::ApduNumRetries},
        {"APDU_MAX_SEGMENTS_TO_SEND", &CBacGeneral::ApduMaxSegmentsToSend},
    };
    std::string text;
    // Negative means not configured, while 0 counts as a value. With only a maximum length of 480
    // and 3 retries set, the text is "APDU_MAX_LENGTH = 480, APDU_NUM_RETRIES = 3".
    for (const ApduKey& key : keys)
        if (self.*key.value >= 0)
            text += std::string(text.empty() ? "" : ", ") + key.name + " = " +
                    std::to_string(self.*key.value);
    return text.empty() ? "none" : text;
}

// A negative value leaves the field as PelorixInitAPDUProp set it; the test also keeps it from
// turning into a huge DWORD.
void SetIfConfigured(PELORIX_APDU_PROP& props, APDU_PROP_INT field, int32_t value) {
    if (value >= 0)
        PelorixSetAPDUPropInt(&props, field, static_cast<DWORD>(value));
}

} // namespace

BYTE CBacGeneral::SetAPDUProps(unsigned timeout) {
    PELORIX_APDU_PROP props{};
    PelorixInitAPDUProp(&props);
    SetIfConfigured(props, APDU_PROP_MAX_APDU_LENGTH, ApduMaxLength);
    if (ApduSegmentation >= 0)
        PelorixSetAPDUPropSegmentation(&props, static_cast<DWORD>(ApduSegmentation));
    SetIfConfigured(props, APDU_PROP_MAX_SEGMENTS_ACCEPTED, ApduMaxSegments);
    SetIfConfigured(props, APDU_PROP_SEGMENT_WINDOW_SIZE, ApduWindowSize);
    SetIfConfigured(props, APDU_PROP_SEGMENT_TIMEOUT, ApduSegmentTimeout);
    // Unlike the other properties this one is set on each call: the configured value wins, and the
    // caller's timeout is used only without one.
    PelorixSetAPDUPropInt(&props, APDU_PROP_APDU_TIMEOUT,
                          ApduTimeout >= 0 ? static_cast<DWORD>(ApduTimeout) : timeout);
    SetIfConfigured(props, APDU_PROP_NUMBER_OF_RETRIES, ApduNumRetries);
    SetIfConfigured(props, APDU_PROP_MAX_SEGMENTS_TO_SEND, ApduMaxSegmentsToSend);
    const BYTE set = PelorixSetDefaultAPDUProperties(&props);
    if (!set) {
        // The timeout in this line is the caller's argument; a configured APDU_TIMEOUT shows up
        // among the keys.
        const std::string line = "SetAPDUProps: the client library refused the APDU settings (" +
                                 ConfiguredKeys(*this) + ", timeout " + std::to_string(timeout) +
                                 "); it keeps its previous ones";
        LogErr(line.c_str());
    }
    return set;
}
