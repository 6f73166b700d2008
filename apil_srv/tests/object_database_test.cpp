// The object database of the local device through the application's
// exports: stored values and their bounds, arrays that grow and shrink,
// objects built and destroyed at run time, access rights and callbacks,
// commanded values and list elements.
#include <gtest/gtest.h>

#include "server_session.h"

namespace {

using srvtest::read_real;
using srvtest::real_contents;

constexpr uint32_t kAnalogInput = 0, kAnalogOutput = 1, kAnalogValue = 2, kNotificationClass = 15;
constexpr uint32_t kMultiStateValue = 19;
constexpr uint32_t kObjectName = 77, kPresentValue = 85, kOutOfService = 81, kStatusFlags = 111;
constexpr uint32_t kPriorityArray = 87, kRelinquishDefault = 104, kStateText = 110;
constexpr uint32_t kRecipientList = 102, kObjectList = 76, kDescription = 28;

// Starts the library on the test template for each test. The helpers wrap the exports, and those
// for commands and priority slots work on output_.
class ObjectDatabase : public srvtest::ServerProcess {
protected:
    void SetUp() override {
        ServerProcess::SetUp();
        ASSERT_EQ(start(), PELORIX_STATUS_OK);
        output_ = object(kAnalogOutput, 2);
        ASSERT_NE(output_, nullptr);
    }
    void TearDown() override {
        // The callbacks are set for the library as a whole and not for one object, so they are
        // taken out before it shuts down and cannot reach a later test.
        PelorixSetCallback(PELORIX_CALLBACK_READ, nullptr);
        PelorixSetCallback(PELORIX_CALLBACK_WRITE, nullptr);
        ServerProcess::TearDown();
    }

    PELORIX_STATUS store_text(PELORIX_HOBJECT o, uint32_t property, int32_t index,
                              const std::string& text) {
        // The contents need a writable buffer, hence the copy. The length counts the terminating
        // null: "Holiday" is passed as 8 octets.
        std::string copy = text;
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_STRING, copy.data(), DWORD(copy.size() + 1), 1};
        return PelorixStorePropertyInstance(o, property, index, &c);
    }
    std::string read_text(PELORIX_HOBJECT o, uint32_t property, int32_t index = -1) {
        char text[256] = {};
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_STRING, text, sizeof text, 1};
        EXPECT_EQ(PelorixRetrievePropertyInstance(o, property, index, &c), PELORIX_STATUS_OK);
        return text;
    }
    // Index 0 of an array property is its size, so this store resizes the array and read_size()
    // reads the number of elements.
    PELORIX_STATUS store_size(PELORIX_HOBJECT o, uint32_t property, DWORD n) {
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_UNSIGNED, &n, sizeof n, 1};
        return PelorixStorePropertyInstance(o, property, 0, &c);
    }
    DWORD read_size(PELORIX_HOBJECT o, uint32_t property) {
        DWORD n = 999;
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_UNSIGNED, &n, sizeof n, 1};
        EXPECT_EQ(PelorixRetrievePropertyInstance(o, property, 0, &c), PELORIX_STATUS_OK);
        return n;
    }
    // Index -1 as the priority means that none was given. The class and code pointers may be left
    // null when a test does not look at the error.
    int command(double value, int32_t priority, DWORD* cls = nullptr, DWORD* code = nullptr) {
        PELORIX_PROPERTY_CONTENTS c = real_contents(value);
        return PelorixWriteCommandableValue(output_, kPresentValue, kPriorityArray,
                                            kRelinquishDefault, &c, priority, cls, code);
    }
    int relinquish(int32_t priority) {
        // A value of type NULL with no buffer clears the slot at this priority. Present-value then
        // follows the next slot in use or the relinquish default.
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_NULL, nullptr, 0, 1};
        return PelorixWriteCommandableValue(output_, kPresentValue, kPriorityArray,
                                            kRelinquishDefault, &c, priority, nullptr, nullptr);
    }
    // A slot of the priority array: its application tag and REAL value.
    PELORIX_PRI_ARRAY_ITEM slot(int32_t priority) {
        PELORIX_PRI_ARRAY_ITEM item{};
        // Tag 0 means an empty slot, so the item starts with another tag. Otherwise a read that
        // filled in nothing would look like a relinquished slot.
        item.Tag = 99;
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_PRI_ARRAY, &item, sizeof item, 1};
        EXPECT_EQ(PelorixRetrievePropertyInstance(output_, kPriorityArray, priority, &c),
                  PELORIX_STATUS_OK);
        return item;
    }
    bool slot_is_null(int32_t priority) { return slot(priority).Tag == 0; }

    // The target of command(), relinquish() and slot(). A test that builds its own output puts it
    // here to use the same helpers.
    PELORIX_HOBJECT output_ = nullptr;
};

