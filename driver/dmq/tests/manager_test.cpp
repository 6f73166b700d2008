// The manager against a stub console on this test's GUI thread, with the
// plug-in's calls made from worker threads as the plug-in makes them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "DmqConsole.h"
#include "DmqManager.h"
#include "brx_sim.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "spin_until.h"

namespace {

constexpr int kBoundMs = kSpinBoundMs;

struct Seen {
    std::atomic<int> consoles{0};
    std::atomic<int> shutdowns{0};
    std::atomic<int> histories{0};
    std::atomic<int> nullHistories{0};
    std::atomic<int> backups{0};
    std::atomic<int> destroyed{0};
};

class StubConsole : public IDmqConsole {
public:
    StubConsole(Seen& seen, std::function<void()> ended) : seen_(seen), ended_(std::move(ended)) {
        ApplyAllPages();
        ++seen_.consoles;
    }
    ~StubConsole() override { ++seen_.destroyed; }
    void Shutdown() override {
        ++seen_.shutdowns;
        ended_();
    }
    void HistoryTransfer(std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference) override {
        ++(reference ? seen_.histories : seen_.nullHistories);
    }
    void StartBackup() override { ++seen_.backups; }
    void TrayRequest(uint32_t) override {}

private:
    Seen& seen_;
    std::function<void()> ended_;
};

// Records what the Backup page would show after an apply.
class FolderPage : public IDmqPage {
public:
    void Gather() override {}
    void Apply() override {
        DmqManager.Lock();
        folder = allPropPages.backup.folder;
        DmqManager.Unlock();
    }
    std::string folder;
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BrxSimSetWorkDir(dir_.path().c_str()), BRX_OK);
        AllPropPages stored;
        stored.backup.folder = "/srv/backups";
        ASSERT_TRUE(storeAllProp(DmqIniPath().c_str(), stored));
        DmqRegisterPage(DmqPageSlot::Backup, &page_);
        DmqSetConsoleFactory([this](std::function<void()> ended) {
            return std::make_unique<StubConsole>(seen_, std::move(ended));
        });
    }
    void TearDown() override {
        OnWorker([] { DmqManager.Stop(kBoundMs); });
        DmqSetConsoleFactory(nullptr);
        DmqRegisterPage(DmqPageSlot::Backup, nullptr);
    }
    int StopUnderADialogsHandler(const std::function<void(QDialog&)>& afterwards);

    plxtest::TempDir dir_;
    Seen seen_;
    FolderPage page_;
    CTagList tags_;
};

TEST_F(ManagerTest, StartFromAWorkerWaitsForTheConsole) {
    CTagList other;
    OnWorker([&] {
        DmqManager.Start(7, &tags_, kBoundMs);
        EXPECT_EQ(seen_.consoles, 1);
        EXPECT_EQ(page_.folder, "/srv/backups");
        DmqManager.Start(9, &other, kBoundMs);
    });
    EXPECT_TRUE(DmqManager.IsRunning());
    EXPECT_EQ(DmqManager.GetHook(), 7);
    EXPECT_EQ(DmqManager.GetTagList(), &tags_);
    EXPECT_EQ(seen_.consoles, 1);
    OnWorker([] { DmqManager.Stop(kBoundMs); });
    EXPECT_FALSE(DmqManager.IsRunning());
    EXPECT_EQ(seen_.shutdowns, 1);
    EXPECT_EQ(seen_.destroyed, 1);
}

TEST_F(ManagerTest, StopWithoutStartAndAfterInitiateShutdown) {
    OnWorker([] { DmqManager.Stop(kBoundMs); });
    EXPECT_EQ(seen_.shutdowns, 0);
    OnWorker([&] { DmqManager.Start(1, &tags_, kBoundMs); });
    DmqManager.InitiateShutdown();
    EXPECT_TRUE(SpinUntil([&] { return seen_.destroyed == 1; }));
    EXPECT_TRUE(DmqManager.IsRunning());
    OnWorker([] { DmqManager.Stop(kBoundMs); });
    EXPECT_FALSE(DmqManager.IsRunning());
    EXPECT_EQ(seen_.destroyed, 1);
}

