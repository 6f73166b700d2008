// A stack environment for the tests of plxtools: a scratch configuration
// store and run directory, the system layer initialised, and a check that the
// test gave back every heap block and private mutex it took.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"

namespace utilstest {

inline const std::string kParameters = plxtest::kParametersKey;

using plxtest::slurp;
using plxtest::write_store;

inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class StackTest : public ::testing::Test {
protected:
    // Starts the system layer on a store holding body.
    void start(const std::string& body = "") {
        write_store(env.registry(), log(), body);
        ASSERT_TRUE(OSAInit());
        started = true;
        heap_blocks = OSAGetStatus(OSA_STAT_HEAP_BLOCKS);
        private_mutexes = OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES);
    }
    void SetUp() override { start(); }
    void TearDown() override {
        if (!started)
            return;
        EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), heap_blocks) << "heap blocks leaked";
        EXPECT_EQ(OSAGetStatus(OSA_STAT_PRIVATE_MUTEXES), private_mutexes) << "mutexes leaked";
        OSAClose();
    }
    std::string log() const { return env.file("stack.log"); }

    plxtest::StackEnv env;
    bool started = false;
    uint32_t heap_blocks = 0;
    uint32_t private_mutexes = 0;
};

} // namespace utilstest
