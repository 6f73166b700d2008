// The real pelorix program under test: its own configuration store and run
// directory, one B/IP port on a 127.0.0.k address and a free UDP port, its
// standard error in a file, and bounded waits for its states and its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plx_process.h"
#include "plx_service.h"
#include "plx_testenv.h"

namespace tsmltest {

// Runs the real service as a child process and gives tests what it needs: an address to listen on,
// a store to read and ways to watch and end it. LoopbackPort picks the address, Config collects
// values as registry lines and writes them out, and ServiceProcess starts the program, polls its
// status file, signals it and reaps it. The store is written first and the process started
// afterwards. ServiceProcess keeps a reference to its environment, which must outlive it, and a
// pid that is 0 while no process is held.
constexpr char kPipeName[] = "PelorixTsml";
constexpr const char* kParameters = plxtest::kParametersKey;

// A loopback address of this test process and a UDP port nobody uses on it.
struct LoopbackPort {
    uint8_t ip[4] = {127, 0, 0, 1};
    uint16_t udp = 0;

    LoopbackPort() {
        // Derives the address from the pid, so that test processes running side by side tend to
        // get different ones. Pid 1234 gives 1234 >> 8 = 4 and 2 + 1234 % 250 = 236, hence
        // 127.0.4.236. The last byte stays within 2 to 251; the cast drops higher bits of a large
        // pid.
        ip[2] = static_cast<uint8_t>(getpid() >> 8);
        ip[3] = static_cast<uint8_t>(2 + getpid() % 250);
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        std::memcpy(&a.sin_addr, ip, 4);
        socklen_t len = sizeof a;
        // The port in the structure is 0, so the kernel picks a free one and getsockname tells
        // which. The socket is closed again and only the number is kept; udp stays 0 if a step
        // fails.
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            udp = ntohs(a.sin_port);
        if (fd >= 0)
            close(fd);
    }
    std::string text() const {
        return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) +
               "." + std::to_string(ip[3]);
    }
};

// The configuration store as registry text: key (below Parameters) to lines.
class Config {
public:
    // Adds a line and replaces nothing: a second call with the same name leaves two lines in the
    // key. Call drop() first to change a value. 10 becomes dword:0000000a, and these 14 characters
    // with their null fit the buffer.
    Config& dword(const std::string& key, const std::string& name, uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", value);
        keys_[key].push_back("\"" + name + "\"=" + text);
        return *this;
    }
    Config& string(const std::string& key, const std::string& name, const std::string& value) {
        std::string escaped;
        for (char c : value)
            escaped += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        keys_[key].push_back("\"" + name + "\"=\"" + escaped + "\"");
        return *this;
    }
    Config& strings(const std::string& key, const std::string& name,
                    const std::vector<std::string>& values) {
        keys_[key].push_back("\"" + name + "\"=" + plxtest::hex7(values));
        return *this;
    }
    Config& drop(const std::string& key, const std::string& name) {
        auto& lines = keys_[key];
        // Compares the start of the line including both quotes, so dropping Port leaves a name
        // such as Port_Id alone. The kind of the value does not matter, and a name that is absent
        // removes nothing.
        std::erase_if(lines,
                      [&](const std::string& l) { return l.rfind("\"" + name + "\"", 0) == 0; });
        return *this;
    }
    void write(const std::string& file) const {
        std::ostringstream body;
        for (const auto& [key, lines] : keys_) {
            // An empty key stands for the Parameters key itself. The map is sorted, so a key comes
            // before the keys below it.
            body << "[" << kParameters << (key.empty() ? "" : "\\" + key) << "]\n";
            for (const std::string& l : lines)
                body << l << "\n";
            body << "\n";
        }
        plxtest::write_store(file, "", body.str());
    }

