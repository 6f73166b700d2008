// The test harness of the network layer.
#include "nl_harness.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "osa.h"
#include "plxtools.h"

namespace nltest {
namespace {

// Set only for the child process that rerun_in_netns starts; its presence tells inside_netns that
// the process already has its own network namespace.
constexpr const char* kNetnsVar = "PLX_NL_NETNS";
constexpr const char* kParameters = plxtest::kParametersKey;
constexpr uint32_t kPduCount = 256;
constexpr uint32_t kPduSize = 1600;
constexpr uint8_t kBvllType = 0x81;

// Shared by all stacks of the process, since the wake callback handed to NlInit has no argument
// that could name one. The lock guards g_woken, and Stack::close sets stop_ under it as well.
std::mutex g_wake_lock;
std::condition_variable g_wake;
bool g_woken = false;

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

bool setup_networks() {
    bool ok = run("ip link set lo up");
    for (int n = 1; n <= 3; ++n) {
        const std::string a = "v" + std::to_string(n) + "a";
        const std::string b = "v" + std::to_string(n) + "b";
        const std::string net = "10.0." + std::to_string(n) + ".";
        ok = ok && run("ip link add " + a + " type veth peer name " + b) &&
             run("ip addr add " + net + "1/24 dev " + a) && run("ip link set " + a + " up") &&
             run("ip link set " + b + " up");
        for (int host = 2; host <= 4 && ok; ++host)
            ok = run("ip addr add " + net + std::to_string(host) + "/24 dev " + b);
    }
    return ok;
}

// Eight hex digits, as the store's dword values are written: 100 becomes dword:00000064.
std::string hex_dword(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", v);
    return text;
}

// A file that cannot be opened gives an empty string, so polling a log that is not there yet just
// finds nothing.
std::string read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Put together in host order and returned in network order, ready for sin_addr: network 2, host 3
// is 10.0.2.3. Host 255 is the broadcast address of the /24 network.
uint32_t ip_of(uint32_t network, uint32_t host) {
    return htonl(0x0A000000u | network << 8 | host);
}

// A shared socket sets SO_REUSEADDR before bind, so that several stations can listen on the same
// broadcast address. A failed bind marks the test as failed but still returns the descriptor,
// which the caller owns.
int udp_socket(uint32_t ip, uint16_t port, bool shared) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (shared)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        ADD_FAILURE() << "cannot bind a station socket: " << std::strerror(errno);
    return fd;
}

} // namespace

bool inside_netns() {
    if (std::getenv(kNetnsVar) == nullptr)
        return false;
    // The networks are set up once per process, at the first call. If that fails, each test
    // calling this records a failure, and the result is still true because the process is in its
    // namespace.
    static const bool ready = setup_networks();
    EXPECT_TRUE(ready) << "cannot set up the test networks";
    return true;
}

bool rerun_in_netns() {
    // A trial run first: where namespaces cannot be created the result is false and nothing is
    // recorded as failed, which leaves the decision to the caller. The -r option maps the user to
    // root inside, which the ip commands of setup_networks need.
    if (std::system("unshare -rn true > /dev/null 2>&1") != 0)
        return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char self[4096];
    // readlink does not terminate the text, so one octet is kept free for the zero added below.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    // The filter names just the current test, so the child runs this one test with the variable
    // set and gets true from inside_netns.
    const std::string command = std::string(kNetnsVar) + "=1 unshare -rn " + self +
                                " --gtest_filter=" + info->test_suite_name() + "." + info->name();
    const int rc = std::system(command.c_str());
    // A child killed by a signal has no exit status, so WIFEXITED is checked first. The result is
    // true even after a failure, since the test did run and the failure is recorded here.
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << "the test failed in its namespace";
    return true;
}

// Each network has a UDP port of its own: 47808 for network 1, 47809 for 2, 47810 for 3.
uint16_t udp_of(uint32_t network) {
    return static_cast<uint16_t>(47807 + network);
}

Octets cat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Four octets of IPv4 address, then the UDP port with its high octet first. Network 2, host 2
// gives 0A 00 02 02 BA C1.
Octets mac_of(uint32_t network, uint32_t host) {
    const uint16_t udp = udp_of(network);
    return {10,
            0,
            static_cast<uint8_t>(network),
            static_cast<uint8_t>(host),
            static_cast<uint8_t>(udp >> 8),
            static_cast<uint8_t>(udp)};
}

