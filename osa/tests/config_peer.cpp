// Writes PREFIX\V0 .. PREFIX\V(COUNT-1) = 0 .. COUNT-1 through the system
// layer, one value at a time; exits 0 when every write succeeded.
#include <cstdlib>
#include <string>

#include "osa.h"

int main(int argc, char** argv) {
    if (argc != 3 || !OSAInit())
        return 2;
    int count = std::atoi(argv[2]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        std::string path = std::string(argv[1]) + "\\V" + std::to_string(i);
        if (!OSAWriteLong(path.c_str(), i))
            ++failed;
    }
    OSAClose();
    return failed == 0 ? 0 : 1;
}
