/*
 * Fills the console's service table with the real implementations: the Qt message box and tray,
 * the login and about dialogs, and the host's account functions. The dialogs are made and the host
 * is asked when a service is called, not when the table is built.
 */
#include "AboutDlg.h"
#include "ConsoleServices.h"
#include "DmqHelp.h"
#include "LoginDlg.h"
#include "brx_host.h"
#include "plx_prompt_qt.h"

DmqConsoleServices DmqDesktopConsoleServices() {
    DmqConsoleServices services;
    services.messages = std::make_shared<plxprompt::QtMessageBox>();
    services.tray = std::make_shared<plxprompt::QtTray>();
    services.askLogin = [](QWidget* parent,
                           const std::string& user) -> std::optional<DmqLoginEntry> {
        CLoginDlg dialog(parent, user);
        // The console is disabled meanwhile; its dialog, a window, is not.
        dialog.setEnabled(true);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        // Both texts are copied out before the local dialog is destroyed.
        return DmqLoginEntry{dialog.User(), dialog.Password()};
    };
    services.checkLogin = [](const std::string& user, const std::string& password) {
        return UMCheckLogin(user.c_str(), password.c_str());
    };
    services.isAdministrator = [](const std::string& user) {
        return UMIsUserAdministrator(user.c_str()) != 0;
    };
    services.showHelp = ShowDmqHelp;
    services.showAbout = [](QWidget* parent, const std::string& versions) {
        CAboutDlg dialog(parent, versions);
        dialog.exec();
    };
    return services;
}
