// The choice of the application for a request from the network: service
// bits, the process identifier of notifications read within the octets
// received, and the order of the candidates.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "tsml_choose.h"
#include "tsml_layer.h"

namespace {

NL_PORT* port_a() {
    static int a;
    return reinterpret_cast<NL_PORT*>(&a);
}
NL_PORT* port_b() {
    static int b;
    return reinterpret_cast<NL_PORT*>(&b);
}

constexpr uint32_t kConfirmedCov = 1;
constexpr uint32_t kUnconfirmedCov = 2;
constexpr uint32_t kUnconfirmedCovBit = 28;

// Users in the process table, each with its services and process identifiers.
class Choice : public ::testing::Test {
protected:
    void SetUp() override {
        g_tsml.users.assign(8, nullptr);
        pids_.reserve(8); // the users point into these lists
    }
    void TearDown() override {
        for (TSML_USER*& u : g_tsml.users)
            delete u;
        g_tsml.users.clear();
    }

    TSML_USER* add(uint32_t id, NL_PORT* port, std::vector<uint32_t> bits,
                   std::vector<uint32_t> pids) {
        auto* u = new TSML_USER{};
        u->user_id = id;
        u->port = port;
        for (uint32_t bit : bits)
            u->services[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
        pids_.push_back(pids);
        u->pids = pids_.back().data();
        u->pid_count = u->pid_capacity = static_cast<uint32_t>(pids.size());
        g_tsml.users[id] = u;
        return u;
    }

    // A notification whose process identifier is pid (context tag 0).
    static std::vector<uint8_t> notification(uint8_t pid) { return {0x09, pid, 0x1C, 0, 0, 0, 1}; }

    TSML_USER* choose(bool confirmed, uint8_t choice, const std::vector<uint8_t>& data,
                      uint32_t start = 0) {
        return TsmlChooseUser(port_a(), confirmed, choice, data.data(),
                              static_cast<uint32_t>(data.size()), start);
    }

    std::vector<std::vector<uint32_t>> pids_;
};

TEST(ServiceBit, ChoicesMapToTheServicesField) {
    const std::array<std::array<int32_t, 3>, 10> cases = {{
        {1, 0, 0},
        {1, 25, 25},
        {1, 26, 35},
        {1, 27, 37},
        {1, 29, 39},
        {1, 30, -1},
        {0, 0, 26},
        {0, 8, 34},
        {0, 9, 36},
        {0, 10, -1},
    }};
    for (const auto& c : cases)
        EXPECT_EQ(TsmlServiceBit(c[0] != 0, static_cast<uint8_t>(c[1])), c[2])
            << c[0] << " " << c[1];
}

// The identifier is read only from octets that were received.
TEST(NotificationPid, BoundedByTheOctetsReceived) {
    struct Case {
        std::vector<uint8_t> data;
        uint32_t pid;
    };
    const Case cases[] = {
        {{0x09, 0x05}, 5},
        {{0x0A, 0x01, 0x02, 0xFF}, 0x0102},
        {{0x0C, 0x01, 0x02, 0x03, 0x04}, 0x01020304},
        {{0x0C, 0x01, 0x02, 0x03}, 0},
        {{0x0A, 0x01}, 0},
        {{0x09}, 0},
        {{0x0D, 0x05, 1, 2, 3, 4, 5}, 0},
        {{0x08}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TsmlNotificationPid(c.data.data(), static_cast<uint32_t>(c.data.size())), c.pid)
            << c.data.size();
}

TEST_F(Choice, ConfirmedNotificationGoesToTheListedIdentifier) {
    TSML_USER* a = add(0, port_a(), {kConfirmedCov}, {7});
    TSML_USER* b = add(1, port_a(), {kConfirmedCov}, {8});
    add(2, port_b(), {kConfirmedCov}, {9});
    EXPECT_EQ(choose(true, kConfirmedCov, notification(8)), b);
    EXPECT_EQ(choose(true, kConfirmedCov, notification(7)), a);
    EXPECT_EQ(choose(true, kConfirmedCov, notification(9)), a); // nobody on the port lists it
    EXPECT_EQ(choose(true, kConfirmedCov, {0x0C, 0x01}), a);    // cut short: no identifier
}

TEST_F(Choice, ReadPropertyServerTakesUnlistedNotifications) {
    add(0, port_a(), {kConfirmedCov}, {});
    TSML_USER* server = add(3, port_a(), {kConfirmedCov, PLX_CONF_READ_PROPERTY}, {});
    TSML_USER* listed = add(5, port_a(), {kConfirmedCov}, {4});
    EXPECT_EQ(choose(true, kConfirmedCov, notification(1)), server);
    EXPECT_EQ(choose(true, kConfirmedCov, notification(4)), listed);
}

// An unconfirmed notification with identifier 0 goes to the first candidate;
// the choice repeats from the user after the previous one.
TEST_F(Choice, UnconfirmedNotificationsFromAStartIndex) {
    TSML_USER* first = add(1, port_a(), {kUnconfirmedCovBit}, {});
    TSML_USER* listed = add(4, port_a(), {kUnconfirmedCovBit}, {6});
    EXPECT_EQ(choose(false, kUnconfirmedCov, notification(0)), first);
    EXPECT_EQ(choose(false, kUnconfirmedCov, notification(6)), listed);
    EXPECT_EQ(choose(false, kUnconfirmedCov, notification(6), 5), nullptr);
    EXPECT_EQ(choose(false, kUnconfirmedCov, notification(0), 2), listed);
}

TEST_F(Choice, OtherServicesGoToTheirOnlyServer) {
    TSML_USER* rp = add(2, port_a(), {PLX_CONF_READ_PROPERTY}, {});
    EXPECT_EQ(choose(true, 12, {}), rp);
    EXPECT_EQ(choose(true, 15, {}), nullptr);
    EXPECT_EQ(choose(true, 40, {}), nullptr);
}

} // namespace
