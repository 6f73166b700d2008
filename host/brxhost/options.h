// brxhost's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct HostOptions {
    std::string workdir;
    std::string plugin;
    uint32_t driver = 1;
    uint32_t commTimeout = 300;
    std::string config;
    std::string users;
    std::string script; // "" reads standard input
    std::string socket;
    std::string reply; // "" writes to standard output
    bool foreignPid = false;
    bool alarmEx = true;
};

// The usage text, whole lines.
extern const char kBrxhostUsage[];

// The options, or nullopt after a message on standard error.
std::optional<HostOptions> parse_options(int argc, char** argv);
