// The other alarms page changing its ranges while another thread scans them
// under the manager lock, as the plug-in's alarm routing does; built under
// ThreadSanitizer, so that a change made outside the lock shows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "AlarmDialogIds.h"
#include "AlarmPages.h"
#include "AllPropPages.h"
#include "ControlName.h"
#include "DmqManager.h"
#include "alarm_host_fixture.h"

namespace {

// Runs twenty rounds of adding, moving, editing, removing and applying on the test's thread while
// a second thread reads the entries under DmqManager's lock. Both work on the global vector, which
// may move its entries in memory when it grows, so a reader is sound only if the page takes the
// same lock for its changes.
class OtherAlarmsRace : public AlarmHostFixture {};

TEST_F(OtherAlarmsRace, EditingWhileTheRoutingScans) {
    allPropPages.otherAlarms = OtherAlarmSettings{};
    std::atomic<bool> done{false};
    std::atomic<int> scans{0};
    std::thread routing([&] {
        // The deadline ends the scanning even if the test's thread never sets done.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < until) {
            DmqManager.Lock();
            // The sum makes use of each field read. A first entry of 0 to 100 with mask "AHU*"
            // gives at least 104, so a zero sum means the list was still empty.
            uint32_t seen = 0;
            for (const OtherAlarmEntry& entry : allPropPages.otherAlarms.entries) {
                CAlarmDef def;
                def.Set(entry.definition);
                seen += entry.removed + entry.priorityTo - entry.priorityFrom +
                        static_cast<uint32_t>(entry.nameMask.size() + def.family.size());
            }
            DmqManager.Unlock();
            scans += seen > 0 ? 1 : 0;
            std::this_thread::yield();
        }
    });
    {
        // The page lives in an inner block, so its destruction, which may store edits, also
        // happens while the other thread scans.
        COtherAlarmsPage page(Services());
        page.show();
        QTreeWidget& list = *page.List();
        for (int round = 0; round < 20; ++round) {
            page.FromEdit()->setText(QString::number(round));
            page.ToEdit()->setText(QString::number(round + 100));
            page.MaskEdit()->setText(QStringLiteral("AHU*"));
            page.OnAdd();
            page.OnMove(true);
            page.OnMove(false);
            // Queued before OnEdit, which takes the step when its dialog opens.
            steps_.push_back(Accept([round](QDialog& dialog) {
                dialog.findChild<QLineEdit*>(ControlName(dmqctl::edit_alarm::kFamily))
                    ->setText(QStringLiteral("ROUND_%1").arg(round));
            }));
            page.OnEdit();
            page.Gather();
            // Rounds 0, 3, 6 and so on to 18 remove a row, seven in all. Removal only flags
            // entries, so twenty are still expected at the end.
            if (round % 3 == 0 && list.topLevelItemCount() > 0) {
                list.setCurrentItem(list.topLevelItem(0));
                page.OnRemove();
            }
            page.Apply();
        }
    }
    done = true;
    routing.join();
    EXPECT_EQ(allPropPages.otherAlarms.entries.size(), 20u);
    EXPECT_GT(scans.load(), 0);
    allPropPages.otherAlarms = OtherAlarmSettings{};
}

} // namespace
