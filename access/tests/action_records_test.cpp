// Initialisers and the odd readers of references, bindings, scales, the client
// COV increment and action commands.
#include <gtest/gtest.h>

#include <cstring>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Instance 3 is what the tests look for in InstNum to see whether the identifier was copied.
const PELORIX_OBJECT_ID kObject{0, 3};

TEST(ClientCOV, TheDefaultIncrementKeepsTheStoredDouble) {
    // The record starts with every byte set to a known pattern, which shows up below as
    // 0x5A5A5A5A. A field that an initialiser skips can thus be told from one it set to zero.
    auto rec = filled<PELORIX_CLIENT_COV>();
    EXPECT_TRUE(PelorixInitClientCOVToReal(&rec, 0.5));
    EXPECT_EQ(PelorixGetClientCOVType(&rec), PELORIX_CLIENT_COV_REAL);
    EXPECT_EQ(PelorixGetClientCOVIncValue(&rec), 0.5);
    // Switching to the default changes the type but not the stored number, so the getter still
    // returns the earlier 0.5.
    EXPECT_TRUE(PelorixInitClientCOVToNull(&rec));
    EXPECT_EQ(PelorixGetClientCOVType(&rec), PELORIX_CLIENT_COV_DEFAULT);
    EXPECT_EQ(PelorixGetClientCOVIncValue(&rec), 0.5);
    // A type that is neither of the two makes the getter return 0.0, although 0.5 is still in the
    // record.
    rec.Type = 0x30;
    EXPECT_EQ(PelorixGetClientCOVIncValue(&rec), 0.0);
    EXPECT_EQ(PelorixGetClientCOVIncValue(nullptr), 0.0);
}

TEST(ActionCommand, StartsWithoutDeviceAndDelay) {
    uint32_t value = 1;
    const PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_ENUMERATED, &value, 4, 1};
    auto rec = filled<PELORIX_ACTION_COMMAND>();
    EXPECT_TRUE(PelorixInitActionCommand(&rec, &kObject, 85, &contents));
    // Both optional parts are tracked in Mask, so clearing it makes the delay read as 0 and the
    // device pointer as null, whatever bytes those fields hold.
    EXPECT_EQ(rec.Mask, 0u);
    EXPECT_EQ(PelorixGetActionCommandIndex(&rec), -1);
    EXPECT_EQ(PelorixGetActionCommandPriority(&rec), -1);
    EXPECT_EQ(PelorixGetActionCommandQuitFlag(&rec), 0);
    EXPECT_EQ(PelorixGetActionCommandWriteFlag(&rec), 0);
    EXPECT_EQ(PelorixGetActionCommandDelay(&rec), 0u);
    EXPECT_EQ(PelorixGetActionCommandDeviceIDPtr(&rec), nullptr);
    EXPECT_EQ(PelorixGetActionCommandValuePtr(&rec)->Buffer, &value);

    EXPECT_TRUE(PelorixSetActionCommandDelay(&rec, 5));
    EXPECT_EQ(PelorixGetActionCommandDelay(&rec), 5u);
    // The presence readers return the mask bit itself, 2 for the delay and 1 for the device.
    // Callers should test for nonzero and not compare with TRUE.
    EXPECT_EQ(PelorixIsActionCommandDelayPresent(&rec), 2);
    EXPECT_TRUE(PelorixRemoveActionCommandDelay(&rec));
    EXPECT_EQ(PelorixGetActionCommandDelay(&rec), 0u);

    const PELORIX_OBJECT_ID device{8, 12};
    EXPECT_TRUE(PelorixCopyActionCommandDeviceID(&rec, &device));
    EXPECT_EQ(PelorixIsActionCommandDeviceIDPresent(&rec), 1);
    EXPECT_EQ(PelorixGetActionCommandDeviceIDPtr(&rec)->InstNum, 12u);
}

TEST(ActionCommand, StopsAtTheFirstPartItCannotCopy) {
    auto rec = filled<PELORIX_ACTION_COMMAND>();
    EXPECT_FALSE(PelorixInitActionCommand(&rec, nullptr, 85, nullptr));
    EXPECT_EQ(rec.PropID, 0x5A5A5A5Au);

    // The parts are written in order until one fails. Object, property and index are already in
    // place when the null value is refused, while priority and mask still hold the fill pattern. A
    // failed call therefore leaves a mixed record that must not be used.
    EXPECT_FALSE(PelorixInitActionCommand(&rec, &kObject, 85, nullptr));
    EXPECT_EQ(rec.ObjectID.InstNum, 3u);
    EXPECT_EQ(rec.PropID, 85u);
    EXPECT_EQ(rec.Index, -1);
    EXPECT_EQ(plxtest::copy(rec.Priority), 0x5A5A5A5A);
    EXPECT_EQ(rec.Mask, 0x5A5A5A5Au);
}

