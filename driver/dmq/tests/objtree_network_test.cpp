// The object-tree cache against the real client layer: a service and the
// server library's test device on network 1, virtual devices of the gateway
// library on network 5 behind the router, in a network namespace of the
// test's own. What the cache writes is read back by brxlink's object tree in
// the same process.
#include <algorithm>

#include "XmlCach.h"
#include "client_network.h"

namespace {

using brxtest::ClientNetwork;

constexpr int kVirtualDevices = 2;
constexpr int kAllDevices = 1 + kVirtualDevices;
constexpr int kDiscoveryRounds = 5;
constexpr uint32_t kAnalogValue = 2;
constexpr uint32_t kNotificationClass = 15;

class CacheNetwork : public ClientNetwork {
protected:
    void start() {
        start_device();
        if (HasFatalFailure())
            return;
        start_gateway(kVirtualDevices);
        if (HasFatalFailure())
            return;
        start_client("WHOISTIMEOUT 1\nNETWORK_NUMBER 1\n");
    }

    // Refreshes until every device answered: the first Who-Is may come
    // before the router has learnt its way to network 5.
    void refresh_all(CXmlCach& cache) {
        for (int i = 0; i < kDiscoveryRounds && cache.GetDeviceCount() < kAllDevices; ++i)
            ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
        ASSERT_EQ(cache.GetDeviceCount(), kAllDevices) << driver_log();
    }

    std::vector<uint32_t> enabled_networks() {
        uint16_t count = 0;
        client_->GetNetworkInfoList(nullptr, &count);
        std::vector<NetworkInfo> all(count);
        client_->GetNetworkInfoList(all.data(), &count);
        std::vector<uint32_t> out;
        for (size_t i = 0; i < count && i < all.size(); ++i)
            if (all[i].enabled)
                out.push_back(all[i].network);
        return out;
    }

    std::vector<uint32_t> object_list_instances(uint32_t type) {
        PELORIX_HDEVICE device = client_->GetDeviceHandle(brxtest::kDeviceInstance);
        PELORIX_OBJECT_ID objects[64];
        WORD count = 0;
        PELORIX_ERROR error{};
        EXPECT_EQ(client_->ReadObjectList(device, objects, 64, &count, &error), PELORIX_STATUS_OK);
        std::vector<uint32_t> out;
        for (WORD i = 0; i < count && i < 64; ++i)
            if (objects[i].Type == type)
                out.push_back(objects[i].InstNum);
        return out;
    }
};

TEST_F(CacheNetwork, RefreshWritesWhatTheObjectTreeReadsBack) {
    IN_OWN_NETWORK();
    start();
    if (HasFatalFailure())
        return;
    CXmlCach cache(false);
    refresh_all(cache);
    if (HasFatalFailure())
        return;
    cache.Save();

    // Most objects of the test device have no description: that is counted,
    // never logged as a failure.
    const std::string log = driver_log();
    EXPECT_EQ(log.find("GetObjectDesc failure"), std::string::npos) << log;
    EXPECT_NE(log.find("have no description"), std::string::npos) << log;

    std::vector<uint32_t> networks;
    ASSERT_TRUE(cache.GetNetworks(networks));
    EXPECT_EQ(networks, enabled_networks());

    // The test device is on the client's own network, whose number its
    // address carries.
    PELORIX_ADDRESS known{};
    ASSERT_EQ(client_->GetBacDeviceAddressByInst(brxtest::kDeviceInstance, &known),
              PELORIX_STATUS_OK);
    const uint32_t local = known.NetworkNumber;
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(cache.GetDevices(local, instances, names));
    EXPECT_EQ(instances, std::vector<uint32_t>{brxtest::kDeviceInstance});
    EXPECT_EQ(names, std::vector<std::string>{"Client layer test device"});
    ASSERT_TRUE(cache.GetDevices(brxtest::kVirtualNet, instances, names));
    EXPECT_EQ(instances.size(), static_cast<size_t>(kVirtualDevices));

    ASSERT_TRUE(cache.GetObjects(local, brxtest::kDeviceInstance, kAnalogValue, instances, names));
    EXPECT_EQ(instances, object_list_instances(kAnalogValue));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Value 1");

    PELORIX_BIT_STRING cached;
    PELORIX_BIT_STRING read{};
    ASSERT_TRUE(cache.GetDeviceServices(local, brxtest::kDeviceInstance, cached));
    ASSERT_EQ(client_->GetSupportedServices(brxtest::kDeviceInstance, read), PELORIX_STATUS_OK);
    EXPECT_TRUE(std::equal(cached.Bits, cached.Bits + 5, read.Bits));

    PELORIX_ADDRESS address;
    ASSERT_TRUE(cache.GetDeviceAddress(local, brxtest::kDeviceInstance, address));
    const PELORIX_ADDRESS expected = brxtest::bip(brxtest::kDeviceSideIp);
    EXPECT_TRUE(std::equal(address.MAC, address.MAC + address.MACLength, expected.MAC));

    // The same devices, objects and names through brxlink's object tree.
    std::vector<uint32_t> tree_devices;
    client_->GetDevLst(tree_devices);
    std::vector<uint32_t> cached_devices;
    cache.GetDeviceInstances(cached_devices);
    std::sort(tree_devices.begin(), tree_devices.end());
    std::sort(cached_devices.begin(), cached_devices.end());
    EXPECT_EQ(tree_devices, cached_devices);
    PELORIX_OBJECT_ID found{};
    ASSERT_TRUE(client_->GetObjectIdByName(brxtest::kDeviceInstance, "Value 1", &found));
    EXPECT_EQ(found.Type, kAnalogValue);
    EXPECT_EQ(found.InstNum, 1u);
    std::string name;
    ASSERT_TRUE(client_->GetDevName(brxtest::kDeviceInstance, name));
    EXPECT_EQ(name, "Client layer test device");

    // A new object is found by name after the save, without a restart.
    const PELORIX_OBJECT_ID added{kNotificationClass, 77};
    EXPECT_FALSE(client_->GetObjectIdByName(brxtest::kDeviceInstance, "Alarm routing", &found));
    cache.AddObject(local, brxtest::kDeviceInstance, "Alarm routing", added);
    cache.Save();
    ASSERT_TRUE(client_->GetObjectIdByName(brxtest::kDeviceInstance, "Alarm routing", &found));
    EXPECT_EQ(found.Type, added.Type);
    EXPECT_EQ(found.InstNum, added.InstNum);
}

} // namespace
