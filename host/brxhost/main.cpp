// brxhost: a supervisory host of its own that loads a driver plug-in, keeps
// the tag database, queues, alerts and history the plug-in uses, and drives
// the plug-in from scripted commands. The main thread runs the functions
// queued with BrxRunOnMainThread; a second thread reads the commands.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "brx_sim.h"
#include "command_source.h"
#include "config_file.h"
#include "host_commands.h"
#include "options.h"
#include "plugin.h"
#include "plx_standard_options.h"

namespace {

constexpr int kBadOptions = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "brxhost: %s\n", message.c_str());
    return kBadOptions;
}

// Working folder, users file, pid mode and configuration; false after a message.
bool set_up_host(const HostOptions& o, std::string* error) {
    std::error_code ec;
    if (!o.workdir.empty() && ::chdir(o.workdir.c_str()) != 0) {
        *error = "cannot enter the working folder " + o.workdir;
        return false;
    }
    BrxSimSetWorkDir(std::filesystem::current_path(ec).c_str());
    if (!o.users.empty())
        BrxSimSetUsersFile(std::filesystem::absolute(o.users, ec).c_str());
    BrxSimSetForeignPid(o.foreignPid ? 1 : 0);
    if (!o.config.empty() && !load_config(o.config, error))
        return false;
    return !o.alarmEx || load_alarm_ex(error);
}

// A stop signal still ends the plug-in: the signals are taken by a thread of
// their own, which calls EndXdi once the running command has ended.
void end_on_signal(const sigset_t& stops, HostCommands& commands) {
    std::thread([stops, &commands] {
        int sig = 0;
        if (sigwait(&stops, &sig) != 0)
            return;
        commands.end_plugin();
        std::fprintf(stderr, "brxhost: ended by signal %d\n", sig);
        std::_Exit(1);
    }).detach();
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = plxcli::AnswerHelpOrVersion(argc, argv, {"brxhost", kBrxhostUsage}))
        return *answered;
    auto options = parse_options(argc, argv);
    if (!options)
        return kBadOptions;
    const HostOptions& o = *options;
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::string error;
    auto plugin = Plugin::load(o.plugin, o.driver, &error);
    if (!plugin || !set_up_host(o, &error))
        return fail(error);
    uint8_t client = BRX_NO_CLIENT;
    if (BrxMkClient("brxhost", 1, 0, &client) != BRX_OK)
        return fail("cannot create the host's own client");

    HostCommands commands(*plugin, o, client);
    end_on_signal(stops, commands);
    std::atomic<bool> all_ok{true};
    CommandHandler handle = [&](const std::string& line, bool* stop) {
        HostCommands::Answer a = commands.run(line);
        if (!a.ok)
            all_ok = false;
        *stop = a.quit;
        return a.text;
    };
    std::thread script([&] {
        std::string problem;
        bool read = o.socket.empty() ? run_script(o.script, o.reply, handle, &problem)
                                     : run_socket(o.socket, handle, &problem);
        if (!read) {
            std::fprintf(stderr, "brxhost: %s\n", problem.c_str());
            all_ok = false;
        }
        commands.end_plugin();
        BrxSimStopMainThread();
    });
    BrxSimRunMainThread();
    script.join();
    return all_ok ? 0 : 1;
}
