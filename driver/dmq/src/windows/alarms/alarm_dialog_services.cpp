/*
 * Bundles the desktop's services for the alarm dialogs: Qt prompts, modal execution through exec,
 * and the host client DmqManager holds when called.
 */
#include "AlarmDialogs.h"
#include "DmqManager.h"
#include "plx_prompt_qt.h"

AlarmDialogServices DesktopAlarmDialogServices() {
    AlarmDialogServices services;
    services.messages = std::make_shared<plxprompt::QtMessageBox>();
    services.files = std::make_shared<plxprompt::QtFileChooser>();
    services.runDialog = [](QDialog& dialog) { return dialog.exec(); };
    services.hostClient = DmqManager.GetHook();
    return services;
}
