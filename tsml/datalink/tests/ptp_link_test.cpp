// The built-in PTP data link through the frame: two ports joined by a relayed
// pseudo-terminal pair connect with a password, carry NPDUs and disconnect;
// wrong and too long passwords; the request queue; a modem that dials and
// loses its carrier; the port limit.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm_port.h"
#include "dl_test_env.h"
#include "ptp_line.h"

namespace {

using namespace std::chrono_literals;
using ptptest::Pty;
using ptptest::Relay;
using ptptest::ScriptedModem;

// Each test starts the frame with registry text, binds ports to the slave names of its
// pseudo-terminals, makes requests, and then reads the outcome. All records come from one receive
// queue shared by the ports; event_of() drains it into the fixture's data and events lists, so
// waiting for one port does not lose what came for another. A port is tied to its passwords by the
// entry number given at bind. The lines and modems are locals of the test body, so they are gone
// before TearDown unbinds the ports that are left.
constexpr uint32_t kPtp = 2;

// The closing bracket is left out so that a caller can add a subkey first: password() closes the
// key at once, in_passwords() appends \Ptp before closing it.
std::string entry_key(int entry) {
    return dltest::kParams + "\\Nl\\Port_Table\\Entry" + std::to_string(entry);
}

// This is the password a port offers when it calls. The text goes between the quotes unescaped, so
// it must not contain a quote.
std::string password(int entry, const std::string& text) {
    return entry_key(entry) + "]\n\"Ptp_Password\"=\"" + text + "\"\n\n";
}

// These are the passwords a port accepts when it is called; one match anywhere in the list is
// enough.
std::string in_passwords(int entry, const std::vector<std::string>& texts) {
    return entry_key(entry) + "\\Ptp]\n\"In_Passwords\"=" + dltest::hex7(texts) + "\n\n";
}

// The B/IP receive and distribution threads run from the data link's start;
// four threads and a monitor more for each bound port.
constexpr uint32_t kThreadsOfTheLink = 2;
constexpr uint32_t kThreadsPerPort = 5;

// Whether the thread count comes to `count`: a thread counts itself once it
// runs, a little after the bind that started it returned.
bool threads_come_to(uint32_t count) {
    return plxtest::wait_until([count] { return OSAGetStatus(OSA_STAT_THREADS) == count; });
}

// Ports made with bind() are remembered here and unbound in TearDown, also when an assertion ends
// the test early.
class PtpLink : public dltest::Frame {
protected:
    // Pseudo-terminals have no modem control lines, so the carrier is taken from the table in
    // ptp_line.h. The source is set before any port opens its device.
    void SetUp() override { CommSetLineStatusSource(ptptest::test_line_status); }
    // Ports go first, then the frame, and the line status source last, because a bound port may
    // still ask for its carrier. A test that unbinds its ports itself must clear `ports`, or they
    // would be unbound twice here.
    void TearDown() override {
        for (DL_PORT* p : ports)
            DlUnbind(p);
        ports.clear();
        stop();
        CommSetLineStatusSource(nullptr);
    }
    // A failed bind is reported but does not stop the test, so callers must check the result for
    // null. Binds that are meant to fail call DlBind directly.
    DL_PORT* bind(const char* label, const Pty& pty, uint32_t entry, const char* params = "") {
        DL_PORT* port = nullptr;
        const uint32_t st = DlBind(kPtp, label, pty.slave().c_str(), params, entry, -1, &port);
        EXPECT_EQ(st, DL_OK) << label;
        if (port != nullptr)
            ports.push_back(port);
        return port;
    }
    // The next event of `port` (events of other ports wait for their turn);
    // {0, 0} when none came in time.
    std::pair<uint32_t, uint32_t> event_of(DL_PORT* port, std::chrono::milliseconds limit = 20s) {
        std::pair<uint32_t, uint32_t> found{0, 0};
        plxtest::wait_until(
            [&] {
                Received r;
                // The queue is emptied before the list is searched, so data that came ahead of the
                // event is already in `data` on return.
                while (DlReceiveFrom(&r.port, &r.kind, &r.record) == DL_OK) {
                    if (r.kind == DL_RCV_KIND_DATA) {
                        data.emplace_back(r.port, data_of(r.record.data.pdu));
                        // The text is taken out first, because the reference that came with the
                        // record is given up here.
                        PDUDereference(r.record.data.pdu);
                    } else {
                        events.push_back({r.port, r.record.event.code, r.record.event.value});
                    }
                }
                // The oldest match is taken and removed, so repeated calls see the events of a
                // port in their order of arrival.
                for (auto it = events.begin(); it != events.end(); ++it)
                    if (it->port == port) {
                        found = {it->code, it->value};
                        events.erase(it);
                        return true;
                    }
                return false;
            },
            limit);
        return found;
    }
    struct Event {
        DL_PORT* port;
        uint32_t code;
        uint32_t value;
    };
    std::vector<DL_PORT*> ports;
    std::vector<std::pair<DL_PORT*, std::string>> data;
    std::vector<Event> events;
};

TEST_F(PtpLink, TwoPortsConnectCarryNpdusAndDisconnect) {
    ASSERT_EQ(start(password(0, "secret") + in_passwords(1, {"other", "secret"})), DL_OK);
    Pty a, b;
    // Declared after both lines and so destroyed before them: the relay thread is joined while the
    // masters are still open.
    Relay cable(a, b);
    DL_PORT* caller = bind("caller", a, 0);
    DL_PORT* answerer = bind("answerer", b, 1);
    ASSERT_TRUE(caller && answerer);
    uint32_t maxNpdu = 0;
    DlGetParam(caller, DL_PARAM_MAX_NPDU, &maxNpdu, sizeof maxNpdu, nullptr);
    EXPECT_EQ(maxNpdu, 501u);

    // A refused send leaves the PDU with the test, which must drop it. After DL_OK below the test
    // no longer touches its PDUs.
    PDU_HANDLE early = npdu("early");
    EXPECT_EQ(DlSend(caller, nullptr, early, 0, 0), DL_ST_NOT_REGISTERED) << "not connected";
    PDUDereference(early);

    // Only the caller makes a request. The answerer learns of the connection through an
    // indication.
    EXPECT_EQ(DlConnect(caller), DL_ST_REQUEST_SENT);
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_CONF}, 0u));
    EXPECT_EQ(event_of(answerer), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_IND}, 0u));

    // The length is given because the second octet is zero and would end a C string. 0x10, 0x11
    // and 0x13 are the ASCII codes DLE, XON and XOFF, which must arrive as plain data.
    const std::string escaped("\x01\x00\x10\x11\x13\x55\xFF", 7);
    // The last text has 501 octets, exactly the maximum NPDU read above.
    for (const std::string& text : {std::string("first"), escaped, std::string(501, 'x')}) {
        PDU_HANDLE pdu = npdu(text);
        ASSERT_EQ(DlSend(caller, nullptr, pdu, 0, 0), DL_OK);
    }
    PDU_HANDLE back = npdu("answer");
    ASSERT_EQ(DlSend(answerer, nullptr, back, 0, 0), DL_OK);
    // Three NPDUs go to the answerer and one to the caller, which makes four. No port is null, so
    // event_of(nullptr) finds no event and just collects data for 50 ms.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            event_of(nullptr, 50ms);
            return data.size() == 4;
        },
        10s));
    std::vector<std::pair<DL_PORT*, std::string>> expected = {
        {answerer, "first"}, {answerer, escaped}, {answerer, std::string(501, 'x')}};
    // The two directions run independently, so "answer" may arrive anywhere among the other three.
    // Splitting by receiver still checks the order within each direction.
    std::vector<std::pair<DL_PORT*, std::string>> toAnswerer, toCaller;
    for (const auto& d : data)
        (d.first == answerer ? toAnswerer : toCaller).push_back(d);
    EXPECT_EQ(toAnswerer, expected);
    EXPECT_EQ(toCaller, (std::vector<std::pair<DL_PORT*, std::string>>{{caller, "answer"}}));

    EXPECT_EQ(DlDisconnect(caller), DL_ST_REQUEST_SENT);
    EXPECT_EQ(event_of(caller), std::make_pair(35u, 0u));
    // The peer gets the reason carried by the disconnect request, 2 for a local request, while the
    // side that asked gets a confirmation with value 0.
    EXPECT_EQ(event_of(answerer), std::make_pair(uint32_t{DL_EV_PTP_DISCONNECT_IND}, 2u));
    EXPECT_EQ(log().find("secret"), std::string::npos) << "a password reached the log";
}

