// Management requests: the request block (the parameters of a
// ConfirmedPrivateTransfer with service number 0xFFFFFFFF), its checks, the
// growing answer, and the requests of the transaction layer.
#pragma once

#include <cstdint>

#include "srv_pipe.h"
#include "tsml_ioctl_codes.h"
#include "util_tagcodec.h"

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
