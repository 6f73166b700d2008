// A Qt application on the offscreen platform for a test program, made
// before the first test and gone before the exit handlers run; and the
// picture of a widget saved in the build folder to be looked at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "objscout_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline const auto* const g_qtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// Shows the widget and saves it as <build>/objscout_<name>.png.
inline void Picture(QWidget& widget, const char* name) {
    widget.show();
    QApplication::processEvents();
    const char* folder = std::getenv("PLX_BUILD_DIR");
    widget.grab().save(QString(folder != nullptr ? folder : ".") + "/objscout_" + name + ".png");
}
