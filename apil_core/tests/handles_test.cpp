// Handles of devices and objects: validation against the real record sizes,
// and the lookups by instance, address and identifier.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "object_names.h"
#include "osa.h"
#include "plxapicore.h"
#include "property_storage.h"

namespace {

// One object: its identifier slot (0xC4 and the packed identifier) and its
// object-name slot "D<device>-O<object>".
struct TestObject {
    // One tag octet and four octets of packed type and instance, so the size in the slot is 5 for
    // any object.
    std::array<uint8_t, 5> id_value{};
    // Sixteen octets hold the u32 length, the three octets in front of the text and a name of up
    // to nine characters. The fixture's names, such as "D0-O0", have five.
    std::array<uint8_t, 16> name_value{};
    // The slots point into the two arrays above, so a TestObject must not be copied or moved once
    // add_object() has filled it.
    std::array<ApilPropertySlot, 2> slots{};
};

// A name stored as the object-name property keeps it: an application
// character string of set 0, behind its u32 length where the descriptor
// says the values vary in length.
uint32_t store_name(uint32_t type, const char* name, uint8_t* place) {
    const ApilPropertyDescriptor* d = ApilFindPropertyDescriptor(type, PLX_PROP_OBJECT_NAME);
    // The object type takes part in the lookup, and the descriptor decides the layout: four octets
    // of length for varying values, otherwise none. A missing descriptor counts as none.
    const uint32_t head = d != nullptr && (d->flags & APIL_DESC_VARIABLE) ? 4 : 0;
    const auto n = static_cast<uint32_t>(std::strlen(name));
    const uint32_t length = n + 3;
    // Copies nothing when head is 0. The stored length counts the encoded string but not itself.
    std::memcpy(place, &length, head);
    place[head] = 0x75;
    // The length counts the character set octet as well. "D1-O2" becomes 75 06 00 and five
    // letters, 8 octets, or 12 with the length in front.
    place[head + 1] = static_cast<uint8_t>(n + 1);
    place[head + 2] = 0;
    std::memcpy(place + head + 3, name, n);
    return head + length;
}

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        // OSA comes first because the mutex below is made through it; TearDown deletes the mutex
        // before closing OSA for the same reason.
        ASSERT_TRUE(OSAInit());
        ApilCoreState& core = ApilCore();
        core.data_mutex = OSACreateMutex();
        core.devices = devices_.data();
        // Counts three records although only two are filled, so the table has an unused entry that
        // lookups must pass over.
        core.device_count = devices_.size();
        // The last two MAC octets, BA C0, are UDP port 47808. Device 0 is on the local network and
        // device 1 on network 5, so both kinds of address occur.
        add_device(0, 8, 1234, {127, 0, 0, 9, 0xBA, 0xC0}, 0);
        add_device(1, 8, 77, {10, 1, 2, 3, 0xBA, 0xC0}, 5);
        // Set last: the library's calls refuse to work until this flag is up, so they cannot see a
        // table in the making.
        core.initialised = 1;
    }
    void TearDown() override {
        ApilCoreState& core = ApilCore();
        core.initialised = 0;
        core.devices = nullptr;
        core.device_count = 0;
        OSADeleteMutex(core.data_mutex);
        OSAClose();
    }

    void add_device(size_t d, uint32_t type, uint32_t instance, std::array<uint8_t, 6> mac,
                    uint16_t net) {
        ApilDeviceRecord& dev = devices_[d];
        std::memcpy(dev.tag, kApilDeviceTag, 4);
        // Kind 0 is a local device and kind 1 an image, as the PelorixIsDeviceLocal checks
        // confirm.
        dev.flags = APIL_DEV_IN_USE | (d == 0 ? 0u : 1u << APIL_DEV_KIND_SHIFT);
        // The second field says whether a network number applies; it is 0 exactly when net is 0.
        dev.address = NADDRESS{NADDRESS_FORM_ENCODED, uint8_t(net != 0), net, 6, {}};
        std::memcpy(dev.address.mac, mac.data(), 6);
        ApilPackObjectId(type, instance, dev.id);
        dev.object_capacity = kObjects;
        dev.objects = objects_[d].data();
        // Object 0 is the device's own object and takes the device's type and instance. The others
        // have type 0 and their index as instance, so both devices own a (0, 1) and a (0, 2).
        for (size_t i = 0; i < kObjects; ++i)
            add_object(d, i, i == 0 ? type : 0, i == 0 ? instance : uint32_t(i));
    }

    void add_object(size_t d, size_t i, uint32_t type, uint32_t instance) {
        TestObject& t = values_[d][i];
        t.id_value[0] = 0xC4;
        ApilPackObjectId(type, instance, t.id_value.data() + 1);
        t.slots[0] = {PLX_PROP_OBJECT_IDENTIFIER, APIL_SLOT_IN_USE, 5, t.id_value.data()};
        // The device's index is part of the name, so a name found in the wrong device's table
        // shows up as a wrong handle.
        const std::string name = "D" + std::to_string(d) + "-O" + std::to_string(i);
        const uint32_t size = store_name(type, name.c_str(), t.name_value.data());
        // The size comes from store_name(), so it includes the length in front where there is one.
        t.slots[1] = {PLX_PROP_OBJECT_NAME, APIL_SLOT_IN_USE | APIL_SLOT_VALUE_PRESENT, size,
                      t.name_value.data()};
        ApilObjectRecord& o = objects_[d][i];
        std::memcpy(o.tag, kApilObjectTag, 4);
        o.flags = 1;
        o.device = &devices_[d];
        o.property_count = 2;
        o.properties = t.slots.data();
    }

    static constexpr size_t kObjects = 3;
    std::array<ApilDeviceRecord, 3> devices_{};
    // Two rows for three devices: the unused third device record has no objects and keeps a null
    // pointer.
    std::array<std::array<ApilObjectRecord, kObjects>, 2> objects_{};
    std::array<std::array<TestObject, kObjects>, 2> values_{};
};

