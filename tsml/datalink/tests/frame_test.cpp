// The data-link frame with the loadable loopback data link: loading and
// refusing libraries, binding, frames both ways, events, the receive queue's
// limits, unbinding, parameters and management requests.
#include <chrono>
#include <cstring>
#include <thread>

#include "dl_test_env.h"
#include "loopdl.h"

namespace {

using dltest::Frame;

// kParams ends inside an open registry key name, so the text added here has to start by closing it
// with \Dl]. The library path then goes into Auto_Load_subDLs as a hex7 list with one entry.
std::string loop_store(const std::string& libraryName = "plxloopdl") {
    return dltest::kParams +
           "\\Dl]\n\"Auto_Load_subDLs\"=" + dltest::hex7({dltest::library(libraryName)}) + "\n\n";
}

// A failed bind is recorded with EXPECT and does not end the test, so callers that rely on the
// port check it for null. The null label makes the frame name the port after its index, "<0>" for
// index 0. Two ports in one test need a different NIC and MAC, because a bind that repeats both is
// refused as a duplicate.
DL_PORT* bind_loop(uint32_t mac, uint32_t index, const char* nic = "lo") {
    DL_PORT* port = nullptr;
    const std::string info = "/MAC:" + std::to_string(mac);
    EXPECT_EQ(DlBind(loopdl::kProtocol, nullptr, nic, info.c_str(), index, -1, &port), DL_OK);
    return port;
}

// The length of 1 matches the one-octet MAC that loop_open gives its ports. The empty braces zero
// the rest of the address.
DL_ADDRESS mac_address(uint8_t mac) {
    DL_ADDRESS a{};
    a.sap = DL_SAP;
    a.macLen = 1;
    a.mac[0] = mac;
    return a;
}

TEST_F(Frame, LoadedLinkBindsAndPassesFramesBothWays) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    DL_PORT* a = bind_loop(1, 0);
    DL_PORT* b = bind_loop(2, 1, "other");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->Label, "<0>");

    const DL_ADDRESS toB = mac_address(2);
    // The escape \x04 ends at the u, which is no hex digit, so the NPDU is the octets 1 and 4
    // followed by the text.
    PDU_HANDLE pdu = npdu("\x01\x04unicast");
    // A send that returns DL_OK takes over the caller's reference, so pdu is not released here.
    ASSERT_EQ(DlSend(a, &toB, pdu, 3, 1), DL_OK);
    Received r;
    ASSERT_TRUE(receive(&r));
    // The loop link delivers on the sending thread, so the frame is already queued when DlSend
    // returns. It is reported at the port that received it, not at the sender.
    EXPECT_EQ(r.port, b);
    ASSERT_EQ(r.kind, DL_RCV_KIND_DATA);
    EXPECT_EQ(data_of(r.record.data.pdu), std::string("\x01\x04unicast"));
    EXPECT_EQ(uint32_t{r.record.data.source.macLen}, 1u);
    EXPECT_EQ(r.record.data.source.mac[0], 1);
    EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, 1u);
    EXPECT_EQ(r.record.data.destination.mac[0], 2);
    EXPECT_EQ(r.record.data.priority, 3);
    EXPECT_EQ(r.record.data.expectingReply, 1);
    // Each data record hands its PDU reference to the reader, who has to release it.
    PDUDereference(r.record.data.pdu);
    EXPECT_GT(dltest::wakeups.load(), 0);

    // A null destination is a broadcast: loop_send writes 0 as the destination MAC and the frame
    // goes to each bound port but the sender.
    ASSERT_EQ(DlSend(b, nullptr, npdu("bcast"), 0, 0), DL_OK);
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, a);
    EXPECT_EQ(data_of(r.record.data.pdu), "bcast");
    EXPECT_EQ(r.record.data.source.mac[0], 2);
    EXPECT_EQ(r.record.data.destination.sap, DL_SAP);
    // The receiver sees a broadcast as a destination with an empty MAC, not as a MAC of 0.
    EXPECT_EQ(uint32_t{r.record.data.destination.macLen}, 0u);
    PDUDereference(r.record.data.pdu);
    // The queue is empty because the broadcast was not echoed to its sender b.
    EXPECT_EQ(DlReceiveFrom(&r.port, &r.kind, &r.record), DL_ST_QUEUE_EMPTY);
}

