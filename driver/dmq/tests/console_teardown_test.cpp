// The console's launcher socket, with a client on a thread of its own, and
// its teardown with a backup thread and a history transfer still running.
#include <QFileInfo>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>

#include "AutomaticBackupJob.h"
#include "BacGeneral.h"
#include "DmqConsoleJobs.h"
#include "DmqManager.h"
#include "LauncherSocket.h"
#include "console_fixture.h"
#include "launcher_client.h"
#include "scripted_protocol.h"

namespace {

const std::vector<uint8_t>& kRecord = kLauncherRecordBytes;

// A launcher on a thread of its own.
class Launcher {
public:
    Launcher(const std::string& path, std::vector<uint8_t> bytes)
        : thread_([this, path, bytes] {
              exchange_ = ExchangeWithConsole(path, bytes, 20);
              done_ = true;
          }) {}
    ~Launcher() { thread_.join(); }
    bool done() const { return done_; }
    // Once done:
    bool connected() const { return exchange_.connected; }
    const std::vector<uint8_t>& answer() const { return exchange_.answer; }

private:
    std::atomic<bool> done_{false};
    LauncherExchange exchange_;
    std::thread thread_;
};

using LauncherSocket = ConsoleFixture;

TEST_F(LauncherSocket, TheRecordRunsTheLoginAndIsAnsweredAfterIt) {
    CConfigConsole& console = Console();
    QFileInfo info(QString::fromStdString(SocketPath()));
    ASSERT_TRUE(info.exists());
    struct stat status {};
    ASSERT_EQ(stat(SocketPath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0660u);

    std::unique_ptr<Launcher> launcher;
    bool answeredDuringLogin = true;
    logins_ = {[&](const std::string&) {
        // The launcher waits for the end of the login.
        QTest::qWait(200);
        answeredDuringLogin = launcher->done();
        return DmqLoginEntry{"admin", "admin-pw"};
    }};
    launcher = std::make_unique<Launcher>(SocketPath(), kRecord);
    ASSERT_TRUE(SpinUntil([&] { return launcher->done(); }));
    EXPECT_FALSE(answeredDuringLogin);
    EXPECT_EQ(launcher->answer(), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(prefilled_.size(), 1u);
    EXPECT_TRUE(console.isVisible());

    // Visible: the record only raises the window.
    launcher = std::make_unique<Launcher>(SocketPath(), kRecord);
    ASSERT_TRUE(SpinUntil([&] { return launcher->done(); }));
    EXPECT_EQ(launcher->answer(), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(prefilled_.size(), 1u);
}

TEST_F(LauncherSocket, AnythingElseIsDropped) {
    Console();
    std::vector<uint8_t> longer = kRecord;
    longer.push_back(0);
    std::vector<uint8_t> rightClick = kRecord;
    rightClick[8] = 0x05;
    // The last sends part of the record and waits: the console gives up.
    std::vector<uint8_t> part(kRecord.begin(), kRecord.begin() + 4);
    for (const auto& bytes : {longer, rightClick, std::vector<uint8_t>(12, 0), part}) {
        Launcher launcher(SocketPath(), bytes);
        ASSERT_TRUE(SpinUntil([&] { return launcher.done(); }));
        EXPECT_TRUE(launcher.connected());
        EXPECT_TRUE(launcher.answer().empty());
    }
    EXPECT_TRUE(prefilled_.empty());
}

// A launcher polls for the socket's path and connects as soon as it is
// there, so the path must not exist before the socket listens: it comes into
// place by a rename, never by the bind itself.
TEST_F(LauncherSocket, ThePathAppearsOnlyOnceTheSocketListens) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.file("run").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    Console();
    bool created = false;
    bool movedIn = false;
    alignas(inotify_event) char events[4096];
    for (ssize_t got = read(watch, events, sizeof events); got > 0;
         got = read(watch, events, sizeof events)) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::strcmp(event->name, "dmq-console") == 0) {
                created = created || (event->mask & IN_CREATE) != 0;
                movedIn = movedIn || (event->mask & IN_MOVED_TO) != 0;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    EXPECT_FALSE(created);
    EXPECT_TRUE(movedIn);
    // The temporary name is gone: the socket is all that is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("run")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(LauncherSocket, AStaleSocketIsReplacedAndTheSocketGoesWithTheConsole) {
    {
        // A socket file nobody serves, as a crashed process leaves it.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    CConfigConsole& console = Console();
    logins_ = {As("admin")};
    Launcher launcher(SocketPath(), kRecord);
    ASSERT_TRUE(SpinUntil([&] { return launcher.done(); }));
    EXPECT_EQ(prefilled_.size(), 1u);
    console.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
    EXPECT_EQ(ended_, 1);
}

// A job on a real thread that runs until it is told to stop.
class LoopingJob {
public:
    ~LoopingJob() { End(); }
    void Begin() {
        if (thread_.joinable()) {
            return;
        }
        stop_ = false;
        running_ = true;
        thread_ = std::thread([this] {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            running_ = false;
        });
    }
    void End() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool Running() const { return running_; }
    int starts = 0;

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

class FakeBackup : public IDmqBackupJob, public LoopingJob {
public:
    void Start() override {
        ++starts;
        Begin();
    }
    // As the backup thread does, the stop is logged when a thread runs.
    void Stop() override {
        if (Running()) {
            CBacGeneral::GetInstance()->LogInf("Backup thread: stopping");
        }
        End();
    }
    bool IsRunning() const override { return Running(); }
};

class FakeHistory : public IDmqHistoryJob, public LoopingJob {
public:
    void Start(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) override {
        ++starts;
        withReference += reference ? 1 : 0;
        Begin();
    }
    void Cancel() override { End(); }
    bool IsRunning() const override { return Running(); }
    int withReference = 0;
};

class ConsoleTeardown : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        DmqSetConsoleJobs(backup_, history_);
    }
    void TearDown() override {
        DmqSetConsoleJobs(nullptr, nullptr);
        ConsoleFixture::TearDown();
    }
    std::shared_ptr<FakeBackup> backup_ = std::make_shared<FakeBackup>();
    std::shared_ptr<FakeHistory> history_ = std::make_shared<FakeHistory>();
};

TEST_F(ConsoleTeardown, EndsTheRunningJobsBeforeItReportsItsEnd) {
    bool jobsEndedFirst = false;
    console_ = std::make_unique<CConfigConsole>(Services(), [&] {
        jobsEndedFirst = !backup_->IsRunning() && !history_->IsRunning();
        ++ended_;
    });
    console_->StartBackup();
    console_->HistoryTransfer(std::make_unique<PELORIX_DEV_OBJ_REFERENCE>());
    console_->HistoryTransfer(nullptr);
    EXPECT_EQ(history_->starts, 2);
    EXPECT_EQ(history_->withReference, 1);
    ASSERT_TRUE(backup_->IsRunning());
    ASSERT_TRUE(history_->IsRunning());
    console_->Shutdown();
    EXPECT_TRUE(jobsEndedFirst);
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(std::filesystem::exists(WorkFile("dmq.ini")));
    EXPECT_NE(plxtest::slurp(dir_.file("BACnet.log")).find("Backup thread: stopping"),
              std::string::npos);
    // Ended: requests start nothing, and a second end reports nothing.
    console_->StartBackup();
    console_->Shutdown();
    EXPECT_FALSE(backup_->IsRunning());
    EXPECT_EQ(backup_->starts, 1);
    EXPECT_EQ(ended_, 1);
}

// The automatic backup job starts from the manager's settings; the
// console's end stops it, and its stop is logged once, by the thread.
TEST_F(ConsoleFixture, TheBackupJobsStopIsLoggedOnceByTheThread) {
    auto owned = std::make_unique<CScriptedProtocol>();
    CScriptedProtocol& device = *owned;
    std::atomic<bool> inside{false};
    std::atomic<bool> released{false};
    device.configurationFiles = {1};
    device.files[1].octets.assign(10, 1);
    device.onCall = [&](const std::string& call) {
        if (call.rfind("ReadFile", 0) == 0) {
            inside = true;
            plxtest::wait_until([&] { return released.load(); }, std::chrono::seconds(10));
        }
        return PELORIX_STATUS{PELORIX_STATUS_OK};
    };
    allPropPages.backup.enabled = 1;
    allPropPages.backup.devices = {1200};
    allPropPages.backup.folder = dir_.path().string();
    DmqSetConsoleJobs(std::make_shared<CAutomaticBackupJob>(std::move(owned), DmqManager), nullptr);
    Console().StartBackup();
    ASSERT_TRUE(plxtest::wait_until([&] { return inside.load(); }, std::chrono::seconds(10)));
    std::thread release([&] {
        plxtest::wait_until([&] { return device.Logged("I Backup thread: stopping"); },
                            std::chrono::seconds(10));
        released = true;
    });
    console_->Shutdown();
    release.join();
    EXPECT_EQ(ended_, 1);
    const auto log = device.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "I Backup thread: stopping"), 1);
    EXPECT_TRUE(device.Logged("I Backup thread: end"));
    EXPECT_EQ(plxtest::slurp(dir_.file("BACnet.log")).find("Backup thread: stopping"),
              std::string::npos);
    // The job owns the device: it goes last.
    DmqSetConsoleJobs(nullptr, nullptr);
    allPropPages = AllPropPages();
}

// Without a factory of its own the manager creates this console, which
// serves the launcher and passes the requests on to the jobs.
TEST_F(ConsoleTeardown, TheManagerDrivesTheLibrarysConsole) {
    DmqSetConsoleFactory(nullptr);
    CTagList tags;
    OnWorker([&] { DmqManager.Start(1, &tags, kSpinBoundMs); });
    EXPECT_TRUE(std::filesystem::exists(SocketPath()));
    OnWorker([] {
        DmqManager.StartBackup();
        DmqManager.StartHistoryTransfer(new PELORIX_DEV_OBJ_REFERENCE{});
    });
    EXPECT_TRUE(backup_->IsRunning());
    EXPECT_EQ(history_->withReference, 1);
    EXPECT_TRUE(history_->IsRunning());
    OnWorker([] { DmqManager.Stop(kSpinBoundMs); });
    EXPECT_FALSE(DmqManager.IsRunning());
    EXPECT_FALSE(backup_->IsRunning());
    EXPECT_FALSE(history_->IsRunning());
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("dmq.ini")));
}

} // namespace
