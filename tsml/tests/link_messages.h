// Pipe-link messages as a library writes and reads them, and the client end
// of the link on the system layer's client pipe.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "osa.h"
#include "raw_pipe.h"
#include "tsml_pipelink.h"
#include "util_tagcodec.h"

namespace tsmltest {

// Turns link records into octets and back, and runs request and answer pairs over the client pipe.
// Requests start as a record or a Block, are flattened by bytes_of or header_message and go out
// through LinkClient::request, which returns the next message as plain octets. register_app and
// manage build on it and decode that message with record_of or decode_answer. The records are
// copied as they lie in memory, so both ends must share layout and byte order.
template <typename T> Bytes bytes_of(const T& record) {
    auto* at = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(at, at + sizeof record);
}

// Takes messages of any length: a short one leaves the rest of the record zero and a long one is
// cut. Callers that need a complete record must therefore check the size themselves.
template <typename T> T record_of(const Bytes& msg) {
    T record{};
    std::memcpy(&record, msg.data(), std::min(sizeof record, msg.size()));
    return record;
}

// Services bit n of the register request (bit 0 = byte 0, bit 7).
inline void set_service(uint8_t services[5], uint32_t bit) {
    // Bits count from the top of each octet: service 12 is 0x08 in byte 1, and 34 is 0x20 in byte
    // 4. Five bytes hold bits 0 to 39; a higher number would write past the array.
    services[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
}

constexpr uint32_t kReadProperty = 12;
constexpr uint32_t kWhoIs = 34;

inline TSML_REGISTER_MSG register_request(std::initializer_list<uint32_t> services) {
    TSML_REGISTER_MSG m{};
    m.code = HIGH_REQ_REGISTER;
    m.data.version_major = TSML_LIBRARY_VERSION_MAJOR;
    m.data.version_minor = TSML_LIBRARY_VERSION_MINOR;
    for (uint32_t bit : services)
        set_service(m.data.services, bit);
    m.data.num_client_tsms = 4;
    m.data.num_server_tsms = 4;
    m.data.apdu_timeout = 3000;
    m.data.retries = 3;
    m.data.segmentation = 0;
    m.data.window_size = 4;
    m.data.max_segments = 16;
    m.data.segment_timeout = 2000;
    m.data.pid_capacity = 2;
    return m;
}

// A message with TSML_MSG_HEADER and data.
inline Bytes header_message(uint16_t code, const Bytes& data, uint32_t tsm_index = 0) {
    TSML_MSG_HEADER head{};
    head.code = code;
    head.tsm_index = tsm_index;
    // data_len must agree with the octets appended below, so it is taken from the data itself.
    head.data_len = static_cast<uint32_t>(data.size());
    Bytes msg = bytes_of(head);
    msg.insert(msg.end(), data.begin(), data.end());
    return msg;
}

// A management request block: the vendor and service number, then the
// values between opening and closing tag 2.
class Block {
public:
    Block() {
        uint32_t vendor = 0;
        uint32_t service = 0xFFFFFFFF;
        IoPutAnyInteger(&w_.base, 4, &vendor, IO_CONTEXT_TAG(0), FALSE);
        IoPutAnyInteger(&w_.base, 4, &service, IO_CONTEXT_TAG(1), FALSE);
        IoPutTag(&w_.base, IO_OPENING_TAG(2), 0);
    }
    Block& code(uint32_t c) {
        IoPutAnyInteger(&w_.base, 4, &c, IO_TAG_ENUMERATED, FALSE);
        return *this;
    }
    Block& unsigned_value(uint32_t v) {
        IoPutAnyInteger(&w_.base, 4, &v, IO_TAG_UNSIGNED, FALSE);
        return *this;
    }
    // The block without its closing tag, for requests that are meant to be malformed or are
    // continued by hand.
    Bytes open_only() const { return w_.out; }
    Bytes done() const {
        // The closing tag 2 (0x2F) goes on a copy, so the block stays open and more values can
        // follow a call of done.
        Bytes b = w_.out;
        b.push_back(0x2F);
        return b;
    }

private:
    struct Writer {
        // Must stay the first member: write receives a pointer to base and casts it to the Writer
        // around it to reach out.
        IO_WRITER base{write};
        Bytes out;
        static BOOLEAN write(IO_WRITER* w, const uint8_t* octets, uint32_t count) {
            auto* self = reinterpret_cast<Writer*>(w);
            self->out.insert(self->out.end(), octets, octets + count);
            return TRUE;
        }
    };
    Writer w_;
};

// A decoded management answer: the result and the values after it.
struct Answer {
    uint32_t vendor = 0;
    uint32_t result = 0xFFFFFFFF;
    std::vector<std::variant<uint32_t, std::string, Bytes>> values;

    // Throws when the value is missing or of another type, so a wrong answer fails the test
    // instead of being read as something else.
    uint32_t u(size_t i) const { return std::get<uint32_t>(values.at(i)); }
    const std::string& text(size_t i) const { return std::get<std::string>(values.at(i)); }
};

// The answer block of an 0x0807 ReqACK; nullopt when it is not well formed.
// Unsigned, Enumerated and Boolean values are read as numbers.
inline std::optional<Answer> decode_answer(const Bytes& msg) {
    if (msg.size() < TSML_MSG_HEADER_SIZE)
        return std::nullopt;
    IO_READER r{msg.data() + TSML_MSG_HEADER_SIZE,
                static_cast<uint32_t>(msg.size() - TSML_MSG_HEADER_SIZE)};
    uint32_t service;
    uint16_t tag;
    uint32_t length;
    Answer a;
    // The reads depend on this order, as each one moves the reader on and the first failure ends
    // the chain. The service number has to be the same 0xFFFFFFFF that Block sends.
    if (!IoGetAnyInteger(&r, 4, &a.vendor, IO_CONTEXT_TAG(0), FALSE) ||
        !IoGetAnyInteger(&r, 4, &service, IO_CONTEXT_TAG(1), FALSE) || service != 0xFFFFFFFF ||
        !IoGetTag(&r, &tag, &length) || tag != IO_OPENING_TAG(2) ||
        !IoGetAnyInteger(&r, 4, &a.result, IO_TAG_ENUMERATED, FALSE))
        return std::nullopt;
    for (;;) {
        // The tag is looked at through a copy of the reader, because the typed getters below read
        // the tag themselves and need r to stand in front of it.
        IO_READER peek = r;
        // Running out of octets before closing tag 2 makes the answer malformed, even if all
        // values so far were good.
        if (!IoGetTag(&peek, &tag, &length))
            return std::nullopt;
        if (tag == IO_CLOSING_TAG(2))
            return a;
        uint32_t v;
        const char* chars;
        const uint8_t* bits;
        uint32_t count;
        uint8_t unused;
        uint8_t flag;
        // Numbers are limited to four octets. A Boolean carries its value in the tag, so the tag
        // is accepted with and without its lowest bit. A bit string keeps its octets but not the
        // count of unused bits. Any other tag, or a value that cannot be read, discards the whole
        // answer.
        if ((tag == IO_TAG_UNSIGNED || tag == IO_TAG_ENUMERATED) &&
            IoGetAnyInteger(&r, 4, &v, tag, FALSE))
            a.values.emplace_back(v);
        else if ((tag == IO_TAG_BOOLEAN || tag == (IO_TAG_BOOLEAN | 1)) && IoGetBoolean(&r, &flag))
            a.values.emplace_back(uint32_t{flag});
        else if (tag == IO_TAG_OCTET_STRING && IoGetOctetStr(&r, &count, &bits))
            a.values.emplace_back(Bytes(bits, bits + count));
        else if (tag == IO_TAG_CHARACTER_STRING && IoGetAsciiStr(&r, &count, &chars))
            a.values.emplace_back(std::string(chars, count));
        else if (tag == IO_TAG_BIT_STRING && IoGetBitStr(&r, &count, &unused, &bits))
            a.values.emplace_back(Bytes(bits, bits + count));
        else
            return std::nullopt;
    }
}

// The library end on the client pipe of the system layer.
class LinkClient {
public:
    LinkClient()
        : pipe_(OSACliPipeConnect((std::string("\\\\.\\pipe\\") + "PelorixTsml").c_str())) {}
    ~LinkClient() {
        if (pipe_ != nullptr)
            OSACliPipeClose(pipe_);
    }
    // The destructor closes the pipe, so a copy would close it a second time.
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;

    bool connected() const { return pipe_ != nullptr; }

    // Sends a message and reads the next one; nullopt when the link broke.
    std::optional<Bytes> request(const Bytes& msg) {
        void* buf = OSAAllocPipeBuf(static_cast<uint32_t>(msg.size()));
        if (buf == nullptr)
            return std::nullopt;
        if (!msg.empty())
            std::memcpy(buf, msg.data(), msg.size());
        OSASetDataSize(buf, static_cast<uint32_t>(msg.size()));
        if (!OSACliPipeWrite(pipe_, buf))
            return std::nullopt;
        // Whatever message comes next is taken as the answer, so requests have to go out one at a
        // time. The octets are copied before the pipe buffer is freed.
        void* answer = OSACliPipeRead(pipe_);
        if (answer == nullptr)
            return std::nullopt;
        auto* at = static_cast<const uint8_t*>(answer);
        Bytes out(at, at + OSAGetDataSize(answer));
        OSAFreePipeBuf(answer);
        return out;
    }

    std::optional<TSML_REGISTER_ACK_MSG> register_app(const TSML_REGISTER_MSG& req) {
        auto answer = request(bytes_of(req));
        // The size must match exactly: record_of would fill up a shorter message with zeros, and
        // its status could then pass for success.
        if (!answer || answer->size() != TSML_REGISTER_ACK_MSG_SIZE)
            return std::nullopt;
        return record_of<TSML_REGISTER_ACK_MSG>(*answer);
    }

    std::optional<Answer> manage(const Bytes& block) {
        auto answer = request(header_message(HIGH_REQ_IOCTL, block));
        // The status in the header tells whether the request was taken at all; the result of the
        // management code itself is inside the block. A message shorter than the header is turned
        // down by decode_answer.
        if (!answer || record_of<TSML_MSG_HEADER>(*answer).status != TSML_STATUS_OK)
            return std::nullopt;
        return decode_answer(*answer);
    }

private:
    OSA_CLI_PIPE* pipe_;
};

} // namespace tsmltest
