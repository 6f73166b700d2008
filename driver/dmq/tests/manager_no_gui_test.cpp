// The manager in a process where nothing can run a GUI loop: no
// QApplication, and nobody runs the host's main thread.
#include <gtest/gtest.h>

#include "DmqConsole.h"
#include "DmqManager.h"
#include "brx_sim.h"
#include "plx_testenv.h"

namespace {

class FolderPage : public IDmqPage {
public:
    void Gather() override {}
    void Apply() override { folder = allPropPages.backup.folder; }
    std::string folder;
};

TEST(ManagerWithoutGui, StartLoadsAndAppliesTheSettings) {
    plxtest::TempDir dir;
    ASSERT_EQ(BrxSimSetWorkDir(dir.path().c_str()), BRX_OK);
    AllPropPages stored;
    stored.backup.folder = "/srv/backups";
    ASSERT_TRUE(storeAllProp(DmqIniPath().c_str(), stored));
    FolderPage page;
    DmqRegisterPage(DmqPageSlot::Backup, &page);
    CTagList tags;
    DmqManager.Start(3, &tags, 300);
    EXPECT_TRUE(DmqManager.IsRunning());
    EXPECT_EQ(page.folder, "/srv/backups");
    DmqManager.StartHistoryTransfer(new PELORIX_DEV_OBJ_REFERENCE{}); // no console: dropped
    DmqManager.Stop(1000);
    EXPECT_FALSE(DmqManager.IsRunning());
    DmqRegisterPage(DmqPageSlot::Backup, nullptr);
    // The host runs what was queued for its main thread before it ends: the
    // console's loop, which finds its start given up and returns.
    BrxSimStopMainThread();
    BrxSimRunMainThread();
}

} // namespace
