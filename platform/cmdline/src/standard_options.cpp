// --help, --version and unknown options.
#include "plx_standard_options.h"

#include <cstdio>
#include <cstring>

namespace plxcli {

const char* ProjectVersion() {
    return PLX_PROJECT_VERSION;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramText& program) {
    // argv[1] holds an argument just when argc is at least 2.
    if (argc < 2)
        return std::nullopt;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(program.usage, stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("%s (Pelorix) %s\n", program.name, ProjectVersion());
        return 0;
    }
    return std::nullopt;
}

std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramText& program,
                                         int wrong_arguments) {
    // The condition asks whether there is an answer, not what it is, so the exit code 0 after
    // --help also returns here.
    if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv, program))
        return answered;
    // An empty first argument has the terminator as its first character and passes as no option; a
    // lone "-" counts as an unknown one.
    if (argc < 2 || argv[1][0] != '-')
        return std::nullopt;
    std::fprintf(stderr, "%s: unknown option %s\n", program.name, argv[1]);
    std::fputs(program.usage, stderr);
    return wrong_arguments;
}

} // namespace plxcli
