// The requests of a registered application that start no transaction: APDU
// properties and process identifiers. Each returns the status of the ReqACK.
#pragma once

#include <cstdint>

#include "tsml_pipelink.h"

struct TSML_USER;

// Applies the fields whose mask bit is set, lowest bit first; the first field
// out of range gives status 4 and leaves the later ones untouched.
uint16_t TsmlSetApduProperties(TSML_USER* user, const TSML_APDU_PROPERTIES* props);

uint16_t TsmlSetProcessId(TSML_USER* user, uint32_t pid);
uint16_t TsmlResetProcessId(TSML_USER* user, uint32_t pid);
uint16_t TsmlNewProcessId(TSML_USER* user, uint32_t* pid);
bool TsmlUserListsPid(const TSML_USER* user, uint32_t pid);
