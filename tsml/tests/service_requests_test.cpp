// The requests of a registered application that start no transaction, the
// transaction requests before the machines take them, and messages that no
// library would send.
#include "service_fixture.h"

namespace {

using namespace tsmltest;

// Drives the running service with single requests over real connections and checks each answer's
// size, code, status and sometimes its value. Small builders turn arguments into message octets,
// tables of steps pair them with the expected answer, and a shared runner sends them one after
// another on a registered connection. Steps build on the state left by earlier ones, so their
// order matters, also between two clients on the same port. Messages that break the format are
// sent over raw pipes instead, where the expected outcome is a closed connection.
class Requests : public ServiceFixture {};

// The mask selects which properties count: 0x01 goes with max_apdu and 0x40 with retries. Fields
// outside the mask are still sent, but the service does not check them.
Bytes props(uint16_t mask, uint32_t max_apdu, uint32_t retries = 0) {
    TSML_APDU_PROPERTIES_MSG m{};
    m.code = HIGH_REQ_SET_APDU_PROPERTIES;
    m.props.mask = mask;
    m.props.max_apdu = max_apdu;
    m.props.retries = retries;
    return bytes_of(m);
}

Bytes u32_msg(uint16_t code, uint32_t value) {
    return bytes_of(TSML_U32_MSG{code, 0, value});
}

Bytes u16_msg(uint16_t code, uint16_t value) {
    return bytes_of(TSML_U16_MSG{code, 0, value});
}

Bytes short_msg(uint16_t code) {
    return bytes_of(TSML_SHORT_MSG{code, 0});
}

// An address with mac_len 0 is the broadcast form. The spare octet lands in mac[6], behind the
// used length of the short addresses here, so a nonzero value makes an address that must be
// refused.
NADDRESS device(uint8_t mac_len, uint8_t first, uint8_t spare = 0) {
    NADDRESS a{};
    a.form = NADDRESS_FORM_ENCODED;
    a.mac_len = mac_len;
    a.mac[0] = first;
    a.mac[6] = spare;
    return a;
}

Bytes gtw_set(const NADDRESS& a, uint16_t value) {
    return bytes_of(TSML_DCC_GTW_MSG{HIGH_REQ_SET_DCC_VALUE_GTW, 0, a, value});
}

// A read request ends right after the address, so the value field is cut off at its offset rather
// than sent as zero.
Bytes gtw_get(const NADDRESS& a) {
    Bytes m = bytes_of(TSML_DCC_GTW_MSG{HIGH_REQ_GET_DCC_VALUE_GTW, 0, a, 0});
    m.resize(offsetof(TSML_DCC_GTW_MSG, value));
    return m;
}

// One request and its expected answer. The size is exact: 4 octets are the head alone, 6 add a
// u16, 8 add a u32, and 12 are the head of a transaction request.
struct Step {
    const char* what;
    Bytes msg;
    uint16_t status;
    size_t answer_size;
    // Signed and 64 bits wide, so that -1 stays distinct from every u32 value.
    int64_t value = -1; // the u16 or u32 after the status, when checked
};

// Sends the steps in order on one connection. It returns void because the ASSERT macros need that,
// and a failed ASSERT leaves only this function: the calling test goes on.
void run(LinkClient& client, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        auto answer = client.request(s.msg);
        ASSERT_TRUE(answer) << s.what;
        // The size is settled before the octets are read as a record, and it decides below which
        // record holds the value.
        ASSERT_EQ(answer->size(), s.answer_size) << s.what;
        auto head = record_of<TSML_SHORT_MSG>(*answer);
        EXPECT_EQ(head.code, record_of<TSML_SHORT_MSG>(s.msg).code) << s.what;
        EXPECT_EQ(head.status, s.status) << s.what;
        if (s.value >= 0 && s.answer_size == 6) {
            EXPECT_EQ(record_of<TSML_U16_MSG>(*answer).value, s.value) << s.what;
        }
        if (s.value >= 0 && s.answer_size == 8) {
            EXPECT_EQ(record_of<TSML_U32_MSG>(*answer).value, s.value) << s.what;
        }
    }
}

TEST_F(Requests, ApduPropertiesAreChecked) {
    LinkClient client;
    ASSERT_EQ(client.register_app(register_request({kWhoIs}))->status, 0);
    run(client, {
                    {"below 50", props(0x01, 49), TSML_STATUS_INVALID, 4},
                    {"the port's maximum", props(0x01, 1476), TSML_STATUS_OK, 4},
                    {"above the port's maximum", props(0x01, 1477), TSML_STATUS_INVALID, 4},
                    {"retries out of range", props(0x41, 480, 257), TSML_STATUS_INVALID, 4},
                    {"segments to send stay with the library", props(0x80, 0), 0, 4},
                    {"longer than needed",
                     [] {
                         // Mask 0x40 leaves max_apdu out, so its 0 is no error although 49 is
                         // refused above. The octets added up to 40 are ignored.
                         Bytes m = props(0x40, 0, 3);
                         m.resize(40);
                         return m;
                     }(),
                     TSML_STATUS_OK, 4},
                });
}

