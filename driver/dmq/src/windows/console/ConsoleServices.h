// What the configuration console asks of the desktop and of the host: its
// message boxes, its tray icon, its help, its login and About dialogs, and the host's
// user check. Tests replace each of them with a scripted one.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plx_prompt.h"
#include "plxtypes.h"

struct DmqLoginEntry {
    std::string user;
    std::string password;
};

struct DmqConsoleServices {
    std::shared_ptr<plxprompt::MessageBox> messages;
    std::shared_ptr<plxprompt::Tray> tray;
    // The login dialog, pre-filled with user; nothing when it was closed.
    std::function<std::optional<DmqLoginEntry>(QWidget* parent, const std::string& user)> askLogin;
    // The host's answer for the user and password (0 when logged in).
    std::function<int32_t(const std::string& user, const std::string& password)> checkLogin;
    std::function<bool(const std::string& user)> isAdministrator;
    // The help page of a context.
    std::function<void(unsigned context)> showHelp;
    // The About dialog with the versions text.
    std::function<void(QWidget* parent, const std::string& versions)> showAbout;
};

// The Qt dialogs, the desktop's tray and the host's user management.
PLX_EXPORT DmqConsoleServices DmqDesktopConsoleServices();
