// Writing a settings file so that a crash or a full disk never leaves a
// truncated file in place of the old one.
#pragma once

#include <cstddef>

// Writes data to a temporary file beside path and renames it over path.
// False (path untouched) on any error.
bool ReplaceFile(const char* path, const void* data, size_t size);
