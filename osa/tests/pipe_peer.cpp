// The other end of the pipe tests, run as a separate process:
//   echo NAME SIZES              client pipe: writes frames, reads them back
//   raw-client NAME FRAMES CUTS  plain socket: sends a byte stream, waits for EOF
//   raw-server NAME FRAMES CUTS wait|close
//                                plain listener: sends a byte stream to its client
//   listen NAME                  server pipe listener, held until killed
// FRAMES is "-" or a comma list of N (a whole frame of N octets) and hN (only
// the length field of one). CUTS is "-" or a comma list of stream offsets: the
// stream is sent in pieces, each only after the reader took the one before.
// Exit code 0 when everything went as expected.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "osa.h"
#include "pipe_peer.h"

namespace {

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    if (list == "-")
        return items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

void append_frame(std::vector<uint8_t>& out, const std::string& token) {
    bool header_only = token[0] == 'h';
    auto size = static_cast<uint32_t>(std::stoul(header_only ? token.substr(1) : token));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (uint32_t i = 0; !header_only && i < size; ++i)
        out.push_back(pipetest::pattern(size, i));
}

std::vector<uint8_t> build_stream(const std::string& frames) {
    std::vector<uint8_t> out;
    for (const auto& token : split(frames))
        append_frame(out, token);
    return out;
}

sockaddr_un socket_address(const char* name) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/%s", std::getenv("PELORIX_RUNDIR"),
                  name);
    return addr;
}

// Waits until the reader has taken everything sent so far.
bool drained(int fd) {
    return plxtest::wait_until([fd] {
        int queued = 0;
        return ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0;
    });
}

bool send_in_pieces(int fd, const std::vector<uint8_t>& stream, const std::string& cuts) {
    size_t from = 0;
    std::vector<size_t> ends;
    for (const auto& cut : split(cuts))
        ends.push_back(std::stoul(cut));
    ends.push_back(stream.size());
    for (size_t end : ends) {
        if (end > from && send(fd, stream.data() + from, end - from, MSG_NOSIGNAL) !=
                              static_cast<ssize_t>(end - from))
            return false;
        if (!drained(fd))
            return false;
        from = end;
    }
    return true;
}

bool wait_for_eof(int fd) {
    char sink[4096];
    for (;;) {
        ssize_t n = recv(fd, sink, sizeof sink, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
    }
}

int raw_client(const char* name, const std::string& frames, const std::string& cuts) {
    sockaddr_un addr = socket_address(name);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return 2;
    if (!send_in_pieces(fd, build_stream(frames), cuts))
        return 3;
    return wait_for_eof(fd) ? 0 : 4;
}

int raw_server(const char* name, const std::string& frames, const std::string& cuts,
               const std::string& mode) {
    // The socket appears under its name only once it listens.
    sockaddr_un addr = socket_address((std::string(name) + ".new").c_str());
    sockaddr_un final_addr = socket_address(name);
    int lfd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(lfd, 4) != 0 ||
        rename(addr.sun_path, final_addr.sun_path) != 0)
        return 2;
    int fd = accept(lfd, nullptr, nullptr);
    if (fd < 0 || !send_in_pieces(fd, build_stream(frames), cuts))
        return 3;
    if (mode == "close")
        return 0;
    return wait_for_eof(fd) ? 0 : 4;
}

int echo(const char* name, const std::string& sizes) {
    OSA_CLI_PIPE* pipe = OSACliPipeConnect(name);
    if (pipe == nullptr || OSAGetStatus(OSA_STAT_CLIENT_PIPES) != 1)
        return 2;
    std::vector<uint32_t> expected;
    for (const auto& s : split(sizes))
        expected.push_back(static_cast<uint32_t>(std::stoul(s)));
    for (uint32_t size : expected)
        if (!OSACliPipeWrite(pipe, pipetest::make_frame(size)))
            return 3;
    for (uint32_t size : expected) {
        void* buf = OSACliPipeRead(pipe);
        bool ok = pipetest::holds_frame(buf, size);
        OSAFreePipeBuf(buf);
        if (!ok)
            return 4;
    }
    if (!OSACliPipeClose(pipe))
        return 5;
    bool balanced = OSAGetStatus(OSA_STAT_CLIENT_PIPES) == 0 &&
                    OSAGetStatus(OSA_STAT_PIPE_BUFFERS) == 0 &&
                    OSAGetStatus(OSA_STAT_PIPE_OCTETS) == 0;
    return balanced ? 0 : 6;
}

int listen_until_killed(const char* name) {
    if (OSACreateSrvPipe(name) == nullptr)
        return 2;
    for (;;)
        pause();
}

int run(int argc, char** argv) {
    std::string verb = argc > 2 ? argv[1] : "";
    if (verb == "echo" && argc == 4)
        return echo(argv[2], argv[3]);
    if (verb == "raw-client" && argc == 5)
        return raw_client(argv[2], argv[3], argv[4]);
    if (verb == "raw-server" && argc == 6)
        return raw_server(argv[2], argv[3], argv[4], argv[5]);
    if (verb == "listen" && argc == 3)
        return listen_until_killed(argv[2]);
    std::fprintf(stderr, "osa_pipe_peer: bad arguments\n");
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    if (!OSAInit())
        return 1;
    int rc = run(argc, argv);
    OSAClose();
    return rc;
}
