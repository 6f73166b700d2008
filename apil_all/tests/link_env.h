// The frame of the link tests: a private run directory and configuration with
// the link's pipe name, the system layer, the scripted service, and checks
// that the link gives back everything it took.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "link_peer.h"
#include "osa.h"
#include "plxcommon.h"

namespace linktest {

using Msg = std::vector<uint8_t>;

using plxtest::slurp;

inline uint16_t code_of(const Msg& m) {
    return m.size() >= 2 ? static_cast<uint16_t>(m[0] | m[1] << 8) : 0;
}

template <typename T> T record_of(const Msg& m) {
    T record{};
    std::memcpy(&record, m.data(), std::min(m.size(), sizeof record));
    return record;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        configure(true);
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kBalanced)
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        TlClose();
        for (uint32_t i : kBalanced)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "resource counter " << i;
        OSAClose();
    }

    // The configuration store, with or without the pipe name of the link.
    void configure(bool with_pipe) {
        std::string body;
        if (with_pipe)
            body = std::string("[") + plxtest::kParametersKey +
                   "\\Tsml]\n\"ConnIPC\"=\"\\\\\\\\.\\\\pipe\\\\" + kPipeName + "\"\n\n";
        plxtest::write_store(env_.registry(), log_file(), body);
    }

    // The scripted service running the script; its pipe is ready on return.
    std::unique_ptr<Process> start_peer(std::vector<std::string> script) {
        script.insert(script.begin(),
                      (plxtest::build_dir() / "tests" / "apil_all_link_peer").string());
        std::filesystem::remove(run_file(kReadyFile));
        auto peer = std::make_unique<Process>(std::move(script));
        EXPECT_TRUE(peer->started());
        EXPECT_TRUE(
            plxtest::wait_until([] { return std::filesystem::exists(run_file(kReadyFile)); }));
        return peer;
    }

    static TL_INIT_DATA init_data() {
        TL_INIT_DATA d{};
        d.services[0] = 0x80;
        d.num_cli_tsm = 4;
        d.num_srv_tsm = 4;
        d.retries = 3;
        d.apdu_timeout = 3000;
        d.max_segs = 32;
        d.window_size = 16;
        d.seg_timeout = 2000;
        d.pid_capacity = 4;
        return d;
    }

    // The messages the scripted service received, in order.
    static std::vector<Msg> received() {
        std::vector<Msg> messages;
        std::istringstream lines(slurp(run_file(kReceivedFile)));
        for (std::string line; std::getline(lines, line);) {
            Msg m;
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                m.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
            messages.push_back(m);
        }
        return messages;
    }

    static std::vector<uint16_t> received_codes() {
        std::vector<uint16_t> codes;
        for (const Msg& m : received())
            codes.push_back(code_of(m));
        return codes;
    }

    std::string log_file() const { return env_.file("link.log"); }
    std::string log() const { return slurp(log_file()); }

    static constexpr std::array<uint32_t, 8> kBalanced = {
        OSA_STAT_PIPE_BUFFERS, OSA_STAT_PIPE_OCTETS,     OSA_STAT_HEAP_BLOCKS,
        OSA_STAT_THREADS,      OSA_STAT_PRIVATE_MUTEXES, OSA_STAT_SEMAPHORES,
        OSA_STAT_CLIENT_PIPES, OSA_STAT_HEAP_OCTETS};
    plxtest::StackEnv env_;
    std::array<uint32_t, OSA_STAT_COUNT> baseline_{};
};

} // namespace linktest
