// An import while another thread scans the other-alarm ranges under the
// manager lock, as the plug-in's alarm routing does; built under
// ThreadSanitizer, so that a range changed outside the lock shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "DmqManager.h"
#include "SettingsTextFile.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "settings_text_file.h"

namespace {

TEST(SettingsImportRace, RangesScannedUnderTheLockDuringImports) {
    plxtest::TempDir dir;
    const std::string path = dir.file("settings.txt");
    std::ofstream(path, std::ios::binary) << settings_file::Join(settings_file::kKnownLines);
    uint8_t hook = 0;
    ASSERT_EQ(BrxMkClient("race", 1, 0, &hook), BRX_OK);

    std::atomic<bool> done{false};
    std::atomic<int> scans{0};
    std::thread routing([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < until) {
            DmqManager.Lock();
            uint32_t seen = 0;
            for (const OtherAlarmEntry& entry : allPropPages.otherAlarms.entries)
                seen += entry.priorityTo - entry.priorityFrom + entry.nameMask.size();
            DmqManager.Unlock();
            scans += seen > 0 ? 1 : 0;
            std::this_thread::yield();
        }
    });
    plxprompt::ScriptedMessageBox messages;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(CSettingsTextFile(hook, messages).Import(path));
    done = true;
    routing.join();
    EXPECT_EQ(allPropPages.otherAlarms.entries.size(), 2u);
}

} // namespace
