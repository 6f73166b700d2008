// Texts the console's pages share.
#pragma once

// The caption of the pages' message boxes: the console's own.
inline constexpr const char* kPageCaption = "BACnet configuration console";
