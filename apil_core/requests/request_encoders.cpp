// The common steps of a confirmed request encoder: a buffer the size the
// transaction allows, the parameters, and the send.
#include "request_encoders.h"

#include "apil_rv.h"
#include "private_transfer_codec.h"
#include "request_frame.h"

namespace {

// What an encoder does when the parameters do not fit.
enum class TooLong : uint8_t {
    BySegmentation, // request too long, or segmentation not supported
    NoRoom,         // no room (status 33)
};

struct EncoderRow {
    ApilParamEncoder encode;
    uint32_t fixed_capacity; // 0: the transaction's largest request
    TooLong too_long;
};

// The requests whose length is bounded get a small buffer of their own.
constexpr uint32_t kBoundedRequest = 50;

const EncoderRow ApilReqEncoderTable[PLX_CONF_CHOICES] = {
    {ApilEncodeAcknowledgeAlarm, 0, TooLong::BySegmentation},   // 0 AcknowledgeAlarm
    {ApilEncodeCOVNotification, 0, TooLong::BySegmentation},    // 1 ConfirmedCOVNotification
    {ApilEncodeEventNotification, 0, TooLong::BySegmentation},  // 2 ConfirmedEventNotification
    {ApilEncodeNoParameters, 0, TooLong::BySegmentation},       // 3 GetAlarmSummary
    {ApilEncodeEnrollmentSummary, 0, TooLong::BySegmentation},  // 4 GetEnrollmentSummary
    {ApilEncodeSubscribeCOV, 0, TooLong::NoRoom},               // 5 SubscribeCOV
    {ApilEncodeReadFile, kBoundedRequest, TooLong::NoRoom},     // 6 AtomicReadFile
    {ApilEncodeWriteFile, 0, TooLong::BySegmentation},          // 7 AtomicWriteFile
    {ApilEncodeListElements, 0, TooLong::BySegmentation},       // 8 AddListElement
    {ApilEncodeListElements, 0, TooLong::BySegmentation},       // 9 RemoveListElement
    {ApilEncodeCreateObject, 0, TooLong::BySegmentation},       // 10 CreateObject
    {ApilEncodeDeleteObject, 0, TooLong::BySegmentation},       // 11 DeleteObject
    {ApilEncodeReadProperty, 0, TooLong::BySegmentation},       // 12 ReadProperty
    {ApilEncodeRPCRequest, 0, TooLong::BySegmentation},         // 13 ReadPropertyConditional
    {ApilEncodeRPMRequest, 0, TooLong::BySegmentation},         // 14 ReadPropertyMultiple
    {ApilEncodeWriteProperty, 0, TooLong::BySegmentation},      // 15 WriteProperty
    {ApilEncodeWPMRequest, 0, TooLong::BySegmentation},         // 16 WritePropertyMultiple
    {ApilEncodeDCC, 0, TooLong::BySegmentation},                // 17 DeviceCommunicationControl
    {ApilEncodePrivateTransfer, 0, TooLong::BySegmentation},    // 18 ConfirmedPrivateTransfer
    {ApilEncodeTextMessage, 0, TooLong::BySegmentation},        // 19 ConfirmedTextMessage
    {ApilEncodeReinitializeDevice, 0, TooLong::BySegmentation}, // 20 ReinitializeDevice
    {},                                                         // 21 to 25: no encoder
    {},
    {},
    {},
    {},
    {ApilEncodeReadRange, kBoundedRequest, TooLong::NoRoom}, // 26 ReadRange
    {ApilEncodeLifeSafetyOperation, 0, TooLong::NoRoom},     // 27 LifeSafetyOperation
    {ApilEncodeSubscribeCOVProperty, 0, TooLong::NoRoom},    // 28 SubscribeCOVProperty
    {ApilEncodeEventInformation, kBoundedRequest,
     TooLong::BySegmentation}, // 29 GetEventInformation
};

APIL_RV too_long(const EncoderRow& row, const TSM_INFO& info) {
    if (row.too_long == TooLong::NoRoom)
        return APIL_RV_TOO_SMALL;
    return info.needs_segmentation != 0 ? APIL_RV_REQUEST_TOO_LONG : APIL_RV_NO_SEGMENTATION;
}

APIL_RV encode_and_send(const EncoderRow& row, uint32_t tsm, const void* request, TSM_INFO* info) {
    TL_BUFFER b;
    const uint32_t max_data = info->max_data;
    const uint32_t capacity = row.fixed_capacity != 0 ? row.fixed_capacity : max_data;
    if (!TlBufferAlloc(capacity, &b))
        return APIL_RV_NO_MEMORY;
    ApilWriter w = ApilMakeWriter(b.data, capacity);
    APIL_RV rv = row.encode(w, request);
    if (rv != APIL_RV_OK) {
        TlBufferFree(&b);
        return rv == APIL_RV_TOO_SMALL ? too_long(row, *info) : rv;
    }
    b.length = w.length;
    return TlTransmit(tsm, HIGH_REQ_CONF_SERV, &b);
}

} // namespace

APIL_RV ApilEncodeNoParameters(ApilWriter&, const void*) {
    return APIL_RV_OK;
}

bool ApilHasRequestEncoder(uint8_t choice) {
    return choice < PLX_CONF_CHOICES && ApilReqEncoderTable[choice].encode != nullptr;
}

APIL_RV ApilEncodeRequest(uint8_t choice, uint32_t tsm, const void* request, TSM_INFO* info) {
    if (!ApilHasRequestEncoder(choice))
        return APIL_RV_NO_ENCODER;
    return encode_and_send(ApilReqEncoderTable[choice], tsm, request, info);
}
