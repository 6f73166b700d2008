// The program plxconfig: the port-table dialog, then, after OK, the offer to
// restart the stack so that it takes the new table.
#pragma once

namespace plxcfg {

// Exit code 0 after OK, 1 otherwise. Arguments: "--no-restart" leaves the
// stack as it is after OK. Needs the process's QApplication.
int RunConfigProgram(int argc, char** argv);

} // namespace plxcfg
