// A Qt application on the offscreen platform for the tests of one program,
// made before the first test and gone before the exit handlers run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

class QtOffscreen : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "dmqtest";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

inline const auto* const g_qtOffscreen = ::testing::AddGlobalTestEnvironment(new QtOffscreen);