TEST(ActionList, IndexesItsCommandsWithinTheCount) {
    PELORIX_ACTION_COMMAND commands[4]{};
    auto rec = filled<PELORIX_ACTION_LIST>();
    EXPECT_TRUE(PelorixInitActionList(&rec, commands, 4));
    // Compares byte addresses, so the step between commands must be exactly the record size. With
    // a count of 4, index 3 is the last valid one and 4 gives null.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(PelorixGetActionListCommandPtr(&rec, 3)),
              reinterpret_cast<uint8_t*>(commands) + 3 * sizeof(PELORIX_ACTION_COMMAND));
    EXPECT_EQ(PelorixGetActionListCommandPtr(&rec, 4), nullptr);
    EXPECT_EQ(PelorixGetActionListCommandCount(&rec), 4);
}

TEST(AddressBinding, KeepsTheIdentifierWhenTheAddressIsMissing) {
    auto rec = filled<PELORIX_ADDRESS_BINDING>();
    EXPECT_FALSE(PelorixInitAddressBinding(&rec, nullptr, nullptr));
    EXPECT_EQ(rec.ObjectID.InstNum, 0x5A5A5A5Au);
    // The identifier is copied before the address is checked, so this failing call still changes
    // InstNum from the fill pattern to 3. The call above, with no identifier, changes nothing
    // there.
    EXPECT_FALSE(PelorixInitAddressBinding(&rec, &kObject, nullptr));
    EXPECT_EQ(rec.ObjectID.InstNum, 3u);
    PELORIX_ADDRESS address{};
    PelorixInitAddrRemoteBroadcast(&address, 5);
    EXPECT_TRUE(PelorixInitAddressBinding(&rec, &kObject, &address));
    EXPECT_EQ(plxtest::copy(PelorixGetAdrBindingAddressPtr(&rec)->NetworkNumber), 5);
}

TEST(DevObjReferences, StartWithoutDeviceAndReadZeroForNull) {
    auto rec = filled<PELORIX_DEV_OBJ_REFERENCE>();
    EXPECT_FALSE(PelorixInitDevObjReference(&rec, nullptr));
    EXPECT_TRUE(PelorixInitDevObjReference(&rec, &kObject));
    EXPECT_EQ(PelorixIsDevObjReferenceDevPresent(&rec), 0);
    EXPECT_EQ(PelorixGetDevObjReferenceDevPtr(&rec), nullptr);

    double real = 2.0;
    const PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_REAL, &real, 8, 1};
    auto value = filled<PELORIX_DEV_OBJ_PROP_VALUE>();
    const PELORIX_OBJECT_ID device{8, 1};
    // Unlike the action command, this record does not get its property when the value is missing:
    // PropID keeps the fill pattern.
    EXPECT_FALSE(PelorixInitDevObjPropValue(&value, &device, &kObject, 85, nullptr));
    EXPECT_EQ(value.PropID, 0x5A5A5A5Au);
    EXPECT_TRUE(PelorixInitDevObjPropValue(&value, &device, &kObject, 85, &contents));
    EXPECT_EQ(PelorixGetDevObjPropValueIndex(&value), -1);
    EXPECT_EQ(PelorixGetDevObjPropValuePropID(nullptr), 0u);
    // The descriptor in the record still points at the caller's double, so the data is shared and
    // not copied.
    EXPECT_EQ(plxtest::copy(PelorixGetDevObjPropValueValuePtr(&value)->Buffer), &real);
}

TEST(AccumulatorRecord, NeedsItsTimestamp) {
    PELORIX_DATE_TIME stamp{};
    PelorixInitDateTime(&stamp);
    auto rec = filled<PELORIX_ACCUMULATOR_RECORD>();
    EXPECT_FALSE(PelorixInitAccumulatorRecord(&rec, nullptr, 1, 2, 3));
    // The timestamp is checked before the numbers are stored, so the present value keeps the fill
    // pattern.
    EXPECT_EQ(plxtest::copy(rec.PresentValue), 0x5A5A5A5Au);
    EXPECT_TRUE(PelorixInitAccumulatorRecord(&rec, &stamp, 1, 2, 3));
    EXPECT_EQ(PelorixGetAccRecAccumulatorStatus(&rec), 3u);
    // The stamp began as zeros, so 0xFFFF comes from PelorixInitDateTime and shows that the whole
    // stamp reached the record.
    EXPECT_EQ(PelorixGetAccRecTimestampPtr(&rec)->Date.Year, 0xFFFF);
}

} // namespace