TEST_F(ObjectDatabase, StoredValuesKeepTheirBounds) {
    PELORIX_HOBJECT input = object(kAnalogInput, 1);
    EXPECT_EQ(store_text(input, kObjectName, -1, "Return air"), PELORIX_STATUS_OK);
    EXPECT_EQ(read_text(input, kObjectName), "Return air");
    // 104 octets of storage: tag, length octet, character set and the text.
    EXPECT_EQ(store_text(input, kObjectName, -1, std::string(102, 'x')),
              PELORIX_STATUS_VALUE_OUT_OF_SPACE);
    EXPECT_EQ(read_text(input, kObjectName), "Return air");
    EXPECT_EQ(store_text(input, kObjectName, 1, "x"), PELORIX_STATUS_BACNET_ERROR)
        << "not an array";
    EXPECT_EQ(store_text(input, kPriorityArray, -1, "x"), PELORIX_STATUS_INVALID_PARAMETER)
        << "a property the object lacks";
    double v = 1;
    // The contents refer to v, so changing v below changes what the next store writes without
    // building them again.
    PELORIX_PROPERTY_CONTENTS real = real_contents(v);
    EXPECT_EQ(PelorixStorePropertyInstance(input, kObjectName, -1, &real),
              PELORIX_STATUS_INVALID_DATA_TYPE);
    v = 23.25;
    EXPECT_EQ(PelorixStorePropertyInstance(input, kPresentValue, -1, &real), PELORIX_STATUS_OK);
    EXPECT_EQ(read_real(input, kPresentValue), 23.25);
    EXPECT_EQ(PelorixStorePropertyInstance(nullptr, kPresentValue, -1, &real),
              PELORIX_STATUS_INVALID_PARAMETER);
    // -1 addresses the property itself, and an index below that is refused.
    EXPECT_EQ(PelorixStorePropertyInstance(input, kPresentValue, -2, &real),
              PELORIX_STATUS_INVALID_PARAMETER);
}

TEST_F(ObjectDatabase, ArraysGrowAndShrink) {
    PELORIX_HOBJECT mode = object(kMultiStateValue, 5);
    ASSERT_EQ(read_size(mode, kStateText), 3u);
    EXPECT_EQ(read_text(mode, kStateText, 2), "Day");
    std::vector<char> texts;
    for (int i = 0; i < 41; ++i)
        texts.insert(texts.end(), {'s', '\0'});
    PELORIX_PROPERTY_CONTENTS many{PELORIX_DT_STRING, texts.data(), DWORD(texts.size()), 41};
    // Too many elements in one store are refused before any is written, so the array keeps its
    // three texts.
    EXPECT_EQ(PelorixStorePropertyInstance(mode, kStateText, -1, &many),
              PELORIX_STATUS_INVALID_DATA_TYPE);
    EXPECT_EQ(read_size(mode, kStateText), 3u);
    // The buffer still holds 41 texts, but the element count decides: the first two are taken and
    // the array shrinks from 3 to 2.
    many.ElementsNum = 2;
    EXPECT_EQ(PelorixStorePropertyInstance(mode, kStateText, -1, &many), PELORIX_STATUS_OK);
    EXPECT_EQ(read_size(mode, kStateText), 2u);
    EXPECT_EQ(store_size(mode, kStateText, 5), PELORIX_STATUS_OK);
    EXPECT_EQ(read_size(mode, kStateText), 5u);
    EXPECT_EQ(read_text(mode, kStateText, 5), "") << "a new element is an empty text";
    EXPECT_EQ(store_text(mode, kStateText, 5, "Holiday"), PELORIX_STATUS_OK);
    EXPECT_EQ(read_text(mode, kStateText, 5), "Holiday");
    // Writing one past the end does not extend the array. Only a new size or a store of the whole
    // property changes its length.
    EXPECT_EQ(store_text(mode, kStateText, 6, "Beyond"), PELORIX_STATUS_INVALID_PARAMETER);
    // 41 is too many here as well, but a size that does not fit has another status than a list of
    // values that does not fit.
    EXPECT_EQ(store_size(mode, kStateText, 41), PELORIX_STATUS_VALUE_OUT_OF_SPACE);
    // Zero is a valid size and leaves an empty array, not a missing property.
    EXPECT_EQ(store_size(mode, kStateText, 0), PELORIX_STATUS_OK);
    EXPECT_EQ(read_size(mode, kStateText), 0u);
    EXPECT_EQ(store_size(output_, kPriorityArray, 3), PELORIX_STATUS_BACNET_ERROR)
        << "the priority array keeps its 16 elements";
    EXPECT_EQ(read_size(output_, kPriorityArray), 16u);
}

