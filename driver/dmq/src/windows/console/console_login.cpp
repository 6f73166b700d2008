/*
 * Runs the login dialog and answers whether an administrator has logged in. A good login by a user
 * without administrator rights leads to another attempt, up to three; a cancel or a failed check
 * ends the run at once. Dialogs, account checks and message boxes come from the services passed
 * in.
 */
#include "ConsoleLogin.h"

#include <algorithm>

#include "PleaseWaitDlg.h"
#include "brx_host.h"

namespace {

// The attempts a user has before the console stays hidden.
constexpr int kLoginAttempts = 3;
// The host's code of a locked account.
constexpr int32_t kLoginLocked = -1014;

constexpr char kErrorCaption[] = "Error";

void ShowError(const DmqConsoleServices& services, const char* text) {
    services.messages->Ask(text, kErrorCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

} // namespace

bool DmqIsLoginRefusal(int32_t code) {
    return code == UM_WRONG_PASSWORD || code == UM_UNKNOWN_USER || code == UM_USER_DISABLED ||
           code == kLoginLocked;
}

bool DmqRunConsoleLogin(const DmqConsoleServices& services, QWidget* parent,
                        const std::string& user) {
    std::string name = user;
    // An end of the console rejects the dialogs; no new one opens then.
    for (int attempt = 0; attempt < kLoginAttempts && !IsConsoleEnding(); ++attempt) {
        std::optional<DmqLoginEntry> entry = services.askLogin(parent, name);
        // Stays in place when the dialog is dismissed, so that case ends below without an error
        // box.
        int32_t code = UM_CANCELLED;
        if (entry) {
            // Kept for the next attempt, whose dialog then starts with the name typed last.
            name = entry->user;
            code = services.checkLogin(entry->user, entry->password);
            std::fill(entry->password.begin(), entry->password.end(), '\0');
        }
        if (code == UM_OK) {
            if (services.isAdministrator(name)) {
                return true;
            }
            ShowError(services, "This user is not member of administrator group");
            continue;
        }
        if (code == UM_CANCELLED) {
            return false;
        }
        ShowError(services, DmqIsLoginRefusal(code) ? "Login failed" : "Login error");
        return false;
    }
    return false;
}
