// A test application on the pipe link: it registers, sends transaction
// requests and waits for their ReqACKs, and keeps the messages the service
// sends unasked (confirmations, indications, aborts) for the test to take.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "link_messages.h"
#include "raw_pipe.h"

namespace tsmltest {

// The transaction parameters of a request 0x0D00 or 0x0D01.
struct RequestParams {
    uint32_t apdu_timeout = 1000;
    uint32_t retries = 0;
    uint32_t max_apdu = 1476;
    uint8_t segmented_accepted = 1;
    uint8_t window_size = 4;
    uint16_t segmentation = 0;
    uint32_t max_segments = 16;
    uint32_t segment_timeout = 300;
    uint8_t priority = 0;
};

inline Bytes transaction_request(uint16_t code, uint32_t index, uint32_t id, const NADDRESS& own,
                                 const NADDRESS& peer, uint8_t choice, const Bytes& data,
                                 const RequestParams& p = {}) {
    Bytes msg = header_message(code, data, index);
    TSML_TRANS_PARAMS t{};
    t.priority = p.priority;
    t.service_choice = choice;
    t.tsm_state = 16;
    t.own_addr = own;
    t.peer_addr = peer;
    t.apdu_timeout = p.apdu_timeout;
    t.retries = p.retries;
    t.max_apdu = p.max_apdu;
    t.segmented_accepted = p.segmented_accepted;
    t.window_size = p.window_size;
    t.segmentation = p.segmentation;
    t.max_segments = p.max_segments;
    t.segment_timeout = p.segment_timeout;
    std::memcpy(msg.data() + offsetof(TSML_MSG_HEADER, tsm_id), &id, sizeof id);
    std::memcpy(msg.data() + offsetof(TSML_MSG_HEADER, params), &t, sizeof t);
    return msg;
}

// An answer 0x0E02 to 0x0E05 (or an abort 0x0C00) for the record.
inline Bytes record_message(uint16_t code, uint32_t index, uint32_t id, const Bytes& data,
                            uint8_t priority = 0) {
    Bytes msg = header_message(code, data, index);
    std::memcpy(msg.data() + offsetof(TSML_MSG_HEADER, tsm_id), &id, sizeof id);
    msg[offsetof(TSML_MSG_HEADER, params)] = priority;
    return msg;
}

inline Bytes release_message(uint16_t code, uint32_t index, uint32_t id) {
    return bytes_of(TSML_TSM_MSG{code, 0, index, id});
}

// A message from the service with its head and its data.
struct Message {
    TSML_MSG_HEADER head{};
    Bytes data;
    TSML_TRANS_PARAMS params() const {
        return record_of<TSML_TRANS_PARAMS>(Bytes(head.params, head.params + 52));
    }
    TSML_CONFIRM_PARAMS confirm() const {
        return record_of<TSML_CONFIRM_PARAMS>(Bytes(head.params, head.params + 3));
    }
};

class PipeApp {
public:
    explicit PipeApp(const std::string& socket_path) : pipe_(socket_path) {}

    bool connected() const { return pipe_.connected(); }

    std::optional<TSML_REGISTER_ACK_MSG> register_app(const TSML_REGISTER_MSG& req) {
        auto answer = request(bytes_of(req));
        if (!answer || answer->size() != TSML_REGISTER_ACK_MSG_SIZE)
            return std::nullopt;
        return record_of<TSML_REGISTER_ACK_MSG>(*answer);
    }

    // Sends a request and waits for its ReqACK; the unasked messages that
    // come first are kept.
    std::optional<Bytes> request(const Bytes& msg) {
        if (!pipe_.send_frame(msg))
            return std::nullopt;
        for (int i = 0; i < 1000; ++i) {
            auto frame = pipe_.recv_frame();
            if (!frame || frame->size() < 4)
                return std::nullopt;
            if (unasked(*frame))
                unasked_.push_back(*frame);
            else
                return frame;
        }
        return std::nullopt;
    }

    // The status of the ReqACK; 0xFFFF when none came.
    uint16_t status(const Bytes& msg) {
        auto answer = request(msg);
        return answer ? record_of<TSML_SHORT_MSG>(*answer).status : 0xFFFF;
    }

    // The next unasked message with the code; nullopt when none came.
    std::optional<Message> next(uint16_t code,
                                std::chrono::milliseconds limit = std::chrono::seconds(3)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            for (auto it = unasked_.begin(); it != unasked_.end(); ++it) {
                if (record_of<TSML_SHORT_MSG>(*it).code == code) {
                    Message m = to_message(*it);
                    unasked_.erase(it);
                    return m;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            auto frame = pipe_.recv_frame(left);
            if (!frame)
                return std::nullopt;
            if (frame->size() >= 4)
                unasked_.push_back(*frame);
        }
    }

    // True when nothing unasked came within the time.
    bool quiet(std::chrono::milliseconds time) {
        if (!unasked_.empty())
            return false;
        auto frame = pipe_.recv_frame(time);
        if (frame)
            unasked_.push_back(*frame);
        return !frame;
    }

private:
    static bool unasked(const Bytes& frame) {
        const uint16_t code = record_of<TSML_SHORT_MSG>(frame).code;
        return code == LOW_REQ_CONFIRMATION || code == LOW_REQ_ABORT ||
               code == LOW_REQ_CONF_SERV_IND || code == LOW_REQ_UNCONF_SERV_IND;
    }

    static Message to_message(const Bytes& frame) {
        Message m;
        m.head = record_of<TSML_MSG_HEADER>(frame);
        if (frame.size() > TSML_MSG_HEADER_SIZE)
            m.data.assign(frame.begin() + TSML_MSG_HEADER_SIZE, frame.end());
        return m;
    }

    RawPipe pipe_;
    std::deque<Bytes> unasked_;
};

} // namespace tsmltest
