// The console the manager creates: the registered one, or without one a
// console that only applies the registered pages.
#pragma once

#include <functional>
#include <memory>

#include "DmqConsole.h"

std::unique_ptr<IDmqConsole> CreateDmqConsole(std::function<void()> ended);