TEST_F(Handles, OnlyExactRecordsInUseAreValid) {
    auto* first = &devices_[0];
    EXPECT_TRUE(PelorixIsDeviceHandleValid(first));
    EXPECT_TRUE(PelorixIsDeviceHandleValid(&devices_[1]));
    // The address lies in the table but is not the start of a record, so a plain range check would
    // not be enough to refuse it.
    EXPECT_FALSE(PelorixIsDeviceHandleValid(reinterpret_cast<uint8_t*>(first) + 15))
        << "inside a record";
    EXPECT_FALSE(PelorixIsDeviceHandleValid(&devices_[2])) << "never used";
    EXPECT_FALSE(PelorixIsDeviceHandleValid(&devices_[2] + 1)) << "past the table";
    EXPECT_TRUE(PelorixIsObjectHandleValid(&objects_[1][2]));
    EXPECT_FALSE(PelorixIsObjectHandleValid(reinterpret_cast<uint8_t*>(&objects_[1][1]) + 4));
    // The fill leaves junk in the tag and in the pointers, much as reused memory would. The check
    // has to answer false without following those pointers.
    std::memset(&objects_[1][1], 0xCD, sizeof(ApilObjectRecord));
    objects_[1][1].flags = 0;
    EXPECT_FALSE(PelorixIsObjectHandleValid(&objects_[1][1])) << "freed";
    std::memset(&devices_[1], 0xCD, sizeof(ApilDeviceRecord));
    // The fill may itself set the in-use bit, so that one bit is cleared; the rest of the flags
    // keeps its junk.
    devices_[1].flags &= ~APIL_DEV_IN_USE;
    EXPECT_FALSE(PelorixIsDeviceHandleValid(&devices_[1])) << "freed";
}

