// Images of remote devices against real server devices on one B/IP subnet:
// discovery by Who-Is and I-Am, reads in both read modes, the learnt images
// a Who-Is drops, I-Have, and what must leave an image alone.
#include <future>
#include <optional>

#include "client_network.h"
#include "hex_bytes.h"

namespace {

using namespace clitest;

constexpr uint32_t kPresentValue = 85, kUnits = 117, kObjectList = 76, kObjectName = 77;
constexpr uint32_t kVendorIdentifier = 120, kSegmentationSupported = 107;
constexpr uint32_t kMaxApduLengthAccepted = 62;
constexpr PELORIX_OBJECT_ID kOutsideAir{0, 1}, kSetpoint{2, 3};

class Images : public ClientTest {
protected:
    // The client on 10.0.1.2, the devices wherever each test puts them.
    void start_all(std::vector<Device*> devices, uint32_t max_devices = 32) {
        client_.port(1, 2);
        ASSERT_TRUE(client_.start()) << client_.log();
        for (Device* d : devices)
            ASSERT_TRUE(d->start()) << d->node.log();
        client_.env.use();
        ASSERT_EQ(start_client(client_, max_devices), PELORIX_STATUS_OK) << client_.log();
        Announcements::get().install();
    }
    PELORIX_HOBJECT image_of(PELORIX_HDEVICE device, PELORIX_OBJECT_ID id) {
        PELORIX_HOBJECT object = nullptr;
        const PELORIX_STATUS s = PelorixCreateObjectImage(device, &id, nullptr, 0, &object);
        EXPECT_TRUE(s == PELORIX_STATUS_OK || s == PELORIX_STATUS_ALREADY_EXISTS) << s;
        return object;
    }
    // Waits until the I-Am or I-Have hook has seen the device `times` times.
    bool heard(std::vector<uint32_t>& seen, uint32_t instance, size_t times = 1) {
        return plxtest::wait_until(
            [&] { return Announcements::get().count(seen, instance) >= times; }, 10s);
    }
    // Every announcement that arrived before one from `last` has been
    // handled: the library takes them one at a time, in order.
    bool settled(uint32_t last) {
        Announcements& a = Announcements::get();
        const size_t before = a.count(a.i_have, last);
        return who_has_name("Outside air", static_cast<int32_t>(last),
                            static_cast<int32_t>(last)) == PELORIX_STATUS_OK &&
               heard(a.i_have, last, before + 1);
    }
    // Waits until the device has an image.
    bool learnt(uint32_t instance) {
        return plxtest::wait_until(
            [instance] { return PelorixDeviceInstNumToHandle(instance) != nullptr; }, 5s);
    }
    Node client_;
};

TEST_F(Images, DiscoveredDevicesAreReadFromTheImageOnlyInReadMode0) {
    NL_IN_NETNS();
    Device a(1, 3, 12), b(1, 4, 25);
    start_all({&a, &b});
    PELORIX_HDEVICE da = discover(12), db = discover(25);
    ASSERT_NE(da, nullptr) << client_.log() << a.node.log();
    ASSERT_NE(db, nullptr) << client_.log() << b.node.log();
    EXPECT_FALSE(PelorixIsDeviceLocal(da));
    PELORIX_ADDRESS at{};
    ASSERT_TRUE(PelorixGetDeviceAddress(db, &at));
    const PELORIX_ADDRESS expected = address_of(1, 4);
    EXPECT_EQ(std::vector<BYTE>(at.MAC, at.MAC + at.MACLength),
              std::vector<BYTE>(expected.MAC, expected.MAC + 6));

    // The I-Am filled vendor-identifier; read mode 1 asks the device.
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(da);
    EXPECT_EQ(read_unsigned(device_object, kVendorIdentifier), ok(999u));

    PELORIX_HOBJECT air = image_of(da, kOutsideAir);
    ASSERT_NE(air, nullptr);
    DWORD mode = 9;
    ASSERT_TRUE(PelorixGetPropertyReadMode(air, kPresentValue, &mode));
    EXPECT_EQ(mode, PELORIX_READ_FROM_DEVICE);
    EXPECT_EQ(read_real(air, kPresentValue), ok(21.5));
    ASSERT_TRUE(PelorixSetPropertyReadMode(air, kPresentValue, PELORIX_READ_FROM_IMAGE));

    // Device 25's object-list is read once, then its size and elements
    // come from the image.
    PELORIX_HOBJECT list_holder = PelorixGetDeviceObjectHandle(db);
    ASSERT_TRUE(PelorixSetPropertyReadMode(list_holder, kObjectList, PELORIX_READ_FROM_IMAGE));
    PELORIX_OBJECT_ID ids[16]{};
    WORD count = 0;
    ASSERT_EQ(PelorixReadObjectList(db, ids, 16, &count, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(count, 7u);

    a.stop();
    b.stop();
    EXPECT_EQ(read_real(air, kPresentValue), ok(21.5)) << "read mode 0 answers from the image";
    EXPECT_EQ(read_real(air, kUnits).first, PELORIX_STATUS_TIMEOUT) << "read mode 1 asks";
    EXPECT_EQ(read_unsigned(list_holder, kObjectList, 0), ok(7u));
    PELORIX_OBJECT_ID second{};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_OBJECT_ID, &second, sizeof second, 1};
    EXPECT_EQ(PelorixReadProperty(list_holder, kObjectList, 2, &c, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(second.Type, 0u);
    EXPECT_EQ(second.InstNum, 1u);
    PELORIX_ERROR error{};
    EXPECT_EQ(PelorixReadProperty(list_holder, kObjectList, 9, &c, &error),
              PELORIX_STATUS_BACNET_ERROR);
    EXPECT_EQ(error.ErrorCode, 42u) << "invalid-array-index";
    ASSERT_TRUE(PelorixSetPropertyReadMode(air, kPresentValue, PELORIX_READ_FROM_DEVICE));
    EXPECT_EQ(read_real(air, kPresentValue).first, PELORIX_STATUS_TIMEOUT);
}

TEST_F(Images, WhoIsDropsLearntImagesThatStaySilent) {
    NL_IN_NETNS();
    Device a(1, 3, 12), silent(1, 4, 15), far(1, 1, 25);
    start_all({&a, &silent, &far});
    ASSERT_NE(discover(12), nullptr);
    ASSERT_NE(discover(15), nullptr);
    ASSERT_NE(discover(25), nullptr);
    silent.stop();

    Announcements& heard_from = Announcements::get();
    const PELORIX_ADDRESS everyone = global_broadcast();
    size_t before = heard_from.count(heard_from.i_am, 12);
    ASSERT_EQ(PelorixWhoIs(&everyone, 10, 20), PELORIX_STATUS_OK);
    ASSERT_TRUE(heard(heard_from.i_am, 12, before + 1));
    ASSERT_TRUE(settled(25));
    auto listed = listed_instances();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{12, 25}));

    PELORIX_HDEVICE explicit_image = nullptr;
    const PELORIX_ADDRESS gone = address_of(1, 4);
    ASSERT_EQ(PelorixCreateDeviceImage(&gone, 15, &explicit_image), PELORIX_STATUS_OK);
    before = heard_from.count(heard_from.i_am, 12);
    ASSERT_EQ(PelorixWhoIs(&everyone, 10, 20), PELORIX_STATUS_OK);
    ASSERT_TRUE(heard(heard_from.i_am, 12, before + 1));
    ASSERT_TRUE(settled(25));
    listed = listed_instances();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{12, 15, 25})) << "an explicit image stays";
}

