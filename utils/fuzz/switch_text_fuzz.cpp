// Fuzz target of the switch-text readers that take Secondary_Info, Nic texts
// and BDT entries apart: any text and key are read within their NULs, and a
// value is copied into exactly the room given, always terminated.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util_config.h"

namespace {

void require(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

// The first octet gives the key's length (0 to 15) and the room for a value
// (0 to 15 octets); the key follows, the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0] & 0x0F, size - 1);
    const uint32_t room = data[0] >> 4;
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string text(reinterpret_cast<const char*>(data + 1 + keyLength),
                           size - 1 - keyLength);

    const bool present = CmdLineIsKeyPresent(text.c_str(), key.c_str()) != 0;
    int32_t number = -7;
    if (CmdLineGetInt(text.c_str(), key.c_str(), &number))
        require(present);
    else
        require(number == -7);

    std::vector<char> value(room, '\x7F');
    if (CmdLineGetString(text.c_str(), key.c_str(), value.data(), room)) {
        require(present);
        require(room == 0 || std::memchr(value.data(), '\0', room) != nullptr);
    }
    return 0;
}
