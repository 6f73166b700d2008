// A server application under test and its client, each on a real service of
// its own: the server's service at 10.1.0.1 and the client's at 10.1.0.2,
// both on UDP port 47808 of one /24 subnet inside the test's network
// namespace (RUN_INSIDE_NAMESPACE), so that broadcasts reach both. The
// client is a test application on the pipe link that writes requests as
// octets and reads the answers its service has put together again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipe_app.h"
#include "plx_netns.h"
#include "plx_process.h"
#include "service_process.h"
#include "udp_peer.h"

namespace systest {

using tsmltest::Bytes;
using tsmltest::Message;

constexpr uint16_t kBipPort = 47808;
constexpr uint8_t kServerIp[4] = {10, 1, 0, 1};
constexpr uint8_t kClientIp[4] = {10, 1, 0, 2};

// Termination codes of a confirmation.
constexpr uint16_t kAck = 0, kError = 1, kReject = 2, kAbort = 3;

// Confirmed service choices.
constexpr uint8_t kConfCovNotification = 1, kSubscribeCov = 5, kReadProperty = 12,
                  kWriteProperty = 15, kReinitializeDevice = 20;
// Unconfirmed service choices.
constexpr uint8_t kIAm = 0, kUnconfCovNotification = 2, kWhoIs = 8;

// Registration of the client: the notifications and I-Am it takes, and the
// records of indications its service may hold for it.
constexpr uint32_t kClientRecords = 64;
constexpr uint32_t kServiceBitConfCov = 1, kServiceBitIAm = 26, kServiceBitUnconfCov = 28;

// Property identifiers and object types the tests name.
constexpr uint32_t kPropObjectList = 76, kPropObjectName = 77, kPropPresentValue = 85,
                   kPropPriorityArray = 87, kPropRelinquishDefault = 104, kPropStateText = 110;
constexpr uint32_t kAnalogInput = 0, kAnalogOutput = 1, kAnalogValue = 2, kBinaryOutput = 4,
                   kBinaryValue = 5, kDevice = 8, kMultiStateValue = 19;

// ---- Encoding and decoding of the few values the tests use ----------------

inline uint32_t packed_id(uint32_t type, uint32_t instance) {
    return type << 22 | instance;
}

inline void put_u32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// A context-tagged (tag < 15) or application-tagged Unsigned of the fewest
// octets; the tag octet's class bit comes with tag_base (0x08 context).
inline void put_unsigned(Bytes& out, uint8_t tag_base, uint32_t v) {
    Bytes octets;
    do {
        octets.insert(octets.begin(), static_cast<uint8_t>(v));
        v >>= 8;
    } while (v != 0);
    out.push_back(static_cast<uint8_t>(tag_base | octets.size()));
    out.insert(out.end(), octets.begin(), octets.end());
}

inline void put_context_unsigned(Bytes& out, uint8_t tag, uint32_t v) {
    put_unsigned(out, static_cast<uint8_t>(tag << 4 | 0x08), v);
}

inline void put_object_id(Bytes& out, uint8_t tag_octet, uint32_t type, uint32_t instance) {
    out.push_back(tag_octet);
    put_u32(out, packed_id(type, instance));
}

// An application-tagged REAL.
inline Bytes real_value(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Bytes out{0x44};
    put_u32(out, bits);
    return out;
}

// Object, property and optional index: the head of ReadProperty and
// WriteProperty requests and of the ReadProperty answer.
inline Bytes property_head(uint32_t type, uint32_t instance, uint32_t property,
                           int32_t index = -1) {
    Bytes out;
    put_object_id(out, 0x0C, type, instance);
    put_context_unsigned(out, 1, property);
    if (index >= 0)
        put_context_unsigned(out, 2, static_cast<uint32_t>(index));
    return out;
}

// The value of a ReadProperty answer for the head: the octets between
// opening and closing tag 3; nullopt when the answer is of another form.
inline std::optional<Bytes> read_value(const Bytes& answer, const Bytes& head) {
    if (answer.size() < head.size() + 2 || !std::equal(head.begin(), head.end(), answer.begin()) ||
        answer[head.size()] != 0x3E || answer.back() != 0x3F)
        return std::nullopt;
    return Bytes(answer.begin() + static_cast<std::ptrdiff_t>(head.size()) + 1, answer.end() - 1);
}

inline Bytes write_request(uint32_t type, uint32_t instance, uint32_t property, const Bytes& value,
                           int32_t priority = -1) {
    Bytes out = property_head(type, instance, property);
    out.push_back(0x3E);
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0x3F);
    if (priority >= 0)
        put_context_unsigned(out, 4, static_cast<uint32_t>(priority));
    return out;
}

// The Error parameters of class and code as an Error answer carries them.
inline Bytes error_of(uint8_t error_class, uint8_t code) {
    return {0x91, error_class, 0x91, code};
}

// ---- The two services and the client --------------------------------------

// One service at the address on the shared subnet.
struct Node {
    plxtest::StackEnv env;
    tsmltest::ServiceProcess service{env};
    tsmltest::Config config;

    explicit Node(const uint8_t ip[4]) {
        tsmltest::LoopbackPort port;
        std::memcpy(port.ip, ip, 4);
        port.udp = kBipPort;
        config = tsmltest::Config::standard(port)
                     .drop("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask")
                     .string("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask", "255.255.255.0")
                     .string("OSA", "LogFile", env.file("pelorix.log"));
    }
    ~Node() {
        if (service.signal(SIGTERM))
            service.wait_exit();
    }
    bool start() {
        config.write(env.registry());
        env.use();
        return service.start_running();
    }
    std::string log() const { return plxtest::slurp(env.file("pelorix.log")); }
};