// A PDU the caller shares keeps its NPDU while the link writes its header in
// front of it, and a link that refuses the send leaves the caller's reference.
TEST_F(Frame, SendLeavesTheCallersViewOfThePdu) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    DL_PORT* a = bind_loop(1, 0);
    DL_PORT* b = bind_loop(2, 1, "other");
    PDU_HANDLE pdu = npdu("shared");
    // DlSend consumes one reference. This second one keeps the PDU readable afterwards and is
    // released below.
    PDUReference(pdu);
    // Taken before the send, since the two header octets the link pushes must not shrink the space
    // the caller sees.
    const int32_t headerSpace = PDUGetHeaderSpace(pdu);
    ASSERT_EQ(DlSend(a, nullptr, pdu, 0, 0), DL_OK);
    EXPECT_EQ(data_of(pdu), "shared");
    EXPECT_EQ(PDUGetHeaderSpace(pdu), headerSpace);
    PDUDereference(pdu);
    Received r;
    ASSERT_TRUE(receive(&r));
    EXPECT_EQ(r.port, b);
    PDUDereference(r.record.data.pdu);

    DL_ADDRESS tooLong = mac_address(2);
    // loop_send has no DL_ST_BAD_ADDRESS result, so the refusal of this length comes from the
    // frame before the link gets the message.
    tooLong.macLen = 8;
    // Counted before npdu() allocates, so the count can only match again if the refused send kept
    // no reference and the test's own release freed the PDU.
    const uint32_t freeBefore = PDUGetFreeCount();
    pdu = npdu("kept");
    EXPECT_EQ(DlSend(a, &tooLong, pdu, 0, 0), DL_ST_BAD_ADDRESS);
    EXPECT_EQ(data_of(pdu), "kept");
    PDUDereference(pdu);
    EXPECT_EQ(PDUGetFreeCount(), freeBefore);
}

TEST_F(Frame, BindRefusesDuplicatesUnknownProtocolsAndBadPorts) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    ASSERT_NE(bind_loop(1, 0), nullptr);
    // Starts as a non-null value to prove that a refused bind sets the caller's pointer to null.
    DL_PORT* port = reinterpret_cast<DL_PORT*>(1);
    EXPECT_EQ(DlBind(loopdl::kProtocol, "again", "lo", "/MAC:1", 1, -1, &port), DL_ST_PORT_EXISTS);
    EXPECT_EQ(port, nullptr);
    // The loop link accepts protocol 200 alone, so no loaded link claims 77.
    EXPECT_EQ(DlBind(77, "x", "", "", 2, -1, &port), DL_ST_NO_SUBDL);
    EXPECT_NE(log().find("DlBind: Unknown protocol: 77"), std::string::npos);
    // Without a /MAC: switch mac_of returns 0, and the DL_ST_BAD_ADDRESS from loop_open comes back
    // through DlBind.
    EXPECT_EQ(DlBind(loopdl::kProtocol, "nomac", "lo2", "", 3, -1, &port), DL_ST_BAD_ADDRESS);

    // The pool holds DL_MAX_PORTS ports; one more is refused with the limit named.
    for (uint32_t i = 1; i < DL_MAX_PORTS; ++i)
        ASSERT_NE(bind_loop(i + 1, i, ("nic" + std::to_string(i)).c_str()), nullptr);
    // Port 0 and the nine of the loop make ten, so the refused binds above must have given back
    // their places. The loop link has 16 slots of its own, which shows that the limit met here is
    // the frame's.
    EXPECT_EQ(DlBind(loopdl::kProtocol, "extra", "nic99", "/MAC:99", 99, -1, &port),
              DL_ST_NO_RESOURCES);
    EXPECT_NE(log().find("DlBind: extra: no more than 10 data-link ports can be bound"),
              std::string::npos);
}

