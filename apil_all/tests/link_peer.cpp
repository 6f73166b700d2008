// The scripted service of the link tests, run as a process of its own. It
// listens on the pipe the tests configure, takes one library, and writes
// exactly the octets each case needs:
//   register MAJOR MINOR STATUS [short]  answers the registration so, then serves
//   serve [CODE]            registers and answers every request; requests of
//                           the code (decimal) are refused with status 4
//   confirm                 answers the first confirmed request with a confirmation
//   drop N                  after N confirmed requests, waits for "go" and exits
//   bad KIND                after one confirmed request, waits for "go" and sends a
//                           malformed or unexpected message (bad_message below),
//                           or, for KIND announced, only the length of a frame
//                           of 0x7FFFFFFB octets
//   abort hold|free         answers an abort with the confirmation, then (after
//                           "go" when hold) its ReqACK
//   indications             after "go", one indication of each kind, then serves
//   aborted-indication      a confirmed indication and its abort by the peer
//                           before the answer to the first 0x0806
// Every message received is written to peer.rx in the run directory, one line
// of hex each ("" for the disconnect message). Exit code 0 when the script ran
// as planned.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "link_peer.h"
#include "osa.h"
#include "plx_pipe_wait.h"

namespace {

using Msg = std::vector<uint8_t>;

enum Exit { kDone = 0, kSetupFailed = 2, kNothingCame = 3, kUnexpected = 4 };

[[noreturn]] void quit(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

template <typename T> Msg octets(const T& record, size_t size = sizeof(T)) {
    Msg m(size);
    std::memcpy(m.data(), &record, size);
    return m;
}

uint16_t code_of(const Msg& m) {
    uint16_t code = 0;
    if (m.size() >= 2)
        std::memcpy(&code, m.data(), 2);
    return code;
}

TSML_MSG_HEADER head_of(const Msg& m) {
    TSML_MSG_HEADER h{};
    std::memcpy(&h, m.data(), std::min(m.size(), sizeof h));
    return h;
}

class Service {
public:
    Service() {
        if (!OSAInit())
            quit(kSetupFailed);
        sig_ = OSAPipeSigCreate();
        listener_ = OSACreateSrvPipe(linktest::kPipeName);
        log_ = std::fopen(linktest::run_file(linktest::kReceivedFile).c_str(), "a");
        if (sig_ == nullptr || listener_ == nullptr || log_ == nullptr)
            quit(kSetupFailed);
        linktest::go(linktest::kReadyFile);
        if (await(listener_, OSA_PIPE_EV_READY) != OSA_PIPE_EV_READY)
            quit(kNothingCame);
        conn_ = OSASrvPipeAccept(listener_);
        if (conn_ == nullptr)
            quit(kSetupFailed);
    }

    // The next message; the disconnect message is empty.
    Msg recv() {
        if (await(conn_, OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN) != OSA_PIPE_EV_READY)
            quit(kNothingCame);
        void* buf = OSASrvPipeRead(conn_);
        if (buf == nullptr)
            quit(kNothingCame);
        auto* data = static_cast<uint8_t*>(buf);
        Msg m(data, data + OSAGetDataSize(buf));
        OSAFreePipeBuf(buf);
        for (uint8_t b : m)
            std::fprintf(log_, "%02x", b);
        std::fprintf(log_, "\n");
        std::fflush(log_);
        return m;
    }

    void send(const Msg& m) {
        start_send(m);
        if (await(conn_, OSA_PIPE_EV_IDLE) != OSA_PIPE_EV_IDLE)
            quit(kUnexpected);
    }

    // Starts the write and does not wait for it: the library may hang up
    // before it has read the whole message.
    void start_send(const Msg& m) {
        void* buf = OSAAllocPipeBuf(static_cast<uint32_t>(m.size()));
        if (buf == nullptr)
            quit(kSetupFailed);
        if (!m.empty())
            std::memcpy(buf, m.data(), m.size());
        OSASetDataSize(buf, static_cast<uint32_t>(m.size()));
        if (!OSASrvPipeWrite(conn_, buf))
            quit(kUnexpected);
    }

    // The ReqACK of a request, with what the code answers.
    void ack(const Msg& request, uint16_t status) {
        uint16_t code = code_of(request);
        Msg a;
        if (code >= HIGH_REQ_ABORT_CLI) {
            a.assign(request.begin(), request.begin() + TSML_TSM_MSG_SIZE);
        } else if (code == HIGH_REQ_IOCTL) {
            a = request;
        } else {
            a.assign(request.begin(), request.begin() + 4);
            append_answer(code, request, a);
        }
        std::memcpy(a.data() + 2, &status, 2);
        send(a);
    }

    // Answers requests until one with the code comes, which is returned.
    Msg serve_until(uint16_t code) {
        for (;;) {
            Msg m = recv();
            if (!m.empty() && code_of(m) == code)
                return m;
            if (m.empty())
                quit(kUnexpected);
            ack(m, TSML_STATUS_OK);
        }
    }

    // Answers everything up to the disconnect message and its CloseACK.
    [[noreturn]] void serve(uint16_t refused = 0) {
        for (Msg m = recv(); !m.empty(); m = recv())
            ack(m, code_of(m) == refused ? TSML_STATUS_INVALID : TSML_STATUS_OK);
        send(Msg{});
        quit(kDone);
    }

    // The length word of a frame as long as a pipe frame can be, and nothing
    // after it: no pipe buffer holds such a frame, so the octets go straight
    // onto the connection's socket, the one socket of the process with a peer.
    void announce_longest_frame() {
        constexpr uint32_t kLongest = 0x7FFFFFFB;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::atoi(entry.path().filename().c_str());
            struct stat st {};
            sockaddr_storage peer{};
            socklen_t size = sizeof peer;
            if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) &&
                getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
                if (write(fd, &kLongest, sizeof kLongest) != sizeof kLongest)
                    quit(kUnexpected);
                return;
            }
        }
        quit(kSetupFailed);
    }

    [[noreturn]] void await_hang_up() {
        if (await(conn_, OSA_PIPE_EV_BROKEN) != OSA_PIPE_EV_BROKEN)
            quit(kUnexpected);
        quit(kDone);
    }

