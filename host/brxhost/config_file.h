// brxhost's configuration: tags, environment, station, user and the host's lists.
#pragma once

#include <string>

// Applies every line of the file to the host runtime; on a bad line returns
// false with its number and the reason in error.
bool load_config(const std::string& path, std::string* error);

// Applies one line; false with the reason in error.
bool apply_config_line(const std::string& line, std::string* error);