TEST_F(Handles, LookupsByInstanceIdentifierAndAddress) {
    EXPECT_EQ(PelorixDeviceInstNumToHandle(77), &devices_[1]);
    EXPECT_EQ(PelorixDeviceInstNumToHandle(78), nullptr);
    // Instances have 22 bits, so 4194304 is the first number beyond the highest, 4194303.
    EXPECT_EQ(PelorixDeviceInstNumToHandle(4194304), nullptr);
    EXPECT_EQ(PelorixGetDeviceObjectHandle(&devices_[1]), &objects_[1][0]);
    DWORD instance = 0, type = 0;
    EXPECT_TRUE(PelorixGetDeviceInstNum(&devices_[0], &instance));
    EXPECT_EQ(instance, 1234u);
    EXPECT_TRUE(PelorixGetObjectType(&objects_[0][2], &type));
    EXPECT_TRUE(PelorixGetObjectInstNum(&objects_[0][2], &instance));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(instance, 2u);
    EXPECT_EQ(PelorixGetObjectDeviceHandle(&objects_[0][2]), &devices_[0]);
    PELORIX_OBJECT_ID id{0, 2};
    // Both devices have an object (0, 2), so the device handle must select the table that is
    // searched.
    EXPECT_EQ(PelorixObjectIDToHandle(&devices_[1], &id), &objects_[1][2]);
    id.Type = 25;
    EXPECT_EQ(PelorixObjectIDToHandle(&devices_[1], &id), nullptr) << "not a type of handles";

    PELORIX_ADDRESS a{};
    a.MACLength = 6;
    std::memcpy(a.MAC, "\x7F\x00\x00\x09\xBA\xC0", 6);
    EXPECT_EQ(PelorixDeviceAddressToHandle(&a), &devices_[0]);
    a.MACLength = 0;
    EXPECT_EQ(PelorixDeviceAddressToHandle(&a), nullptr) << "a broadcast names no device";
    EXPECT_TRUE(PelorixIsDeviceLocal(&devices_[0]));
    EXPECT_FALSE(PelorixIsDeviceLocal(&devices_[1])) << "an image";
    // The same structure is reused with its MAC length at 0, so the length 6 and network 5 found
    // below were written by this call.
    ASSERT_TRUE(PelorixGetDeviceAddress(&devices_[1], &a));
    EXPECT_EQ(+a.NetworkNumber, 5);
    EXPECT_EQ(+a.MACLength, 6u);
}

// An analog output's priority array: 16 places of 5 octets behind the count;
// slot 8 holds 21.5, the others NULL.
TEST_F(Handles, StoredValuesWholeByElementAndBySize) {
    std::array<uint8_t, 2 + 16 * 5> priorities{};
    priorities[0] = 16;
    const uint8_t real[] = {0x44, 0x41, 0xAC, 0x00, 0x00};
    // Places count from 1, so slot 8 starts at 2 + 7 * 5 = 37. The other places stay zero, and a
    // zero octet is the encoding of NULL.
    std::memcpy(priorities.data() + 2 + 7 * 5, real, sizeof real);
    std::array<uint8_t, 5> present{0x44, 0x41, 0xAC, 0x00, 0x00};
    ApilObjectRecord& o = objects_[0][1];
    values_[0][1].id_value[1] = 0x00;
    // Turns the object from type 0 into type 1, instance 1, by rewriting the identifier in place.
    // The slot copied below still points to these octets.
    ApilPackObjectId(1, 1, values_[0][1].id_value.data() + 1);
    std::array<ApilPropertySlot, 3> slots = {
        values_[0][1].slots[0],
        ApilPropertySlot{87, APIL_SLOT_IN_USE, uint32_t(priorities.size()), priorities.data()},
        ApilPropertySlot{85, APIL_SLOT_IN_USE | APIL_SLOT_WRITABLE, 5, present.data()}};
    // Swaps in the local slots for this test. They and the arrays behind them live until the body
    // ends, and TearDown does not read them.
    o.properties = slots.data();
    o.property_count = 3;

    uint8_t out[32];
    uint8_t error[4] = {};
    uint32_t length = 0;
    // Element 0 of an array is its element count, delivered as an encoded unsigned: 21 and then
    // 16.
    ASSERT_EQ(ApilRetrievePropertyValue(&o, 87, 0, out, sizeof out, &length, error), APIL_RV_OK);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(out[0], 0x21);
    EXPECT_EQ(out[1], 16);
    EXPECT_EQ(ApilRetrievePropertyValue(&o, 87, 0, out, 2, &length, error),
              APIL_RV_CALLER_TOO_SMALL);
    // Element 8 comes back without the count or its neighbours, as the five octets that were
    // stored.
    ASSERT_EQ(ApilRetrievePropertyValue(&o, 87, 8, out, sizeof out, &length, error), APIL_RV_OK);
    EXPECT_EQ(std::vector<uint8_t>(out, out + length), std::vector<uint8_t>(real, real + 5));
    ASSERT_EQ(ApilRetrievePropertyValue(&o, 87, -1, out, sizeof out, &length, error), APIL_RV_OK);
    // Fifteen NULLs take one octet each and the REAL takes five. The stored places have a fixed
    // width, but the encoded list is packed.
    EXPECT_EQ(length, 15u + 5u);
    // One octet less than the 20 needed.
    EXPECT_EQ(ApilRetrievePropertyValue(&o, 87, -1, out, 19, &length, error),
              APIL_RV_CALLER_TOO_SMALL);
    EXPECT_EQ(length, 20u) << "the whole length is told";
    // The first index beyond the sixteen places. With -71 the error octets are filled in: the
    // class is in error[1] and the code in error[3].
    EXPECT_EQ(ApilRetrievePropertyValue(&o, 87, 17, out, sizeof out, &length, error), -71);
    EXPECT_EQ(error[1], 2);
    EXPECT_EQ(error[3], 42);
    // Property 85 is stored but is no array, so an index gets a different code from one that is
    // out of range.
    EXPECT_EQ(ApilRetrievePropertyValue(&o, 85, 3, out, sizeof out, &length, error), -71);
    EXPECT_EQ(error[3], 50);
    // Property 86 is not among the three slots, so this is the answer for a property the object
    // does not have.
    EXPECT_EQ(ApilRetrievePropertyValue(&o, 86, -1, out, sizeof out, &length, error), -71);
    EXPECT_EQ(error[3], 32);
    EXPECT_TRUE(ApilGetPropertySlotFlag(&o, 85));
    EXPECT_FALSE(ApilGetPropertySlotFlag(&o, 87));
    // The priority array has a fixed size of 82 octets whatever the last argument is. For the
    // object list that argument gives the number of entries, so 3 leads to 17 octets.
    EXPECT_EQ(ApilPropertyStorageSize(1, 87, 3), 2u + 16u * 5u);
    EXPECT_EQ(ApilPropertyStorageSize(8, 76, 3), 2u + 3u * 5u) << "the device's objects";
}