TEST_F(ManagerTest, HistoryRequestsCarryTheirReference) {
    DmqManager.StartHistoryTransfer(new PELORIX_DEV_OBJ_REFERENCE{}); // not running: dropped
    OnWorker([&] {
        DmqManager.Start(1, &tags_, kBoundMs);
        DmqManager.StartHistoryTransfer(nullptr);
        DmqManager.StartHistoryTransfer(new PELORIX_DEV_OBJ_REFERENCE{});
        DmqManager.StartBackup();
    });
    EXPECT_EQ(seen_.nullHistories, 1);
    EXPECT_EQ(seen_.histories, 1);
    EXPECT_EQ(seen_.backups, 1);
}

TEST_F(ManagerTest, BackupRequestWhileAHandlerTakesTheLock) {
    OnWorker([&] { DmqManager.Start(1, &tags_, kBoundMs); });
    std::atomic<bool> handlerRunning{false};
    std::atomic<bool> requested{false};
    // A handler already running on the GUI thread when the request is
    // queued, which then gathers a page under the manager lock.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            handlerRunning = true;
            for (int i = 0; i < 2000 && !requested; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            DmqManager.Lock();
            GatherAllPages();
            DmqManager.Unlock();
        },
        Qt::QueuedConnection);
    OnWorker([&] {
        for (int i = 0; i < 2000 && !handlerRunning; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        requested = true;
        DmqManager.StartBackup();
    });
    EXPECT_EQ(seen_.backups, 1);
}

// Stops the manager from a worker while a page's handler has a modal dialog
// open; once the dialog's exec has returned (rejected by the end), the
// handler goes on with afterwards. Gives how many consoles were destroyed
// when the handler returned.
int ManagerTest::StopUnderADialogsHandler(const std::function<void(QDialog&)>& afterwards) {
    OnWorker([&] { DmqManager.Start(1, &tags_, kBoundMs); });
    std::atomic<bool> dialogOpen{false};
    std::atomic<int> destroyedWhenReturned{-1};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            QDialog dialog;
            QTimer::singleShot(0, &dialog, [&] { dialogOpen = true; });
            EXPECT_EQ(dialog.exec(), QDialog::Rejected);
            afterwards(dialog);
            destroyedWhenReturned = seen_.destroyed.load();
        },
        Qt::QueuedConnection);
    OnWorker([&] {
        for (int i = 0; i < 20000 && !dialogOpen; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        DmqManager.Stop(kBoundMs);
    });
    EXPECT_TRUE(dialogOpen);
    EXPECT_EQ(seen_.destroyed, 1);
    EXPECT_EQ(seen_.shutdowns, 1);
    return destroyedWhenReturned;
}

TEST_F(ManagerTest, ShutdownUnderAModalDialogWaitsForItsHandler) {
    // The handler uses its dialog after exec.
    EXPECT_EQ(
        StopUnderADialogsHandler([](QDialog& dialog) { dialog.setWindowTitle("still mine"); }), 0);
}

// The retry after the dialog's end may come before the handler has left
// the dialog's loop (a loaded machine); any loop still on the stack holds
// the end back, not only an open modal widget.
TEST_F(ManagerTest, ShutdownWaitsForAHandlerStillInALoopAfterItsDialogClosed) {
    EXPECT_EQ(StopUnderADialogsHandler([](QDialog&) {
                  QEventLoop unwinding;
                  QTimer::singleShot(200, &unwinding, &QEventLoop::quit);
                  unwinding.exec();
              }),
              0);
}

TEST_F(ManagerTest, CopiesOfThePageRecords) {
    OnWorker([&] { DmqManager.Start(1, &tags_, kBoundMs); });
    EXPECT_EQ(DmqManager.CopyBackupSettings().folder, "/srv/backups");
    EXPECT_EQ(DmqManager.CopyLogSettings().messageFilter, 0x1FFFu);
}

} // namespace