// Answers to address-based requests, values with an array index and I-Ams
// that the application's hook keeps to itself leave the images as they are.
TEST_F(Images, WhatDoesNotRefreshLeavesImagesAlone) {
    NL_IN_NETNS();
    Device a(1, 3, 12), b(1, 4, 25);
    start_all({&a, &b});
    PELORIX_HDEVICE da = discover(12);
    ASSERT_NE(da, nullptr);
    PELORIX_HOBJECT setpoint = image_of(da, kSetpoint);
    ASSERT_TRUE(PelorixSetPropertyReadMode(setpoint, kPresentValue, PELORIX_READ_FROM_IMAGE));
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(da);
    ASSERT_TRUE(PelorixSetPropertyReadMode(device_object, kObjectList, PELORIX_READ_FROM_IMAGE));

    PELORIX_ADDRESS at{};
    ASSERT_TRUE(PelorixGetDeviceAddress(da, &at));
    const PELORIX_OBJ_PROP_REFERENCE by_address{kSetpoint, kPresentValue, -1};
    double value = 0;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    ASSERT_EQ(
        PelorixReadPropertyEx(nullptr, &at, &by_address, nullptr, nullptr, nullptr, &c, nullptr),
        PELORIX_STATUS_OK);
    EXPECT_EQ(value, 20.0);
    PELORIX_OBJECT_ID element{};
    PELORIX_PROPERTY_CONTENTS e{PELORIX_DT_OBJECT_ID, &element, sizeof element, 1};
    ASSERT_EQ(PelorixReadProperty(device_object, kObjectList, 1, &e, nullptr), PELORIX_STATUS_OK);
    EXPECT_EQ(element.Type, 8u);
    // object-name is no property of the image: always from the device.
    char name[32] = {};
    PELORIX_PROPERTY_CONTENTS n{PELORIX_DT_STRING, name, sizeof name, 1};
    EXPECT_FALSE(PelorixSetPropertyReadMode(setpoint, kObjectName, PELORIX_READ_FROM_IMAGE));
    ASSERT_EQ(PelorixReadProperty(setpoint, kObjectName, -1, &n, nullptr), PELORIX_STATUS_OK);
    EXPECT_STREQ(name, "Setpoint");

    Announcements::get().i_am_result = 0;
    const PELORIX_ADDRESS everyone = global_broadcast();
    ASSERT_EQ(PelorixWhoIs(&everyone, 25, 25), PELORIX_STATUS_OK);
    ASSERT_TRUE(heard(Announcements::get().i_am, 25));
    ASSERT_TRUE(settled(12));
    EXPECT_EQ(PelorixDeviceInstNumToHandle(25), nullptr) << "the hook kept the I-Am";

    a.stop();
    EXPECT_EQ(read_real(setpoint, kPresentValue).first, PELORIX_STATUS_TIMEOUT);
    EXPECT_EQ(read_unsigned(device_object, kObjectList, 0).first, PELORIX_STATUS_TIMEOUT);
    EXPECT_EQ(PelorixReadProperty(setpoint, kObjectName, -1, &n, nullptr), PELORIX_STATUS_TIMEOUT);
}