private:
    // Polls for up to 10 s until the pipe shows one of the wanted events.
    uint16_t await(OSA_SRV_PIPE* pipe, uint16_t wanted) {
        return plxtest::await_pipe(pipe, sig_, wanted, 10000);
    }

    void append_answer(uint16_t code, const Msg& request, Msg& a) {
        auto put = [&a](const void* p, size_t n) {
            a.insert(a.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        };
        if (code == HIGH_REQ_SET_DCC_VALUE && request.size() >= 6)
            std::memcpy(&dcc_, request.data() + 4, 2);
        if (code == HIGH_REQ_NEW_PROCESS_ID) {
            uint32_t pid = next_pid_++;
            put(&pid, 4);
        }
        if (code == HIGH_REQ_GET_DCC_VALUE || code == HIGH_REQ_GET_DCC_VALUE_GTW)
            put(&dcc_, 2);
    }

    OSA_PIPE_SIG* sig_ = nullptr;
    OSA_SRV_PIPE* listener_ = nullptr;
    OSA_SRV_PIPE* conn_ = nullptr;
    FILE* log_ = nullptr;
    uint16_t dcc_ = 0;
    uint32_t next_pid_ = 1000;
};

void wait_for(const std::string& name) {
    if (!plxtest::wait_until([&] { return std::filesystem::exists(linktest::run_file(name)); },
                             std::chrono::seconds(10)))
        quit(kNothingCame);
}

void answer_register(Service& s, uint8_t major, uint8_t minor, uint16_t status, bool short_answer) {
    Msg m = s.recv();
    if (code_of(m) != HIGH_REQ_REGISTER || m.size() != TSML_REGISTER_MSG_SIZE)
        quit(kUnexpected);
    TSML_REGISTER_ACK_MSG a{};
    a.code = HIGH_REQ_REGISTER;
    a.status = status;
    a.data.version_major = major;
    a.data.version_minor = minor;
    a.data.max_apdu = linktest::kPortMaxApdu;
    // A network the library must not take into its own address.
    a.data.own_addr = linktest::kOwnAddress;
    a.data.own_addr.remote = 1;
    a.data.own_addr.net = 5;
    a.data.user_id = status == TSML_STATUS_OK ? linktest::kUserId : 0xFFFFFFFF;
    s.send(octets(a, short_answer ? TSML_REGISTER_ACK_MSG_SIZE - 1 : sizeof a));
}

