// The frame of every journey: it runs inside a network namespace of its own
// with only loopback up (the service's fixed port and the run directory's
// sockets are then the test's alone, and its display's abstract socket too),
// and is skipped with the reason where the desktop tools or namespaces are
// missing.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "desktop_session.h"
#include "plx_netns.h"

#define DESKTOP_JOURNEY_INSIDE_NAMESPACE()                                                         \
    if (const std::string missing = desktop::MissingTools(); !missing.empty())                     \
        GTEST_SKIP() << missing;                                                                   \
    if (!dltest::inside_netns()) {                                                                 \
        if (std::system("unshare -rn true >/dev/null 2>&1") != 0)                                  \
            GTEST_SKIP() << "network namespaces are unavailable (unshare -rn failed)";             \
        EXPECT_TRUE(dltest::rerun_with_loopback());                                                \
        return;                                                                                    \
    }
