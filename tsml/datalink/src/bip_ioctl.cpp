// BipIoctl: the B/IP management requests on the broadcast distribution and
// foreign-device tables of a BBMD port, executed on the distribution thread.
#include "bip_internal.h"
#include "dl_ioctl_result.h"

namespace bip {

constexpr uint32_t kFirstCode = 256;
constexpr uint32_t kFdtGetCode = 259;

uint32_t ioctl(DL_PORT* port, uint32_t code, IO_READER* request, IO_WRITER* answer, uint32_t argc) {
    BipPort* bip = port_of(port);
    uint32_t result;
    if (code < kFirstCode || code > kFdtGetCode)
        result = dl::kIoctlNotSupported;
    else if (bip == nullptr || !bip->bbmd || (code == kFdtGetCode && !bip->fdtPresent))
        result = dl::kIoctlNotFound;
    else {
        MgmtRequest mgmt{request, answer, argc, 0, false, false};
        if (!run_management(port, kBdtGet + (code - kFirstCode), &mgmt))
            return DL_ST_NO_RESOURCES;
        if (mgmt.result == dl::kIoctlOk)
            return mgmt.written ? DL_OK : DL_ST_NO_RESOURCES;
        result = mgmt.result;
    }
    return dl::put_result(answer, result) ? DL_OK : DL_ST_NO_RESOURCES;
}

} // namespace bip
