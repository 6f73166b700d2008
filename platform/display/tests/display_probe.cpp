// A windowed program at its smallest: it opens its application object and
// says so on standard output.
#include <cstdio>

#include "plx_display.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> application =
        plxdisplay::OpenApplication(argc, argv, "display_probe");
    std::puts("opened");
    return 0;
}
