// A running pelorix with one test application registered on its pipe and a
// BACnet device played by the test on a UDP socket beside it, for the tests
// of the transaction machines.
#pragma once

#include <optional>

#include "pipe_app.h"
#include "service_fixture.h"
#include "udp_peer.h"

namespace tsmltest {

class TsmFixture : public ServiceFixture {
protected:
    // The application's registration; tests change it before SetUp runs.
    virtual TSML_REGISTER_MSG registration() {
        TSML_REGISTER_MSG r = register_request({kReadProperty, 15, 17, 20, kWhoIs});
        r.data.apdu_timeout = 400;
        r.data.segment_timeout = 200;
        r.data.retries = 1;
        r.data.num_server_tsms = 2;
        return r;
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_TRUE(peer_.ready());
        app_.emplace(service_.pipe_path());
        ASSERT_TRUE(app_->connected());
        auto ack = app_->register_app(registration());
        ASSERT_TRUE(ack && ack->status == TSML_STATUS_OK) << service_.log();
        own_ = ack->data.own_addr;
        user_id_ = ack->data.user_id;
    }
    // Every transaction has ended by now: no PDU may stay taken.
    void TearDown() override {
        if (app_ && !HasFatalFailure()) {
            EXPECT_TRUE(plxtest::wait_until([&] { return pdus_free(); }, std::chrono::seconds(2)))
                << "PDUs left taken";
        }
        app_.reset();
        ServiceFixture::TearDown();
    }

    // Management code 3: as many free PDUs as the pool has.
    bool pdus_free() {
        auto answer = app_->request(header_message(HIGH_REQ_IOCTL, Block().code(3).done()));
        auto decoded = answer ? decode_answer(*answer) : std::nullopt;
        return decoded && decoded->result == 0 && decoded->values.size() == 2 &&
               decoded->u(0) == decoded->u(1);
    }

    bool to_service(const Bytes& apdu, bool expecting_reply = false) {
        return peer_.send(port_.ip, port_.udp, apdu, expecting_reply);
    }
    // The next APDU the service sent the peer; empty when none came.
    Bytes from_service(std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        auto r = peer_.receive(limit);
        return r ? r->apdu : Bytes{};
    }

    // Management code 14 of the application: the counts of its records.
    std::vector<uint32_t> tsm_states() { return user_values(14); }
    // Management code 12: the application's traffic counters.
    std::vector<uint32_t> counters() { return user_values(12); }

    std::vector<uint32_t> user_values(uint32_t code) {
        auto answer = app_->request(
            header_message(HIGH_REQ_IOCTL, Block().code(code).unsigned_value(user_id_).done()));
        auto decoded = answer ? decode_answer(*answer) : std::nullopt;
        std::vector<uint32_t> values;
        if (decoded && decoded->result == 0)
            for (size_t i = 0; i < decoded->values.size(); ++i)
                values.push_back(decoded->u(i));
        return values;
    }
    // Free server records, as management sees them.
    uint32_t free_server_records() {
        auto counts = tsm_states();
        return counts.size() == 12 ? counts[7] : 0xFFFFFFFF;
    }
    UdpPeer peer_{port_.ip};
    std::optional<PipeApp> app_;
    NADDRESS own_{};
    uint32_t user_id_ = 0;
};

// Octets of a message's data.
inline Bytes pattern(size_t n, uint8_t seed = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace tsmltest
