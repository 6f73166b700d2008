// ReinitializeDevice of the sample server (hook 7): the password must match
// the digest of the settings; the request is then logged and acknowledged.
#pragma once

#include "sample_settings.h"

namespace sample {

// Installs the hook with the settings' password digest.
bool InstallReinitializeHook(const Settings& settings);

} // namespace sample