std::string store_body(const std::vector<PortSpec>& ports,
                       const std::vector<std::pair<std::string, uint32_t>>& nl_values) {
    std::ostringstream s;
    // The bracket is left open on purpose of the section names below: each use appends its subkey
    // and then closes it.
    const std::string nl = std::string("[") + kParameters + "\\Nl";
    s << nl << "]\n";
    for (const auto& [name, value] : nl_values)
        s << "\"" << name << "\"=" << hex_dword(value) << "\n";
    s << "\n" << nl << "\\Port_Table]\n\"Num_Entries\"=" << hex_dword(ports.size()) << "\n\n";
    for (size_t i = 0; i < ports.size(); ++i) {
        const PortSpec& p = ports[i];
        const std::string entry = nl + "\\Port_Table\\Entry" + std::to_string(i);
        s << entry << "]\n"
          << "\"Port\"=" << hex_dword(p.id) << "\n"
          << "\"Dnet\"=" << hex_dword(p.dnet) << "\n"
          << "\"Type\"=dword:00000000\n\"Protocol\"=dword:00000001\n"
          << "\"Nic\"=\"10.0." << p.network << ".1\"\n"
          << "\"Secondary_Info\"=\"/UDP:" << udp_of(p.network) << "\"\n"
          << "\"Connected\"=" << hex_dword(p.connected) << "\n\n"
          << entry << "\\Bip]\n\"This_Subnet_Mask\"=\"255.255.255.0\"\n\n";
    }
    return s.str();
}

// ---- Stack ------------------------------------------------------------------

Stack::Stack(const std::string& body) {
    // The store has to be written before the layer is initialised from it, and the pool and the
    // receiver are in place before the worker starts.
    plxtest::write_store(env_.registry(), env_.file("pelorix.log"), body);
    EXPECT_TRUE(OSAInit());
    EXPECT_TRUE(PDUFirstInit(kPduCount, kPduSize));
    NlSetApduReceiver(receive, this);
    worker_ = std::thread([this] { run(); });
    // NlInit runs on the worker, like the other calls that drive the layer. on_worker waits for
    // the job, so init_status_ is settled when the constructor returns.
    on_worker([this] {
        uint32_t room = 0;
        init_status_ = NlInit(wake, &timers_, -1, &room);
    });
}

Stack::~Stack() {
    // Closing first ends the worker and the layer, which still use the PDU pool and the OSA
    // services released below.
    close();
    PDUClose();
    OSAClose();
}

void Stack::close() {
    if (closed_)
        return;
    // Set before the closing job is queued, so that the worker does not call NlProcess on a closed
    // layer after running it.
    closed_ = true;
    on_worker([this] {
        // The layer is closed only if it came up; the timer queue is cancelled in both cases.
        if (init_status_ == 0)
            NlClose();
        UtilCancelTimerQueue(&timers_);
    });
    {
        std::lock_guard<std::mutex> hold(g_wake_lock);
        // Comes after the closing job has finished, since a stopped worker runs no more jobs.
        stop_ = true;
        g_woken = true;
    }
    g_wake.notify_all();
    worker_.join();
    // Counted once the worker has ended, when no job can still give back a PDU, and before the
    // destructor closes the pool.
    pdus_balanced_ = PDUGetFreeCount() == PDUGetCount();
}

void Stack::wake() {
    {
        // The flag is set under the lock, so a wake that comes while the worker is busy is kept
        // and ends its next wait at once.
        std::lock_guard<std::mutex> hold(g_wake_lock);
        g_woken = true;
    }
    g_wake.notify_all();
}

void Stack::run() {
    for (;;) {
        std::vector<std::function<void()>> jobs;
        {
            std::unique_lock<std::mutex> hold(g_wake_lock);
            // Waits at most 10 ms, so received frames and timers are looked after even when nobody
            // calls wake.
            g_wake.wait_for(hold, std::chrono::milliseconds(10), [] { return g_woken; });
            g_woken = false;
            // This is the one place that holds both locks, g_wake_lock first. on_worker lets go of
            // lock_ before it calls wake, which keeps the order from being reversed.
            std::lock_guard<std::mutex> mine(lock_);
            // Swapping the jobs out lets them run without a lock held, so a job can lead to
            // receive, which takes lock_ itself.
            jobs.swap(jobs_);
            if (stop_ && jobs.empty())
                return;
        }
        for (auto& job : jobs)
            job();
        if (init_status_ == 0 && !closed_) {
            NlProcess();
            UtilProceedTimerQueue(&timers_);
        }
    }
}

// Runs f on the worker and returns when it is done, so f may refer to the caller's locals. It must
// not be called from the worker, which would wait for itself, nor after close, when no thread is
// left to run the job.
void Stack::on_worker(const std::function<void()>& f) {
    std::mutex done_lock;
    std::condition_variable done_cv;
    bool done = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back([&] {
            f();
            // The lock is held through the notification: the condition variable lives on the
            // caller's stack, and the caller cannot return and destroy it before the lock is
            // released.
            std::lock_guard<std::mutex> d(done_lock);
            done = true;
            done_cv.notify_all();
        });
    }
    wake();
    std::unique_lock<std::mutex> d(done_lock);
    done_cv.wait(d, [&] { return done; });
}

uint32_t Stack::open_port(uint32_t id, NL_PORT** port) {
    uint32_t st = 0;
    on_worker([&] {
        NADDRESS own{};
        uint32_t max_apdu = 0;
        uint32_t room = 0;
        st = NlOpenPort(id, port, &own, &max_apdu, &room);
    });
    return st;
}

