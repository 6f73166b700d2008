// Shows a dialog on the offscreen platform and saves its picture in the
// build folder (PLX_BUILD_DIR) as name.png, to be looked at.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdlib>

inline void Picture(QWidget& dialog, const char* name) {
    dialog.show();
    const char* folder = std::getenv("PLX_BUILD_DIR");
    dialog.grab().save(QString(folder != nullptr ? folder : ".") + "/" + name + ".png");
}
