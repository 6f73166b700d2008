// The end of a user: its transactions end without a word to anyone, a user
// that served DeviceCommunicationControl gives its port's communication back,
// and its entry and port are released.
#pragma once

#include <cstdint>

#include "tsml_user.h"

// Frees an entry that was never installed: its transaction tables, its port.
void TsmlUserFree(TSML_USER* user);
// Closes the user of the slot (connection gone, error, shutdown); nothing when
// the slot has none.
void TsmlCloseUser(uint32_t user_id);
