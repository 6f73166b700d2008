// ReadProperty, WriteProperty and the object-list read addressed by handle,
// through the real service to a device the test plays on UDP. The device
// table holds the played device twice: as a client's image of it and as a
// server's local device, whose objects refuse some writes.
#include <array>
#include <future>

#include "core_session.h"
#include "device_table.h"
#include "hex_bytes.h"
#include "plxapicore.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;
using coretest::CoreService;

// Calls the handle-based functions on one thread while the test plays the remote device on
// another, comparing the request's parameters and choosing the answer. The calls wait for that
// answer, so they run through std::async and answer_next() serves them from the test's own thread.
// The fixture fills two device records with the same address and instance and hangs them into the
// global core state after the base class has started the service; TearDown unhooks them before it
// stops. Instance 9 shows up in the requests as 02 00 00 09.
constexpr uint32_t kDeviceInstance = 9;

// Backing store of one device's objects: the records point to the slots and the slots to the
// identifiers. It must stay where it is while the core's table refers to it.
struct Objects {
    std::array<std::array<uint8_t, 5>, 2> ids{};
    std::array<ApilPropertySlot, 2> slots{};
    std::array<ApilObjectRecord, 2> records{};
};

class HandleRequests : public CoreService {
protected:
    void SetUp() override {
        CoreService::SetUp();
        // A failed ASSERT in the base class's SetUp returns from that function only, so without
        // this check the fixture would go on with a service that did not start.
        if (HasFatalFailure())
            return;
        add_device(0, APIL_DEVICE_IMAGE);
        add_device(1, APIL_DEVICE_LOCAL);
        ApilCoreState& core = ApilCore();
        // The table is published once both records are complete, so the service cannot meet a
        // half-filled one.
        core.devices = devices_.data();
        core.device_count = static_cast<uint32_t>(devices_.size());
    }
    void TearDown() override {
        // The arrays are members of the fixture and die with it, so the core lets go of them
        // before the base class shuts down.
        ApilCore().devices = nullptr;
        ApilCore().device_count = 0;
        CoreService::TearDown();
    }

    // The Device object and analog input 1 of the played device.
    void add_device(size_t d, int32_t kind) {
        ApilDeviceRecord& dev = devices_[d];
        std::memcpy(dev.tag, kApilDeviceTag, 4);
        // The kind is a field within the flags word. It is the one thing in which the two device
        // records differ, so differences in behaviour come from it.
        dev.flags = APIL_DEV_IN_USE | static_cast<uint32_t>(kind) << APIL_DEV_KIND_SHIFT;
        // The peer's own address, so a request for this device arrives at the test.
        dev.address = peer_.address();
        ApilPackObjectId(PLX_OBJ_DEVICE, kDeviceInstance, dev.id);
        Objects& o = objects_[d];
        dev.object_capacity = 2;
        dev.objects = o.records.data();
        for (size_t i = 0; i < 2; ++i) {
            o.ids[i][0] = 0xC4;
            // Object 0 is the Device object, packed as 02 00 00 09 (type 8 shifted left by 22
            // bits, plus 9). Object 1 has type 0 and instance 1, which packs to 00 00 00 01.
            ApilPackObjectId(i == 0 ? PLX_OBJ_DEVICE : 0, i == 0 ? kDeviceInstance : 1,
                             o.ids[i].data() + 1);
            o.slots[i] = {PLX_PROP_OBJECT_IDENTIFIER, APIL_SLOT_IN_USE, 5, o.ids[i].data()};
            std::memcpy(o.records[i].tag, kApilObjectTag, 4);
            o.records[i].flags = 1;
            o.records[i].device = &dev;
            // The identifier is the one property stored. A present value that a read delivers can
            // therefore only come from the played device's answer.
            o.records[i].property_count = 1;
            o.records[i].properties = &o.slots[i];
        }
    }

    // Index 0 gives the object of the client's image, index 1 that of the local device.
    PELORIX_HOBJECT analog_input(size_t d) { return &objects_[d].records[1]; }

    // Takes the device's request, checks its parameters and answers it with
    // the APDU whose invoke id the request gives (octet 1 of the answer).
    void answer_next(uint8_t choice, const char* params, const char* apdu) {
        auto request = next_request();
        ASSERT_TRUE(request) << log();
        EXPECT_EQ(request->choice, choice);
        EXPECT_EQ(request->params, Hex(params));
        Bytes a = Hex(apdu);
        // The library picks the invoke id, so the answers in the tests carry 00 there as a
        // placeholder. Left at that, an answer would not match the waiting request.
        a[1] = request->invoke;
        answer(a);
    }

    struct Read {
        PELORIX_STATUS status = 0xFFFF;
        double value = 0;
        PELORIX_PROPERTY_CONTENTS contents{};
    };
    std::future<Read> read_present_value() {
        // The future of std::async waits in its destructor, so even a test that fails early does
        // not leave the thread running on a destroyed fixture.
        return std::async(std::launch::async, [this] {
            Read r;
            // A REAL arrives as a double, so eight octets are needed; the alignment lets the
            // library store one directly.
            alignas(8) uint8_t buffer[16]{};
            r.contents = PELORIX_PROPERTY_CONTENTS{0, buffer, sizeof buffer, 0};
            PELORIX_ERROR error{};
            // Index -1 asks for the whole property: the request then ends after the property (19
            // 55 for 85) and has no array index.
            r.status = PelorixReadProperty(analog_input(0), 85, -1, &r.contents, &error);
            // The buffer ends with this lambda, so the value is taken out here. Of the returned
            // contents, only fields other than the buffer pointer may be read afterwards.
            std::memcpy(&r.value, buffer, sizeof r.value);
            return r;
        });
    }

