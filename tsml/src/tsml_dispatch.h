// The requests of one connection, checked and handed to their handlers.
#pragma once

#include "srv_pipe.h"

// Handles the request in event->msg and leaves the answer there (the request
// buffer reused or replaced). False on an IPC error: the message cannot be
// taken and the connection is to be closed.
bool PassFromHigh(SRV_PIPE_EVENT* event);

// Makes the message buffer hold size octets, keeping what it holds (a larger
// buffer replaces a small one); false without memory, which is fatal.
bool TsmlAnswerRoom(void** msg, uint32_t size);