TEST_F(PtpLink, WrongPasswordIsRefusedWithReasonThree) {
    ASSERT_EQ(start(password(0, "guess") + in_passwords(1, {"secret"})), DL_OK);
    Pty a, b;
    Relay cable(a, b);
    DL_PORT* caller = bind("caller", a, 0);
    DL_PORT* answerer = bind("answerer", b, 1);
    ASSERT_TRUE(caller && answerer);
    EXPECT_EQ(DlConnect(caller), DL_ST_REQUEST_SENT);
    // The caller counts as connected once it answered; the answerer then
    // refuses the password.
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_CONF}, 0u));
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_DISCONNECT_IND}, 3u));
    // The caller already has its refusal, so the answerer has decided by now; half a second of
    // silence shows that it reported nothing.
    EXPECT_EQ(event_of(answerer, 500ms), std::make_pair(0u, 0u))
        << "the answerer reported a connection";
    EXPECT_EQ(log().find("guess"), std::string::npos) << "a password reached the log";
}

TEST_F(PtpLink, PasswordOfSixtyThreeConnectsSixtyFourIsRefused) {
    const std::string longest(63, 'p');
    const std::string tooLong(64, 'q');
    ASSERT_EQ(start(password(0, longest) + in_passwords(1, {longest}) + password(2, tooLong)),
              DL_OK);
    const uint32_t idle = kThreadsOfTheLink;
    ASSERT_TRUE(threads_come_to(idle)) << OSAGetStatus(OSA_STAT_THREADS);
    Pty a, b, c;
    Relay cable(a, b);
    DL_PORT* caller = bind("caller", a, 0);
    DL_PORT* answerer = bind("answerer", b, 1);
    ASSERT_TRUE(caller && answerer);
    EXPECT_EQ(DlConnect(caller), DL_ST_REQUEST_SENT);
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_CONF}, 0u));
    EXPECT_EQ(event_of(answerer), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_IND}, 0u));

    // Two ports give 2 + 2 * 5 = 12 threads. The count must settle before the refused bind, or a
    // late starter would look like a leftover of it.
    const uint32_t threads = idle + 2 * kThreadsPerPort;
    ASSERT_TRUE(threads_come_to(threads)) << OSAGetStatus(OSA_STAT_THREADS);
    DL_PORT* refused = nullptr;
    EXPECT_EQ(DlBind(kPtp, "toolong", c.slave().c_str(), "", 2, -1, &refused), DL_ST_NO_RESOURCES);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), threads);
    const std::string text = log();
    EXPECT_NE(text.find("Ptp_Password of port toolong is longer than 63"), std::string::npos);
    // The log may name the port and the limit but must hold neither password.
    EXPECT_EQ(text.find(tooLong), std::string::npos);
    EXPECT_EQ(text.find(longest), std::string::npos);
}

