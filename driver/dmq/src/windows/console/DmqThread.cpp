#include "DmqThread.h"

#include <QApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "AllPropPages.h"
#include "BacGeneral.h"
#include "DmqConsole.h"
#include "DmqManager.h"
#include "PleaseWaitDlg.h"
#include "console_factory.h"

struct CDmqThread::State {
    std::mutex lock;
    std::condition_variable changed;
    bool ready = false;         // auto-reset: Start consumes it
    bool ended = false;         // console and loop over
    bool loopStarted = false;   // the host ran the queued loop
    bool cancelled = false;     // Start gave up on the queued loop
    bool shutdownAsked = false; // the console's Shutdown ran (GUI thread)
    int baseLoopLevel = 0;      // the event loop the console's handlers start from
    QObject* context = nullptr; // lives on the GUI thread while the console does
    std::unique_ptr<IDmqConsole> console;

    void Signal(bool State::*flag) {
        std::lock_guard guard(lock);
        this->*flag = true;
        changed.notify_all();
    }
    bool Wait(bool State::*flag, uint32_t timeoutMs, bool reset) {
        std::unique_lock guard(lock);
        bool ok = changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                   [&] { return this->*flag; });
        if (ok && reset) {
            this->*flag = false;
        }
        return ok;
    }
};

namespace {

using State = CDmqThread::State;

void Log(const char* text) {
    CBacGeneral::GetInstance()->LogInf(text);
}

void LoadSettings() {
    DmqManager.Lock();
    loadAllProps(DmqIniPath().c_str(), allPropPages);
    DmqManager.Unlock();
}

// Runs on the GUI thread once the console reported its end: the console is
// destroyed only here, after the handler that ended it has returned.
void TearDown(const std::shared_ptr<State>& state, bool quitLoop) {
    QObject* context = nullptr;
    std::unique_ptr<IDmqConsole> console;
    {
        std::lock_guard guard(state->lock);
        context = state->context;
        state->context = nullptr;
        console = std::move(state->console);
    }
    console.reset();
    delete context; // drops queued requests, which free what they own
    SetConsoleEnding(false);
    if (quitLoop) {
        QCoreApplication::quit();
    } else {
        state->Signal(&State::ended);
    }
}

// How often a deferred end looks whether the nested loops have unwound.
constexpr int kUnwindPollMs = 10;

// On the GUI thread: ends the console once no handler runs below us.
void ShutdownWhenUnwound(const std::weak_ptr<State>& weak) {
    auto state = weak.lock();
    if (!state) {
        return;
    }
    QObject* context = nullptr;
    IDmqConsole* console = nullptr;
    {
        std::lock_guard guard(state->lock);
        context = state->context;
        console = state->console.get();
    }
    if (console == nullptr || state->shutdownAsked) {
        return;
    }
    SetConsoleEnding(true);
    if (InNestedEventLoop(state->baseLoopLevel)) {
        CloseModalWidgets();
        QTimer::singleShot(kUnwindPollMs, context, [weak] { ShutdownWhenUnwound(weak); });
        return;
    }
    state->shutdownAsked = true;
    console->Shutdown();
}

// On the GUI thread: loads dmq.ini, creates the console and signals ready.
// The console's handlers start from the loop that runs this call, or from
// the console's own loop (the first level) when that is yet to start.
void CreateConsole(const std::shared_ptr<State>& state, bool ownLoop) {
    LoadSettings();
    const int baseLoopLevel = ownLoop ? 1 : QThread::currentThread()->loopLevel();
    auto context = new QObject;
    std::weak_ptr<State> weak = state;
    auto ended = [weak, context, ownLoop] {
        QMetaObject::invokeMethod(
            context,
            [weak, ownLoop] {
                if (auto s = weak.lock()) {
                    TearDown(s, ownLoop);
                }
            },
            Qt::QueuedConnection);
    };
    std::unique_ptr<IDmqConsole> console = CreateDmqConsole(ended);
    {
        std::lock_guard guard(state->lock);
        state->context = context;
        state->console = std::move(console);
        state->baseLoopLevel = baseLoopLevel;
    }
    state->Signal(&State::ready);
}

bool ConsolePresent(State& state) {
    std::lock_guard guard(state.lock);
    return state.console != nullptr;
}

// Queued to the host's main thread when the process has no QApplication:
// runs a GUI loop there until the console has ended.
void RunLoop(void* raw) {
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(raw));
    std::shared_ptr<State> state = *holder;
    {
        std::lock_guard guard(state->lock);
        if (state->cancelled) {
            return;
        }
        state->loopStarted = true;
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "dmq";
    static char* argv[] = {name, nullptr};
    {
        QApplication app(argc, argv);
        // The console lives hidden between its windows: the close of the
        // last of them (the login, a message box) must not end its loop.
        QApplication::setQuitOnLastWindowClosed(false);
        CreateConsole(state, true);
        // Only the console's end leaves the loop; its widgets are destroyed
        // here, on their own thread, before the application.
        while (ConsolePresent(*state)) {
            QApplication::exec();
        }
    }
    state->Signal(&State::ended);
}

} // namespace

CDmqThread::CDmqThread() : state_(std::make_shared<State>()) {}

CDmqThread::~CDmqThread() = default;

void CDmqThread::Start(uint32_t timeoutMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        CreateConsole(state_, false);
    } else if (app != nullptr) {
        QMetaObject::invokeMethod(
            app, [state = state_] { CreateConsole(state, false); }, Qt::QueuedConnection);
    } else {
        auto holder = new std::shared_ptr<State>(state_);
        if (BrxRunOnMainThread(RunLoop, holder) != BRX_OK) {
            delete holder;
            std::lock_guard guard(state_->lock);
            state_->cancelled = true;
        }
    }
    if (state_->Wait(&State::ready, timeoutMs, true)) {
        return;
    }
    std::lock_guard guard(state_->lock);
    if (app != nullptr || state_->loopStarted) {
        return;
    }
    // Nothing ran the loop: the console cannot exist in this process, but
    // the plug-in still needs its control tags resolved.
    state_->cancelled = true;
    state_->ended = true;
    LoadSettings();
    ApplyAllPages();
    Log("Driver management: the configuration console is not available in this process");
}

bool CDmqThread::Post(std::function<void(IDmqConsole&)> request) {
    std::lock_guard guard(state_->lock);
    if (state_->context == nullptr) {
        return false;
    }
    std::weak_ptr<State> weak = state_;
    QMetaObject::invokeMethod(
        state_->context,
        [weak, request = std::move(request)] {
            auto state = weak.lock();
            IDmqConsole* console = state ? state->console.get() : nullptr;
            if (console != nullptr) {
                request(*console);
            }
        },
        Qt::QueuedConnection);
    return true;
}

void CDmqThread::PostShutdown() {
    std::lock_guard guard(state_->lock);
    if (state_->context != nullptr) {
        std::weak_ptr<State> weak = state_;
        QMetaObject::invokeMethod(
            state_->context, [weak] { ShutdownWhenUnwound(weak); }, Qt::QueuedConnection);
    }
}

bool CDmqThread::Send(std::function<void(IDmqConsole&)> request, uint32_t timeoutMs) {
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    bool posted = Post([done, request = std::move(request)](IDmqConsole& console) {
        request(console);
        std::lock_guard guard(done->lock);
        done->done = true;
        done->changed.notify_all();
    });
    if (!posted) {
        return false;
    }
    std::unique_lock guard(done->lock);
    return done->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return done->done; });
}

bool CDmqThread::WaitEnded(uint32_t timeoutMs) {
    return state_->Wait(&State::ended, timeoutMs, false);
}
