// What the parts of the host runtime share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "brx_host.h"

namespace brxsim {

// Clients (clients.cpp).
bool client_exists(uint8_t id);
// The local station's name ("" when none).
std::string station_name();
// Code 1 to every client that subscribed the tag.
void deliver_tag_value(uint32_t tagId, double value);
// Code 8 or 9 to every client that asked for alert messages of this kind.
void deliver_alert(uint16_t code, uint32_t alertId, uint8_t flags, uint16_t severity,
                   uint16_t zone);

// Folders (environment.cpp): absolute, ending in "/".
std::string work_dir();
std::string image_dir();
inline constexpr char kImageExtension[] = "img";

// Copies text with its terminating zero; false (nothing copied) when it does not fit.
inline bool copy_out(const std::string& text, char* out, uint32_t size) {
    if (out == nullptr || text.size() + 1 > size)
        return false;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
}

// A text from a fixed field that may lack its terminating zero.
inline std::string bounded(const char* text, size_t capacity) {
    if (text == nullptr)
        return {};
    size_t n = 0;
    while (n < capacity && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

} // namespace brxsim
