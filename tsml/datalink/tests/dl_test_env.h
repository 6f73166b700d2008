// What the data-link tests share: a private configuration store and log, the
// PDU pool the service would create, the frame started with a wake-up
// counter, and helpers to build PDUs and take received messages.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dl_frame.h"
#include "osa.h"
#include "plx_string_writer.h"
#include "plx_testenv.h"
#include "plxtools.h"

namespace dltest {

inline const std::string kParams = std::string("[") + plxtest::kParametersKey;

using plxtest::hex7;

inline std::string library(const std::string& name) {
    return (plxtest::build_dir() / "lib" / ("lib" + name + ".so")).string();
}

using plxtest::StringWriter;

inline std::atomic<int> wakeups{0};
inline void count_wakeup() {
    ++wakeups;
}

class Frame : public ::testing::Test {
protected:
    // Writes the store (log file plus `body`), starts the system layer, the
    // PDU pool of `pdus` items of `pduSize` octets and the frame.
    uint32_t start(const std::string& body = "", int32_t rcvQueue = -1, uint32_t pdus = 64,
                   uint32_t pduSize = 1600) {
        plxtest::write_store(env.registry(), env.file("dl.log"), body);
        EXPECT_TRUE(OSAInit());
        EXPECT_TRUE(PDUFirstInit(pdus, pduSize));
        running = true;
        pduFree = PDUGetFreeCount();
        wakeups = 0;
        uint32_t status = DlInit(count_wakeup, DL_NL_HEADER_RESERVE, rcvQueue);
        started = status == DL_OK;
        return status;
    }
    // Stops what start began; tests that start several times call it between.
    void stop() {
        if (!running)
            return;
        if (started) {
            DlClose();
            EXPECT_EQ(PDUGetFreeCount(), pduFree) << "PDUs leaked";
        }
        PDUClose();
        OSAClose();
        running = started = false;
    }
    void TearDown() override { stop(); }

    std::string log() const {
        std::ifstream in(env.file("dl.log"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A PDU holding the octets, with the room a network layer keeps in front.
    static PDU_HANDLE npdu(const std::string& octets) {
        PDU_HANDLE pdu = PDUAlloc(64);
        if (pdu == PDU_NO_HANDLE)
            return pdu;
        PDUSetDataSize(pdu, static_cast<uint32_t>(octets.size()));
        std::memcpy(PDUGetDataPtr(pdu), octets.data(), octets.size());
        return pdu;
    }
    static std::string data_of(PDU_HANDLE pdu) {
        return std::string(reinterpret_cast<const char*>(PDUGetDataPtr(pdu)),
                           static_cast<size_t>(PDUGetDataSize(pdu)));
    }

    struct Received {
        DL_PORT* port = nullptr;
        uint32_t kind = 0;
        DL_RCV_RECORD record{};
    };
    // The next queued message, waiting a bounded time for it.
    static bool receive(Received* r, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        return plxtest::wait_until(
            [r] { return DlReceiveFrom(&r->port, &r->kind, &r->record) == DL_OK; }, limit);
    }
    // Whatever is queued now, data PDUs released.
    static std::vector<Received> drain() {
        std::vector<Received> all;
        Received r;
        while (DlReceiveFrom(&r.port, &r.kind, &r.record) == DL_OK) {
            if (r.kind == DL_RCV_KIND_DATA)
                PDUDereference(r.record.data.pdu);
            all.push_back(r);
        }
        return all;
    }

    plxtest::StackEnv env;
    bool running = false;
    bool started = false;
    uint32_t pduFree = 0;
};

} // namespace dltest
