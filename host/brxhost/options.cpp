/*
 * Turns the argument vector into a HostOptions record in one pass. Each argument is tried against
 * a table of text options, then the number options, then the switches; one that matches nothing
 * ends the parse with a message and the usage text. Defaults come from the record itself, and a
 * repeated option keeps its last value.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads base 10 only: "010" gives 10 and "0x10" is rejected at the x. The target is written only
// on success.
bool to_u32(const char* text, uint32_t* out) {
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v > UINT32_MAX || text[0] == '-')
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

void usage() {
    std::fputs(kBrxhostUsage, stderr);
}

} // namespace

const char kBrxhostUsage[] =
    "usage: brxhost --plugin /ABSOLUTE/PATH [--workdir DIR] [--driver N] [--comm-timeout T]\n"
    "               [--config FILE] [--users FILE] [--script FILE] [--socket PATH]\n"
    "               [--reply FILE] [--foreign-pid] [--no-alarm-ex]\n"
    "       brxhost --help | --version\n";

std::optional<HostOptions> parse_options(int argc, char** argv) {
    HostOptions o;
    struct Text {
        const char* name;
        std::string* target;
    } texts[] = {{"--workdir", &o.workdir}, {"--plugin", &o.plugin}, {"--config", &o.config},
                 {"--users", &o.users},     {"--script", &o.script}, {"--socket", &o.socket},
                 {"--reply", &o.reply}};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Null at the last argument, so a trailing "--script" fits no branch and is reported as
        // bad.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool taken = false;
        for (const Text& t : texts) {
            // The next argument is taken as it stands, even with leading dashes: "--users
            // --socket" sets users to "--socket".
            if (std::strcmp(arg, t.name) == 0 && value != nullptr) {
                *t.target = value;
                taken = true;
            }
        }
        if (taken) {
            ++i;
        } else if (std::strcmp(arg, "--driver") == 0 && value != nullptr &&
                   to_u32(value, &o.driver)) {
            ++i;
        } else if (std::strcmp(arg, "--comm-timeout") == 0 && value != nullptr &&
                   to_u32(value, &o.commTimeout)) {
            ++i;
        } else if (std::strcmp(arg, "--foreign-pid") == 0) {
            o.foreignPid = true;
        } else if (std::strcmp(arg, "--no-alarm-ex") == 0) {
            o.alarmEx = false;
        } else {
            std::fprintf(stderr, "brxhost: bad option or value: %s\n", arg);
            usage();
            return std::nullopt;
        }
    }
    if (o.plugin.empty()) {
        std::fprintf(stderr, "brxhost: --plugin is required\n");
        usage();
        return std::nullopt;
    }
    return o;
}