    // The service's pipe, the slots, and one port of the protocol (0
    // Ethernet, 1 B/IP) on the interface or address nic.
    static Config one_port(uint32_t protocol, const std::string& nic, const std::string& secondary,
                           uint32_t max_processes = 10) {
        Config c;
        const std::string entry = "Nl\\Port_Table\\Entry0";
        c.string("Tsml", "ConnIPC", std::string("\\\\.\\pipe\\") + kPipeName)
            .dword("Tsml", "Max_Processes", max_processes)
            .dword("Nl\\Port_Table", "Num_Entries", 1)
            .dword(entry, "Port", 1)
            .dword(entry, "Dnet", 0)
            .dword(entry, "Type", 0)
            .dword(entry, "Protocol", protocol)
            .string(entry, "Nic", nic)
            .string(entry, "Secondary_Info", secondary)
            .dword(entry, "Connected", 1);
        return c;
    }

    // The service's pipe, the slots, and one B/IP port.
    static Config standard(const LoopbackPort& port, uint32_t max_processes = 10) {
        Config c = one_port(1, port.text(), "/UDP:" + std::to_string(port.udp), max_processes);
        // With this mask every 127.x.x.x address is in the port's own subnet, whatever bytes the
        // pid produced.
        c.string("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask", "255.0.0.0");
        return c;
    }

private:
    std::map<std::string, std::vector<std::string>> keys_;
};

class ServiceProcess {
public:
    explicit ServiceProcess(const plxtest::StackEnv& env) : env_(env) {}
    // Kills without a chance to shut down and then waits, so neither a running service nor a
    // zombie remains. After wait_exit has reaped the process there is nothing left to do.
    ~ServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would hold the same pid, and both destructors would kill and reap it.
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool start() {
        // This overwrites the pid, so an earlier process must have been reaped through wait_exit
        // before the object is started again.
        pid_ =
            plxtest::spawn_tied({(plxtest::build_dir() / "bin" / "pelorix").string()}, log_path());
        // A failure is stored as 0, since kill() with -1 would address every process this user may
        // signal.
        if (pid_ < 0)
            pid_ = 0;
        return pid_ > 0;
    }

    // The status file, when it can be read.
    std::optional<plxsvc::Status> status() const {
        std::ifstream in(plxsvc::StatusFilePath(env_.rundir()));
        std::stringstream text;
        text << in.rdbuf();
        plxsvc::Status s;
        // A file that is absent or does not parse gives nullopt. Callers that poll simply try
        // again, which covers the time before the service has written its first state.
        if (!in || !plxsvc::ParseStatus(text.str(), s))
            return std::nullopt;
        return s;
    }

    // The service's resident memory in KiB, from /proc; 0 when unknown.
    long resident_kib() const { return plxtest::resident_kib(pid_); }

    // Looks only at the status file and not at the process, so a service that ended during its
    // start makes this wait the full limit before it returns false.
    bool wait_state(plxsvc::State state,
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        return plxtest::wait_until(
            [&] {
                auto s = status();
                return s && s->state == state;
            },
            limit);
    }

    // False after a failed spawn as well as after the time limit; in the second case the process
    // is still held and the destructor ends it.
    bool start_running() { return start() && wait_state(plxsvc::State::Running); }
    pid_t pid() const { return pid_; }

    // The check of the pid matters because kill() with 0 would signal the test's own process
    // group. False also means that the process was already reaped.
    bool signal(int signo) const { return pid_ > 0 && kill(pid_, signo) == 0; }

    // The exit status once the process ended within the limit.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::optional<int> result;
        plxtest::wait_until(
            [&] {
                int status;
                // With WNOHANG waitpid returns 0 while the process runs, so the poll goes on until
                // its pid comes back or the limit passes.
                if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
                    return false;
                // Once reaped, the pid may be given to another process; clearing it keeps signal()
                // and the destructor from hitting that one.
                pid_ = 0;
                // Death by a signal is reported as a shell does, so SIGKILL (9) gives 137 and is
                // told apart from a normal exit with 0.
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            limit);
        return result;
    }

    std::string pipe_path() const { return env_.rundir() + "/" + kPipeName; }
    std::string log_path() const { return env_.file("pelorix.log"); }
    std::string log() const {
        std::ifstream in(log_path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    const plxtest::StackEnv& env_;
    pid_t pid_ = 0;
};

} // namespace tsmltest
