// Where brxhost's commands come from and where their answers go: a script
// file or standard input, answered to the reply file or standard output; or
// a Unix socket of mode 0600, answered on each connection.
#pragma once

#include <functional>
#include <string>

// Called per command line; returns the answer and whether to stop reading.
using CommandHandler = std::function<std::string(const std::string& line, bool* stop)>;

// Reads the script (standard input for "") to its end or until stop.
bool run_script(const std::string& script, const std::string& reply, const CommandHandler& handle,
                std::string* error);

// Serves connections one after another until a command says stop.
bool run_socket(const std::string& path, const CommandHandler& handle, std::string* error);
