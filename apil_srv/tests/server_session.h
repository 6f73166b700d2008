// The server library of a test process against the real service: the
// service started with its own store and run directory, the library started
// from a template, and every resource the library took given back once it
// is closed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "osa.h"
#include "plxserver.h"
#include "service_process.h"

extern "C" TEMPLATE_DEVICE TestDevice; // built by devtplc from data/test_device.tpi

namespace srvtest {

inline constexpr uint32_t kResourceCounters[] = {OSA_STAT_PIPE_BUFFERS, OSA_STAT_HEAP_BLOCKS,
                                                 OSA_STAT_THREADS,      OSA_STAT_PRIVATE_MUTEXES,
                                                 OSA_STAT_MUTEXES,      OSA_STAT_SEMAPHORES};

inline SrvInit start_record(TEMPLATE_DEVICE* device, uint32_t instance = 12,
                            uint16_t max_objects = 32) {
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, device, instance);
    PelorixSetSrvInitMaxObjects(&init, max_objects);
    return init;
}

class ServerProcess : public ::testing::Test {
protected:
    // Tests that need other settings add them to these.
    virtual tsmltest::Config config() {
        return tsmltest::Config::standard(port_).string("OSA", "LogFile", env_.file("pelorix.log"));
    }

    void SetUp() override {
        config().write(env_.registry());
        if (with_service_) {
            ASSERT_TRUE(service_.start_running()) << service_.log();
        }
        ASSERT_TRUE(OSAInit());
        for (uint32_t i : kResourceCounters)
            baseline_[i] = OSAGetStatus(i);
    }
    void TearDown() override {
        PelorixClose();
        for (uint32_t i : kResourceCounters)
            EXPECT_EQ(OSAGetStatus(i), baseline_[i]) << "resource counter " << i;
        OSAClose();
        if (with_service_) {
            service_.signal(SIGTERM);
            EXPECT_EQ(service_.wait_exit(), 0) << service_.log();
        }
    }

    // Starts the library and releases the data lock as an application does
    // once its database is complete.
    PELORIX_STATUS start(TEMPLATE_DEVICE* device = &TestDevice, uint32_t instance = 12,
                         uint16_t max_objects = 32) {
        SrvInit init = start_record(device, instance, max_objects);
        PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
        if (s == PELORIX_STATUS_OK)
            PelorixUnlockData();
        return s;
    }

    PELORIX_HOBJECT object(uint32_t type, uint32_t instance) const {
        PELORIX_OBJECT_ID id{type, instance};
        return PelorixObjectIDToHandle(PelorixGetLocalDeviceHandle(), &id);
    }

    std::string log() const { return plxtest::slurp(env_.file("pelorix.log")); }

    bool with_service_ = true;
    uint32_t baseline_[OSA_STAT_COUNT]{};
    plxtest::StackEnv env_;
    tsmltest::LoopbackPort port_;
    tsmltest::ServiceProcess service_{env_};
};

// Encoded values read and written through the raw form of the codec.
inline PELORIX_PROPERTY_CONTENTS raw_contents(PELORIX_RAW_ASN1& raw, std::vector<uint8_t>& octets) {
    raw.DataLength = static_cast<DWORD>(octets.size());
    raw.Data = octets.data();
    return PELORIX_PROPERTY_CONTENTS{PELORIX_DT_RAW_ASN1, &raw, sizeof raw, 1};
}

// REAL values are doubles in the application's records.
inline PELORIX_PROPERTY_CONTENTS real_contents(double& value) {
    return PELORIX_PROPERTY_CONTENTS{PELORIX_DT_REAL, &value, sizeof value, 1};
}

// A REAL property as the application reads it.
inline double read_real(PELORIX_HOBJECT object, uint32_t property, int32_t index = -1) {
    double value = -1;
    PELORIX_PROPERTY_CONTENTS c = real_contents(value);
    if (PelorixRetrievePropertyInstance(object, property, index, &c) != PELORIX_STATUS_OK)
        return -999;
    return value;
}

} // namespace srvtest