TEST_F(Frame, UnbindDropsTheQueuedFramesAndEventsOfThePort) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    DL_PORT* a = bind_loop(1, 0);
    DL_PORT* b = bind_loop(2, 1, "other");
    const DL_ADDRESS toB = mac_address(2);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(DlSend(a, &toB, npdu("to b"), 0, 0), DL_OK);
    // The loop link confirms at once, but only by posting an event, so one event for b now waits
    // behind its three frames.
    EXPECT_EQ(DlConnect(b), DL_ST_REQUEST_SENT);
    ASSERT_EQ(DlSend(b, nullptr, npdu("to a"), 0, 0), DL_OK);
    const uint32_t purged = DlGetCounter(DL_CNT_PURGED);
    DlUnbind(b);
    // Three frames and one connect event were waiting for b, which makes four.
    EXPECT_EQ(DlGetCounter(DL_CNT_PURGED), purged + 4);
    std::vector<Received> left = drain();
    // The broadcast queued for a survives, although it was queued after b's entries.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].port, a);
}

// Frames can fill the receive queue; connect and disconnect events still get
// through, in order behind the frames.
TEST_F(Frame, FullReceiveQueueRefusesFramesButNotEvents) {
    // The second argument sets the receive queue to four messages.
    ASSERT_EQ(start(loop_store(), 4), DL_OK);
    DL_PORT* a = bind_loop(1, 0);
    DL_PORT* b = bind_loop(2, 1, "other");
    const DL_ADDRESS toB = mac_address(2);
    const uint32_t full = DlGetCounter(DL_CNT_RCV_QUEUE_FULL);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(DlSend(a, &toB, npdu("frame"), 0, 0), DL_OK);
    // Four of the six frames fit. For the other two AllocMsg returns null and the link drops the
    // copy, yet DlSend still reports DL_OK because the sender is not told.
    EXPECT_EQ(DlGetCounter(DL_CNT_RCV_QUEUE_FULL), full + 2);
    EXPECT_EQ(DlConnect(b), DL_ST_REQUEST_SENT);
    EXPECT_EQ(DlDisconnect(b), DL_OK);
    std::vector<Received> all = drain();
    // Four frames come first, at indexes 0 to 3, then the two events in the order they were
    // posted.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4].kind, DL_RCV_KIND_EVENT);
    EXPECT_EQ(all[4].record.event.code, DL_EV_PTP_CONNECT_CONF);
    EXPECT_EQ(all[5].record.event.code, DL_EV_PTP_DISCONNECT_IND);
    EXPECT_EQ(all[5].port, b);
    EXPECT_NE(log().find("LOOP : can't alloc RcvMsg"), std::string::npos);
}

