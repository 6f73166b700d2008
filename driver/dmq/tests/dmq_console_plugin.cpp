// A driver plug-in for brxhost that runs the configuration console: its cold
// start installs the console with pages that report their destruction and
// jobs that run on real threads until stopped, starts the manager and both
// jobs; its end operation stops the manager. The console's login reports
// its opening in the host's error log. Its trace goes to standard output.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "BacGeneral.h"
#include "ConfigConsole.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "brx_host.h"

namespace {

void Trace(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class TracePage : public CDmqConsolePage {
public:
    TracePage(DmqConsoleTab tab, QWidget* parent) : CDmqConsolePage(tab, parent) {}
    ~TracePage() override {
        Trace(std::string("page destroyed ") + DmqConsoleTabInfoOf(Tab()).text);
    }
    void Gather() override {}
    void Apply() override {}

protected:
    void showEvent(QShowEvent*) override {
        Trace(std::string("page shown ") + DmqConsoleTabInfoOf(Tab()).text);
    }
};

// A job's thread runs until its stop flag is set (at most a minute).
class ThreadJob {
public:
    explicit ThreadJob(const char* name) : name_(name) {}
    ~ThreadJob() { End(); }
    void Begin() {
        if (thread_.joinable()) {
            return;
        }
        thread_ = std::thread([this] {
            running_ = true;
            auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!stop_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            running_ = false;
        });
        Trace(std::string(name_) + " started");
    }
    void End() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
            Trace(std::string(name_) + " joined");
        }
    }
    bool Running() const { return running_ || thread_.joinable(); }

private:
    const char* name_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class Backup : public IDmqBackupJob, ThreadJob {
public:
    Backup() : ThreadJob("backup") {}
    void Start() override { Begin(); }
    // As the backup thread does, the stop is logged when a thread runs.
    void Stop() override {
        if (Running()) {
            CBacGeneral::GetInstance()->LogInf("Backup thread: stopping");
        }
        End();
    }
    bool IsRunning() const override { return Running(); }
};

class History : public IDmqHistoryJob, ThreadJob {
public:
    History() : ThreadJob("history") {}
    void Start(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>) override { Begin(); }
    void Cancel() override { End(); }
    bool IsRunning() const override { return Running(); }
};

CTagList g_tags;
uint8_t g_client = 0;

void InstallConsole() {
    for (int i = 0; i < static_cast<int>(DmqConsoleTab::Count); ++i) {
        auto tab = static_cast<DmqConsoleTab>(i);
        DmqSetConsolePageFactory(
            tab, [tab](QWidget* parent) { return std::make_unique<TracePage>(tab, parent); });
    }
    DmqSetConsoleJobs(std::make_shared<Backup>(), std::make_shared<History>());
    DmqSetConsoleFactory([](std::function<void()> ended) -> std::unique_ptr<IDmqConsole> {
        DmqConsoleServices services = DmqDesktopConsoleServices();
        auto ask = services.askLogin;
        services.askLogin = [ask](QWidget* parent, const std::string& user) {
            BrxErr(0, "login-open:%s", user.c_str());
            return ask(parent, user);
        };
        return std::make_unique<CConfigConsole>(services, std::move(ended));
    });
}

} // namespace

extern "C" __attribute__((visibility("default"))) int XdiMain(XDI_CALL* call) {
    switch (call->operation) {
    case XDI_OP_COLD_START:
        BrxMkClient("dmqconsole", 0, 0, &g_client);
        InstallConsole();
        DmqManager.Start(g_client, &g_tags, 10000);
        DmqManager.StartBackup();
        DmqManager.StartHistoryTransfer(nullptr);
        Trace(std::string("started running=") + (DmqManager.IsRunning() ? "1" : "0"));
        break;
    case XDI_OP_END: {
        DmqManager.Stop(5000);
        auto backup = DmqBackupJob();
        auto history = DmqHistoryJob();
        Trace(std::string("stopped running=") + (DmqManager.IsRunning() ? "1" : "0") + " backup=" +
              (backup->IsRunning() ? "1" : "0") + " history=" + (history->IsRunning() ? "1" : "0"));
        break;
    }
    default:
        break;
    }
    return 0;
}
