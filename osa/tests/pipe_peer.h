// What the pipe tests share with their peer program: the octets every test
// frame carries, and the peer started as a process of its own.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "osa.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace pipetest {

// Octet i of a test frame of `size` data octets.
inline uint8_t pattern(uint32_t size, uint32_t i) {
    return static_cast<uint8_t>(i * 31 + size);
}

// A pipe buffer holding the test frame of `size` octets.
inline void* make_frame(uint32_t size) {
    void* buf = OSAAllocPipeBuf(size);
    if (buf == nullptr)
        return nullptr;
    auto* data = static_cast<uint8_t*>(buf);
    for (uint32_t i = 0; i < size; ++i)
        data[i] = pattern(size, i);
    OSASetDataSize(buf, size);
    return buf;
}

// The buffer holds exactly the test frame of `size` octets.
inline bool holds_frame(void* buf, uint32_t size) {
    if (buf == nullptr || OSAGetDataSize(buf) != size)
        return false;
    auto* data = static_cast<uint8_t*>(buf);
    for (uint32_t i = 0; i < size; ++i)
        if (data[i] != pattern(size, i))
            return false;
    return true;
}

// The peer program (osa_pipe_peer) with the given arguments; killed when the
// test ends while it still runs. It inherits the test's run directory.
class Peer : public plxtest::ChildProcess {
public:
    explicit Peer(std::vector<std::string> args) : ChildProcess(with_program(std::move(args))) {}

    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        return ChildProcess::wait_exit(limit);
    }

private:
    static std::vector<std::string> with_program(std::vector<std::string> args) {
        args.insert(args.begin(), (plxtest::build_dir() / "tests" / "osa_pipe_peer").string());
        return args;
    }
};

} // namespace pipetest
