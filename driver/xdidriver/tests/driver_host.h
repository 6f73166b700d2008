// The plug-in against the real stack, inside a network namespace of each
// test's own (10.1.0.0/24 on a veth pair): the device side's service at
// 10.1.0.1 (B/IP network 1 and virtual network 5) with the test device 1 of
// the server library, and the gateway's virtual devices on network 5 when a
// test asks; the host side's service at 10.1.0.2, used by brxhost and the
// plug-in it loads from a scratch working folder.
#pragma once

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client_network.h"
#include "plx_netns.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace xditest {

inline constexpr uint32_t kDevice = 1;

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A configuration or script file of scenarios/.
inline std::string scenario(const std::string& name) {
    return plxtest::slurp(std::string(XDI_SCENARIO_DIR) + "/" + name);
}

// The plug-in copied where brxhost takes it: only its owner may write it.
inline std::string install_plugin(const plxtest::TempDir& dir) {
    const std::string path = dir.file("xdidriver.so");
    std::filesystem::copy_file(plxtest::build_dir() / "bin" / "xdidriver.so", path,
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0700);
    return path;
}

class DriverHost : public ::testing::Test {
protected:
    void start_host_side() { ASSERT_TRUE(host_side_.start()) << host_side_.log(); }

    void start_device() {
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        device_ = device_side_.run({brxtest::program("xdidriver_test_device")}, "Device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
    }

    // count virtual devices on network 5 from instance 5001 (device side started).
    void start_gateway(int count) {
        gateway_ = device_side_.run({brxtest::program("brxlink_test_gateway"),
                                     std::to_string(count), std::to_string(brxtest::kFirstVirtual)},
                                    "Gateway: serves");
        ASSERT_NE(gateway_, nullptr) << device_side_.log();
    }

    void stop_device() {
        if (device_ != nullptr) {
            ::kill(device_->pid(), SIGTERM);
            device_->wait_exit();
            device_.reset();
        }
    }

    std::string file(const std::string& name) const { return work_.file(name); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary | std::ios::trunc) << text;
    }
    std::string read(const std::string& name) const { return plxtest::slurp(file(name)); }

    // Runs brxhost on the configuration lines and the script; the exit code,
    // -1 when it did not end within the limit.
    int run_host(const std::string& config, const std::string& script,
                 const std::vector<std::string>& extra = {}) {
        if (!std::filesystem::exists(file("XDIBCN01.INT")))
            write("XDIBCN01.INT", "WHOISTIMEOUT 1\n");
        write("host.cfg", config);
        write("script.txt", script);
        std::string cmd = (plxtest::build_dir() / "bin" / "brxhost").string() + " --workdir " +
                          work_.path().string() + " --plugin " + install_plugin(work_) +
                          " --config " + file("host.cfg") + " --script " + file("script.txt") +
                          " --reply " + file("replies.txt");
        for (const auto& e : extra)
            cmd += " " + e;
        cmd += " > " + file("trace.txt") + " 2> " + file("stderr.txt");
        host_side_.env.use();
        plxtest::ChildProcess p({"/bin/sh", "-c", cmd});
        return p.wait_exit(std::chrono::seconds(90));
    }

    // Runs brxhost on its command socket, so that a test can act between
    // commands (stop a device, wait for the plug-in's threads).
    void start_live_host(const std::string& config, const std::vector<std::string>& extra = {}) {
        if (!std::filesystem::exists(file("XDIBCN01.INT")))
            write("XDIBCN01.INT", "WHOISTIMEOUT 1\n");
        write("host.cfg", config);
        const std::string socket = file("host.sock");
        std::string cmd = "exec " + (plxtest::build_dir() / "bin" / "brxhost").string() +
                          " --workdir " + work_.path().string() + " --plugin " +
                          install_plugin(work_) + " --config " + file("host.cfg") + " --socket " +
                          socket;
        for (const auto& e : extra)
            cmd += " " + e;
        cmd += " > " + file("trace.txt") + " 2> " + file("stderr.txt");
        host_side_.env.use();
        live_ =
            std::make_unique<plxtest::ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", cmd});
        ASSERT_TRUE(plxtest::wait_until([&] { return std::filesystem::exists(socket); },
                                        std::chrono::seconds(20)));
        live_fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        socket.copy(addr.sun_path, sizeof addr.sun_path - 1);
        ASSERT_EQ(::connect(live_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        timeval limit{90, 0};
        ::setsockopt(live_fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    // One command and its answer: the first line, and for "OK N" of a list
    // command the N lines after it.
    std::string command(const std::string& line, bool list = false) {
        const std::string sent = line + "\n";
        if (::send(live_fd_, sent.data(), sent.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(sent.size()))
            return "";
        std::string answer = next_line();
        if (list && answer.rfind("OK ", 0) == 0)
            for (int n = std::atoi(answer.c_str() + 3); n > 0; --n)
                answer += "\n" + next_line();
        return answer;
    }
    // Ends the commands and waits for brxhost; its exit code.
    int end_live_host() {
        command("quit");
        ::close(live_fd_);
        live_fd_ = -1;
        const int rc = live_->wait_exit(std::chrono::seconds(60));
        live_.reset();
        return rc;
    }
    void TearDown() override {
        if (live_fd_ >= 0)
            ::close(live_fd_);
        if (live_ != nullptr) {
            ::kill(live_->pid(), SIGTERM);
            live_->wait_exit(std::chrono::seconds(60));
        }
    }

    std::vector<std::string> replies() const { return lines_of(read("replies.txt")); }
    // The host error log's texts, without their time and code columns.
    std::vector<std::string> errlog() const {
        std::vector<std::string> texts;
        for (const std::string& line : lines_of(read("host-error.log"))) {
            const size_t tab = line.find('\t', line.find('\t') + 1);
            texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return texts;
    }
    std::string host_stderr() const { return read("stderr.txt"); }
    std::string driver_log() const { return read("BACnet.log"); }
    std::string device_log() const { return device_side_.log(); }

    plxtest::TempDir work_;
    brxtest::Side device_side_{brxtest::kDeviceSideIp, true};
    brxtest::Side host_side_{brxtest::kClientSideIp, false};
    std::unique_ptr<plxtest::ChildProcess> device_;
    std::unique_ptr<plxtest::ChildProcess> gateway_;
    std::unique_ptr<plxtest::ChildProcess> live_;
    int live_fd_ = -1;

private:
    std::string next_line() {
        std::string line;
        char c = 0;
        while (::recv(live_fd_, &c, 1, 0) == 1 && c != '\n')
            line += c;
        return line;
    }
};

// How often needle occurs in text.
inline size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace xditest

// The first line of every test of a DriverHost fixture: the test runs again
// inside a network namespace of its own.
#define XDI_IN_OWN_NETWORK()                                                                       \
    RUN_INSIDE_NAMESPACE();                                                                        \
    if (HasFatalFailure())                                                                         \
    return
