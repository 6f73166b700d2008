// The texts of the configuration dialogs, by their message numbers, and the
// message boxes that show them, all captioned "Pelorix Message".
#pragma once

#include <cstdint>
#include <string>

#include "plx_prompt.h"

namespace plxcfg {

inline constexpr uint32_t kMessageTitle = 112;
inline constexpr uint32_t kMessageSheetTitle = 114;
inline constexpr uint32_t kMessageDuplicates = 128;
inline constexpr uint32_t kMessageInvalidEntries = 129;
inline constexpr uint32_t kMessageTooFewPorts = 133;
inline constexpr uint32_t kMessageDefaultMode = 147;
inline constexpr uint32_t kMessageBdtEntryExists = 153;
inline constexpr uint32_t kMessageSerialFailed = 170;
inline constexpr uint32_t kMessageNoPhones = 171;
inline constexpr uint32_t kMessageRetries = 172;
// Not numbered by the dialogs' string table: a save that the store refused.
inline constexpr uint32_t kMessageSaveFailed = 900;

inline constexpr const char* kMessageCaption = "Pelorix Message";

// The text of a message number; empty for a number without one.
std::string MessageText(uint32_t message);

// Shows a message with the stop icon and OK.
void ShowStop(plxprompt::MessageBox& box, uint32_t message);
// Asks a question with OK and Cancel and the exclamation icon; true on OK.
// Details, when given, follow the message after an empty line.
bool AskOkCancel(plxprompt::MessageBox& box, uint32_t message, const std::string& details = "");

} // namespace plxcfg
