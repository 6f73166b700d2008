// A driver plug-in for brxhost that runs the configuration console: its cold
// start installs the console with pages that report their destruction and
// jobs that run on real threads until stopped, starts the manager and both
// jobs; its end operation stops the manager. The console's login reports
// its opening in the host's error log, and so do its message boxes and the
// pages when they show. Its trace goes to standard output.
//
// The passwords in DMQ_TEST_PASSWORDS (blank-separated) are typed into the
// real login dialogs, one per opening, and OK is clicked; the message boxes
// are answered with OK, as a user answers them.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>
#include <thread>

#include "BacGeneral.h"
#include "ConfigConsole.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "brx_host.h"
#include "plx_prompt_qt.h"
#include "plx_qt_events.h"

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
        BrxErr(0, "page-shown:%s", DmqConsoleTabInfoOf(Tab()).text);
    }
};

// How long an answerer waits for its dialog.
constexpr auto kAnswerBound = std::chrono::seconds(30);

std::deque<std::string> ScriptedPasswords() {
    std::deque<std::string> passwords;
    if (const char* list = std::getenv("DMQ_TEST_PASSWORDS")) {
        std::istringstream words(list);
        for (std::string word; words >> word;) {
            passwords.push_back(word);
        }
    }
    return passwords;
}

// Types the password into the open login dialog and clicks its OK.
void AnswerLogin(QWidget& dialog, const std::string& password) {
    auto field = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
    auto buttons = dialog.findChild<QDialogButtonBox*>();
    if (field != nullptr && buttons != nullptr) {
        field->setText(QString::fromStdString(password));
        buttons->button(QDialogButtonBox::Ok)->click();
    }
}

// The desktop's message boxes, each reported in the host's error log and
// answered with OK.
class AnsweredMessageBox : public plxprompt::MessageBox {
public:
    plxprompt::Answer Ask(const std::string& text, const std::string& caption,
                          plxprompt::Buttons buttons, plxprompt::Icon icon) override {
        BrxErr(0, "box:%s", text.c_str());
        auto answerer = plxtest::answer_modals(
            [](QWidget& modal) {
                auto box = qobject_cast<QMessageBox*>(&modal);
                if (QAbstractButton* ok = box ? box->button(QMessageBox::Ok) : nullptr) {
                    ok->click();
                }
            },
            kAnswerBound);
        return desktop_.Ask(text, caption, buttons, icon);
    }

private:
    plxprompt::QtMessageBox desktop_;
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
        services.messages = std::make_shared<AnsweredMessageBox>();
        auto ask = services.askLogin;
        auto passwords = std::make_shared<std::deque<std::string>>(ScriptedPasswords());
        services.askLogin = [ask, passwords](QWidget* parent, const std::string& user) {
            BrxErr(0, "login-open:%s", user.c_str());
            std::unique_ptr<QTimer> answerer;
            if (!passwords->empty()) {
                answerer =
                    plxtest::answer_modals([password = passwords->front()](
                                               QWidget& dialog) { AnswerLogin(dialog, password); },
                                           kAnswerBound);
                passwords->pop_front();
            }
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
