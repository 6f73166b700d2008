// The core against the real service with a local device laid out by hand
// at the link's own address, asked by a device played on UDP.
#pragma once

#include <string>

#include "core_session.h"
#include "hex_bytes.h"
#include "local_device.h"

namespace coretest {

class LocalDeviceService : public CoreService {
protected:
    static constexpr uint32_t kInstance = 1234;
    static constexpr uint32_t kObjectDbTimeout = 300;

    tsmltest::Config config() override {
        return CoreService::config().dword("Srv", "Object_Db_Timeout", kObjectDbTimeout);
    }
    void SetUp() override {
        CoreService::SetUp();
        ApilCore().object_db_timeout = kObjectDbTimeout;
        local_.install(kInstance);
    }
    void TearDown() override {
        local_.remove();
        CoreService::TearDown();
    }

    // Sends a confirmed request and gives the answer (empty when none came).
    Bytes ask(const std::string& apdu, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        EXPECT_TRUE(peer_.send(port_.ip, port_.udp, Hex(apdu), true));
        auto r = peer_.receive(limit);
        return r ? r->apdu : Bytes{};
    }

    LocalDevice local_;
};

} // namespace coretest