// A modem that never answers the dial keeps the first request busy, so the
// next requests wait in the queue.
TEST_F(PtpLink, RequestQueueAndClosingWhileDialling) {
    ASSERT_EQ(start(), DL_OK);
    Pty line;
    ScriptedModem modem(line, nullptr, {{"555", ""}});
    DL_PORT* port = bind("modem", line, 0, "/modem /phones:\"555\" /interval:0");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(DlConnect(port), DL_ST_REQUEST_SENT);
    // The first request must already be dialling, so that the next DlConnect is the one that waits
    // in the queue.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            for (const std::string& c : modem.commands())
                if (c == "ATD555")
                    return true;
            return false;
        },
        5s));
    EXPECT_EQ(DlConnect(port), DL_ST_REQUEST_SENT) << "queued behind the dial";
    // The queue already holds a connect, so a second one adds nothing. The disconnect then removes
    // the waiting connect and is done at once, hence DL_OK and not DL_ST_REQUEST_SENT.
    EXPECT_EQ(DlConnect(port), DL_ST_ALREADY);
    EXPECT_EQ(DlDisconnect(port), DL_OK) << "cancels the queued connect";
    PDU_HANDLE pdu = npdu("x");
    EXPECT_EQ(DlSend(port, nullptr, pdu, 0, 0), DL_ST_NOT_REGISTERED) << "dialling";
    PDUDereference(pdu);
    // Unbinding must break off the unanswered dial instead of sitting out its time limit.
    const auto begin = std::chrono::steady_clock::now();
    DlUnbind(port);
    ports.clear();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
    EXPECT_EQ(log().find("did not end"), std::string::npos);
}

