// A small service on the runtime, driven by the tests as a real process.
// Settings come from the environment, so the service control can start it
// as it starts pelorix:
//   STANDIN_EXIT=<code>         exit code reported when stopped (default 0)
//   STANDIN_FAIL=<code>         report stopped with this code instead of running
//   STANDIN_START_DELAY_MS=<n>  stay start pending this long
//   STANDIN_STOP_DELAY_MS=<n>   stay stop pending this long
// The worker counts its rounds in <run directory>/standin.count.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "plx_service.h"

namespace {

using plxsvc::State;

struct Standin {
    plxsvc::Runtime runtime;
    plxsvc::PauseGate gate;
    std::atomic<bool> stop{false};
    int count_fd = -1;
};

uint32_t setting(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 0;
}

void on_control(plxsvc::Control control, void* context) {
    auto* s = static_cast<Standin*>(context);
    switch (control) {
    case plxsvc::Control::Stop:
        s->runtime.Report(State::StopPending, 0, 3000);
        s->stop = true;
        s->gate.Release();
        break;
    case plxsvc::Control::Pause:
        s->gate.Pause();
        s->runtime.Report(State::Paused, 0, 0);
        break;
    case plxsvc::Control::Continue:
        s->gate.Resume();
        s->runtime.Report(State::Running, 0, 0);
        break;
    }
}

void work(Standin* s) {
    unsigned long rounds = 0;
    while (!s->stop && s->gate.Pass()) {
        char text[32];
        int n = std::snprintf(text, sizeof text, "%020lu\n", ++rounds);
        if (pwrite(s->count_fd, text, static_cast<size_t>(n), 0) != n)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void pause_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int main() {
    Standin s;
    if (!s.runtime.Open(on_control, &s)) {
        std::perror("service_standin: cannot open the service runtime");
        return plxsvc::ProcessExitStatus(plxsvc::kErrorNoSystemResources);
    }
    s.runtime.Report(State::StartPending, 0, 3000);
    uint32_t fail = setting("STANDIN_FAIL");
    std::string count_file = plxsvc::RunDirectory() + "/standin.count";
    s.count_fd = open(count_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fail == 0 && s.count_fd < 0)
        fail = plxsvc::kErrorNoSystemResources;
    if (fail != 0) {
        s.runtime.Report(State::Stopped, fail, 0);
        s.runtime.Close();
        return plxsvc::ProcessExitStatus(fail);
    }
    pause_ms(setting("STANDIN_START_DELAY_MS"));
    std::thread worker(work, &s);
    s.runtime.Report(State::Running, 0, 0);
    std::printf("service_standin: running\n");
    std::fflush(stdout);
    worker.join();
    pause_ms(setting("STANDIN_STOP_DELAY_MS"));
    uint32_t exit_code = setting("STANDIN_EXIT");
    s.runtime.Report(State::Stopped, exit_code, 0);
    s.runtime.Close();
    close(s.count_fd);
    return plxsvc::ProcessExitStatus(exit_code);
}
