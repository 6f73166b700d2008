// The console launcher's one request: the record of a left click on the
// console's tray icon, sent to the console's socket, and the console's word
// that it has handled it (its login included, so the wait may be long).
#pragma once

#include <chrono>
#include <string>

#include "plx_prompt.h"

namespace drvconsole {

enum class LaunchResult { Delivered, NoConsole, NotConfirmed };

// The box shown when no console serves the socket.
constexpr char kNoConsoleText[] =
    "Brelix supervisor is not running or\nBACnet driver is not started.";
constexpr char kNoConsoleCaption[] = "Error opening DMQ";

// Connects to the console at socketPath, sends the record and waits up to
// answerWait for the console's answer. NoConsole when nothing serves the
// socket; NotConfirmed when the console closed the connection or stayed
// silent without answering.
LaunchResult SendTrayClick(const std::string& socketPath, std::chrono::milliseconds answerWait);

// The whole run: the request, the error box when no console serves the
// socket; the program's exit code (0 when the console took the request).
int LaunchConsole(const std::string& socketPath, std::chrono::milliseconds answerWait,
                  plxprompt::MessageBox& box);

} // namespace drvconsole