// Carrier lost while connected: the next frame sent fails and the link ends
// with disconnect indication 1.
TEST_F(PtpLink, ModemDialsConnectsAndLosesItsCarrier) {
    ASSERT_EQ(start(), DL_OK);
    Pty line, far;
    // The first number fails and the second connects, so one DlConnect has to work through the
    // phone list. The modem itself carries the octets to `far`; no relay is needed.
    ScriptedModem modem(line, &far, {{"111", "NO CARRIER"}, {"222", "CONNECT 9600"}});
    DL_PORT* caller = bind("modem", line, 0, "/modem /phones:\"111 222\" /interval:0");
    DL_PORT* answerer = bind("far", far, 1);
    ASSERT_TRUE(caller && answerer);
    EXPECT_EQ(DlConnect(caller), DL_ST_REQUEST_SENT);
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_CONF}, 0u));
    EXPECT_EQ(event_of(answerer), std::make_pair(uint32_t{DL_EV_PTP_CONNECT_IND}, 0u));
    modem.drop_carrier();
    PDU_HANDLE pdu = npdu("lost");
    // The send is still accepted, because the loss only shows when the frame is written to the
    // line; the result comes later as an event.
    ASSERT_EQ(DlSend(caller, nullptr, pdu, 0, 0), DL_OK);
    EXPECT_EQ(event_of(caller), std::make_pair(uint32_t{DL_EV_PTP_DISCONNECT_IND}, 1u));
    // The modem also records its other AT commands, so only the dials are compared: each number
    // once, in list order.
    std::vector<std::string> dials;
    for (const std::string& c : modem.commands())
        if (c.rfind("ATD", 0) == 0)
            dials.push_back(c);
    EXPECT_EQ(dials, (std::vector<std::string>{"ATD111", "ATD222"}));
}

TEST_F(PtpLink, PortsBeyondTheLimitFailAndLeaveNoThread) {
    ASSERT_EQ(start(), DL_OK);
    const uint32_t idle = kThreadsOfTheLink;
    ASSERT_TRUE(threads_come_to(idle)) << OSAGetStatus(OSA_STAT_THREADS);
    // One line more than the limit, so the refused bind has a working device and can fail only for
    // the number of ports.
    std::vector<std::unique_ptr<Pty>> lines;
    for (uint32_t i = 0; i <= DL_MAX_PORTS; ++i)
        lines.push_back(std::make_unique<Pty>());
    for (uint32_t i = 0; i < DL_MAX_PORTS; ++i)
        ASSERT_NE(bind(("p" + std::to_string(i)).c_str(), *lines[i], i), nullptr);
    const uint32_t threads = idle + DL_MAX_PORTS * kThreadsPerPort;
    ASSERT_TRUE(threads_come_to(threads)) << OSAGetStatus(OSA_STAT_THREADS);
    DL_PORT* extra = nullptr;
    EXPECT_EQ(DlBind(kPtp, "extra", lines.back()->slave().c_str(), "", DL_MAX_PORTS, -1, &extra),
              DL_ST_NO_RESOURCES);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), threads);
    for (DL_PORT* p : ports)
        DlUnbind(p);
    ports.clear();
    // Read without waiting: the threads of a port must have ended by the time DlUnbind returns.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), idle);
}

} // namespace