// A data link that found no free message waits on the frame's signal: the
// wait ends when the network layer takes a message, not at its limit, and a
// message freed before the wait began ends it at once.
TEST_F(Frame, WaitForAFreeMessageEndsWhenOneIsFreed) {
    using std::chrono::milliseconds;
    using Clock = std::chrono::steady_clock;
    ASSERT_EQ(start(loop_store(), 2), DL_OK);
    DL_PORT* a = bind_loop(1, 0);
    ASSERT_NE(bind_loop(2, 1, "other"), nullptr);
    const DL_ADDRESS toB = mac_address(2);
    // The loop link delivers on the sending thread; the third frame finds the
    // queue full.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(DlSend(a, &toB, npdu("frame"), 0, 0), DL_OK);

    Clock::time_point start = Clock::now();
    // Nobody takes a message, so the wait runs to its limit of 200 ms. The check below allows 10
    // ms for timer rounding.
    EXPECT_FALSE(DlWaitMessageFreed(200));
    EXPECT_GE(Clock::now() - start, milliseconds(190));

    static constexpr auto kTakeAfter = milliseconds(150);
    start = Clock::now();
    std::thread networkLayer([] {
        std::this_thread::sleep_for(kTakeAfter); // the link is waiting by then
        Received r;
        ASSERT_EQ(DlReceiveFrom(&r.port, &r.kind, &r.record), DL_OK);
        PDUDereference(r.record.data.pdu);
    });
    // The limit is far above the 150 ms delay, so ending within 10 s can only come from the
    // signal. The wide margin keeps a slow machine from failing the test.
    EXPECT_TRUE(DlWaitMessageFreed(20000));
    const auto waited = Clock::now() - start;
    networkLayer.join();
    EXPECT_GE(waited, kTakeAfter - milliseconds(10));
    EXPECT_LT(waited, milliseconds(10000));
    // Freed since this thread's last failure: no wait at all.
    start = Clock::now();
    EXPECT_TRUE(DlWaitMessageFreed(20000));
    EXPECT_LT(Clock::now() - start, milliseconds(10000));
    // Two frames were queued and the thread took one.
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(Frame, ParametersOfAPort) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    DL_PORT* port = nullptr;
    ASSERT_EQ(DlBind(loopdl::kProtocol, "Loop1", "wire", "/MAC:7 /X", 4, 9, &port), DL_OK);
    EXPECT_EQ(port->xmtQueueSize, 9u);
    uint32_t value = 0, length = 0;
    EXPECT_EQ(DlGetParam(port, DL_PARAM_PROTOCOL, &value, 4, &length), DL_OK);
    EXPECT_EQ(value, loopdl::kProtocol);
    EXPECT_EQ(DlGetParam(port, DL_PARAM_MAX_NPDU, &value, 4, nullptr), DL_OK);
    EXPECT_EQ(value, loopdl::kMaxNpdu);
    EXPECT_EQ(DlGetParam(port, DL_PARAM_HEADER_ROOM, &value, 4, nullptr), DL_OK);
    EXPECT_EQ(value, loopdl::kHeaderSize);
    DL_ADDRESS own{};
    EXPECT_EQ(DlGetParam(port, DL_PARAM_OWN_ADDRESS, &own, sizeof own, &length), DL_OK);
    // The length reported is that of the whole address structure, not of the MAC in use.
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(own.sap, DL_SAP);
    EXPECT_EQ(uint32_t{own.macLen}, 1u);
    EXPECT_EQ(own.mac[0], 7);
    char text[4] = {'x', 'x', 'x', 'x'};
    // The buffer is too short on purpose: two octets are copied without a terminator, the status
    // stays DL_OK, and length gives the full need of 5, "wire" with its zero. The remaining x
    // octets show that nothing was written past the limit.
    EXPECT_EQ(DlGetParam(port, DL_PARAM_NIC, text, 2, &length), DL_OK);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::string(text, 4), "wixx");
    char info[32] = {};
    EXPECT_EQ(DlGetParam(port, DL_PARAM_SECONDARY_INFO, info, sizeof info, nullptr), DL_OK);
    EXPECT_STREQ(info, "/MAC:7 /X");
    EXPECT_EQ(DlGetParam(port, 6, &value, 4, &length), DL_ST_REFUSED);
}

// The base must stay the first member, because buffer_write casts the IO_WRITER pointer back to
// the whole structure.
struct BufferWriter {
    IO_WRITER base;
    std::string octets;
};
BOOLEAN buffer_write(IO_WRITER* w, const uint8_t* octets, uint32_t count) {
    reinterpret_cast<BufferWriter*>(w)->octets.append(reinterpret_cast<const char*>(octets), count);
    return TRUE;
}