// The first client's list becomes {5}, then {5, 1} when a new identifier is asked for. That fills
// it, so 7 gets status 6, and resetting 5 leaves {1}. Status 8 means the identifier is already
// listed on the port, by whichever client.
TEST_F(Requests, ProcessIdentifiersAreUniqueOnThePort) {
    LinkClient client;
    ASSERT_EQ(client.register_app(register_request({kWhoIs}))->status, 0);
    LinkClient other;
    ASSERT_EQ(other.register_app(register_request({kWhoIs}))->status, 0);
    run(client, {
                    {"set 5", u32_msg(HIGH_REQ_SET_PROCESS_ID, 5), 0, 4},
                    {"set 5 again", u32_msg(HIGH_REQ_SET_PROCESS_ID, 5), 8, 4},
                    {"reset 9", u32_msg(HIGH_REQ_RESET_PROCESS_ID, 9), 4, 4},
                    {"new", short_msg(HIGH_REQ_NEW_PROCESS_ID), 0, 8, 1},
                    {"list full", u32_msg(HIGH_REQ_SET_PROCESS_ID, 7), 6, 4},
                    {"reset 5", u32_msg(HIGH_REQ_RESET_PROCESS_ID, 5), 0, 4},
                });
    // Relies on the steps above: 1 is still held by the first client and 5 is free again. A new
    // identifier is therefore 2, the lowest one not listed on the port.
    run(other, {
                   {"taken by the other", u32_msg(HIGH_REQ_SET_PROCESS_ID, 1), 8, 4},
                   {"freed by the other", u32_msg(HIGH_REQ_SET_PROCESS_ID, 5), 0, 4},
                   {"new skips what is listed", short_msg(HIGH_REQ_NEW_PROCESS_ID), 0, 8, 2},
               });
    auto listed = client.manage(Block().code(13).unsigned_value(0).done());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->u(0), 1u);
    EXPECT_EQ(listed->u(1), 1u);
}

// A refused value leaves the old one in force, so the read after value 3 still gives 0. Gateway
// values are kept per device: setting device 5 to 1 leaves device 6 at 0. A refused read still has
// the full 6 octets, with value 0.
TEST_F(Requests, CommunicationControlValues) {
    LinkClient client;
    ASSERT_EQ(client.register_app(register_request({kWhoIs}))->status, 0);
    run(client, {
                    {"value 3", u16_msg(HIGH_REQ_SET_DCC_VALUE, 3), 4, 4},
                    {"unchanged", short_msg(HIGH_REQ_GET_DCC_VALUE), 0, 6, 0},
                    {"initiation disabled", u16_msg(HIGH_REQ_SET_DCC_VALUE, 2), 0, 4},
                    {"read back", short_msg(HIGH_REQ_GET_DCC_VALUE), 0, 6, 2},
                    {"enabled", u16_msg(HIGH_REQ_SET_DCC_VALUE, 0), 0, 4},
                    {"read back enabled", short_msg(HIGH_REQ_GET_DCC_VALUE), 0, 6, 0},
                    {"device broadcast", gtw_set(device(0, 0), 1), 4, 4},
                    {"device", gtw_set(device(1, 5), 1), 0, 4},
                    {"device read", gtw_get(device(1, 5)), 0, 6, 1},
                    {"other device", gtw_get(device(1, 6)), 0, 6, 0},
                    {"read broadcast", gtw_get(device(0, 0)), 4, 6, 0},
                    {"unused MAC octet set", gtw_set(device(1, 5, 9), 1), 4, 4},
                    {"device enabled", gtw_set(device(1, 5), 0), 0, 4},
                    {"device read enabled", gtw_get(device(1, 5)), 0, 6, 0},
                });
}

// Communication control goes with the application that serves
// DeviceCommunicationControl.
TEST_F(Requests, CommunicationControlEndsWithItsServer) {
    LinkClient server;
    ASSERT_EQ(server.register_app(register_request({17}))->status, 0);
    LinkClient other;
    ASSERT_EQ(other.register_app(register_request({kWhoIs}))->status, 0);
    run(server, {{"disable", u16_msg(HIGH_REQ_SET_DCC_VALUE, 1), 0, 4}});
    run(other, {{"seen on the port", short_msg(HIGH_REQ_GET_DCC_VALUE), 0, 6, 1}});
    // The empty message is the disconnect. Waiting for its answer makes sure the server is gone
    // before the other client reads the value; otherwise that read could still see 1.
    ASSERT_TRUE(server.request({}));
    run(other, {{"enabled again", short_msg(HIGH_REQ_GET_DCC_VALUE), 0, 6, 0}});
}

