// UnconfirmedPrivateTransfer, UnconfirmedTextMessage and the two time
// synchronisations: decoded and handed to the application's hook, which is
// all the library does with them. Malformed ones are dropped.
#include <vector>

#include "private_transfer_codec.h"
#include "request_fields.h"
#include "server_handlers.h"
#include "text_message_reader.h"
#include "unconfirmed_offer.h"

void ApilHandleUnconfPrivateTransfer(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    PELORIX_PT_INFO transfer{};
    std::vector<uint8_t> storage;
    if (ApilReadReceivedTransfer(*request, &transfer, storage) == APIL_RV_OK)
        ApilOfferUnconfirmed(info->service_choice, *info, &transfer);
}

void ApilHandleUnconfTextMessage(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    PELORIX_MSG_INFO message{};
    std::vector<uint8_t> storage;
    if (ApilReadTextMessage(*request, message, storage))
        ApilOfferUnconfirmed(info->service_choice, *info, &message);
}

// The date and the time, application-tagged, and nothing after them.
void ApilHandleTimeSynchronization(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    static constexpr apil::Field kDateTime[] = {
        apil::application(PELORIX_DT_DATE_TIME, offsetof(PELORIX_TIME_SYNC_INFO, DateTime)),
    };
    PELORIX_TIME_SYNC_INFO sync{};
    IO_READER r{request->data, request->length};
    if (ApilTakeFields(r, kDateTime, &sync, sizeof sync) == APIL_RV_OK && r.avail == 0)
        ApilOfferUnconfirmed(info->service_choice, *info, &sync);
}
