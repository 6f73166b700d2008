// The client's Who-Is: the images it asks are marked before it goes out,
// so that the next device list drops the learnt ones that stay silent.
#include "core_state.h"
#include "image_table.h"
#include "request_frame.h"
#include "unconfirmed_senders.h"

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixWhoIs(const PELORIX_ADDRESS* destination, int32_t low,
                                       int32_t high) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    if (PELORIX_STATUS s = ApilCheckDestination(destination, ApilWhoIsRangeOk(low, high), &to);
        s != PELORIX_STATUS_OK)
        return s;
    {
        ApilDataLock lock;
        ApilCliMarkDevices(&to, static_cast<uint32_t>(low), static_cast<uint32_t>(high));
    }
    return RVRecode(ApilSendWhoIs(nullptr, &to, 0, low, high, nullptr));
}

} // extern "C"
