// A test that runs in a folder of its own and in UTC, so that the files the
// history transfer writes beside it and the times it converts are known.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "plx_testenv.h"

class InHistoryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    plxtest::TempDir dir_;
};