TEST_F(ObjectDatabase, ObjectsAreBuiltAndDestroyedAtRunTime) {
    PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(device);
    // The template's own number of objects, against which growth and shrinking are measured below.
    const DWORD listed = read_size(device_object, kObjectList);
    char name[] = "Built";
    double pv = 5, rd = 7;
    // Zeroed slots have tag 0, so the new object starts with all 16 priorities relinquished.
    PELORIX_PRI_ARRAY_ITEM slots[16] = {};
    PELORIX_PROPERTY_CONTENTS null_array{PELORIX_DT_PRI_ARRAY, slots, sizeof slots, 16};
    // The 1 after present-value makes it writable, while object-name has 0 and is not.
    // Relinquish-default stands last so that a shorter count can leave it out. The contents refer
    // to the locals above, which must outlive the calls.
    std::vector<PELORIX_PROPERTY_DESC> props = {
        {kObjectName, 0, 0, 0, {PELORIX_DT_STRING, name, sizeof name, 1}},
        {kPresentValue, 1, 0, 0, real_contents(pv)},
        {kPriorityArray, 0, 0, 0, null_array},
        {kRelinquishDefault, 0, 0, 0, real_contents(rd)},
    };
    PELORIX_OBJECT_ID id{kAnalogValue, 40};
    PELORIX_HOBJECT built = nullptr;
    ASSERT_EQ(PelorixConstructObject(device, &id, props.data(), DWORD(props.size()), &built),
              PELORIX_STATUS_OK);
    EXPECT_EQ(read_size(device_object, kObjectList), listed + 1);
    // Present-value with a priority array and a relinquish default is commandable, so priorities
    // are checked: 8 is valid, and 17 is past the last one, 16.
    EXPECT_TRUE(PelorixIsWritePriorityValid(built, kPresentValue, 8));
    EXPECT_FALSE(PelorixIsWritePriorityValid(built, kPresentValue, 17));
    EXPECT_TRUE(PelorixIsPropertyWritable(built, kPresentValue));
    EXPECT_FALSE(PelorixIsPropertyWritable(built, kObjectName));
    PELORIX_HOBJECT again = nullptr;
    // An identifier in use is refused, yet the caller still gets the handle of the object that has
    // it.
    EXPECT_EQ(PelorixConstructObject(device, &id, props.data(), DWORD(props.size()), &again),
              PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(again, built);

    PELORIX_OBJECT_ID plain_id{kAnalogValue, 41};
    PELORIX_HOBJECT plain = nullptr;
    // A count of 3 passes all but the last entry, so this object has a priority array but no
    // relinquish-default.
    ASSERT_EQ(PelorixConstructObject(device, &plain_id, props.data(), 3, &plain),
              PELORIX_STATUS_OK);
    EXPECT_FALSE(PelorixIsWritePriorityValid(plain, kPresentValue, 8))
        << "without relinquish-default present-value is not commandable";

    PELORIX_OBJECT_ID odd{kAnalogValue, 42};
    // State-text does not belong to an analog value, so the whole object is refused.
    PELORIX_PROPERTY_DESC unknown{kStateText, 0, 0, 0, {}};
    PELORIX_HOBJECT none = nullptr;
    EXPECT_EQ(PelorixConstructObject(device, &odd, &unknown, 1, &none),
              PELORIX_STATUS_INVALID_PARAMETER);
    // Here the object type itself is not supported, which has a status of its own.
    PELORIX_OBJECT_ID bad_type{25, 1};
    EXPECT_EQ(PelorixConstructObject(device, &bad_type, props.data(), 1, &none),
              PELORIX_STATUS_NOT_SUPPORTED);

    // The Device object must outlast the others, as it holds the object list that is read below.
    EXPECT_FALSE(PelorixDestroyObject(device_object));
    EXPECT_TRUE(PelorixDestroyObject(built));
    // A handle kept after the object is gone must be recognised as stale, both by the check and by
    // a second destroy.
    EXPECT_FALSE(PelorixIsObjectHandleValid(built));
    EXPECT_FALSE(PelorixDestroyObject(built));
    EXPECT_TRUE(PelorixDestroyObject(plain));
    EXPECT_EQ(read_size(device_object, kObjectList), listed);
    PELORIX_OBJECT_ID last{99, 99};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_OBJECT_ID, &last, sizeof last, 1};
    // With the built objects gone, the last list entry must again be the template's notification
    // class. This shows that the right entries were removed, not just the right number.
    ASSERT_EQ(PelorixRetrievePropertyInstance(device_object, kObjectList, int32_t(listed), &c),
              PELORIX_STATUS_OK);
    // The plus makes a plain copy of the member, as EXPECT_EQ takes its arguments by reference.
    EXPECT_EQ(+last.Type, kNotificationClass);
}