// Requests for records that hold no transaction, and a confirmed request
// without valid parameters, are refused with the head of the request.
TEST_F(Requests, TransactionRequestsAreAnsweredWithTheirHead) {
    LinkClient client;
    ASSERT_EQ(client.register_app(register_request({kWhoIs}))->status, 0);
    // Index 3 is the last one in the client table, as index 4 closes the connection in the
    // malformed cases. A valid index without a transaction gets status 256 instead.
    TSML_TSM_MSG release{HIGH_REQ_SRV_RELEASE, 0, 3, 77};
    run(client, {
                    {"confirmed request", header_message(HIGH_REQ_CONF_SERV, {0x0C}, 2), 4, 12},
                    {"abort", header_message(HIGH_REQ_ABORT_CLI, {0}, 3), 256, 12},
                    {"release", bytes_of(release), 256, 12},
                    {"response", header_message(HIGH_REQ_CONF_SERV_RESPONSE, {}, 0), 256, 12},
                });
    // The runner compares only size, code and status, so the release is sent once more to check
    // that index and identifier come back unchanged.
    auto answer = client.request(bytes_of(release));
    ASSERT_TRUE(answer);
    auto ack = record_of<TSML_TSM_MSG>(*answer);
    EXPECT_EQ(ack.tsm_index, 3u);
    EXPECT_EQ(ack.tsm_id, 77u);
}

// Each malformed message closes its own connection; the service and the other
// connections go on.
TEST_F(Requests, MalformedMessagesCloseOnlyTheirConnection) {
    struct Case {
        const char* what;
        // Whether the connection registers first, so that the message is judged by its own form
        // and not refused for coming too early.
        bool registered;
        Bytes msg;
    };
    // The extra octet is added after the message was built, so its size no longer agrees with the
    // data it was built for.
    Bytes long_ioctl = header_message(HIGH_REQ_IOCTL, Block().code(0).done());
    long_ioctl.push_back(0);
    const Case cases[] = {
        {"two octets", true, {0x01, 0x08}},
        {"unknown code", true, short_msg(0x0999)},
        {"short process identifier", true, {0x02, 0x08, 0, 0, 5, 0}},
        {"short gateway address", true,
         [] {
             Bytes m = gtw_get(device(1, 5));
             m.pop_back();
             return m;
         }()},
        {"data length beyond the message", true, long_ioctl},
        {"management without a block", true, header_message(HIGH_REQ_IOCTL, {0x09})},
        {"client TSM index beyond the table", true, header_message(HIGH_REQ_CONF_SERV, {}, 4)},
        {"short release", true, Bytes{0x00, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"server TSM index beyond the table", true,
         bytes_of(TSML_TSM_MSG{HIGH_REQ_UNCONF_RELEASE, 0, 99, 0})},
        {"short abort", true, Bytes{0x00, 0x0C, 0, 0}},
        {"request before registration", false, u32_msg(HIGH_REQ_SET_PROCESS_ID, 1)},
        {"short registration", false,
         [] {
             Bytes m = bytes_of(register_request({kWhoIs}));
             m.pop_back();
             return m;
         }()},
    };
    // Stays registered through all cases. WhoIs may be served by several applications, so the raw
    // connections can register beside it.
    LinkClient bystander;
    ASSERT_EQ(bystander.register_app(register_request({kWhoIs}))->status, 0);
    for (const Case& c : cases) {
        RawPipe raw(service_.pipe_path());
        if (c.registered) {
            ASSERT_TRUE(raw.send_frame(bytes_of(register_request({kWhoIs})))) << c.what;
            auto ack = raw.recv_frame();
            ASSERT_TRUE(ack) << c.what;
        }
        ASSERT_TRUE(raw.send_frame(c.msg)) << c.what;
        EXPECT_TRUE(raw.wait_closed()) << c.what;
    }
    RawPipe oversized(service_.pipe_path());
    // The length prefix is little-endian, 0x00200000 octets. No body follows, so the service has
    // to close on the prefix alone.
    ASSERT_TRUE(oversized.send_raw({0x00, 0x00, 0x20, 0x00})); // 2 MiB
    EXPECT_TRUE(oversized.wait_closed());
    // One user left shows both that the bystander survived and that the users of the closed
    // connections were removed.
    EXPECT_EQ(user_list(bystander).size(), 1u);
}

} // namespace
