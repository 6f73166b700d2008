// plxconfig: edits the stack's port table. Exits 0 after OK and 1 after
// Cancel; after OK it offers to restart the stack unless given --no-restart.
#include <QApplication>

#include "config_program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return plxcfg::RunConfigProgram(argc, argv);
}
