// Every window's controls carry their numeric control id as their object
// name, by which the window's tests (and the programs' own lookups) find them;
// the headers of named ids say which number is which control.
#pragma once

#include <QString>

inline QString ControlName(int id) {
    return QString::number(id);
}
