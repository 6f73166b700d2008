// Process exit statuses for the service's exit codes: codes above 255 do not
// survive as exit statuses, so each known one gets a small code of its own.
#include "plx_service.h"

namespace plxsvc {

int ProcessExitStatus(uint32_t exit_code) {
    switch (exit_code) {
    case kExitOk:
        return kStatusOk;
    case kErrorNoSystemResources:
        return kStatusNoSystemResources;
    case kErrorOldWinVersion:
        return kStatusUnsupportedPlatform;
    case kErrorFatalProtocol:
        return kStatusFatalProtocol;
    default:
        return kStatusFailure;
    }
}

} // namespace plxsvc
