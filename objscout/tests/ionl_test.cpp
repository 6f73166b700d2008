// The IO & NL control rules over a scripted management channel: the port
// list with its networks, the states, the result texts, the messages, the
// questions of Connect and Disconnect and answers that end early.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "IoNlControl.h"
#include "plx_prompt_doubles.h"

namespace objscout {
namespace {

// Plays answers by request code: a status, and on 0 the values in order
// (the result first).
struct ScriptedChannel : IoctlChannel {
    // The default, success without values, is also what an exchange without a script gets: the
    // reader runs, but its first read already fails.
    struct Script {
        PELORIX_STATUS status = PELORIX_STATUS_OK;
        std::vector<uint32_t> values;
    };
    // Both kinds of read take from the same queue, so a script is a plain list of numbers. The
    // fake does not check which kind the code under test asks for.
    struct Answer : IoctlAnswer {
        std::deque<uint32_t> values;
        bool Unsigned(uint32_t& value) override { return Next(value); }
        bool Enumerated(uint32_t& value) override { return Next(value); }
        // Returns false once the values are used up and leaves the caller's variable alone, as for
        // an answer that ends early.
        bool Next(uint32_t& value) {
            if (values.empty())
                return false;
            value = values.front();
            values.pop_front();
            return true;
        }
    };

    // Notes the exchange, runs the test's callback, then looks up the script. As the lookup comes
    // last, the callback can still change the answer of the exchange it interrupts.
    PELORIX_STATUS Exchange(uint32_t code, std::span<const uint32_t> arguments,
                            const Reader& read) override {
        sent.push_back({code, {arguments.begin(), arguments.end()}});
        if (during)
            during();
        // Scripts are found by code and first argument, with 0 standing in when there is none. A
        // connect with the arguments 1 and 60 is thus looked up under port 1, and the time-out
        // plays no part.
        const auto key = std::make_pair(code, arguments.empty() ? 0u : arguments[0]);
        const auto found = scripts.find(key);
        const Script script = found == scripts.end() ? Script{} : found->second;
        // The reader is not called for any other status, so the values of such a script are never
        // seen.
        if (script.status == PELORIX_STATUS_OK) {
            Answer answer;
            answer.values.assign(script.values.begin(), script.values.end());
            read(answer);
        }
        return script.status;
    }

    std::map<std::pair<uint32_t, uint32_t>, Script> scripts;
    // Every exchange with all its arguments, including those sent from within the callback.
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> sent;
    // Runs inside each exchange, while the caller is still waiting for it; this is how a test
    // enters the control a second time.
    std::function<void()> during;
};

// The control is built from the channel and the box, so both must stay declared before it.
class IoNl : public ::testing::Test {
protected:
    // Ports 1 and 2; port 1 reaches network 0 only, port 2 networks 5 and 7.
    void TwoPorts() {
        // Read as the result, the count 2, then the ports 1 and 2. The network lists below have
        // the same form: result, count, networks.
        channel.scripts[{PORT_LIST_GET, 0}] = {PELORIX_STATUS_OK, {IOCTL_OK, 2, 1, 2}};
        channel.scripts[{PORT_TO_NETS, 1}] = {PELORIX_STATUS_OK, {IOCTL_OK, 1, 0}};
        channel.scripts[{PORT_TO_NETS, 2}] = {PELORIX_STATUS_OK, {IOCTL_OK, 2, 5, 7}};
        // State 3 is a known one, "Permanent"; 4 lies just past the known states and must show as
        // "Unknown".
        channel.scripts[{NL_PORT_STATE_GET, 1}] = {PELORIX_STATUS_OK, {IOCTL_OK, 3}};
        channel.scripts[{NL_PORT_STATE_GET, 2}] = {PELORIX_STATUS_OK, {IOCTL_OK, 4}};
    }

