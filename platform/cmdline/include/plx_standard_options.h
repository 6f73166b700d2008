// The options every program of the system answers, the Linux convention,
// before it starts anything: "--help" (or "-h") prints the program's usage
// on standard output and "--version" its name and the project's version,
// both ending the program with exit code 0; another option prints the usage
// on standard error and ends it with the program's code for wrong
// arguments. Only the first argument is looked at; what follows is the
// program's own to check.
#pragma once

#include <optional>

namespace plxcli {

struct ProgramText {
    const char* name;  // as the program is called, for example "plxbrowse"
    const char* usage; // whole lines, each ending in a newline
};

// The project's version ("4.2"), as --version prints it.
const char* ProjectVersion();

// --help and --version: the exit code to end with now, or nullopt when the
// first argument is neither. For programs that check their own options.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramText& program);

// As AnswerHelpOrVersion, and a first argument that starts with '-' is an
// unknown option: the usage on standard error and `wrong_arguments`.
std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramText& program,
                                         int wrong_arguments);

} // namespace plxcli
