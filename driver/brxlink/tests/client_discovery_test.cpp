// Discovery, the device-handle table and the network map with five devices:
// the test device on network 1 and four virtual devices of the gateway
// library on network 5, behind the device side's router.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "client_network.h"
#include "plx_packed.h"

namespace {

using namespace std::chrono_literals;
using brxtest::ClientNetwork;

constexpr int kVirtualDevices = 4;
constexpr uint32_t kRemote = brxtest::kFirstVirtual;
// The status expected both for a device on a disabled network, which is not asked, and for one
// that does not answer.
constexpr uint32_t kNonOperational = 4;

class Discovery : public ClientNetwork {
protected:
    // Brings up the test device, then the gateway's four devices, then the client, so that the
    // others are there for the first Who-Is. The checks between the steps are needed because a
    // fatal failure in a helper ends just that helper.
    void start(const std::string& int_file = "WHOISTIMEOUT 1\nNETWORK_NUMBER 1\n") {
        start_device();
        if (HasFatalFailure())
            return;
        start_gateway(kVirtualDevices);
        if (HasFatalFailure())
            return;
        start_client(int_file);
    }
    // A null buffer asks for the count alone. Devices of a disabled network are not in it.
    int table_size() {
        int count = 0;
        client_->GetBacDeviceList(nullptr, &count);
        return count;
    }
    // Asks for the count, then fills a vector of that size. The second call may change the count,
    // so the vector is cut to what was really copied.
    std::vector<NetworkInfo> networks() {
        uint16_t count = 0;
        client_->GetNetworkInfoList(nullptr, &count);
        std::vector<NetworkInfo> out(count);
        client_->GetNetworkInfoList(out.data(), &count);
        out.resize(count);
        return out;
    }
    // Discovers until all five devices answered; the first Who-Is may come
    // before the router has learnt its way to network 5.
    void discover_all() {
        for (int i = 0; i < 5 && table_size() < 1 + kVirtualDevices; ++i)
            ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
        ASSERT_EQ(table_size(), 1 + kVirtualDevices) << driver_log();
    }
    // Reads of the remote device object leave a line in the gateway's log. An unchanged count
    // therefore shows that a status was given without asking the device.
    size_t remote_status_reads() const {
        return brxtest::count(device_side_.log(), "Gateway: read 8:" + std::to_string(kRemote));
    }
};

TEST_F(Discovery, WaitsWhoIsTimeoutUnlessStopped) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 2\n");
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    const auto took = std::chrono::steady_clock::now() - begin;
    // The wait lasts the full WHOISTIMEOUT of 2 seconds even when answers come early; the upper
    // limit leaves room for a slow machine.
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 4s);
    // Fills the table with five devices, so that the 0 at the end shows it was emptied.
    discover_all();

    // With StopFlag set the call still succeeds, but it does not wait for answers. The old table
    // is discarded all the same: five entries before, none after.
    client_->StopFlag = 1;
    begin = std::chrono::steady_clock::now();
    ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_EQ(table_size(), 0);
}

TEST_F(Discovery, DisabledNetworksKeepTheirDevicesOut) {
    IN_OWN_NETWORK();
    start();
    discover_all();
    ASSERT_TRUE(client_->isDeviceEnable(kRemote));
    ASSERT_EQ(client_->CheckDeviceStatusByInst(kRemote), 0u) << driver_log();
    // Taken after a status check that did reach the device, as the baseline for the one on the
    // disabled network.
    const size_t reads = remote_status_reads();
    ASSERT_GE(reads, 1u) << device_side_.log();

    EXPECT_TRUE(client_->DisableNetwork(brxtest::kVirtualNet));
    EXPECT_FALSE(client_->isDeviceEnable(kRemote));
    EXPECT_TRUE(client_->isDeviceEnable(brxtest::kDeviceInstance));
    EXPECT_EQ(table_size(), 1);
    EXPECT_EQ(client_->CheckDeviceStatusByInst(kRemote), kNonOperational);
    EXPECT_EQ(remote_status_reads(), reads);
    // A new discovery must not bring the devices back while their network is disabled.
    ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    EXPECT_FALSE(client_->isDeviceEnable(kRemote));
    EXPECT_EQ(table_size(), 1);

    // Enabling puts the four devices back without another Who-Is, so the table goes from 1 to 5 at
    // once.
    EXPECT_TRUE(client_->EnableNetwork(brxtest::kVirtualNet));
    EXPECT_TRUE(client_->isDeviceEnable(kRemote));
    EXPECT_EQ(table_size(), 1 + kVirtualDevices);
}

