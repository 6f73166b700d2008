// Serial lines for the point-to-point tests: pseudo-terminal pairs, a relay
// that joins two of them like a null-modem cable, a scripted Hayes modem on
// the far end of one, and the carrier each device shows to the comm layer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comm_port.h"

namespace ptptest {

// The carrier of each device name; devices not listed have none.
inline std::mutex g_carrierLock;
inline std::map<std::string, bool> g_carrier;

inline void set_carrier(const std::string& device, bool on) {
    std::lock_guard lock(g_carrierLock);
    g_carrier[device] = on;
}

inline BOOLEAN test_line_status(int, const char* device, CommLineStatus* status) {
    std::lock_guard lock(g_carrierLock);
    auto it = g_carrier.find(device);
    status->carrier = it != g_carrier.end() && it->second ? 1 : 0;
    status->errors = 0;
    return TRUE;
}

// A pseudo-terminal pair: the test holds the master, the comm layer opens
// the slave by its name. The slave starts in raw mode so nothing is echoed
// before the comm layer configures it.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        slave_ = ptsname(master_);
        // Kept open so that the master never reads EIO between two opens.
        keep_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        tcgetattr(keep_, &tio);
        cfmakeraw(&tio);
        tcsetattr(keep_, TCSANOW, &tio);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() {
        if (keep_ >= 0)
            close(keep_);
        if (master_ >= 0)
            close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    const std::string& slave() const { return slave_; }

    void write_text(const std::string& text) const {
        size_t done = 0;
        for (int i = 0; i < 200 && done < text.size(); ++i) {
            const ssize_t n = ::write(master_, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Everything that arrives within `ms`, or until `until` holds.
    std::string read_for(int ms, const std::function<bool(const std::string&)>& until = {}) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end && !(until && until(got))) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    int keep_ = -1;
    std::string slave_;
};

// Copies octets between the masters of two pairs while it lives; `filter`
// may change or drop what goes from a to b.
class Relay {
public:
    Relay(const Pty& a, const Pty& b) : a_(a.master()), b_(b.master()) {
        thread_ = std::thread([this] { run(); });
    }
    ~Relay() {
        stop_ = true;
        thread_.join();
    }
    // While false, nothing passes (a cut cable).
    std::atomic<bool> connected{true};

private:
    void pass(int from, int to) {
        char buf[512];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0 || !connected)
            return;
        ssize_t done = 0;
        for (int i = 0; i < 200 && done < n; ++i) {
            const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w > 0)
                done += w;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void run() {
        while (!stop_) {
            pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
            if (poll(p, 2, 20) <= 0)
                continue;
            if ((p[0].revents & POLLIN) != 0)
                pass(a_, b_);
            if ((p[1].revents & POLLIN) != 0)
                pass(b_, a_);
        }
    }
    int a_, b_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A Hayes modem on the master of `line`: answers AT commands, and after
// CONNECT joins the line to `peer` (when given) until hung up. Numbers in
// `answers` get that answer ("CONNECT 9600", "BUSY", "NO CARRIER", or "" for
// none); others get "NO CARRIER".
class ScriptedModem {
public:
    ScriptedModem(const Pty& line, const Pty* peer, std::map<std::string, std::string> answers)
        : line_(line), peer_(peer), answers_(std::move(answers)) {
        set_carrier(line_.slave(), false);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedModem() {
        stop_ = true;
        thread_.join();
        set_carrier(line_.slave(), false);
    }
    std::vector<std::string> commands() {
        std::lock_guard lock(lock_);
        return commands_;
    }
    // Loses the carrier as a modem does when the far end hangs up.
    void drop_carrier() {
        online_ = false;
        set_carrier(line_.slave(), false);
    }

private:
    void answer(const std::string& text) { line_.write_text("\r\n" + text + "\r\n"); }
    void command(const std::string& cmd) {
        {
            std::lock_guard lock(lock_);
            commands_.push_back(cmd);
        }
        if (cmd.rfind("ATD", 0) == 0) {
            auto it = answers_.find(cmd.substr(3));
            const std::string reply = it != answers_.end() ? it->second : "NO CARRIER";
            if (!reply.empty())
                answer(reply);
            if (reply.rfind("CONNECT", 0) == 0) {
                set_carrier(line_.slave(), true);
                online_ = true;
            }
        } else if (cmd.rfind("AT", 0) == 0) {
            if (cmd.rfind("ATH", 0) == 0)
                drop_carrier();
            answer("OK");
        }
    }
    // In data mode octets pass to the peer; "+++" returns to command mode.
    void data(const char* buf, size_t n) {
        const std::string text(buf, n);
        if (text.find("+++") != std::string::npos) {
            online_ = false;
            answer("OK");
            return;
        }
        if (peer_ != nullptr)
            peer_->write_text(text);
    }
    void run() {
        std::string pending;
        while (!stop_) {
            pollfd p[2] = {{line_.master(), POLLIN, 0}, {peer_ ? peer_->master() : -1, POLLIN, 0}};
            if (poll(p, 2, 20) <= 0)
                continue;
            char buf[512];
            if ((p[1].revents & POLLIN) != 0) {
                const ssize_t n = ::read(peer_->master(), buf, sizeof buf);
                if (n > 0 && online_)
                    line_.write_text(std::string(buf, static_cast<size_t>(n)));
            }
            if ((p[0].revents & POLLIN) == 0)
                continue;
            const ssize_t n = ::read(line_.master(), buf, sizeof buf);
            if (n <= 0)
                continue;
            if (online_) {
                data(buf, static_cast<size_t>(n));
                continue;
            }
            pending.append(buf, static_cast<size_t>(n));
            for (size_t cr; (cr = pending.find('\r')) != std::string::npos;) {
                const std::string cmd = pending.substr(0, cr);
                pending.erase(0, cr + 1);
                if (!cmd.empty())
                    command(cmd);
            }
        }
    }

    const Pty& line_;
    const Pty* peer_;
    std::map<std::string, std::string> answers_;
    std::atomic<bool> online_{false};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

} // namespace ptptest