    ScriptedChannel channel;
    plxprompt::ScriptedMessageBox box;
    CIoNlControl control{channel, box};
};

TEST(IoNlTexts, ResultsAndStates) {
    // Covers both sides of the end of the table: 14 still has a text of its own, while 15 and 20
    // fall back to the general one.
    const std::pair<uint32_t, const char*> results[] = {
        {0, "OK"},         {1, "No permission"},  {8, "Busy"},
        {14, "Not found"}, {15, "Unknown error"}, {20, "Unknown error"}};
    for (const auto& [result, text] : results)
        EXPECT_EQ(IoctlResultText(result), text) << result;
    const std::pair<uint32_t, const char*> states[] = {{0, "Disconnected"},
                                                       {1, "In progress"},
                                                       {2, "Connected"},
                                                       {3, "Permanent"},
                                                       {4, "Unknown"}};
    for (const auto& [state, text] : states)
        EXPECT_EQ(PortStateText(state), text) << state;
}

TEST_F(IoNl, TwoPortsWithTheirNetworksAndStates) {
    TwoPorts();
    control.Open();
    EXPECT_EQ(control.StatusText(), "2 port(s) reported");
    ASSERT_EQ(control.Rows().size(), 2u);
    EXPECT_EQ(control.Rows()[0].port, 1u);
    EXPECT_EQ(control.Rows()[0].networks, "") << "network 0 shows nothing";
    // Each network is followed by a space, the last one too.
    EXPECT_EQ(control.Rows()[1].networks, "5 7 ");
    control.Tick();
    EXPECT_EQ(control.Rows()[0].state, "Permanent");
    EXPECT_EQ(control.Rows()[1].state, "Unknown");
    // The two ways a state read can fail: the exchange itself times out, or it succeeds and
    // carries a result other than IOCTL_OK. Both replace the earlier state by "Error".
    channel.scripts[{NL_PORT_STATE_GET, 1}] = {PELORIX_STATUS_TIMEOUT, {}};
    channel.scripts[{NL_PORT_STATE_GET, 2}] = {PELORIX_STATUS_OK, {IOCTL_BUSY}};
    control.Tick();
    EXPECT_EQ(control.Rows()[0].state, "Error");
    EXPECT_EQ(control.Rows()[1].state, "Error");
    EXPECT_TRUE(box.asked().empty()) << "a state read never shows a message";
}

TEST_F(IoNl, FailuresOfTheListAreShownWithTheirTexts) {
    // A failed status shows its text with an explanation, while a failed result in a successful
    // exchange shows the short result text alone.
    const struct {
        ScriptedChannel::Script script;
        const char* text;
    } cases[] = {
        {{PELORIX_STATUS_SERVICE_NOT_FOUND, {}},
         "PORT_LIST_GET failed:\r\nService not found\r\nThe Pelorix service is not running, or "
         "cannot be reached. The browser connects to it again by itself as soon as it runs."},
        // A device without this stack's management requests.
        {{PELORIX_STATUS_BACNET_REJECT, {}},
         "PORT_LIST_GET failed:\r\nBACnet reject\r\nThe device refused the request without "
         "carrying it out: it does not offer the service, or does not take the request in this "
         "form."},
        {{PELORIX_STATUS_OK, {20}}, "PORT_LIST_GET failed:\r\nUnknown error"},
        {{PELORIX_STATUS_OK, {IOCTL_NO_PERMISSION}}, "PORT_LIST_GET failed:\r\nNo permission"},
    };
    for (const auto& c : cases) {
        // A new box and control for each case, so that the single expected message can only come
        // from this one. The channel is shared, and its list script is replaced each time.
        plxprompt::ScriptedMessageBox failures;
        CIoNlControl failing{channel, failures};
        channel.scripts[{PORT_LIST_GET, 0}] = c.script;
        failing.Open();
        EXPECT_TRUE(failing.Rows().empty());
        ASSERT_EQ(failures.asked().size(), 1u);
        EXPECT_EQ(failures.asked()[0].text, c.text);
        EXPECT_EQ(failures.asked()[0].caption, "Error");
        EXPECT_EQ(failures.asked()[0].icon, plxprompt::Icon::Stop);
    }
}

TEST_F(IoNl, ShortAndLongAnswersAreBounded) {
    // A count of 1000 with three identifiers: three rows.
    channel.scripts[{PORT_LIST_GET, 0}] = {PELORIX_STATUS_OK, {IOCTL_OK, 1000, 4, 5, 6}};
    // The fourth identifier cannot be read, which ends the list despite the announced 1000. The
    // ports have no script for their networks, yet their rows are kept.
    control.Open();
    EXPECT_EQ(control.Rows().size(), 3u);
    std::vector<uint32_t> many{IOCTL_OK, 300};
    for (uint32_t port = 1; port <= 300; ++port)
        many.push_back(port);
    channel.scripts[{PORT_LIST_GET, 0}] = {PELORIX_STATUS_OK, many};
    control.Open();
    // Also shows that opening again replaces the three earlier rows, as the count is exactly the
    // limit.
    EXPECT_EQ(control.Rows().size(), kMaxListedPorts);
}

TEST_F(IoNl, ATickWhileOneRunsIsSkipped) {
    TwoPorts();
    control.Open();
    channel.sent.clear();
    int nested = 0;
    // Only the first exchange starts the second tick, so the test ends even if that tick is not
    // skipped. It would then send two reads of its own, and four would be counted instead of two.
    channel.during = [&] {
        if (nested++ == 0)
            control.Tick();
    };
    control.Tick();
    EXPECT_EQ(channel.sent.size(), 2u) << "one state read per row";
}

TEST_F(IoNl, ConnectAsksThenSendsThePortAndTheTimeout) {
    TwoPorts();
    control.Open();
    channel.sent.clear();
    box.Script({plxprompt::Answer::Yes});
    uint32_t offered = 0;
    // The callback receives the proposed time-out by reference and returns true to go on. It
    // leaves the value alone here, so the 60 offered is also the 60 sent.
    control.Connect(1, [&](uint32_t& seconds) {
        offered = seconds;
        return true;
    });
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].text, "Do you want to connect port 1?");
    EXPECT_EQ(box.asked()[0].caption, "Confirmation");
    EXPECT_EQ(box.asked()[0].buttons, plxprompt::Buttons::YesNoCancel);
    EXPECT_EQ(offered, 60u);
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(channel.sent[0].first, uint32_t{NL_PORT_CONNECT});
    EXPECT_EQ(channel.sent[0].second, (std::vector<uint32_t>{1, 60}));
    // Connect has no script, so its exchange succeeds with an empty answer and not even the result
    // can be read. The question remains the only entry in the box.
    EXPECT_EQ(box.asked().size(), 1u) << "a failed exchange of connect shows nothing";

    // Neither a No nor a missing port may send anything, so the count stays at the one connect
    // from before.
    box.Script({plxprompt::Answer::No});
    control.Connect(1, [](uint32_t&) { return true; });
    control.Connect(std::nullopt, [](uint32_t&) { return true; });
    EXPECT_EQ(channel.sent.size(), 1u);

    channel.scripts[{NL_PORT_DISCONNECT, 2}] = {PELORIX_STATUS_OK, {IOCTL_INVALID_PORT_TYPE}};
    box.Script({plxprompt::Answer::Yes});
    control.Disconnect(2);
    ASSERT_EQ(channel.sent.size(), 2u);
    // Disconnect sends the port alone, without a time-out.
    EXPECT_EQ(channel.sent[1].second, (std::vector<uint32_t>{2}));
    // The box keeps its earlier entries, so the question is the last but one and the failure
    // message follows it.
    EXPECT_EQ(box.asked()[box.asked().size() - 2].text, "Do you want to disconnect port 2?");
    EXPECT_EQ(box.asked().back().text, "NL_PORT_DISCONNECT failed:\r\nInvalid port type");
}

} // namespace
} // namespace objscout
