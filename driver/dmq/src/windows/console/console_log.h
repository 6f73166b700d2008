// The console's failures go to the driver's error log.
#pragma once

#include <string>

#include "BacGeneral.h"

inline void DmqConsoleLogError(const std::string& text) {
    CBacGeneral::GetInstance()->LogErr(text.c_str());
}
