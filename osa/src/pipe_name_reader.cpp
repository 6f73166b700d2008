// The pipe name of the link, read from the configuration by both of its ends.
#include "osa.h"
#include "tl_conn_string.h"

extern "C" PLX_EXPORT char* TlReadConnString(void) {
    const char* path = "Tsml\\ConnIPC";
    uint32_t size = 0;
    if (!OSAReadString(path, nullptr, &size, nullptr) || size < 2) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: No connection string is specified");
        return nullptr;
    }
    auto* name = static_cast<char*>(OSAAlloc(size));
    if (name == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: No memory available");
        return nullptr;
    }
    if (!OSAReadString(path, name, &size, nullptr) || size <= 1) {
        OSALogMessage(OSA_LOG_ERROR, "TSML: OSAReadString failed");
        OSAFree(name);
        return nullptr;
    }
    return name;
}