TEST_F(Handles, NothingWorksBeforeInitialisation) {
    // Only the flag is cleared; the table is still in place and would be found. The refusals below
    // therefore come from the flag.
    ApilCore().initialised = 0;
    EXPECT_FALSE(PelorixIsDeviceHandleValid(&devices_[0]));
    EXPECT_EQ(PelorixDeviceInstNumToHandle(77), nullptr);
    // Kind 0 with a null hook is accepted once the core is initialised, so here only the missing
    // initialisation can be at fault.
    EXPECT_EQ(PelorixSetHook(0, nullptr), PELORIX_STATUS_NOT_INITIALIZED);
    EXPECT_EQ(PelorixGetAPDURetry(), 0xFFFFFFFFu);
}

TEST_F(Handles, ObjectsByName) {
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[1], "D1-O2"), &objects_[1][2]);
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[0], "D0-O0"), &objects_[0][0]);
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[1], "D0-O2"), nullptr) << "another device's";
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[1], "D1-O"), nullptr) << "only the whole name";
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[1], ""), nullptr);
    EXPECT_EQ(PelorixObjectNameToHandle(&devices_[1], nullptr), nullptr);
    // The name exists, but the device handle is one octet off and must be refused before the name
    // is looked for.
    EXPECT_EQ(PelorixObjectNameToHandle(reinterpret_cast<uint8_t*>(&devices_[1]) + 1, "D1-O2"),
              nullptr);
}