Msg confirmation(const TSML_MSG_HEADER& request, uint32_t id, uint16_t term, const Msg& data,
                 uint32_t stated_length) {
    TSML_MSG_HEADER h{};
    h.code = LOW_REQ_CONFIRMATION;
    h.tsm_index = request.tsm_index;
    h.tsm_id = id;
    TSML_CONFIRM_PARAMS p{term, 1};
    std::memcpy(h.params, &p, sizeof p);
    h.data_len = stated_length;
    Msg m = octets(h);
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

Msg confirmation(const TSML_MSG_HEADER& request, uint16_t term, const Msg& data = {}) {
    return confirmation(request, request.tsm_id, term, data, static_cast<uint32_t>(data.size()));
}

Msg indication(uint16_t code, uint32_t index, uint8_t choice, uint8_t priority,
               NADDRESS own = linktest::kOwnAddress) {
    TSML_MSG_HEADER h{};
    h.code = code;
    h.tsm_index = index;
    h.tsm_id = 100 + index;
    TSML_TRANS_PARAMS p{};
    p.priority = priority;
    p.service_choice = choice;
    p.own_addr = own;
    p.peer_addr = linktest::kPeerAddress;
    if (code == LOW_REQ_CONF_SERV_IND) {
        p.apdu_timeout = 3000;
        p.retries = 3;
        p.max_apdu = 480;
        p.segmented_accepted = 1;
        p.window_size = 16;
        p.max_segments = 4;
        p.segment_timeout = 2000;
    }
    Msg data = {0x09, choice};
    h.data_len = static_cast<uint32_t>(data.size());
    std::memcpy(h.params, &p, sizeof p);
    Msg m = octets(h);
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

Msg peer_abort(uint32_t index) {
    TSML_MSG_HEADER h{};
    h.code = LOW_REQ_ABORT;
    h.tsm_index = index;
    h.tsm_id = 100 + index;
    h.data_len = 1;
    Msg m = octets(h);
    m.push_back(4);
    return m;
}

// What the service must never send: each ends the link.
Msg bad_message(const std::string& kind, const TSML_MSG_HEADER& request) {
    if (kind == "stray-ack")
        return octets(TSML_U32_MSG{HIGH_REQ_SET_PROCESS_ID, 0, 0});
    if (kind == "stale-id")
        return confirmation(request, request.tsm_id + 1, 0, {}, 0);
    if (kind == "bad-length")
        return confirmation(request, request.tsm_id, 0, {1, 2, 3}, 5);
    if (kind == "bad-index") {
        TSML_MSG_HEADER h = request;
        h.tsm_index = 999;
        return confirmation(h, 0);
    }
    if (kind == "unknown")
        return octets(TSML_SHORT_MSG{0x0999, 0});
    if (kind == "too-short")
        return Msg{0x00, 0x04};
    if (kind == "close-ack")
        return Msg{};
    if (kind == "oversized")
        return Msg(TSML_PIPE_MAX_FRAME + 1, 0);
    if (kind == "bad-destination") {
        NADDRESS own = linktest::kOwnAddress;
        own.remote = 1;
        own.net = 5;
        return indication(LOW_REQ_CONF_SERV_IND, 0, 12, 0, own);
    }
    quit(kSetupFailed);
}

[[noreturn]] void run(Service& s, int argc, char** argv) {
    std::string script = argv[1];
    if (script == "register") {
        if (argc < 5)
            quit(kSetupFailed);
        answer_register(s, static_cast<uint8_t>(std::atoi(argv[2])),
                        static_cast<uint8_t>(std::atoi(argv[3])),
                        static_cast<uint16_t>(std::atoi(argv[4])), argc > 5);
        s.serve();
    }
    answer_register(s, 4, 2, TSML_STATUS_OK, false);
    if (script == "serve")
        s.serve(static_cast<uint16_t>(argc > 2 ? std::atoi(argv[2]) : 0));
    if (script == "confirm") {
        Msg request = s.serve_until(HIGH_REQ_CONF_SERV);
        s.ack(request, TSML_STATUS_OK);
        s.send(confirmation(head_of(request), 0, {0x0C, 0x02, 0x00}));
        s.serve();
    }
    if (script == "drop") {
        int count = argc > 2 ? std::atoi(argv[2]) : 1;
        for (int i = 0; i < count; ++i)
            s.ack(s.serve_until(HIGH_REQ_CONF_SERV), TSML_STATUS_OK);
        wait_for("go");
        quit(kDone);
    }
    if (script == "bad" && argc > 2) {
        Msg request = s.serve_until(HIGH_REQ_CONF_SERV);
        s.ack(request, TSML_STATUS_OK);
        wait_for("go");
        if (std::string(argv[2]) == "announced")
            s.announce_longest_frame();
        else
            s.start_send(bad_message(argv[2], head_of(request)));
        s.await_hang_up();
    }
    if (script == "abort" && argc > 2) {
        s.ack(s.serve_until(HIGH_REQ_CONF_SERV), TSML_STATUS_OK);
        Msg abort = s.serve_until(HIGH_REQ_ABORT_CLI);
        s.send(confirmation(head_of(abort), 10));
        if (std::string(argv[2]) == "hold")
            wait_for("go");
        s.ack(abort, TSML_STATUS_OK);
        s.serve();
    }
    if (script == "indications") {
        wait_for("go");
        s.send(indication(LOW_REQ_UNCONF_SERV_IND, 0, 8, 0));
        s.send(indication(LOW_REQ_CONF_SERV_IND, 1, 12, 1));
        s.send(indication(LOW_REQ_CONF_SERV_IND, 2, 14, 2));
        s.serve();
    }
    if (script == "aborted-indication") {
        Msg request = s.serve_until(HIGH_REQ_GET_DCC_VALUE);
        s.send(indication(LOW_REQ_CONF_SERV_IND, 0, 12, 0));
        s.send(peer_abort(0));
        s.ack(request, TSML_STATUS_OK);
        s.serve();
    }
    quit(kSetupFailed);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return kSetupFailed;
    Service s;
    run(s, argc, argv);
}
