// DeviceCommunicationControl for local devices: applied through the link,
// for the library or for the addressed device as the library keeps it, after
// the application's hook and the device's password.
#include <cstring>
#include <string>

#include "answer_reader.h"
#include "apil_codec.h"
#include "apil_rv.h"
#include "handler_steps.h"
#include "request_password.h"
#include "server_handlers.h"
#include "util_digest.h"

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

// The device's password is kept only as the SHA-256 digest of its text, in
// hexadecimal, in the library's "Dcc_Password" setting; none when the
// setting is empty or missing. A setting that is no digest lets no password
// through.
bool password_accepted(const PELORIX_DCC_INFO& dcc) {
    char digest[2 * UTIL_SHA256_SIZE + 1] = {};
    uint32_t size = sizeof digest;
    const std::string path = std::string(ApilLibrary.group) + "Dcc_Password";
    const bool read = OSAReadString(path.c_str(), digest, &size, "") != FALSE;
    if (read && digest[0] == '\0')
        return true;
    if (!read || std::strlen(digest) != 2 * UTIL_SHA256_SIZE) {
        OSALogLimited(OSA_LOG_ERROR, "APIL: %s is not a SHA-256 digest", path.c_str());
        return false;
    }
    if (dcc.PasswordType != PELORIX_CHARSET_ANSI && dcc.PasswordType != PELORIX_CHARSET_88591)
        return false;
    const auto* given = reinterpret_cast<const char*>(dcc.Password);
    const size_t length = strnlen(given, sizeof dcc.Password);
    return length < sizeof dcc.Password && UtilSecretMatchesDigest(given, length, digest) != FALSE;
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
    if (!password_accepted(dcc))
        return ApilAnswerError(b, PLX_ERR_CLASS_SECURITY, PLX_ERR_PASSWORD_FAILURE);
    if (dcc.Value != 0 && dcc.Duration != 0)
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_SERVICE_REQUEST_DENIED);
    if (ApilLibrary.set_dcc(&addressed, dcc.Value) != APIL_RV_OK)
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
    b->length = 0;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}

APIL_RV ApilSetLibraryDcc(const NADDRESS*, uint32_t value) {
    return TlSetDCCValue(value);
}
