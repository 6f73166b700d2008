// The console the manager creates: the registered one, else the library's
// own console, else a console that only applies the registered pages.
#pragma once

#include <functional>
#include <memory>

#include "DmqConsole.h"

std::unique_ptr<IDmqConsole> CreateDmqConsole(std::function<void()> ended);
// Called while the library loads by the module of its own console.
void SetBuiltInConsoleFactory(DmqConsoleFactory factory);
