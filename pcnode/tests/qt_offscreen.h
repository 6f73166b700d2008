// A Qt application on the offscreen platform for a test program, made
// before the first test; and the picture of a widget saved in the build
// folder to be looked at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "plx_qt_events.h"

class QtOffscreen : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "pcnode_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline const auto* const g_qtOffscreen = ::testing::AddGlobalTestEnvironment(new QtOffscreen);

// Saves the shown widget as <build>/pcnode_<name>.png.
inline void Picture(QWidget& widget, const char* name) {
    QApplication::processEvents();
    const char* folder = std::getenv("PLX_BUILD_DIR");
    widget.grab().save(QString(folder != nullptr ? folder : ".") + "/pcnode_" + name + ".png");
}
