// Management requests: the request block (the parameters of a
// ConfirmedPrivateTransfer with service number 0xFFFFFFFF), its checks, the
// growing answer, and the requests of the transaction layer.
#pragma once

#include <cstdint>

#include "srv_pipe.h"
#include "util_tagcodec.h"

// The vendor identifier the stack answers with.
constexpr uint32_t kTsmlVendorId = 1004;
constexpr uint32_t kIoctlServiceNumber = 0xFFFFFFFF;

// IOCTL_RESULT, the first value of every answer.
enum : uint32_t {
    IOCTL_OK = 0,
    IOCTL_NO_PERMISSION = 1,
    IOCTL_INVALID_NUM_ARG = 2,
    IOCTL_INVALID_APP_ID = 3,
    IOCTL_INVALID_PORT_ID = 4,
    IOCTL_INVALID_PORT_TYPE = 5,
    IOCTL_INVALID_PARAM = 6,
    IOCTL_NOT_SUPPORTED = 7,
    IOCTL_BUSY = 8,
    IOCTL_ALREADY_EXISTS = 9,
    IOCTL_OUT_OF_MEMORY = 10,
    IOCTL_TOO_MANY_PORTS = 11,
    IOCTL_NO_PDU = 12,
    IOCTL_TOO_BIG = 13,
    IOCTL_NOT_FOUND = 14,
};

// Request codes of the transaction layer.
enum : uint32_t {
    TSML_VERSION_GET = 0,
    TSML_STATISTICS_GET = 1,
    TSML_PDU_STAT_GET = 2,
    TSML_PDU_COUNT_GET = 3,
    TSML_PIPE_STAT_GET = 5,
    TSML_USER_COUNT_GET = 6,
    TSML_USER_PIPE_STAT_GET = 7,
    TSML_USER_PIPE_STATE_GET = 8,
    TSML_USER_DISCONNECT = 9,
    TSML_USER_LIST_GET = 10,
    TSML_USER_INFO_GET = 11,
    TSML_USER_COUNTERS_GET = 12,
    TSML_USER_PROCESS_IDS_GET = 13,
    TSML_USER_TSM_STATES_GET = 14,
    TSML_IOCTL_LAST = 63,
    IOCTL_FIRST_UNKNOWN = 4096,
};

// The answer under construction: a pipe buffer whose first 68 octets are kept
// for the message head, grown in steps of 2048 octets. Once a growth failed,
// every later append fails.
struct IOCTL_ANSWER {
    IO_WRITER writer; // first: the codec calls writer.write with this record
    void* buf;
    bool failed;
};

bool IoctlAnswerInit(IOCTL_ANSWER* answer);
// Octets written after the head room.
uint32_t IoctlAnswerLength(const IOCTL_ANSWER* answer);

// Executes a request block: 0 with the answer block written, 4 for a malformed
// block (*reject holds the reject reason), 6 when the answer could not be
// written, 2 when a code's source of data failed.
uint16_t TsmlIoctlExecute(const uint8_t* block, uint32_t length, IOCTL_ANSWER* answer,
                          uint8_t* reject);

// Codes 0 to 63 with their arguments: 0, 6 or 2 as above.
uint16_t TsmlIoctlTsml(uint32_t code, IO_READER* args, uint32_t argc, IO_WRITER* answer);

// 0x0807, its length already checked; the answer replaces the request.
bool TsmlIoctlRequest(SRV_PIPE_EVENT* event);