TEST_F(ObjectDatabase, AccessRightsAndCallbackAttachments) {
    PELORIX_HOBJECT input = object(kAnalogInput, 1);
    DWORD access = 9;
    EXPECT_TRUE(PelorixGetPropertyAccess(input, kOutOfService, &access));
    EXPECT_EQ(access, 1u);
    // An input's present-value can be written only while the object is out of service, so the
    // stored flag decides and not just the access right.
    EXPECT_FALSE(PelorixIsPropertyWritable(input, kPresentValue)) << "in service";
    bool oos = true;
    PELORIX_PROPERTY_CONTENTS t{PELORIX_DT_BOOLEAN, &oos, 1, 1};
    ASSERT_EQ(PelorixStorePropertyInstance(input, kOutOfService, -1, &t), PELORIX_STATUS_OK);
    EXPECT_TRUE(PelorixIsPropertyWritable(input, kPresentValue)) << "out of service";
    EXPECT_TRUE(PelorixSetPropertyAccess(input, kObjectName, 1));
    EXPECT_TRUE(PelorixIsPropertyWritable(input, kObjectName));
    // Access is 0 or 1 for this call. The one after it fails for another reason: the input has no
    // priority array.
    EXPECT_FALSE(PelorixSetPropertyAccess(input, kObjectName, 2));
    EXPECT_FALSE(PelorixSetPropertyAccess(input, kPriorityArray, 1));
    BOOLEAN attached = 9;
    EXPECT_EQ(PelorixGetCallbackAttachment(PELORIX_CALLBACK_READ, input, kPresentValue, &attached),
              PELORIX_STATUS_OK);
    EXPECT_EQ(attached, TRUE) << "template flag of an input's present value";
    // Status-flags takes no read callback, and the attempt is refused rather than ignored.
    EXPECT_EQ(PelorixSetCallbackAttachment(PELORIX_CALLBACK_READ, input, kStatusFlags, TRUE),
              PELORIX_STATUS_INVALID_PARAMETER);
    // 2 is neither of the two callback kinds.
    EXPECT_EQ(PelorixSetCallbackAttachment(2, input, kPresentValue, TRUE),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixSetCallbackAttachment(PELORIX_CALLBACK_WRITE, input, kPresentValue, FALSE),
              PELORIX_STATUS_OK);
    // Starts as an address that is not null, so the null below must have been written by the call.
    // It is never called.
    PelorixPropertyProc proc = reinterpret_cast<PelorixPropertyProc>(1);
    EXPECT_EQ(PelorixGetCallback(PELORIX_CALLBACK_READ, &proc), PELORIX_STATUS_OK);
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(PelorixGetCallback(PELORIX_CALLBACK_READ, nullptr), PELORIX_STATUS_INVALID_PARAMETER);
    // Valid indexes end at the size of the array, here 16. A property that is not an array accepts
    // only -1, as the two checks on present-value show.
    EXPECT_TRUE(PelorixIsArrayIndexValid(output_, kPriorityArray, 16));
    EXPECT_FALSE(PelorixIsArrayIndexValid(output_, kPriorityArray, 17));
    EXPECT_FALSE(PelorixIsArrayIndexValid(output_, kPresentValue, 1));
    EXPECT_TRUE(PelorixIsArrayIndexValid(output_, kPresentValue, -1));
    EXPECT_TRUE(PelorixDoesPropertyExist(output_, kRelinquishDefault));
    EXPECT_FALSE(PelorixDoesPropertyExist(output_, kDescription));
}