TEST_F(Images, IHaveLearnsTheDeviceAndTheNamedObjectAndTakesOverItsAddress) {
    NL_IN_NETNS();
    Device a(1, 3, 12);
    start_all({&a});
    const PELORIX_ADDRESS at = address_of(1, 3);
    PELORIX_HDEVICE stale = nullptr;
    ASSERT_EQ(PelorixCreateDeviceImage(&at, 99, &stale), PELORIX_STATUS_OK);
    ASSERT_EQ(who_has_name("Outside air", -1, -1), PELORIX_STATUS_OK);
    ASSERT_TRUE(heard(Announcements::get().i_have, 12));
    ASSERT_TRUE(settled(12));

    PELORIX_HDEVICE learnt = PelorixDeviceInstNumToHandle(12);
    ASSERT_NE(learnt, nullptr);
    EXPECT_EQ(PelorixDeviceAddressToHandle(&at), learnt);
    // The older image keeps its MAC on the global network, where no device
    // answers from: it has no address a request could go to any more.
    EXPECT_TRUE(PelorixIsDeviceHandleValid(stale));
    PELORIX_ADDRESS moved{};
    EXPECT_FALSE(PelorixGetDeviceAddress(stale, &moved));

    PELORIX_HOBJECT air = PelorixObjectIDToHandle(learnt, &kOutsideAir);
    ASSERT_NE(air, nullptr);
    DWORD mode = 9;
    ASSERT_TRUE(PelorixGetPropertyReadMode(air, kObjectName, &mode));
    EXPECT_EQ(mode, PELORIX_READ_FROM_IMAGE);
    EXPECT_FALSE(PelorixGetPropertyReadMode(air, kPresentValue, &mode));
    a.stop();
    char name[64] = {};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_STRING, name, sizeof name, 1};
    ASSERT_EQ(PelorixReadProperty(air, kObjectName, -1, &c, nullptr), PELORIX_STATUS_OK);
    EXPECT_STREQ(name, "Outside air");
}