TEST_F(Handles, ObjectListsOfEveryDevice) {
    std::array<PELORIX_HOBJECT, 8> handles{};
    WORD count = 0;
    // Without a filter the devices are listed in table order, each with its objects in order. Two
    // devices with three objects give 6, three more than the array has room for.
    ASSERT_TRUE(PelorixGetObjectList(handles.data(), 3, nullptr, &count));
    EXPECT_EQ(count, 6) << "all are counted";
    EXPECT_EQ(handles[2], &objects_[0][2]);
    EXPECT_EQ(handles[3], nullptr) << "only what fits is stored";
    // No array and no room is a permitted way to ask for the count alone.
    ASSERT_TRUE(PelorixGetObjectList(nullptr, 0, nullptr, &count));
    EXPECT_EQ(count, 6);

    PELORIX_WHO_HAS_PARAM by_id{};
    by_id.Type = PELORIX_WHO_HAS_BY_ID;
    by_id.ID = PELORIX_OBJECT_ID{0, 2};
    // Two devices have this object, so the result holds one handle from each, in table order.
    ASSERT_TRUE(PelorixGetObjectList(handles.data(), 8, &by_id, &count));
    ASSERT_EQ(count, 2) << "the first of each device";
    EXPECT_EQ(handles[0], &objects_[0][2]);
    EXPECT_EQ(handles[1], &objects_[1][2]);

    PELORIX_WHO_HAS_PARAM by_name{};
    by_name.Type = PELORIX_WHO_HAS_BY_NAME;
    by_name.NameType = PELORIX_CHARSET_ANSI;
    by_name.Name = "D1-O1";
    ASSERT_TRUE(PelorixGetObjectList(handles.data(), 8, &by_name, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(handles[0], &objects_[1][1]);
    // The same letters, but two octets each and another set, so the encoded forms differ. No match
    // is still a success, with a count of 0.
    const char16_t wide[] = u"D1-O1";
    by_name.NameType = PELORIX_CHARSET_UCS2;
    by_name.Name = wide;
    ASSERT_TRUE(PelorixGetObjectList(handles.data(), 8, &by_name, &count));
    EXPECT_EQ(count, 0) << "names are compared as encoded";
    // An unknown character set makes the call fail, unlike a name that is merely not found.
    by_name.NameType = 6;
    EXPECT_FALSE(PelorixGetObjectList(handles.data(), 8, &by_name, &count));
    // The array and its size have to agree: no array with room for two and an array with room for
    // none are both refused, and so is a missing count.
    EXPECT_FALSE(PelorixGetObjectList(nullptr, 2, nullptr, &count));
    EXPECT_FALSE(PelorixGetObjectList(handles.data(), 0, nullptr, &count));
    EXPECT_FALSE(PelorixGetObjectList(handles.data(), 8, nullptr, nullptr));
}

TEST(EncodedStringSize, TagLengthAndContentOfEverySet) {
    // The two lengths lie on either side of the limit for a one-octet length. With the set octet,
    // 252 letters make 253 and 253 make 254, which needs the longer form of three octets.
    const std::string long252(252, 'x');
    const std::string long253(253, 'x');
    // The code page takes two octets in front of the text, so "ab" has a content of five octets
    // with the set octet.
    const PELORIX_DBCS_STRING dbcs{932, "ab"};
    const char16_t ucs2[] = u"ab";
    const char32_t ucs4[] = U"a";
    struct Case {
        uint32_t set;
        const void* text;
        int32_t size;
    };
    // The size is one tag octet, any length octets, the set octet and the text. "abc" gives 1 + 1
    // + 3 = 5; "abcd" has a content of five, which no longer fits the tag, so it gives 1 + 1 + 1 +
    // 4 = 7. The long texts give 1 + 1 + 253 = 255 and 1 + 3 + 254 = 258.
    const Case cases[] = {
        {PELORIX_CHARSET_ANSI, "abc", 5},
        {PELORIX_CHARSET_ANSI, "abcd", 7},
        {PELORIX_CHARSET_ANSI, "", 2},
        {PELORIX_CHARSET_88591, long252.c_str(), 255},
        {PELORIX_CHARSET_ANSI, long253.c_str(), 258},
        {PELORIX_CHARSET_UCS2, ucs2, 7},
        {PELORIX_CHARSET_UCS4, ucs4, 7},
        {PELORIX_CHARSET_DBCS, &dbcs, 7},
        {6, "abc", -1},
        {PELORIX_CHARSET_ANSI, nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApilEncodedStringSize(c.set, c.text), c.size) << c.set;
        ApilEncodedName name;
        // A size of -1 means the text cannot be encoded, so the encoder is compared only for the
        // valid cases.
        if (c.size > 0) {
            ASSERT_TRUE(name.encode(c.set, c.text)) << c.set;
            EXPECT_EQ(name.length, static_cast<uint32_t>(c.size)) << "the encoder agrees";
        }
    }
}

} // namespace
