// The History page as the driver wires it, and its place on the console.
#include "BacGeneral.h"
#include "DmqManager.h"
#include "DriverJobs.h"
#include "HistoryPage.h"
#include "plx_prompt_qt.h"

HistoryPageEnv DmqDriverHistoryPageEnv(plxprompt::MessageBox& messages) {
    HistoryPageEnv env;
    // The client object lives while the driver runs, and so longer than any
    // console and its pages.
    env.protocol = std::make_shared<CBacGeneralProtocol>(*CBacGeneral::GetInstance());
    env.manager = DmqHistoryManager;
    env.hostClient = DmqManager.GetHook();
    env.host = &HostRuntimeHistoryPageHost();
    env.messages = &messages;
    return env;
}

std::unique_ptr<CDmqConsolePage> DmqCreateHistoryPage(QWidget* parent) {
    static plxprompt::QtMessageBox messages;
    return std::make_unique<CHistoryPage>(DmqDriverHistoryPageEnv(messages), allPropPages.history,
                                          parent);
}

namespace {
// The console shows this page on its History tab.
const bool g_plugged =
    (DmqSetConsolePageFactory(DmqConsoleTab::History, DmqCreateHistoryPage), true);
} // namespace
