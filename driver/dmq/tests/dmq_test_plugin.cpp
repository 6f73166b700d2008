// A driver plug-in for brxhost that starts the driver management in its cold
// start and stops it in its end operation, with a stub console that reports
// on which thread it lives. Its trace goes to standard output.
#include <cstdio>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

#include "DmqConsole.h"
#include "DmqManager.h"
#include "brx_host.h"

namespace {

bool OnMainThread() {
    return syscall(SYS_gettid) == getpid();
}

class TraceConsole : public IDmqConsole {
public:
    explicit TraceConsole(std::function<void()> ended) : ended_(std::move(ended)) {
        std::printf("console created main=%d\n", OnMainThread() ? 1 : 0);
        std::fflush(stdout);
    }
    ~TraceConsole() override {
        std::printf("console destroyed main=%d\n", OnMainThread() ? 1 : 0);
        std::fflush(stdout);
    }
    void Shutdown() override { ended_(); }
    void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>) override {}
    void StartBackup() override {
        std::printf("backup main=%d\n", OnMainThread() ? 1 : 0);
        std::fflush(stdout);
    }
    void TrayRequest(uint32_t) override {}

private:
    std::function<void()> ended_;
};

CTagList g_tags;

} // namespace

extern "C" __attribute__((visibility("default"))) int XdiMain(XDI_CALL* call) {
    switch (call->operation) {
    case XDI_OP_COLD_START:
        DmqSetConsoleFactory(
            [](std::function<void()> ended) { return std::make_unique<TraceConsole>(ended); });
        DmqManager.Start(1, &g_tags, 10000);
        DmqManager.StartBackup();
        std::printf("started running=%d\n", DmqManager.IsRunning() ? 1 : 0);
        break;
    case XDI_OP_END:
        DmqManager.Stop(5000);
        std::printf("stopped running=%d\n", DmqManager.IsRunning() ? 1 : 0);
        break;
    default:
        break;
    }
    std::fflush(stdout);
    return 0;
}
