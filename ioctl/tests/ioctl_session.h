// The frame of the management library's tests: the real service, the link of
// the test process started as an API library starts it, and the answer of a
// request read back value by value.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ioctl_values.h"
#include "osa.h"
#include "plxcommon.h"
#include "plxcontrol.h"
#include "service_process.h"

namespace ioctltest {

// What an execution gave: its status, and after status 0 the result and the
// values that follow it.
struct Outcome {
    PELORIX_STATUS status = 1;
    DWORD result = 0xFFFFFFFF;
    std::vector<Value> values;
};

inline Outcome read_outcome(PELORIX_IOREQ h, PELORIX_STATUS status) {
    Outcome o;
    o.status = status;
    if (status == PELORIX_STATUS_OK && PelorixIoGetEnum(h, &o.result))
        o.values = rest_of_answer(h);
    return o;
}

// A request of the code with Unsigned arguments.
inline PELORIX_IOREQ build(DWORD code, std::initializer_list<DWORD> args = {}) {
    PELORIX_IOREQ h = PelorixCreateIoctl();
    if (h == 0 || !PelorixIoPutEnum(h, code))
        return 0;
    for (DWORD a : args)
        if (!PelorixIoPutUnsigned(h, a))
            return 0;
    return h;
}

// The settings of the test process's link.
inline TL_INIT_DATA link_settings(uint32_t apdu_timeout = 3000) {
    TL_INIT_DATA d{};
    d.services[0] = 0x80;
    d.num_cli_tsm = 4;
    d.num_srv_tsm = 4;
    d.retries = 0;
    d.apdu_timeout = apdu_timeout;
    d.max_segs = 32;
    d.window_size = 16;
    d.seg_timeout = 2000;
    d.pid_capacity = 4;
    return d;
}

inline void ignore_confirmation(APIL_RV, uint32_t) {}

// The link and its receive threads, started and ended as an API library does.
inline bool start_link(const TL_INIT_DATA& settings) {
    if (TlInit(&settings) != APIL_RV_OK)
        return false;
    if (ApReceiveThreadsInit(nullptr, nullptr, nullptr, ignore_confirmation))
        return true;
    TlClose();
    return false;
}

inline void stop_link() {
    ApReceiveThreadsClose();
    TlClose();
}

// A test with the real service and the link of the test process; whatever the
// library took it gives back by the end.
class LocalService : public ::testing::Test {
protected:
    virtual tsmltest::Config config() { return tsmltest::Config::standard(port_); }
    virtual TL_INIT_DATA settings() { return link_settings(); }

    void SetUp() override {
        config().write(env_.registry());
        ASSERT_TRUE(service_.start_running()) << service_.log();
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kBalanced)
            baseline_[i] = OSAGetStatus(i);
        ASSERT_TRUE(start_link(settings())) << service_.log();
    }
    void TearDown() override {
        stop_link();
        for (uint32_t i : kBalanced)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "resource counter " << i;
        OSAClose();
        if (service_.signal(SIGTERM))
            service_.wait_exit();
    }

    Outcome run(DWORD code, std::initializer_list<DWORD> args = {}) {
        PELORIX_IOREQ h = build(code, args);
        if (h == 0)
            return {};
        Outcome o = read_outcome(h, PelorixIoctlExec(h));
        EXPECT_TRUE(PelorixIoReqDelete(h));
        return o;
    }

    static constexpr std::array<uint32_t, 5> kBalanced = {
        OSA_STAT_PIPE_BUFFERS, OSA_STAT_HEAP_BLOCKS, OSA_STAT_THREADS, OSA_STAT_PRIVATE_MUTEXES,
        OSA_STAT_SEMAPHORES};
    std::array<uint32_t, OSA_STAT_COUNT> baseline_{};
    plxtest::StackEnv env_;
    tsmltest::LoopbackPort port_;
    tsmltest::ServiceProcess service_{env_};
};

} // namespace ioctltest
