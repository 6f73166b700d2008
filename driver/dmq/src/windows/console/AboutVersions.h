// The versions text of the console's About dialog.
#pragma once

#include <functional>
#include <string>

#include "plxtypes.h"

// The components named in the text, in their order.
PLX_EXPORT extern const char* const kDmqAboutComponents[3];

// "Versions:\r\n\r\n" and one "name: version\r\n" line for each component
// whose version versionOf gives (empty: left out).
PLX_EXPORT std::string
DmqAboutVersionsText(const std::function<std::string(const std::string& component)>& versionOf);

// The "FileVersion" of the component file as this process loaded it; empty
// when it is not loaded or carries no version.
PLX_EXPORT std::string DmqLoadedComponentVersion(const std::string& component);
