// The program's run: the dialog, its result as the exit code, and the
// restart offered after OK.
#include "config_program.h"

#include <cstring>

#include "plxconfig.h"

namespace plxcfg {

int RunConfigProgram(int argc, char** argv) {
    bool offer_restart = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-restart") == 0)
            offer_restart = false;
    const char* closed_with_ok = nullptr;
    if (DisplayPropertiesDlg(nullptr, nullptr, &closed_with_ok) == 0 ||
        std::strcmp(closed_with_ok, "1") != 0)
        return 1;
    if (offer_restart)
        PelorixPropertiesIoctl(PLXCONFIG_RESTART, nullptr);
    return 0;
}

} // namespace plxcfg