// Out-of-service of the input as a read callback tells it.
int out_of_service_callback(PELORIX_HOBJECT, DWORD property, int32_t,
                            PELORIX_PROPERTY_CONTENTS* value) {
    // For any other property the callback declines, and the library goes on with the value it has
    // stored.
    if (property != kOutOfService)
        return PELORIX_CB_NOT_HANDLED;
    *static_cast<bool*>(value->Buffer) = true;
    // The callback fills in the type and the element count along with the buffer, as the caller
    // takes all three from here.
    value->Type = PELORIX_DT_BOOLEAN;
    value->ElementsNum = 1;
    return PELORIX_CB_DONE;
}

TEST_F(ObjectDatabase, AReadCallbackDecidesWritability) {
    PELORIX_HOBJECT input = object(kAnalogInput, 1);
    // Attaching only marks the property. Without a callback set, the stored false still counts and
    // the first check fails. Once the callback is there its true counts, although the stored value
    // never changed.
    ASSERT_EQ(PelorixSetCallbackAttachment(PELORIX_CALLBACK_READ, input, kOutOfService, TRUE),
              PELORIX_STATUS_OK);
    EXPECT_FALSE(PelorixIsPropertyWritable(input, kPresentValue));
    ASSERT_EQ(PelorixSetCallback(PELORIX_CALLBACK_READ, out_of_service_callback),
              PELORIX_STATUS_OK);
    EXPECT_TRUE(PelorixIsPropertyWritable(input, kPresentValue));
}

