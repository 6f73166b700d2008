// Writes COUNT log lines "writer ID line I <300 y>" through the system layer.
#include <cstdlib>
#include <string>

#include "osa.h"

int main(int argc, char** argv) {
    if (argc != 3 || !OSAInit())
        return 2;
    int count = std::atoi(argv[2]);
    const std::string padding(300, 'y');
    for (int i = 0; i < count; ++i)
        OSALogMessage(OSA_LOG_INFO, "writer %s line %d %s", argv[1], i, padding.c_str());
    OSAClose();
    return 0;
}
