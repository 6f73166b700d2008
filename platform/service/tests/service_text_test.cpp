// The status file's text, the exit statuses and the tools' wait rules.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plx_service.h"
#include "service_wait.h"

using namespace std::chrono_literals;
using plxsvc::State;
using plxsvc::Status;

// Checks the parts of the service code that need no real process: the mapping from exit codes to
// process statuses, the status text in both directions, and the loop that waits for a state. The
// text tests feed the parser whole, cut and malformed texts. The wait tests replace the service
// with a script that answers a fixed list of states and counts the queries, so both the result and
// the number of polls can be checked. Time limits there are a few milliseconds, with wide upper
// bounds for slow machines.
TEST(ExitStatus, EachExitCodeHasItsDocumentedStatus) {
    struct Case {
        uint32_t exit_code;
        int status;
    };
    const Case cases[] = {
        {0, 0}, {1450, 10}, {1150, 11}, {1359, 12}, {5, 1}, {1066, 1}, {0xFFFFFFFF, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plxsvc::ProcessExitStatus(c.exit_code), c.status) << c.exit_code;
}

TEST(ExitStatus, KnownStatusesAvoidShellAndSystemdMeanings) {
    for (int status : {plxsvc::kStatusNoSystemResources, plxsvc::kStatusUnsupportedPlatform,
                       plxsvc::kStatusFatalProtocol}) {
        // The status must also differ from 0 and 1, which stand for success and for codes without
        // a status of their own. From 64 on, sysexits.h gives values a meaning.
        EXPECT_GE(status, 8);
        EXPECT_LT(status, 64);
    }
}

TEST(StatusText, RoundTripsEveryField) {
    // The four values differ, so two swapped fields would be noticed.
    Status in{State::StopPending, 1450, 3000, 4194304};
    std::string text = plxsvc::FormatStatus(in);
    EXPECT_EQ(text, "state=3\nexit_code=1450\nwait_hint=3000\npid=4194304\n");
    Status out;
    ASSERT_TRUE(plxsvc::ParseStatus(text, out));
    EXPECT_EQ(out.state, in.state);
    EXPECT_EQ(out.exit_code, in.exit_code);
    EXPECT_EQ(out.wait_hint, in.wait_hint);
    EXPECT_EQ(out.pid, in.pid);
}

TEST(StatusText, EveryShorterTextIsRefused) {
    std::string text = plxsvc::FormatStatus({State::Running, 0, 0, 77});
    // The longest cut drops just the final newline. All four values are still readable then, but
    // the unterminated last line is refused.
    for (size_t len = 0; len < text.size(); ++len) {
        Status out;
        EXPECT_FALSE(plxsvc::ParseStatus(std::string_view(text).substr(0, len), out)) << len;
    }
}

TEST(StatusText, MalformedTextsAreRefused) {
    const std::string tail = "exit_code=0\nwait_hint=0\npid=9\n";
    // The tail supplies three good fields, so most cases fail for their state line alone.
    // 4294967296 and 2147483648 are one above their limits, and the eleven zeros are too many
    // digits despite the value 0. The explicit length 9 keeps the zero byte inside the string.
    const std::vector<std::string> bad = {
        "state=0\n" + tail,
        "state=8\n" + tail,
        "state=-4\n" + tail,
        "state=+4\n" + tail,
        "state=\n" + tail,
        "state=4x\n" + tail,
        "state 4\n" + tail,
        "state=4\nstate=4\n" + tail,
        "State=4\n" + tail,
        "state=4\nexit_code=4294967296\nwait_hint=0\npid=9\n",
        "state=4\nexit_code=00000000000\nwait_hint=0\npid=9\n",
        "state=4\nexit_code=0\nwait_hint=0\npid=0\n",
        "state=4\nexit_code=0\nwait_hint=0\npid=2147483648\n",
        "state=4\nexit_code=0\nwait_hint=0\n",
        "state=4\nextra=1\n" + tail,
        "state=4\r\n" + tail,
        "state=4\n\n" + tail,
        "state=4\n" + tail + std::string(300, '\n'),
        std::string("state=4\0\n", 9) + tail,
    };
    for (const std::string& text : bad) {
        Status out;
        EXPECT_FALSE(plxsvc::ParseStatus(text, out)) << text;
    }
}

TEST(StatusText, LargestValuesAreTaken) {
    Status out;
    // The lines come in reverse order, which the parser accepts because it finds fields by key.
    ASSERT_TRUE(plxsvc::ParseStatus(
        "pid=2147483647\nwait_hint=4294967295\nexit_code=4294967295\nstate=7\n", out));
    EXPECT_EQ(out.state, State::Paused);
    EXPECT_EQ(out.exit_code, 4294967295u);
    EXPECT_EQ(out.pid, 2147483647);
}

namespace {

// A service whose queries answer the given states in turn; 0 is a failing
// query, and the last state repeats.
struct Script {
    std::vector<uint32_t> states;
    size_t next = 0;
    size_t queries = 0;

    bool operator()(plxsvc::ServiceInfo& info) {
        // Failing queries are counted as well, so {3, 0, 1} ends with a count of 2.
        ++queries;
        // The index is held at the last entry, so the list must not be empty.
        uint32_t s = states[std::min(next, states.size() - 1)];
        ++next;
        if (s == 0)
            return false;
        // State 1 is stopped, and any other state counts as a live process.
        info.running = s != 1;
        info.status.state = static_cast<State>(s);
        return true;
    }
};

} // namespace

TEST(WaitForState, FollowsTheToolsRules) {
    struct Case {
        const char* what;
        std::vector<uint32_t> states;
        bool reached;
        size_t queries;
    };
    // A count of 0 marks the case that ends by the time limit, where the number of polls depends
    // on the machine. In {3, 3, 4, 1} the third answer is neither pending nor wanted, so the wait
    // ends there and never sees the 1.
    const Case cases[] = {
        {"already there", {1}, true, 1},
        {"through the pending state", {3, 3, 3, 1}, true, 4},
        {"leaves the pending state elsewhere", {3, 3, 4, 1}, false, 3},
        {"a failing query", {3, 0, 1}, false, 2},
        {"a state that is not the pending one at once", {4}, false, 1},
        {"never leaves the pending state", {3}, false, 0},
    };
    for (const Case& c : cases) {
        Script script{c.states};
        auto start = std::chrono::steady_clock::now();
        plxsvc::detail::WaitTiming timing{1ms, 50ms, start};
        // The lambda refers to the script, because a copy would keep the query count to itself.
        bool reached = plxsvc::detail::WaitForState(
            State::Stopped, State::StopPending,
            [&script](plxsvc::ServiceInfo& info) { return script(info); }, timing);
        EXPECT_EQ(reached, c.reached) << c.what;
        if (c.queries != 0)
            EXPECT_EQ(script.queries, c.queries) << c.what;
        else
            EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.what;
    }
}

TEST(WaitForState, PollsInStepsUpToTheLimit) {
    Script script{{2}};
    auto start = std::chrono::steady_clock::now();
    plxsvc::detail::WaitTiming timing{20ms, 100ms, start};
    EXPECT_FALSE(plxsvc::detail::WaitForState(
        State::Running, State::StartPending,
        [&script](plxsvc::ServiceInfo& info) { return script(info); }, timing));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    // A query at the start and one after each step until the limit passed.
    EXPECT_GE(script.queries, 2u);
    // 100 ms in steps of 20 ms gives five steps, so six queries with the one at the start, and one
    // is allowed on top. The lower bound is loose because sleeps may last longer than asked.
    EXPECT_LE(script.queries, 7u);
}
