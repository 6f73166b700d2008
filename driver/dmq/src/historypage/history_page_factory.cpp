// The History page over the driver's own protocol layer, host and settings,
// and its place on the console.
#include "BacGeneral.h"
#include "DmqManager.h"
#include "HistoryPage.h"
#include "plx_prompt_qt.h"

std::unique_ptr<CDmqConsolePage> DmqCreateHistoryPage(QWidget* parent) {
    CBacGeneral* layer = CBacGeneral::GetInstance();
    static CBacGeneralProtocol protocol(*layer);
    static plxprompt::QtMessageBox messages;
    HistoryPageEnv env;
    env.protocol = &protocol;
    env.tags = DmqManager.GetTagList();
    env.bufferSize = layer->HistoryBufferSize;
    env.hostClient = DmqManager.GetHook();
    env.host = &HostRuntimeHistoryPageHost();
    env.messages = &messages;
    return std::make_unique<CHistoryPage>(env, allPropPages.history, parent);
}

namespace {
// The console shows this page on its History tab.
const bool g_plugged =
    (DmqSetConsolePageFactory(DmqConsoleTab::History, DmqCreateHistoryPage), true);
} // namespace
