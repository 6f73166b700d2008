// The messages the transaction machines write to their applications, and the
// request buffers they keep.
#include <cstring>

#include "osa.h"
#include "tsm_machine.h"
#include "tsml_layer.h"

// Builds the messages to applications in pipe buffers, a head followed by the data, and hands them
// to the pipe. The data length in the head comes from the buffer's data size, so that size must be
// set first: 88 octets with a head of 68 give a data_len of 20.
void TsmSetMessageHead(void* msg, const TSML_TSM* tsm, uint16_t code) {
    TSML_MSG_HEADER head{};
    head.code = code;
    head.tsm_index = tsm->index;
    head.tsm_id = tsm->id;
    head.data_len = OSAGetDataSize(msg) - TSML_MSG_HEADER_SIZE;
    std::memcpy(msg, &head, sizeof head);
}

void* TsmNewMessage(const TSML_TSM* tsm, uint16_t code, uint32_t data_len) {
    void* msg = OSAAllocPipeBuf(TSML_MSG_HEADER_SIZE + data_len);
    if (msg == nullptr)
        return nullptr;
    OSASetDataSize(msg, TSML_MSG_HEADER_SIZE + data_len);
    TsmSetMessageHead(msg, tsm, code);
    return msg;
}

void* TsmMessageFromPdu(const TSML_TSM* tsm, uint16_t code, PDU_HANDLE pdu) {
    const uint32_t length = ApduDataLength(pdu);
    void* msg = TsmNewMessage(tsm, code, length);
    if (msg != nullptr && length != 0)
        std::memcpy(static_cast<uint8_t*>(msg) + TSML_MSG_HEADER_SIZE, PDUGetDataPtr(pdu), length);
    return msg;
}

bool TsmWriteToUser(const TSML_TSM* tsm, void* msg) {
    if (WriteToSrvPipe(g_tsml.pipe, tsm->user, msg))
        return true;
    OSALogMessage(OSA_LOG_ERROR, "TSML(Low): WriteToSrvPipe failed");
    // A refused write marks the whole layer as failed, while TsmAllocFailed marks only the one
    // user's pipe.
    g_tsml.fatal = true;
    return false;
}

void TsmAllocFailed(const TSML_TSM* tsm) {
    OSALogMessage(OSA_LOG_ERROR, "TSML(Low): Alloc memory fatal error");
    MarkSrvPipeFailed(g_tsml.pipe, tsm->user);
}

void* TsmTakeMessage(void** msg) {
    void* ack = OSAAllocPipeBuf(TSML_TSM_MSG_SIZE);
    // *msg is not changed yet, so on failure the caller still has its request buffer.
    if (ack == nullptr)
        return nullptr;
    // Only the start of the request is copied; its data stays in the buffer that is returned,
    // which the caller now owns.
    std::memcpy(ack, *msg, TSML_TSM_MSG_SIZE);
    OSASetDataSize(ack, TSML_TSM_MSG_SIZE);
    void* kept = *msg;
    *msg = ack;
    return kept;
}

const uint8_t* TsmMessageData(const void* msg) {
    return static_cast<const uint8_t*>(msg) + TSML_MSG_HEADER_SIZE;
}

uint32_t TsmMessageDataLength(const void* msg) {
    TSML_MSG_HEADER head;
    std::memcpy(&head, msg, sizeof head);
    return head.data_len;
}
