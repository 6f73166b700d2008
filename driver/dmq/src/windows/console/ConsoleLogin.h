// The console's login: at most three attempts through the login dialog, the
// host's check of the password and of the administrator right, and the
// error boxes in between. It creates no widget of its own.
#pragma once

#include <QWidget>
#include <string>

#include "ConsoleServices.h"
#include "plxtypes.h"

// The login codes that mean a refused user or password.
PLX_EXPORT bool DmqIsLoginRefusal(int32_t code);

// True once an administrator has logged in; user pre-fills the dialog.
PLX_EXPORT bool DmqRunConsoleLogin(const DmqConsoleServices& services, QWidget* parent,
                                   const std::string& user);
