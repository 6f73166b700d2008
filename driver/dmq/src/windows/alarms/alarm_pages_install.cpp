#include "AlarmPages.h"

void DmqInstallAlarmPages() {
    DmqSetConsolePageFactory(DmqConsoleTab::AlarmRules, [](QWidget* parent) {
        return std::make_unique<CAlarmRulesPage>(DesktopAlarmDialogServices(),
                                                 BacGeneralBrowserClient(), parent);
    });
    DmqSetConsolePageFactory(DmqConsoleTab::OtherAlarms, [](QWidget* parent) {
        return std::make_unique<COtherAlarmsPage>(DesktopAlarmDialogServices(), parent);
    });
}

namespace {
// The console built into the library uses these pages from the start.
const bool g_alarmPagesInstalled = (DmqInstallAlarmPages(), true);
} // namespace
