// DeviceCommunicationControl for local devices: applied through the link,
// for the library or for the addressed device as the library keeps it, after
// the application's hook and the device's password; each request is logged.
#include <cstring>
#include <iterator>
#include <string>

#include "answer_reader.h"
#include "apil_codec.h"
#include "apil_rv.h"
#include "handler_steps.h"
#include "request_password.h"
#include "server_handlers.h"
#include "util_digest.h"
#include "util_timer.h"

namespace {

// DeviceCommunicationControl: [0] time duration, [1] enable-disable, [2]
// password (into the record's password area; longer: Reject 6).
bool read_dcc(const TL_BUFFER& b, PELORIX_DCC_INFO& dcc, uint32_t* answer, TL_BUFFER* out) {
    IO_READER r{b.data, b.length};
    uint32_t value = 0;
    uint8_t why = PLX_REJECT_INVALID_TAG;
    if ((ApilNextIs(r, 0) && !ApilReadContextUnsigned(r, 0, &dcc.Duration)) ||
        !ApilReadContextUnsigned(r, 1, &value) ||
        !ApilReadPassword(r, dcc.Password, sizeof dcc.Password, &dcc.PasswordType, &why)) {
        *answer = ApilAnswerReason(out, HIGH_REQ_REJECT, why);
        return false;
    }
    dcc.Value = static_cast<PELORIX_DCC_VALUE>(value);
    return true;
}

// Why a request passes or not; the texts go to the log.
constexpr const char* kNoPasswordSet = "no password is set";
constexpr const char* kWrongPassword = "wrong password";

bool without_password_allowed() {
    const std::string path = std::string(ApilLibrary.group) + "Dcc_Without_Password";
    int32_t allowed = 0;
    return OSAReadLong(path.c_str(), &allowed, 0) != FALSE && allowed == 1;
}

// The device's password is kept only as the SHA-256 digest of its text, in
// hexadecimal, in the library's "Dcc_Password" setting. With none set, one
// datagram from anyone could silence the device for good: the request is
// refused unless "Dcc_Without_Password" is 1. A setting that is no digest
// lets no password through. Null when accepted, else why not.
const char* password_refusal(const PELORIX_DCC_INFO& dcc) {
    char digest[2 * UTIL_SHA256_SIZE + 1] = {};
    uint32_t size = sizeof digest;
    const std::string path = std::string(ApilLibrary.group) + "Dcc_Password";
    const bool read = OSAReadString(path.c_str(), digest, &size, "") != FALSE;
    if (read && digest[0] == '\0')
        return without_password_allowed() ? nullptr : kNoPasswordSet;
    if (!read || std::strlen(digest) != 2 * UTIL_SHA256_SIZE) {
        OSALogLimited(OSA_LOG_ERROR, "APIL: %s is not a SHA-256 digest", path.c_str());
        return kWrongPassword;
    }
    if (dcc.PasswordType != PELORIX_CHARSET_ANSI && dcc.PasswordType != PELORIX_CHARSET_88591)
        return kWrongPassword;
    const auto* given = reinterpret_cast<const char*>(dcc.Password);
    const size_t length = strnlen(given, sizeof dcc.Password);
    const bool match =
        length < sizeof dcc.Password && UtilSecretMatchesDigest(given, length, digest) != FALSE;
    return match ? nullptr : kWrongPassword;
}

// The states a request asks for, by their value.
constexpr const char* kStateNames[] = {"enable", "disable", "disable-initiation"};

const char* state_name(PELORIX_DCC_VALUE value) {
    return value < std::size(kStateNames) ? kStateNames[value] : "unknown state";
}

std::string duration_text(DWORD minutes) {
    return minutes == 0 ? "no duration" : "duration " + std::to_string(minutes) + " min";
}

// Every request that reaches the database's handler is logged with who
// asked for what: a refusal as a warning (why in the text), an acceptance as
// information.
void log_request(const TSM_INFO& info, const PELORIX_DCC_INFO& dcc, const char* refusal) {
    char requester[UTIL_NADDRESS_TEXT];
    UtilNAddressText(&info.peer_addr, requester, sizeof requester);
    if (refusal == nullptr)
        OSALogLimited(OSA_LOG_INFO, "APIL: DeviceCommunicationControl from %s accepted: %s, %s",
                      requester, state_name(dcc.Value), duration_text(dcc.Duration).c_str());
    else
        OSALogLimited(OSA_LOG_WARNING,
                      "APIL: DeviceCommunicationControl from %s refused (%s): %s, %s", requester,
                      refusal, state_name(dcc.Value), duration_text(dcc.Duration).c_str());
}

} // namespace

uint32_t ApilHandleDcc(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_DCC_INFO dcc{};
    uint32_t answer = 0;
    if (!read_dcc(*b, dcc, &answer, b))
        return answer;
    if (answer = ApilOffered(tsm, info, dcc, b); answer != kApilGoOn)
        return answer;
    NADDRESS addressed{};
    {
        ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
        ApilDeviceRecord* device = nullptr;
        if (answer = ApilAddressedDevice(lock, info, b, &device); answer != kApilGoOn)
            return answer;
        addressed = device->address;
    }
    if (const char* refusal = password_refusal(dcc); refusal != nullptr) {
        log_request(*info, dcc, refusal);
        return ApilAnswerError(b, PLX_ERR_CLASS_SECURITY, PLX_ERR_PASSWORD_FAILURE);
    }
    if (dcc.Value != 0 && dcc.Duration != 0) {
        log_request(*info, dcc, "a duration is not supported");
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_SERVICE_REQUEST_DENIED);
    }
    if (ApilLibrary.set_dcc(&addressed, dcc.Value) != APIL_RV_OK) {
        log_request(*info, dcc, "not applied");
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
    }
    log_request(*info, dcc, nullptr);
    b->length = 0;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}

APIL_RV ApilSetLibraryDcc(const NADDRESS*, uint32_t value) {
    return TlSetDCCValue(value);
}