    std::array<ApilDeviceRecord, 2> devices_{};
    std::array<Objects, 2> objects_{};
};

TEST_F(HandleRequests, ReadPropertyGoesToTheObjectsDevice) {
    auto reading = read_present_value();
    // The answer repeats the object and property before the value. 44 marks a REAL and 41 AC 00 00
    // is 21.5, which a double holds exactly, so the test can compare with equality.
    answer_next(12, "0C 00 00 00 01 19 55", "30 00 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F");
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    const Read r = reading.get();
    EXPECT_EQ(r.status, PELORIX_STATUS_OK);
    EXPECT_EQ(+r.contents.Type, PELORIX_DT_REAL);
    EXPECT_EQ(r.value, 21.5);
}

TEST_F(HandleRequests, AnAnswerForAnotherObjectIsInvalid) {
    auto reading = read_present_value();
    // The same answer but for object instance 2. The invoke id matches, so it is the repeated
    // identifier that has to give the mismatch away.
    answer_next(12, "0C 00 00 00 01 19 55", "30 00 0C 0C 00 00 00 02 19 55 3E 44 41 AC 00 00 3F");
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reading.get().status, PELORIX_STATUS_INVALID_PACKET);
}

TEST_F(HandleRequests, WritePropertyWithItsPriority) {
    auto writing = std::async(std::launch::async, [this] {
        double value = 21.5;
        PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_REAL, &value, sizeof value, 1};
        PELORIX_ERROR error{};
        // Arguments after the property are the index, left out by -1, and priority 8, which ends
        // the request as 49 08. The double travels as a four-octet REAL.
        return PelorixWriteProperty(analog_input(0), 85, -1, 8, &contents, &error);
    });
    answer_next(15, "0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F 49 08", "20 00 0F");
    ASSERT_EQ(writing.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(writing.get(), PELORIX_STATUS_OK);
}

// What the local device's objects keep to themselves is refused before any
// request goes out; an image's objects let the device decide.
TEST_F(HandleRequests, ArgumentsAndLocalObjectsAreCheckedFirst) {
    DWORD value = 1;
    PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_ENUMERATED, &value, sizeof value, 1};
    PELORIX_ERROR error{};
    // Index and priority are both -1 here and the buffer is a good one, so the refusal can only be
    // due to the property on the local record.
    for (DWORD property : {75u, 79u, 87u, 111u})
        EXPECT_EQ(PelorixWriteProperty(analog_input(1), property, -1, -1, &contents, &error),
                  PELORIX_STATUS_INVALID_PARAMETER)
            << property;
    // Priorities end at 16, so 17 is the first value beyond them. The image's object is used, so
    // this is a check of the argument and not of the local device.
    EXPECT_EQ(PelorixWriteProperty(analog_input(0), 85, -1, 17, &contents, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    // Only -1 stands for "no index"; other negative values are refused.
    EXPECT_EQ(PelorixWriteProperty(analog_input(0), 85, -2, -1, &contents, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    // A size of 8 without a buffer: the size must not be taken as proof that there is somewhere to
    // write.
    PELORIX_PROPERTY_CONTENTS no_buffer{0, nullptr, 8, 0};
    EXPECT_EQ(PelorixReadProperty(analog_input(0), 85, -1, &no_buffer, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    // Points into a real record, four octets past its start. A handle has to be the exact address
    // of a record, not just lie within the table.
    auto* inside = reinterpret_cast<uint8_t*>(analog_input(0)) + 4;
    EXPECT_EQ(PelorixReadProperty(inside, 85, -1, &contents, &error),
              PELORIX_STATUS_INVALID_PARAMETER);
    // Checked once for all the calls above: each refusal came before anything was sent.
    EXPECT_TRUE(peer_.quiet(200ms)) << "nothing was sent";
}

TEST_F(HandleRequests, TheObjectListKeepsWhatFitsAndCountsAll) {
    auto reading = std::async(std::launch::async, [this] {
        std::array<PELORIX_OBJECT_ID, 2> ids{};
        WORD count = 0;
        PELORIX_ERROR error{};
        // There is room for two identifiers while the device reports three. The call succeeds,
        // stores the first two and reports the full count, so a caller can tell that its list is
        // cut short.
        const PELORIX_STATUS s = PelorixReadObjectList(&devices_[0], ids.data(), 2, &count, &error);
        return std::make_tuple(s, count, ids);
    });
    // The request names property 76 (4C) without an index, so the list is asked for in one piece.
    answer_next(12, "0C 02 00 00 09 19 4C",
                "30 00 0C 0C 02 00 00 09 19 4C 3E C4 02 00 00 09 C4 00 00 00 01 C4 00 00 00 "
                "02 3F");
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    const auto [status, count, ids] = reading.get();
    EXPECT_EQ(status, PELORIX_STATUS_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+ids[0].Type, PLX_OBJ_DEVICE);
    EXPECT_EQ(+ids[0].InstNum, kDeviceInstance);
    EXPECT_EQ(+ids[1].Type, 0u);
    EXPECT_EQ(+ids[1].InstNum, 1u);
    WORD count2 = 0;
    EXPECT_EQ(PelorixReadObjectList(&devices_[0], nullptr, 2, &count2, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // The handle is wrong here: it is the address of the fixture's object store, which is no
    // record of the device table.
    EXPECT_EQ(PelorixReadObjectList(&objects_[0], nullptr, 0, &count2, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
}

} // namespace