TEST_F(Discovery, ANetworkDisabledBeforeItIsSeenStaysOut) {
    IN_OWN_NETWORK();
    start();
    // The map is still empty before the first discovery. Disabling an unknown network adds an
    // entry for it, with enabled at 0.
    EXPECT_TRUE(client_->DisableNetwork(brxtest::kVirtualNet));
    const std::vector<NetworkInfo> map = networks();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].network, brxtest::kVirtualNet);
    EXPECT_EQ(map[0].enabled, 0u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    EXPECT_EQ(table_size(), 1);
    EXPECT_TRUE(client_->isDeviceEnable(brxtest::kDeviceInstance));
    // The device has a handle, so its answer did arrive; it is missing from the table because its
    // network is disabled, not because it was never heard.
    EXPECT_NE(client_->GetDeviceHandle(kRemote), nullptr);
    EXPECT_FALSE(client_->isDeviceEnable(kRemote));
}

TEST_F(Discovery, ListsCopyWhatFits) {
    IN_OWN_NETWORK();
    start();
    discover_all();
    // Disabling unknown networks creates entries. With networks 1 and 5 from discovery the map
    // then holds five: 1, 5, 7, 8 and 9.
    for (unsigned network : {7u, 8u, 9u})
        client_->DisableNetwork(network);
    const std::vector<NetworkInfo> all = networks();
    ASSERT_EQ(all.size(), 5u);
    // One slot more than the room given: network 0 in the third shows that the copy stopped at
    // two. The entries come in ascending order of network number.
    NetworkInfo two[3] = {};
    uint16_t room = 2;
    client_->GetNetworkInfoList(two, &room);
    EXPECT_EQ(room, 2);
    EXPECT_EQ(two[0].network, all[0].network);
    EXPECT_EQ(two[1].network, all[1].network);
    EXPECT_LT(two[0].network, two[1].network);
    EXPECT_EQ(two[2].network, 0);

    PELORIX_HDEVICE every[5] = {};
    int count = 5;
    client_->GetBacDeviceList(every, &count);
    ASSERT_EQ(count, 5);
    // The same check for device handles: three of five are copied, in the order of the full list,
    // and the fourth slot stays null.
    PELORIX_HDEVICE three[4] = {};
    count = 3;
    EXPECT_TRUE(client_->GetBacDeviceList(three, &count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(std::equal(three, three + 3, every));
    EXPECT_EQ(three[3], nullptr);
}

// A UDP socket where no device answers; counts what it receives.
class SilentPeer {
public:
    // Binds the port of a B/IP device on an address where nothing answers, so requests are
    // received and kept in the socket's buffer. The result is held in bound_, because a
    // constructor cannot use a fatal assertion.
    SilentPeer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(brxtest::kBipUdp);
        std::memcpy(&a.sin_addr, brxtest::kSilentIp, 4);
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // A receive gives up after 200 ms, so that the loop in requests() gets to check its time
        // limit when nothing arrives.
        timeval limit{0, 200000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~SilentPeer() { close(fd_); }
    bool bound() const { return bound_; }
    // Confirmed requests received within the limit.
    int requests(std::chrono::milliseconds limit) {
        // Counts datagrams without looking into them. As the last receive may start just before
        // the end, a limit of 1 s can take about 1.2 s.
        int n = 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        unsigned char frame[1500];
        while (std::chrono::steady_clock::now() < end)
            if (recv(fd_, frame, sizeof frame, 0) > 0)
                ++n;
        return n;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
};

TEST_F(Discovery, ASilentDeviceIsAskedRetryCountTimes) {
    IN_OWN_NETWORK();
    SilentPeer silent;
    ASSERT_TRUE(silent.bound());
    // Without retries in the APDU layer one attempt is one datagram, so three datagrams mean that
    // the three attempts come from COMERRRETRYCOUNT. The short timeout keeps them brief.
    start_client("COMERRRETRYCOUNT 3\nAPDU_TIMEOUT 300\nAPDU_NUM_RETRIES 0\n");
    ASSERT_TRUE(client_->SetAPDUProps(300));
    const PELORIX_ADDRESS a = brxtest::bip(brxtest::kSilentIp);
    // Enters the device by its address, since a silent one would never be found by discovery.
    ASSERT_NE(client_->CreateDeviceImage(&a, 7777), nullptr);
    EXPECT_EQ(client_->CheckDeviceStatusByInst(7777), kNonOperational);
    // The status check has returned by now; its requests waited in the socket's buffer and are
    // counted afterwards.
    EXPECT_EQ(silent.requests(1s), 3);
}

TEST_F(Discovery, LocalAddressForLocalAndRemoteDevices) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\nNETWORK_NUMBER 42\n");
    discover_all();
    PELORIX_ADDRESS own{};
    ASSERT_TRUE(PelorixGetLocalAddress(&own));
    PELORIX_ADDRESS local{};
    // A device on the same network gets the local address unchanged, byte for byte.
    client_->GetLocalAddressFor(client_->GetDeviceHandle(brxtest::kDeviceInstance), local);
    EXPECT_EQ(std::memcmp(&local, &own, sizeof own), 0);
    PELORIX_ADDRESS remote{};
    client_->GetLocalAddressFor(client_->GetDeviceHandle(kRemote), remote);
    // Seen from another network the address needs its network number, here the configured 42, and
    // the Remote mark; the MAC stays that of this computer.
    EXPECT_NE(remote.Remote, 0);
    EXPECT_EQ(plxtest::copy(remote.NetworkNumber), 42);
    EXPECT_EQ(std::memcmp(remote.MAC, own.MAC, sizeof own.MAC), 0);
    EXPECT_EQ(plxtest::copy(remote.MACLength), plxtest::copy(own.MACLength));
}

TEST_F(Discovery, TheNetworkMapOutlivesTheObject) {
    IN_OWN_NETWORK();
    start();
    discover_all();
    client_->DisableNetwork(brxtest::kVirtualNet);
    client_->CloseInstance();
    // Closed, the layer neither waits nor changes the table.
    EXPECT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_NOT_INITIALIZED);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Not initialized");
    // Closing keeps the table: the test device is still in it, and the four devices of the
    // disabled network are still left out.
    EXPECT_EQ(table_size(), 1);
    // The fixture's pointer has to take the new instance at once, as the old one is gone. The new
    // object starts with an empty table.
    delete client_;
    client_ = CBacGeneral::GetInstance();
    EXPECT_EQ(table_size(), 0);
    // Puts another error in place first, so that "Not initialized" below must have been set by
    // DiscoverDevices.
    client_->SetErrorStatus(PELORIX_STATUS_TIMEOUT, nullptr);
    EXPECT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_NOT_INITIALIZED);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "Not initialized");
    EXPECT_EQ(table_size(), 0);
    ASSERT_EQ(client_->InitClient(), PELORIX_STATUS_OK) << client_->GetBacLastErrorString();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    // The new object was never told to disable network 5, and still keeps its devices out after
    // three discoveries: the setting comes from the map that outlived the old object.
    EXPECT_EQ(table_size(), 1);
    EXPECT_FALSE(client_->isDeviceEnable(kRemote));
    EXPECT_TRUE(client_->isDeviceEnable(brxtest::kDeviceInstance));
}

} // namespace
