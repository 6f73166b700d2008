// What the link tests share with their scripted service: the pipe name, the
// file the service writes what it received to, the addresses it registers and
// indicates with, and the process that runs it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "plx_process.h"
#include "plx_testenv.h"
#include "tsml_pipelink.h"

namespace linktest {

constexpr char kPipeName[] = "plxlink";
constexpr char kReceivedFile[] = "peer.rx";
// Written once the pipe takes connections.
constexpr char kReadyFile[] = "peer.ready";
constexpr uint32_t kPortMaxApdu = 1476;
constexpr uint32_t kUserId = 3;
// The own address the service registers, and the peer of its indications.
constexpr NADDRESS kOwnAddress = {0x82, 0, 0, 6, {127, 0, 0, 1, 0xBA, 0xC0, 0}};
constexpr NADDRESS kPeerAddress = {0x82, 0, 0, 6, {127, 0, 0, 2, 0xBA, 0xC0, 0}};

inline std::string run_file(const std::string& name) {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// The scripted service waits for such a file before its next step.
inline void go(const std::string& name) {
    std::ofstream(run_file(name)) << "go\n";
}

using Process = plxtest::ChildProcess;

} // namespace linktest