TEST_F(ObjectDatabase, CommandedValuesFollowThePriorityArray) {
    EXPECT_EQ(read_real(output_, kPresentValue), 0.0);
    EXPECT_EQ(command(21.5, 8), PELORIX_DB_DONE);
    EXPECT_EQ(read_real(output_, kPresentValue), 21.5);
    EXPECT_EQ(+slot(8).Value.Real, 21.5);
    EXPECT_EQ(relinquish(8), PELORIX_DB_DONE);
    EXPECT_EQ(read_real(output_, kPresentValue), 0.0) << "relinquish default";
    EXPECT_TRUE(slot_is_null(8));

    // The lower number wins: 20 at priority 3 hides 10 at priority 5, and relinquishing 3 brings
    // the 10 back.
    EXPECT_EQ(command(10.0, 5), PELORIX_DB_DONE);
    EXPECT_EQ(command(20.0, 3), PELORIX_DB_DONE);
    EXPECT_EQ(read_real(output_, kPresentValue), 20.0);
    EXPECT_EQ(relinquish(3), PELORIX_DB_DONE);
    EXPECT_EQ(read_real(output_, kPresentValue), 10.0);
    // The 12 lands in slot 16 but does not show, because slot 5 still holds 10.
    EXPECT_EQ(command(12.0, -1), PELORIX_DB_DONE);
    EXPECT_EQ(+slot(16).Value.Real, 12.0) << "no priority is 16";
    EXPECT_EQ(read_real(output_, kPresentValue), 10.0);

    DWORD cls = 99, code = 99;
    // Priorities run from 1 to 16, so 0 and 17 are refused. The class and code start at 99 so that
    // the expected 5 and 0 must have come from the call.
    EXPECT_EQ(command(1.0, 0, &cls, &code), PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(cls, 5u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(command(1.0, 17), PELORIX_DB_BACNET_ERROR);
}

// Refuses every value written to present-value.
int refusing_callback(PELORIX_HOBJECT, DWORD property, int32_t, PELORIX_PROPERTY_CONTENTS*) {
    // The other properties are declined, so the refusal comes from present-value and not from a
    // write to the priority array.
    return property == kPresentValue ? PELORIX_CB_VALUE_OUT_OF_RANGE : PELORIX_CB_NOT_HANDLED;
}

TEST_F(ObjectDatabase, ARefusedCommandChangesNothing) {
    // Commanded before the callback is in place, so that there is an accepted value which the
    // refusals could damage.
    ASSERT_EQ(command(30.0, 9), PELORIX_DB_DONE);
    ASSERT_EQ(PelorixSetCallback(PELORIX_CALLBACK_WRITE, refusing_callback), PELORIX_STATUS_OK);
    DWORD cls = 99, code = 99;
    // At priority 4 the 55 would outrank the 30 in slot 9 and change present-value, so the
    // callback is asked. Its out-of-range result becomes error class 2 with code 37.
    EXPECT_EQ(command(55.0, 4, &cls, &code), PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(cls, 2u);
    EXPECT_EQ(code, 37u);
    EXPECT_TRUE(slot_is_null(4)) << "the priority array as it was";
    EXPECT_EQ(read_real(output_, kPresentValue), 30.0);
    // Clearing slot 9 would also change present-value, back to the relinquish default, so it is
    // refused too and the slot keeps its 30.
    EXPECT_EQ(relinquish(9), PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(+slot(9).Value.Real, 30.0);
}

// An analog point with Min_Pres_Value and Max_Pres_Value takes commands
// within them only, and a refused one changes nothing; an export names the
// same error as the network.
TEST_F(ObjectDatabase, AnalogCommandsStayWithinTheLimitsOfThePoint) {
    constexpr uint32_t kMaxPresValue = 65, kMinPresValue = 69;
    double pv = 20, rd = 20, least = 10, most = 30;
    PELORIX_PRI_ARRAY_ITEM slots[16] = {};
    // Starts at 20, between the limits 10 and 30, with all slots empty. The limits come from
    // properties of the object itself, not from a callback.
    const std::vector<PELORIX_PROPERTY_DESC> props = {
        {kPresentValue, 1, 0, 0, real_contents(pv)},
        {kPriorityArray, 0, 0, 0, {PELORIX_DT_PRI_ARRAY, slots, sizeof slots, 16}},
        {kRelinquishDefault, 0, 0, 0, real_contents(rd)},
        {kMinPresValue, 0, 0, 0, real_contents(least)},
        {kMaxPresValue, 0, 0, 0, real_contents(most)},
    };
    PELORIX_OBJECT_ID id{kAnalogOutput, 43};
    PELORIX_HOBJECT limited = nullptr;
    ASSERT_EQ(PelorixConstructObject(PelorixGetLocalDeviceHandle(), &id, props.data(),
                                     DWORD(props.size()), &limited),
              PELORIX_STATUS_OK);
    // From here command() and slot() work on the limited object instead of the template's output.
    output_ = limited;
    struct Case {
        double value;
        int result;
    };
    // The limits themselves are allowed: 30 and 10 are taken, 30.5 and 9.75 are not. The refused
    // ones come first, so the final 10 comes from the last round.
    for (const Case c : {Case{30.5, PELORIX_DB_BACNET_ERROR}, Case{9.75, PELORIX_DB_BACNET_ERROR},
                         Case{30, PELORIX_DB_DONE}, Case{10, PELORIX_DB_DONE}}) {
        // Set again in each round, so that an error left by the round before cannot pass for a new
        // one.
        DWORD cls = 99, code = 99;
        EXPECT_EQ(command(c.value, 8, &cls, &code), c.result) << c.value;
        if (c.result == PELORIX_DB_BACNET_ERROR) {
            EXPECT_EQ(cls, 2u) << c.value;
            EXPECT_EQ(code, 37u) << c.value;
        }
    }
    EXPECT_EQ(read_real(limited, kPresentValue), 10.0) << "the last command that was taken";
    EXPECT_EQ(+slot(8).Value.Real, 10.0);
    EXPECT_TRUE(PelorixDestroyObject(limited));
}

// One recipient of a notification class: every day, all day, to device n.
std::vector<uint8_t> recipient(uint8_t device) {
    // Always 24 octets, of which only the 18th varies. Equal numbers thus give equal octets, and a
    // later call can name the same element for removal.
    return {0x82, 0x01, 0xFE, 0xB4, 0x00, 0x00,   0x00, 0x00, 0xB4, 0x17, 0x3B, 0x3B,
            0x63, 0x0C, 0x02, 0x00, 0x00, device, 0x21, 0x01, 0x11, 0x82, 0x05, 0xE0};
}

TEST_F(ObjectDatabase, ListElementsAreAddedAndRemovedWhole) {
    PELORIX_HOBJECT alarms = object(kNotificationClass, 6);
    // The octets are taken by value and raw is a local, so the buffers that the contents refer to
    // last until the export returns.
    auto change = [&](bool add, std::vector<uint8_t> octets, DWORD* cls, DWORD* code,
                      WORD* failed) {
        PELORIX_RAW_ASN1 raw{};
        PELORIX_PROPERTY_CONTENTS c = srvtest::raw_contents(raw, octets);
        return add ? PelorixAddElement(alarms, kRecipientList, -1, &c, cls, code, failed)
                   : PelorixRemoveElement(alarms, kRecipientList, -1, &c, cls, code, failed);
    };
    DWORD cls = 99, code = 99;
    WORD failed = 99;
    // 78 is new and 77 is already in the list. The request succeeds all the same, and the element
    // already present is not stored a second time.
    std::vector<uint8_t> two = recipient(78);
    const std::vector<uint8_t> again = recipient(77);
    two.insert(two.end(), again.begin(), again.end());
    EXPECT_EQ(change(true, two, &cls, &code, &failed), PELORIX_DB_DONE);
    EXPECT_EQ(failed, 0);
    std::vector<uint8_t> broken = recipient(79);
    // The element for 79 is whole, so the failure is reported for number 2, counted from 1. A
    // count of 0 means that no element failed.
    broken.push_back(0x21); // a second element cut short
    EXPECT_EQ(change(true, broken, &cls, &code, &failed), PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(failed, 2);
    // Removing 79 has to fail on element 1. Had the broken request stored its good first element,
    // this would succeed.
    EXPECT_EQ(change(false, recipient(79), &cls, &code, &failed), PELORIX_DB_BACNET_ERROR)
        << "the first element of the refused request was not kept";
    EXPECT_EQ(cls, 5u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(failed, 1);
    std::vector<uint8_t> both = recipient(78);
    const std::vector<uint8_t> first = recipient(77);
    both.insert(both.end(), first.begin(), first.end());
    EXPECT_EQ(change(false, both, &cls, &code, &failed), PELORIX_DB_DONE)
        << "77 was in the template, 78 added once";
    // One removal was enough to clear 78, so this second one finds nothing.
    EXPECT_EQ(change(false, recipient(78), &cls, &code, &failed), PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(failed, 1);
    // Missing contents are a mistake of the caller and give a result of their own, not a BACnet
    // error.
    EXPECT_EQ(PelorixAddElement(alarms, kObjectName, -1, nullptr, &cls, &code, &failed),
              PELORIX_DB_BAD_ARGUMENTS);
    std::vector<uint8_t> one = recipient(80);
    PELORIX_RAW_ASN1 raw{};
    PELORIX_PROPERTY_CONTENTS c = srvtest::raw_contents(raw, one);
    // The contents are valid this time, so the refusal is about the property: object-name holds a
    // single value.
    EXPECT_EQ(PelorixAddElement(alarms, kObjectName, -1, &c, &cls, &code, &failed),
              PELORIX_DB_BACNET_ERROR);
    EXPECT_EQ(code, 22u) << "property-is-not-a-list";
}

} // namespace