class DeviceClient {
public:
    DeviceClient() : server_(kServerIp), client_(kClientIp) {}

    // The server's service settings before start().
    tsmltest::Config& server_config() { return server_.config; }

    // Points the environment at the server's service, for a server library
    // that the test runs in its own process.
    void use_server_service() const { server_.env.use(); }

    // Starts both services and registers the client application.
    bool start() {
        if (!server_.start() || !client_.start())
            return false;
        app_.emplace(client_.service.pipe_path());
        TSML_REGISTER_MSG registration =
            tsmltest::register_request({kServiceBitConfCov, kServiceBitIAm, kServiceBitUnconfCov});
        // Unconfirmed indications hold a record each until they are taken.
        registration.data.num_server_tsms = kClientRecords;
        auto ack = app_->register_app(registration);
        if (!ack || ack->status != TSML_STATUS_OK)
            return false;
        own_ = ack->data.own_addr;
        return true;
    }

    // Starts the server program (its path) with the server service's
    // settings and waits until their log says it serves.
    bool start_server(const std::string& program, const std::string& serving) {
        server_.env.use();
        program_.emplace(std::vector<std::string>{program});
        return program_->started() &&
               plxtest::wait_until([&] { return log().find(serving) != std::string::npos; },
                                   std::chrono::seconds(10));
    }

    // Ends the server's service with the signal and starts it again, while
    // the server program runs on.
    bool restart_server_service(int signo) {
        if (!server_.service.signal(signo) || !server_.service.wait_exit())
            return false;
        return server_.start();
    }

    // SIGTERM to the server program; its exit code.
    int stop_server() {
        ::kill(program_->pid(), SIGTERM);
        return program_->wait_exit();
    }

    NADDRESS server_address() const { return tsmltest::bip_address(kServerIp, kBipPort); }

    // A confirmed request to the server and its confirmation.
    std::optional<Message> ask(uint8_t choice, const Bytes& data,
                               const tsmltest::RequestParams& p = {}) {
        ++id_;
        if (app_->status(tsmltest::transaction_request(HIGH_REQ_CONF_SERV, 0, id_, own_,
                                                       server_address(), choice, data, p)) !=
            TSML_STATUS_OK)
            return std::nullopt;
        for (int i = 0; i < 10; ++i) {
            auto m = app_->next(LOW_REQ_CONFIRMATION, std::chrono::seconds(10));
            if (!m || m->head.tsm_id == id_)
                return m;
        }
        return std::nullopt;
    }

    // The value of a property, or nullopt with the answer in last_.
    std::optional<Bytes> read(uint32_t type, uint32_t instance, uint32_t property,
                              int32_t index = -1, const tsmltest::RequestParams& p = {}) {
        const Bytes head = property_head(type, instance, property, index);
        last_ = ask(kReadProperty, head, p);
        if (!last_ || last_->confirm().term_code != kAck)
            return std::nullopt;
        return read_value(last_->data, head);
    }

    // The confirmation of a WriteProperty.
    std::optional<Message> write(uint32_t type, uint32_t instance, uint32_t property,
                                 const Bytes& value, int32_t priority = -1) {
        return ask(kWriteProperty, write_request(type, instance, property, value, priority));
    }

    // An unconfirmed request to every device on the subnet.
    bool broadcast(uint8_t choice, const Bytes& data) {
        const NADDRESS everyone{NADDRESS_FORM_ENCODED, 0, 0, 0, {}};
        return app_->status(tsmltest::transaction_request(
                   HIGH_REQ_UNCONF_SERV, 0, ++id_, own_, everyone, choice, data)) == TSML_STATUS_OK;
    }

    // The next indication of the service choice (confirmed or not); others
    // that come first are dropped. An unconfirmed one is released at once.
    std::optional<Message> indication(uint16_t code, uint8_t choice,
                                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (int i = 0; i < 100; ++i) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            auto m = app_->next(code, left);
            if (m && code == LOW_REQ_UNCONF_SERV_IND)
                app_->status(tsmltest::release_message(HIGH_REQ_UNCONF_RELEASE, m->head.tsm_index,
                                                       m->head.tsm_id));
            if (!m || m->params().service_choice == choice)
                return m;
        }
        return std::nullopt;
    }

    // A SimpleACK for a confirmed indication.
    bool acknowledge(const Message& ind) {
        return app_->status(tsmltest::record_message(HIGH_REQ_CONF_SERV_RESPONSE,
                                                     ind.head.tsm_index, ind.head.tsm_id, {})) ==
               TSML_STATUS_OK;
    }

    const std::optional<Message>& last() const { return last_; }
    NADDRESS own() const { return own_; }
    std::string log() const { return server_.log(); }
    std::string logs() const { return "server:\n" + server_.log() + "\nclient:\n" + client_.log(); }

private:
    Node server_;
    Node client_;
    std::optional<tsmltest::PipeApp> app_;
    std::optional<plxtest::ChildProcess> program_;
    NADDRESS own_{};
    uint32_t id_ = 0;
    std::optional<Message> last_;
};

} // namespace systest