// A written value is read back from the device in read mode 1; that answer
// refreshes the image, which read mode 0 answers from. A ReadPropertyMultiple
// answer names the object images and refreshes them too.
TEST_F(Images, WrittenValuesComeBackThroughAnswersThatRefreshTheImage) {
    NL_IN_NETNS();
    Device a(1, 3, 12);
    start_all({&a});
    PELORIX_HDEVICE da = discover(12);
    ASSERT_NE(da, nullptr);
    PELORIX_HOBJECT setpoint = image_of(da, kSetpoint);
    ASSERT_TRUE(PelorixSetPropertyReadMode(setpoint, kPresentValue, PELORIX_READ_FROM_IMAGE));
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(20.0)) << "not cached yet: from the device";

    double written = 30.0;
    PELORIX_PROPERTY_CONTENTS w{PELORIX_DT_REAL, &written, sizeof written, 1};
    ASSERT_EQ(PelorixWriteProperty(setpoint, kPresentValue, -1, -1, &w, nullptr),
              PELORIX_STATUS_OK);
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(20.0)) << "the image until it is refreshed";
    ASSERT_TRUE(PelorixSetPropertyReadMode(setpoint, kPresentValue, PELORIX_READ_FROM_DEVICE));
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(30.0));
    ASSERT_TRUE(PelorixSetPropertyReadMode(setpoint, kPresentValue, PELORIX_READ_FROM_IMAGE));
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(30.0));

    PELORIX_HOBJECT air = image_of(da, kOutsideAir);
    ASSERT_TRUE(PelorixSetPropertyReadMode(air, kPresentValue, PELORIX_READ_FROM_IMAGE));
    const MultipleRead read = read_multiple_real(da, air);
    ASSERT_EQ(read.status, PELORIX_STATUS_OK);
    EXPECT_EQ(read.object, air);
    EXPECT_EQ(read.results, 1u);
    EXPECT_EQ(read.value, 21.5);
    a.stop();
    EXPECT_EQ(read_real(air, kPresentValue), ok(21.5)) << "cached from the multiple answer";
}

// With room for two device images, a third finds none, whether the
// application makes it or an I-Am announces it, until one is deleted.
TEST_F(Images, AThirdImageFindsNoRoomWithMaxDevices2) {
    NL_IN_NETNS();
    Device a(1, 3, 12), b(1, 4, 25);
    start_all({&a, &b}, 2);
    const PELORIX_ADDRESS nobody = address_of(1, 99), nobody_else = address_of(1, 98);
    PELORIX_HDEVICE made = nullptr, third = nullptr;
    ASSERT_EQ(PelorixCreateDeviceImage(&nobody, 40, &made), PELORIX_STATUS_OK);
    ASSERT_NE(discover(12), nullptr);
    EXPECT_EQ(PelorixCreateDeviceImage(&nobody_else, 41, &third), PELORIX_STATUS_OUT_OF_RESOURCES);
    EXPECT_EQ(third, nullptr);

    const PELORIX_ADDRESS everyone = global_broadcast();
    ASSERT_EQ(PelorixWhoIs(&everyone, 25, 25), PELORIX_STATUS_OK);
    ASSERT_TRUE(heard(Announcements::get().i_am, 25));
    ASSERT_TRUE(settled(12));
    EXPECT_EQ(PelorixDeviceInstNumToHandle(25), nullptr);
    auto listed = listed_instances();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{12, 40}));

    ASSERT_TRUE(PelorixDeleteDeviceImage(made));
    EXPECT_NE(discover(25), nullptr) << "room again";
}

