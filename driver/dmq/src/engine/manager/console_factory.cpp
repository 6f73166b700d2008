#include "console_factory.h"

#include <mutex>

namespace {

std::mutex g_consoleFactoryLock;
DmqConsoleFactory g_factory;

// A function's own object, so that it exists whenever the library's
// initialisers set it, whatever their order.
DmqConsoleFactory& BuiltInFactory() {
    static DmqConsoleFactory factory;
    return factory;
}

// Until a console is registered: the pages' steps, and an end at once.
class PagesOnlyConsole : public IDmqConsole {
public:
    explicit PagesOnlyConsole(std::function<void()> ended) : ended_(std::move(ended)) {
        ApplyAllPages();
    }
    void Shutdown() override { ended_(); }
    void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE>) override {}
    void StartBackup() override {}
    void TrayRequest(uint32_t) override {}

private:
    std::function<void()> ended_;
};

} // namespace

void DmqSetConsoleFactory(DmqConsoleFactory factory) {
    std::lock_guard guard(g_consoleFactoryLock);
    g_factory = std::move(factory);
}

void SetBuiltInConsoleFactory(DmqConsoleFactory factory) {
    std::lock_guard guard(g_consoleFactoryLock);
    BuiltInFactory() = std::move(factory);
}

std::unique_ptr<IDmqConsole> CreateDmqConsole(std::function<void()> ended) {
    DmqConsoleFactory factory;
    {
        std::lock_guard guard(g_consoleFactoryLock);
        factory = g_factory ? g_factory : BuiltInFactory();
    }
    if (factory) {
        return factory(std::move(ended));
    }
    return std::make_unique<PagesOnlyConsole>(std::move(ended));
}