uint32_t Stack::transmit(NL_PORT* port, const NADDRESS& source, const NADDRESS& dest,
                         const Octets& apdu, uint8_t priority) {
    uint32_t st = 0;
    on_worker([&] {
        // The APDU has to fit the 64 octets asked for; its size is not checked here.
        PDU_HANDLE pdu = PDUAlloc(64);
        PDUSetDataSize(pdu, static_cast<uint32_t>(apdu.size()));
        std::memcpy(PDUGetDataPtr(pdu), apdu.data(), apdu.size());
        NL_DATA_UNIT u{};
        u.port = port;
        u.source = source;
        u.destination = dest;
        u.pdu = pdu;
        u.priority = priority;
        st = NlTransmit(&u);
        // A refused unit leaves the PDU with the caller, so it is given back here. Otherwise each
        // refusal would show up as an unbalanced pool in close.
        if (st != 0)
            PDUDereference(pdu);
    });
    return st;
}

void Stack::receive(const NL_DATA_UNIT* unit, void* context) {
    auto* self = static_cast<Stack*>(context);
    Delivered d{NlGetPortId(unit->port), unit->source,         unit->destination,
                unit->priority,          unit->expectingReply, {}};
    const uint8_t* data = PDUGetDataPtr(unit->pdu);
    // The octets are copied before the reference is given up, since the PDU may be reused
    // afterwards. The lock is needed only for the list, which the test thread reads.
    d.apdu.assign(data, data + PDUGetDataSize(unit->pdu));
    PDUDereference(unit->pdu);
    std::lock_guard<std::mutex> hold(self->lock_);
    self->delivered_.push_back(d);
}

std::vector<Delivered> Stack::delivered() {
    // Returns a copy, so the test can look through it while the worker goes on adding deliveries.
    std::lock_guard<std::mutex> hold(lock_);
    return delivered_;
}

bool Stack::wait_delivered(size_t count) {
    return plxtest::wait_until([&] { return delivered().size() >= count; });
}

uint32_t Stack::drops(uint32_t reason) {
    uint32_t n = 0;
    // The counter is read on the worker, between two runs of NlProcess, and so needs no lock.
    on_worker([&] { n = NlGetDropCount(reason); });
    return n;
}

std::string Stack::log() const {
    return read_file(env_.file("pelorix.log"));
}
std::string Stack::registry() const {
    return read_file(env_.registry());
}

// ---- Station ------------------------------------------------------------------

Station::Station(uint32_t network, uint32_t host) : network_(network), host_(host) {
    // On Linux a socket bound to a host address does not receive broadcasts, so a second one is
    // bound to the network's broadcast address. Only that one is shared.
    unicast_ = udp_socket(ip_of(network, host), udp_of(network), false);
    broadcast_ = udp_socket(ip_of(network, 255), udp_of(network), true);
}

Station::~Station() {
    ::close(unicast_);
    ::close(broadcast_);
}

void Station::send(uint8_t function, uint32_t ip, const Octets& npdu) {
    // The length counts the four header octets too: an NPDU of 4 octets goes out as 81, function,
    // 00 08 and then the NPDU. Sending always uses the unicast socket, so the receiver sees the
    // station's own address as the source.
    Octets frame = {kBvllType, function, static_cast<uint8_t>((npdu.size() + 4) >> 8),
                    static_cast<uint8_t>(npdu.size() + 4)};
    frame.insert(frame.end(), npdu.begin(), npdu.end());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ip;
    to.sin_port = htons(udp_of(network_));
    ASSERT_EQ(sendto(unicast_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to),
              static_cast<ssize_t>(frame.size()));
}

void Station::send_to_router(const Octets& npdu, uint8_t function) {
    send(function, ip_of(network_, 1), npdu);
}
void Station::broadcast(const Octets& npdu) {
    send(0x0B, ip_of(network_, 255), npdu);
}

std::optional<Frame> Station::receive(int ms) {
    // The end is fixed once, so frames that are skipped do not prolong the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fds[2] = {{unicast_, POLLIN, 0}, {broadcast_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0)
            continue;
        // The unicast socket is looked at first. Only one frame is taken per call; one waiting on
        // the other socket stays there for the next.
        for (const pollfd& p : fds) {
            if ((p.revents & POLLIN) == 0)
                continue;
            uint8_t buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(p.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Our own broadcasts come back too.
            if (n < 4 || buf[0] != kBvllType || from.sin_addr.s_addr == ip_of(network_, host_))
                continue;
            // The header is cut off without comparing its length field with the octets received;
            // the function octet and the sender's address are kept for the checks.
            return Frame{buf[1], from, Octets(buf + 4, buf + n)};
        }
    }
}

bool Station::quiet(int ms) {
    // A frame that arrives ends the wait early and is consumed, so a later expectation will not
    // find it.
    return !receive(ms).has_value();
}

void Station::drain(int ms) {
    // Each frame starts the time anew: this returns after ms milliseconds without a frame, and so
    // takes at least that long.
    while (receive(ms)) {
    }
}

} // namespace nltest
