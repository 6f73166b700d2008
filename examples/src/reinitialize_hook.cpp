// ReinitializeDevice with a password kept only as its SHA-256 digest.
#include "reinitialize_hook.h"

#include <cstring>
#include <string>

#include "osa.h"
#include "plxserver.h"
#include "util_digest.h"

namespace sample {

namespace {

std::string gDigest; // set once before the hook is installed; empty refuses all

// A password in a character set whose octets are the text: ANSI X3.4 or
// ISO 8859-1, within its area.
bool password_accepted(const PELORIX_REINIT_DEV_INFO& request) {
    if (gDigest.empty() || (request.PasswordType != PELORIX_CHARSET_ANSI &&
                            request.PasswordType != PELORIX_CHARSET_88591))
        return false;
    const auto* text = reinterpret_cast<const char*>(request.Password);
    const size_t length = strnlen(text, sizeof request.Password);
    return length < sizeof request.Password &&
           UtilSecretMatchesDigest(text, length, gDigest.c_str()) != FALSE;
}

PELORIX_STATUS answer(DWORD handle, const PELORIX_REINIT_DEV_INFO& request) {
    if (!password_accepted(request)) {
        OSALogLimited(OSA_LOG_WARNING, "Sample: ReinitializeDevice refused: wrong password");
        return PelorixSrvcError(handle, PLX_ERR_CLASS_SECURITY, PLX_ERR_PASSWORD_FAILURE);
    }
    if (request.Type != PLX_REINIT_COLDSTART && request.Type != PLX_REINIT_WARMSTART)
        return PelorixSrvcError(handle, PLX_ERR_CLASS_SERVICES,
                                PLX_ERR_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
    OSALogMessage(OSA_LOG_INFO, "Sample: ReinitializeDevice %s accepted; the process keeps running",
                  request.Type == PLX_REINIT_COLDSTART ? "coldstart" : "warmstart");
    return PelorixSrvcResponse(handle);
}

// Hook 7: the request is always kept and answered here.
DWORD reinitialize_device(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                          void* info) {
    const PELORIX_STATUS s = answer(handle, *static_cast<const PELORIX_REINIT_DEV_INFO*>(info));
    if (s != PELORIX_STATUS_OK)
        OSALogLimited(OSA_LOG_WARNING, "Sample: ReinitializeDevice not answered (status %u)",
                      static_cast<unsigned>(s));
    return 0;
}

} // namespace

bool InstallReinitializeHook(const Settings& settings) {
    gDigest = settings.reinit_password_digest;
    if (gDigest.empty())
        OSALogMessage(OSA_LOG_WARNING,
                      "Sample: no ReinitializeDevice password digest is set; every "
                      "ReinitializeDevice is refused");
    return PelorixSetHook(PELORIX_HOOK_REINITIALIZE_DEVICE, reinitialize_device) ==
           PELORIX_STATUS_OK;
}

} // namespace sample