TEST_F(Frame, ManagementRequestsOfAPort) {
    ASSERT_EQ(start(loop_store()), DL_OK);
    DL_PORT* port = nullptr;
    ASSERT_EQ(DlBind(loopdl::kProtocol, "L", "n", "/MAC:3", 0, -1, &port), DL_OK);
    struct Case {
        uint32_t code;
        uint32_t argc;
        std::string answer;
    };
    // Each answer is given with its length, since the zero octets inside would cut a plain literal
    // short. In the first, 0xC8 is protocol 200, and 75 07 announces seven octets: the character
    // set 0 and the six characters of /MAC:3.
    const Case cases[] = {
        // Enumerated 0; Enumerated 200; "n", "/MAC:3", "L" as character strings.
        {66, 0, std::string("\x91\x00\x91\xC8\x72\x00n\x75\x07\x00/MAC:3\x72\x00L", 19)},
        {66, 1, std::string("\x91\x02", 2)},
        {loopdl::kIoctlCode, 0, std::string("\x91\x00\x21\x2A", 4)},
        {256, 0, std::string("\x91\x05", 2)},
        {999, 0, std::string("\x91\x07", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        BufferWriter writer{{buffer_write}, {}};
        // DlIoctl returns DL_OK even for refused requests. The refusal is the Enumerated value in
        // the answer, such as 91 07 for the unknown code 999.
        EXPECT_EQ(DlIoctl(port, c.code, nullptr, &writer.base, c.argc), DL_OK);
        EXPECT_EQ(writer.octets, c.answer);
    }
}

// A library that cannot be used is logged and skipped; the frame starts with
// the built-in links and a port of the library's protocol cannot be bound.
TEST_F(Frame, UnusableLibrariesAreLoggedAndSkipped) {
    struct Case {
        std::string file;
        std::string line;
    };
    // The search texts must match the log letter for letter. The first case shows that a port size
    // equal to DL_PORT_MIN_SIZE is already refused, so a link has to ask for more. The last one
    // gives a bare file name without a path.
    const Case cases[] = {
        {dltest::library("plxloopdl_badport"),
         "DL: subDL(\"LOOP\") load failed: Invalid sizeofPort: " +
             std::to_string(DL_PORT_MIN_SIZE)},
        {dltest::library("plxloopdl_version"), " is incomaptible with this Pelorix version"},
        {dltest::library("plxloopdl_noentry"), " is not valid subDL"},
        {dltest::library("plxloopdl_initfail"), "DL: subDL(\"LOOP\").Init() failed: 5"},
        {env.file("missing.so"), "DL: Cannot load DLL: " + env.file("missing.so")},
        {"libplxloopdl.so", "DL: Cannot load DLL: libplxloopdl.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A bad library must not fail the start, so DL_OK is required before the log is searched.
        ASSERT_EQ(start(dltest::kParams + "\\Dl]\n\"Auto_Load_subDLs\"=" + dltest::hex7({c.file}) +
                        "\n\n"),
                  DL_OK);
        EXPECT_NE(log().find(c.line), std::string::npos) << log();
        DL_PORT* port = nullptr;
        EXPECT_EQ(DlBind(loopdl::kProtocol, "L", "", "/MAC:1", 0, -1, &port), DL_ST_NO_SUBDL);
        // Each case needs a fresh start, because the libraries are loaded while the frame starts.
        stop();
    }
}

TEST_F(Frame, QueueSizesFromTheStore) {
    struct Case {
        std::string values;
        uint32_t status;
    };
    // Zero and oversized counts are refused, while all ones is accepted for Def_Xmt_Queue.
    const Case cases[] = {
        {"\"Def_Rcv_Queue\"=dword:00000000\n", DL_ST_BAD_CONFIG},
        {"\"Def_Rcv_Queue\"=dword:071c71c7\n", DL_ST_BAD_CONFIG},
        {"\"Def_Xmt_Queue\"=dword:ffffffff\n", DL_OK},
        {"\"Def_Xmt_Queue\"=dword:00000000\n", DL_ST_BAD_CONFIG},
        {"\"Def_Xmt_Queue\"=dword:3fffffff\n", DL_ST_BAD_CONFIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        EXPECT_EQ(start(dltest::kParams + "\\Dl]\n" + c.values + "\n"), c.status);
        // A second DlInit shows what the first one left behind: DL_ST_ALREADY after a success, and
        // the same refusal again after a failure, which must not count as started.
        EXPECT_EQ(DlInit(dltest::count_wakeup, DL_NL_HEADER_RESERVE, -1),
                  c.status == DL_OK ? DL_ST_ALREADY : c.status);
        stop();
    }
}

} // namespace
