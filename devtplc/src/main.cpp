// devtplc: compiles the object section of a device description into the C
// source of a device template.
//
//   devtplc <input.tpi> <output.c> <deviceTemplateName>
//
// Exit codes: 0 the output file was created, 1 wrong arguments, 2 no temporary
// file, 3 the compilation failed (no output file remains).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "console.h"
#include "plx_standard_options.h"
#include "template_compiler.h"
#include "template_writer.h"
#include "token_pass.h"

namespace {

constexpr int kCreated = 0;
constexpr int kWrongArguments = 1;
constexpr int kNoTemporaryFile = 2;
constexpr int kFailed = 3;

constexpr char kUsage[] = "usage: devtplc <input.tpi> <output.c> <deviceTemplateName>\n"
                          "       devtplc --help | --version\n";

// An unnamed file in $TMPDIR (else /tmp) for the tokens; it disappears when
// closed, whatever way the program ends.
std::FILE* TokenFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/devtplcXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    unlink(path.c_str());
    std::FILE* file = fdopen(fd, "w+");
    if (file == nullptr)
        close(fd);
    return file;
}

} // namespace

int main(int argc, char** argv) {
    using namespace devtplc;
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"devtplc", kUsage}, kWrongArguments))
        return *answered;
    Say(Format("DEVTPLC v%u.%u.%02u for Linux.\n", kVersionMajor, kVersionMinor, kVersionBuild));
    if (argc != 4) {
        Say("\nUsage:  DEVTPLC <input.tpi> <output.c> <deviceTemplateName>         \n");
        return kWrongArguments;
    }
    std::FILE* tokens = TokenFile();
    if (tokens == nullptr) {
        Say("Error: Cannot create temporary file\n");
        return kNoTemporaryFile;
    }
    bool ok = WriteTokens(argv[1], tokens);
    if (ok) {
        std::rewind(tokens);
        ok = CompileTokens(tokens, argv[2], argv[3]);
    }
    std::fclose(tokens);
    return ok ? kCreated : kFailed;
}