// Announcements written by hand from stations on the client's network: an
// I-Have of an object type the library has no images for learns only the
// device, an I-Am whose segmentation takes two octets is not an I-Am, and a
// well-formed one stores what the Device object list of the start record
// names: vendor, segmentation and largest APDU.
TEST_F(Images, AnnouncementsLearnOnlyWhatTheyMayFromTheirExactForm) {
    NL_IN_NETNS();
    device_props_ = {{75, PELORIX_READ_FROM_IMAGE},
                     {kVendorIdentifier, PELORIX_READ_FROM_IMAGE},
                     {kSegmentationSupported, PELORIX_READ_FROM_IMAGE},
                     {kMaxApduLengthAccepted, PELORIX_READ_FROM_IMAGE}};
    start_all({});
    nltest::Station announcer(1, 3), other(1, 4);
    announcer.broadcast(Hex("01 00 10 01 C4 02 00 00 4D C4 07 80 00 01 72 00 58"));
    other.broadcast(Hex("01 00 10 00 C4 02 00 00 4E 22 05 C4 92 00 03 21 2A"));
    other.broadcast(Hex("01 00 10 00 C4 02 00 00 4F 22 05 C4 91 03 21 2A"));
    ASSERT_TRUE(learnt(79));
    ASSERT_TRUE(learnt(77));
    EXPECT_EQ(PelorixDeviceInstNumToHandle(78), nullptr) << "two-octet segmentation";
    WORD objects = 0;
    ASSERT_TRUE(PelorixGetObjectList(nullptr, 0, nullptr, &objects));
    EXPECT_EQ(objects, 2u) << "the two Device object images, no image of type 30";

    // Read mode 0 answers from the image: nobody at the station would.
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(PelorixDeviceInstNumToHandle(79));
    EXPECT_EQ(read_unsigned(device_object, kVendorIdentifier), ok(42u));
    EXPECT_EQ(read_unsigned(device_object, kMaxApduLengthAccepted), ok(1476u));
    DWORD segmentation = 9;
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_ENUMERATED, &segmentation, sizeof segmentation, 1};
    EXPECT_EQ(PelorixReadProperty(device_object, kSegmentationSupported, -1, &c, nullptr),
              PELORIX_STATUS_OK);
    EXPECT_EQ(segmentation, 3u) << "no-segmentation";
}

// A Who-Is marks the images its target reaches, and the next listing drops
// the learnt ones that did not answer: a remote network's broadcast only
// images on that network, the local broadcast only local ones, a range
// only the instances inside it, the global broadcast without range all.
TEST_F(Images, WhoIsMarksOnlyTheImagesItsTargetReaches) {
    NL_IN_NETNS();
    device_props_ = {{75, PELORIX_READ_FROM_IMAGE}};
    start_all({});
    nltest::Station local(1, 3), router(1, 4);
    // Device 77 on this network; device 78 on network 5 behind the station
    // at .4, as its source specifier says. Each is learnt anew, so that its
    // image shows the I-Am was taken and no late one clears a mark.
    const auto announce = [&](uint32_t instance) {
        PelorixDeleteDeviceImage(PelorixDeviceInstNumToHandle(instance));
        if (instance == 77)
            local.broadcast(Hex("01 00 10 00 C4 02 00 00 4D 22 05 C4 91 03 21 2A"));
        else
            router.broadcast(Hex("01 08 00 05 01 42 10 00 C4 02 00 00 4E 22 05 C4 91 03 21 2A"));
        return learnt(instance);
    };
    ASSERT_TRUE(announce(77));
    ASSERT_TRUE(announce(78));
    DWORD mode = 9;
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(PelorixDeviceInstNumToHandle(77));
    EXPECT_TRUE(PelorixGetPropertyReadMode(device_object, 75, &mode));
    EXPECT_FALSE(PelorixGetPropertyReadMode(device_object, kVendorIdentifier, &mode))
        << "a one-item list holds object-identifier only";
    PELORIX_ADDRESS network5{}, here{};
    network5.Remote = 1;
    network5.NetworkNumber = 5;
    const PELORIX_ADDRESS everyone = global_broadcast();
    struct Step {
        const char* what;
        const PELORIX_ADDRESS* target;
        int32_t low, high;
        std::vector<uint32_t> kept;
    };
    const Step steps[] = {
        {"network 5's broadcast", &network5, -1, -1, {77}},
        {"the local broadcast", &here, -1, -1, {78}},
        {"everyone, 70 to 77", &everyone, 70, 77, {78}},
        {"everyone", &everyone, -1, -1, {}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(announce(77) && announce(78)) << s.what;
        ASSERT_EQ(PelorixWhoIs(s.target, s.low, s.high), PELORIX_STATUS_OK) << s.what;
        auto listed = listed_instances();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, s.kept) << s.what;
    }
}

// Answers written by hand by a peer at 10.0.1.3, with the client's service
// at 10.0.1.1 where the peer's station sends: a ReadRange answer with a
// first sequence number needs a place for it, and an answer that names
// another object than the one asked is refused.
class HandWrittenAnswers : public ClientTest {
protected:
    // Outside the namespace the test only reruns itself inside it, where
    // the networks exist once inside_netns() has made them.
    void SetUp() override {
        if (!nltest::inside_netns())
            return;
        client_.port(1, 1);
        ASSERT_TRUE(client_.start()) << client_.log();
        ASSERT_EQ(start_client(client_), PELORIX_STATUS_OK) << client_.log();
        const PELORIX_ADDRESS at = address_of(1, 3);
        ASSERT_EQ(PelorixCreateDeviceImage(&at, 12, &device_), PELORIX_STATUS_OK);
        peer_.emplace(1, 3);
    }
    // Runs the request on a thread of its own and answers the confirmed
    // request it sends with a ComplexACK of these parameters.
    template <typename F> auto answered(F request, const std::string& parameters) {
        auto status = std::async(std::launch::async, request);
        for (auto frame = peer_->receive(3000); frame; frame = peer_->receive(3000)) {
            const Octets& n = frame->npdu;
            // A local NPDU without addresses, then a confirmed request.
            if (n.size() < 6 || (n[1] & 0x28) != 0 || (n[2] & 0xF0) != 0x00)
                continue;
            Octets ack = {0x01, 0x00, 0x30, n[4], n[5]};
            const Octets rest = Hex(parameters);
            ack.insert(ack.end(), rest.begin(), rest.end());
            peer_->send_to_router(ack);
            break;
        }
        return status.get();
    }
    using Octets = std::vector<uint8_t>;
    Node client_;
    std::optional<nltest::Station> peer_;
    PELORIX_HDEVICE device_ = nullptr;
};

TEST_F(HandWrittenAnswers, AFirstSequenceNumberNeedsAPlaceAndAnotherObjectIsRefused) {
    NL_IN_NETNS();
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(device_);
    // object-list of device 12 from position 1: two identifiers, the first
    // sequence number 7.
    const std::string range_ack = "0C 02 00 00 0C 19 4C 3A 05 C0 49 02 "
                                  "5E C4 02 00 00 0C C4 00 00 00 01 5F 69 07";
    PELORIX_READ_RANGE_SPEC range{};
    range.RangeType = PELORIX_RANGE_BY_POSITION;
    range.Range.ByPosition = {1, 2};
    PELORIX_OBJECT_ID ids[2] = {};
    PELORIX_PROPERTY_CONTENTS items{PELORIX_DT_OBJECT_ID, ids, sizeof ids, 2};
    PELORIX_BIT_STRING flags{};
    DWORD first = 0;
    EXPECT_EQ(answered(
                  [&] {
                      return PelorixReadRange2(device_object, kObjectList, -1, &range, &flags,
                                               &items, &first, nullptr);
                  },
                  range_ack),
              PELORIX_STATUS_OK);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(items.ElementsNum, 2u);
    EXPECT_EQ(ids[1].Type, 0u);
    EXPECT_EQ(ids[1].InstNum, 1u);
    EXPECT_EQ(answered(
                  [&] {
                      return PelorixReadRange(device_object, kObjectList, -1, &range, &flags,
                                              &items, nullptr);
                  },
                  range_ack),
              PELORIX_STATUS_INVALID_PACKET)
        << "no place for the first sequence number";

    // A ReadProperty answer for the Device object when the input was asked.
    PELORIX_HOBJECT input = nullptr;
    const PELORIX_OBJECT_ID id{0, 1};
    ASSERT_EQ(PelorixCreateObjectImage(device_, &id, nullptr, 0, &input), PELORIX_STATUS_OK);
    EXPECT_EQ(answered([&] { return read_real(input, kPresentValue).first; },
                       "0C 02 00 00 0C 19 55 3E 44 41 AC 00 00 3F"),
              PELORIX_STATUS_INVALID_PACKET);
    EXPECT_EQ(answered([&] { return read_real(input, kPresentValue); },
                       "0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"),
              ok(21.5));
}

} // namespace
