// Event and notification parameters: the initialisers of every algorithm and
// the fields whose place depends on the tag.
#include <gtest/gtest.h>

#include <cstring>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Copies the octets with memcpy instead of casting, because a packed record can put a double at an
// unaligned offset such as 49. It bypasses the library's getters, so it shows the real place of a
// field.
double double_at(const void* rec, size_t offset) {
    double value;
    std::memcpy(&value, static_cast<const uint8_t*>(rec) + offset, sizeof(value));
    return value;
}

PELORIX_BIT_STRING bits(DWORD count, BYTE first) {
    PELORIX_BIT_STRING b{};
    PelorixInitBitString(&b, count);
    b.Bits[0] = first;
    return b;
}

// The tests read property 85 and device instance 100 back through the reference pointers. This
// reference takes 16 octets and the one with the device part 25, which shifts the fields behind
// them.
const PELORIX_OBJ_PROP_REFERENCE kRef{{0, 1}, 85, -1};
const PELORIX_DEV_OBJ_PROP_REFERENCE kDevRef{{0, 1}, 85, -1, 1, {8, 100}};

TEST(EventParameters, DeadbandLiesWhereTheAlgorithmPutsIt) {
    auto ep = filled<PELORIX_EVENT_PARAMETER>();
    EXPECT_TRUE(PelorixInitEPFloatingLimit(&ep, 10, &kRef, 1.0, 2.0, 3.0));
    EXPECT_EQ(PelorixGetEPDeadband(&ep), 3.0);
    // Tag 4, time delay 4, reference 16 and two limits of 8 give 4 + 4 + 16 + 16 = 40. The raw
    // read catches an initialiser and a getter that agree on a wrong place.
    EXPECT_EQ(double_at(&ep, 40), 3.0);
    EXPECT_TRUE(PelorixInitEPOutOfRange(&ep, 10, 4.0, 5.0, 6.0));
    EXPECT_EQ(PelorixGetEPDeadband(&ep), 6.0);
    // Without a reference the sum is 4 + 4 + 8 + 8 = 24. The record is reused, so the getter has
    // to follow the new tag.
    EXPECT_EQ(double_at(&ep, 24), 6.0);
    EXPECT_TRUE(PelorixSetEPDeadband(&ep, 7.0));
    EXPECT_EQ(double_at(&ep, 24), 7.0);

    PELORIX_PROP_STATES states[1]{};
    EXPECT_TRUE(PelorixInitEPCOState(&ep, 10, states, 1));
    // A tag without a deadband reads as 0.0, just like a null record or a stored zero; the
    // setter's FALSE is what tells them apart.
    EXPECT_EQ(PelorixGetEPDeadband(&ep), 0.0);
    EXPECT_FALSE(PelorixSetEPDeadband(&ep, 1.0));
    EXPECT_EQ(PelorixGetEPDeadband(nullptr), 0.0);

    auto ep2 = filled<PELORIX_EVENT_PARAMETER2>();
    EXPECT_TRUE(PelorixInitEP2FloatingLimit(&ep2, 10, &kDevRef, 1.0, 2.0, 3.0));
    // The 25-octet reference moves the deadband to 4 + 4 + 25 + 16 = 49.
    EXPECT_EQ(double_at(&ep2, 49), 3.0);
    EXPECT_EQ(PelorixGetEP2Deadband(&ep2), 3.0);
    EXPECT_EQ(PelorixGetEP2HighDiffLimit(&ep2), 2.0);
    // EXPECT_EQ takes its arguments by reference, and this number lies at the odd offset 29 of the
    // packed record, so a copy is compared.
    EXPECT_EQ(plxtest::copy(PelorixGetEP2SetpointPtr(&ep2)->Dev.InstNum), 100u);
}

TEST(EventParameters, TimeDelayOnlyForAlgorithmsThatHaveOne) {
    auto ep2 = filled<PELORIX_EVENT_PARAMETER2>();
    EXPECT_TRUE(PelorixInitEP2BufferReady(&ep2, 100, 7));
    EXPECT_EQ(ep2.Tag, PELORIX_EVENT_BUFFER_READY_OLD);
    // 0xFFFFFFFF marks a tag that has no time delay, while a null record gives 0. A caller has to
    // tell this mark from a real delay.
    EXPECT_EQ(PelorixGetEP2TimeDelay(&ep2), 0xFFFFFFFFu);
    EXPECT_FALSE(PelorixSetEP2TimeDelay(&ep2, 5));
    EXPECT_EQ(PelorixGetEP2NotifyThreshold(&ep2), 100u);
    EXPECT_TRUE(PelorixInitEP2BufferReady2(&ep2, 100, 7));
    EXPECT_EQ(PelorixGetEP2TimeDelay(&ep2), 0xFFFFFFFFu);

    EXPECT_TRUE(PelorixInitEP2UnsignedRange(&ep2, 30, 1, 9));
    EXPECT_EQ(PelorixGetEP2TimeDelay(&ep2), 30u);
    EXPECT_TRUE(PelorixSetEP2TimeDelay(&ep2, 31));
    DWORD at4;
    // Reads the raw octets behind the 4-octet tag, to prove where the setter wrote without relying
    // on the getter.
    std::memcpy(&at4, octets(&ep2) + 4, 4);
    EXPECT_EQ(at4, 31u);
    EXPECT_EQ(PelorixGetEP2UrangeHighLimit(&ep2), 9u);
    EXPECT_EQ(PelorixGetEP2TimeDelay(nullptr), 0u);

    auto ep = filled<PELORIX_EVENT_PARAMETER>();
    // The tag is set by hand and the rest is still filler, so the getter must decide by the tag
    // and not return the filler as a delay.
    ep.Tag = 7;
    EXPECT_EQ(PelorixGetEPTimeDelay(&ep), 0xFFFFFFFFu);
    EXPECT_FALSE(PelorixSetEPTimeDelay(&ep, 1));
    EXPECT_TRUE(PelorixInitEPOutOfRange(&ep, 12, 0, 0, 0));
    EXPECT_EQ(PelorixGetEPTimeDelay(&ep), 12u);
}

TEST(EventParameters, BitMaskOfChangeOfValueOnlyWithItsCOVTag) {
    const PELORIX_BIT_STRING mask = bits(4, 0xA0);
    auto ep = filled<PELORIX_EVENT_PARAMETER>();
    EXPECT_TRUE(PelorixInitEPCOVBitString(&ep, 0, &mask));
    EXPECT_EQ(PelorixGetEPCOVTag(&ep), PELORIX_COV_BITMASK);
    // The mask follows the tag, the time delay and the COV tag, 4 octets each, hence offset 12.
    EXPECT_EQ(octets(PelorixGetEPBitMaskPtr(&ep)), octets(&ep) + 12);
    EXPECT_TRUE(PelorixInitEPCOVIncrement(&ep, 0, 0.25));
    // The event tag is still change of value, but the COV tag now selects the increment. The mask
    // getter must check both tags, and the refused copy must leave the 0.25 as it was.
    EXPECT_EQ(PelorixGetEPBitMaskPtr(&ep), nullptr);
    EXPECT_FALSE(PelorixCopyEPBitMask(&ep, &mask));
    EXPECT_EQ(PelorixGetEPPropIncrement(&ep), 0.25);

    PELORIX_BIT_STRING list[2]{};
    EXPECT_TRUE(PelorixInitEPCOBitString(&ep, 0, &mask, list, 2));
    // Change of bit string has no COV tag, so its mask starts 4 octets earlier than the one above.
    EXPECT_EQ(octets(PelorixGetEPBitMaskPtr(&ep)), octets(&ep) + 8);
    EXPECT_EQ(PelorixGetEPCount(&ep), 2);
    // The getter returns an address inside the caller's array: the record keeps a pointer, not the
    // elements, so the array must outlive it. Index 2 equals the count and gives null.
    EXPECT_EQ(PelorixGetEPBitStrPtr(&ep, 1), &list[1]);
    EXPECT_EQ(PelorixGetEPBitStrPtr(&ep, 2), nullptr);

    auto ep2 = filled<PELORIX_EVENT_PARAMETER2>();
    EXPECT_TRUE(PelorixInitEP2COVBitString(&ep2, 0, &mask));
    EXPECT_EQ(octets(PelorixGetEP2BitMaskPtr(&ep2)), octets(&ep2) + 12);
    EXPECT_EQ(PelorixGetEP2BitMaskPtr(nullptr), nullptr);
}

TEST(EventParameters, ListsMustHoldElements) {
    const PELORIX_BIT_STRING mask = bits(4, 0);
    PELORIX_BIT_STRING list[1]{};
    auto ep = filled<PELORIX_EVENT_PARAMETER>();
    EXPECT_FALSE(PelorixInitEPCOBitString(&ep, 0, &mask, list, 0));
    EXPECT_FALSE(PelorixInitEPCOBitString(&ep, 0, &mask, nullptr, 1));
    EXPECT_FALSE(PelorixInitEPCOState(&ep, 0, nullptr, 1));
    // The refused calls must have checked the count and the pointer before the first write, since
    // even the tag still holds the filler.
    EXPECT_TRUE(unchanged(ep));

    DWORD alarms[2] = {1, 2};
    auto ep2 = filled<PELORIX_EVENT_PARAMETER2>();
    EXPECT_FALSE(PelorixInitEP2COLifeSafety(&ep2, 0, alarms, 2, alarms, 0, &kDevRef));
    EXPECT_FALSE(PelorixInitEP2COLifeSafety(&ep2, 0, alarms, 0, alarms, 2, &kDevRef));
    EXPECT_FALSE(PelorixInitEP2Extended(&ep2, 1, 2, nullptr, 1));
    EXPECT_TRUE(unchanged(ep2));

    // The two lists get different lengths, 2 and 1, so that index 1 is valid in the first and past
    // the end in the second. A getter using the wrong count would fail here.
    EXPECT_TRUE(PelorixInitEP2COLifeSafety(&ep2, 9, alarms, 2, alarms + 1, 1, &kDevRef));
    EXPECT_EQ(PelorixGetEP2TimeDelay(&ep2), 9u);
    EXPECT_EQ(PelorixGetEP2SafetyAlarmPtr(&ep2, 1), &alarms[1]);
    EXPECT_EQ(PelorixGetEP2AlarmPtr(&ep2, 1), nullptr);
    EXPECT_EQ(PelorixGetEP2AlarmCount(&ep2), 1);
    EXPECT_EQ(PelorixGetEP2ModePropRefPtr(&ep2)->PropID, 85u);
    EXPECT_EQ(PelorixGetEP2Count(&ep2), 0);

    PELORIX_EP2_EXT_PARAM params[2]{};
    EXPECT_TRUE(PelorixInitEP2Extended(&ep2, 260, 3, params, 2));
    EXPECT_EQ(PelorixGetEP2ExtParameters(&ep2, 1), &params[1]);
    EXPECT_EQ(PelorixGetEP2ExtParameters(&ep2, 2), nullptr);
    EXPECT_EQ(PelorixGetEP2ExtVendorID(&ep2), 260u);
    // The setter accepts an empty list with a null pointer, although the initialiser above refuses
    // a null pointer with a count of 1.
    EXPECT_TRUE(PelorixSetEP2ExtParameters(&ep2, nullptr, 0));
    EXPECT_EQ(PelorixGetEP2ExtParamCount(&ep2), 0);
}

TEST(EventParameters, EachInitialiserSetsItsTag) {
    const PELORIX_BIT_STRING mask = bits(2, 0);
    PELORIX_BIT_STRING list[1]{};
    PELORIX_PROP_STATES states[1]{};
    auto ep2 = filled<PELORIX_EVENT_PARAMETER2>();
    // One record goes through all the initialisers in turn. The getters choose a field by the tag,
    // so a tag left over from the previous call would make them read the wrong layout.
    EXPECT_TRUE(PelorixInitEP2COBitString(&ep2, 1, &mask, list, 1));
    EXPECT_EQ(PelorixGetEP2Tag(&ep2), PELORIX_EVENT_CHANGE_OF_BITSTRING);
    EXPECT_TRUE(PelorixInitEP2COState(&ep2, 1, states, 1));
    EXPECT_EQ(PelorixGetEP2Tag(&ep2), PELORIX_EVENT_CHANGE_OF_STATE);
    EXPECT_EQ(PelorixGetEP2PropStatesPtr(&ep2, 0), &states[0]);
    EXPECT_EQ(PelorixGetEP2Count(&ep2), 1);
    EXPECT_TRUE(PelorixInitEP2COVIncrement(&ep2, 1, 0.5));
    EXPECT_EQ(PelorixGetEP2COVTag(&ep2), PELORIX_COV_INCREMENT);
    EXPECT_TRUE(PelorixInitEP2CmdFailure(&ep2, 1, &kDevRef));
    EXPECT_EQ(PelorixGetEP2Tag(&ep2), PELORIX_EVENT_COMMAND_FAILURE);
    EXPECT_EQ(plxtest::copy(PelorixGetEP2FeedbackPropPtr(&ep2)->Dev.InstNum), 100u);
    EXPECT_TRUE(PelorixInitEP2OutOfRange(&ep2, 1, -1.0, 1.0, 0.5));
    EXPECT_EQ(PelorixGetEP2LowLimit(&ep2), -1.0);
    EXPECT_EQ(PelorixGetEP2Deadband(&ep2), 0.5);

    auto ep = filled<PELORIX_EVENT_PARAMETER>();
    EXPECT_FALSE(PelorixInitEPCmdFailure(&ep, 1, nullptr));
    EXPECT_TRUE(PelorixInitEPCmdFailure(&ep, 1, &kRef));
    EXPECT_EQ(PelorixGetEPFeedbackPropPtr(&ep)->PropID, 85u);
    EXPECT_EQ(PelorixGetEPCount(&ep), 0);
}

TEST(NotificationParameters, StatusFlagsLieWhereTheAlgorithmPutsThem) {
    const PELORIX_BIT_STRING flags = bits(4, 0x80);
    auto np = filled<PELORIX_NOTIFICATION_PARAMETER>();
    EXPECT_TRUE(PelorixInitNPUnsignedRange(&np, 5, &flags, 9));
    EXPECT_EQ(octets(PelorixGetNPStatusFlagsPtr(&np)), octets(&np) + 8);

    struct Case {
        DWORD tag;
        ptrdiff_t offset; // -1: no status flags
    };
    // Each offset is the 4-octet tag plus what precedes the flags. A new bit string of 14 octets
    // gives 18, and with a COV tag before it 22; an 8-octet state or double gives 12, as do two
    // 4-octet life safety values; a single 4-octet value gives 8.
    const Case cases[] = {
        {PELORIX_EVENT_CHANGE_OF_BITSTRING, 18},
        {PELORIX_EVENT_CHANGE_OF_STATE, 12},
        {PELORIX_EVENT_CHANGE_OF_VALUE, 22},
        {PELORIX_EVENT_COMMAND_FAILURE, 4 + sizeof(PELORIX_PROPERTY_CONTENTS)},
        {PELORIX_EVENT_FLOATING_LIMIT, 12},
        {PELORIX_EVENT_OUT_OF_RANGE, 12},
        {PELORIX_EVENT_BUFFER_READY_OLD, -1},
        {PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY, 12},
        {PELORIX_EVENT_EXTENDED, -1},
        {PELORIX_EVENT_BUFFER_READY, -1},
        {PELORIX_EVENT_UNSIGNED_RANGE, 8},
        {12, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Fresh filler for each row, so that flags copied in an earlier round cannot satisfy the
        // comparison.
        np = filled<PELORIX_NOTIFICATION_PARAMETER>();
        // Only the tag is set. The change-of-value row thus has filler in its COV tag, and the
        // place of the flags must not depend on it.
        np.Tag = c.tag;
        if (c.offset < 0) {
            EXPECT_EQ(PelorixGetNPStatusFlagsPtr(&np), nullptr);
            EXPECT_FALSE(PelorixCopyNPStatusFlags(&np, &flags));
            EXPECT_EQ(np.Tag, c.tag);
        } else {
            EXPECT_EQ(octets(PelorixGetNPStatusFlagsPtr(&np)), octets(&np) + c.offset);
            EXPECT_TRUE(PelorixCopyNPStatusFlags(&np, &flags));
            EXPECT_EQ(0, std::memcmp(octets(&np) + c.offset, &flags, sizeof(flags)));
        }
    }
    EXPECT_EQ(PelorixGetNPStatusFlagsPtr(nullptr), nullptr);
}

TEST(NotificationParameters, BufferReadyStopsAtTheFirstMissingPart) {
    const PELORIX_OBJECT_ID device{8, 1};
    const PELORIX_OBJECT_ID object{20, 2};
    PELORIX_DATE_TIME stamp{};
    PelorixInitDateTime(&stamp);
    auto np = filled<PELORIX_NOTIFICATION_PARAMETER>();
    // The parts are written in argument order until one is null. With the object missing, the tag
    // and the device are already stored, while the object and the time stamps keep the filler
    // 0x5A, although valid stamps were passed. FALSE therefore does not mean an untouched record.
    EXPECT_FALSE(PelorixInitNPBufferReady(&np, &device, nullptr, &stamp, &stamp));
    EXPECT_EQ(np.Tag, PELORIX_EVENT_BUFFER_READY_OLD);
    EXPECT_EQ(np.BufferReadyOld.BufferDev.InstNum, 1u);
    EXPECT_EQ(np.BufferReadyOld.BufferObj.InstNum, 0x5A5A5A5Au);
    EXPECT_EQ(np.BufferReadyOld.PrevNotif.Date.Year, 0x5A5A);
    EXPECT_TRUE(PelorixInitNPBufferReady(&np, &device, &object, &stamp, &stamp));
    EXPECT_EQ(PelorixGetNPCurrNotifPtr(&np)->Time.Hour, 0xFF);

    // The failed call still replaces the old tag, so the record no longer reads as the valid
    // notification it held before.
    EXPECT_FALSE(PelorixInitNPBufferReady2(&np, nullptr, 3, 4));
    EXPECT_EQ(np.Tag, PELORIX_EVENT_BUFFER_READY);
    EXPECT_TRUE(PelorixInitNPBufferReady2(&np, &kDevRef, 3, 4));
    EXPECT_EQ(PelorixGetNPCurrNotif(&np), 4u);

    np = filled<PELORIX_NOTIFICATION_PARAMETER>();
    // The exceeding value is stored before the null flags stop the call, and the limit behind them
    // stays filler.
    EXPECT_FALSE(PelorixInitNPUnsignedRange(&np, 5, nullptr, 9));
    EXPECT_EQ(PelorixGetNPUrangeExceedingValue(&np), 5u);
    EXPECT_EQ(PelorixGetNPUrangeExceededLimit(&np), 0x5A5A5A5Au);
}

TEST(NotificationParameters, EachInitialiserSetsItsTagAndNeedsItsParts) {
    const PELORIX_BIT_STRING flags = bits(4, 0x40);
    auto np = filled<PELORIX_NOTIFICATION_PARAMETER>();
    // Unlike the buffer-ready and unsigned-range initialisers, these three check their pointers
    // before they write anything.
    EXPECT_FALSE(PelorixInitNPCOBitString(&np, &flags, nullptr));
    EXPECT_FALSE(PelorixInitNPCOVIncrement(&np, 1.0, nullptr));
    EXPECT_FALSE(PelorixInitNPFloatingLimit(&np, 1.0, nullptr, 2.0, 3.0));
    EXPECT_TRUE(unchanged(np));

    EXPECT_TRUE(PelorixInitNPCOVBitString(&np, &flags, &flags));
    EXPECT_EQ(PelorixGetCOVType(&np), PELORIX_COV_BITMASK);
    EXPECT_TRUE(PelorixInitNPCOVIncrement(&np, 1.5, &flags));
    EXPECT_EQ(PelorixGetCOVType(&np), PELORIX_COV_INCREMENT);
    EXPECT_EQ(PelorixGetNPPropIncrement(&np), 1.5);

    PELORIX_PROP_STATES state{};
    PelorixSetPropStatesEvState(&state, 2);
    EXPECT_TRUE(PelorixInitNPCOState(&np, &state, &flags));
    EXPECT_EQ(PelorixGetPropStatesEvState(PelorixGetNPNewStatePtr(&np)), 2u);

    uint32_t command = 1;
    uint32_t feedback = 0;
    const PELORIX_PROPERTY_CONTENTS cmd{PELORIX_DT_ENUMERATED, &command, 4, 1};
    const PELORIX_PROPERTY_CONTENTS fb{PELORIX_DT_ENUMERATED, &feedback, 4, 1};
    EXPECT_TRUE(PelorixInitNPCmdFailure(&np, &cmd, &flags, &fb));
    // The contents are copied with their buffer pointer, not with the data behind it, so command
    // and feedback must live as long as the record is used.
    EXPECT_EQ(PelorixGetNPCmdValuePtr(&np)->Buffer, &command);
    EXPECT_EQ(PelorixGetNPFeedbackValuePtr(&np)->Buffer, &feedback);
    EXPECT_EQ(PelorixGetNPStatusFlagsPtr(&np)->Bits[0], 0x40);

    EXPECT_TRUE(PelorixInitNPOutOfRange(&np, 10.0, &flags, 1.0, 9.0));
    // The limit is the last argument. The 1.0 before it differs, so swapping the two would show.
    EXPECT_EQ(PelorixGetNPExceededLimit(&np), 9.0);
    EXPECT_TRUE(PelorixInitNPFloatingLimit(&np, 10.0, &flags, 8.0, 1.0));
    EXPECT_EQ(PelorixGetNPSetpointValue(&np), 8.0);
    EXPECT_TRUE(PelorixInitNPCOLifeSafety(&np, 1, 2, &flags, 3));
    EXPECT_EQ(PelorixGetNPOperationExpected(&np), 3u);

    PELORIX_NP_EXT_PARAM params[1]{};
    EXPECT_FALSE(PelorixInitNPExtended(&np, 1, 2, params, 0));
    EXPECT_TRUE(PelorixInitNPExtended(&np, 1, 2, params, 1));
    EXPECT_EQ(PelorixGetNPExtParametersPtr(&np), params);
    EXPECT_EQ(PelorixGetNPExtParametersCount(&np), 1);
    // A null record gives 0xFFFF here and not 0, so a loop up to this count needs its own null
    // check.
    EXPECT_EQ(PelorixGetNPExtParametersCount(nullptr), 0xFFFF);

    PELORIX_PROPERTY_VALUE values[2]{};
    EXPECT_FALSE(PelorixInitNPComplexEventType(&np, 64, values, 0));
    EXPECT_TRUE(PelorixInitNPComplexEventType(&np, 64, values, 2));
    // This initialiser takes the tag from its caller instead of setting a fixed one.
    EXPECT_EQ(PelorixGetNPTag(&np), 64u);
    EXPECT_EQ(PelorixGetNPComplexValuesPtr(&np), values);
    EXPECT_EQ(PelorixGetNPComplexValuesCount(&np), 2);
}

TEST(ExtendedParameters, TagAndValueOfEachKind) {
    PELORIX_EP2_EXT_PARAM ep{};
    EXPECT_TRUE(PelorixInitEP2ExtParamReal(&ep, 2.5));
    EXPECT_EQ(PelorixGetEP2ExtParamTag(&ep), static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(PelorixGetEP2ExtParamReal(&ep), 2.5);
    EXPECT_TRUE(PelorixInitEP2ExtParamReference(&ep, &kDevRef));
    EXPECT_EQ(PelorixGetEP2ExtParamTag(&ep), static_cast<DWORD>(PELORIX_DT_DEV_OBJ_PROP_REFERENCE));
    EXPECT_EQ(plxtest::copy(PelorixGetEP2ExtParamReferencePtr(&ep)->Dev.InstNum), 100u);
    EXPECT_TRUE(PelorixInitEP2ExtParamNull(&ep));
    EXPECT_EQ(PelorixGetEP2ExtParamTag(&ep), 0u);

    double real = 4.0;
    PELORIX_DEV_OBJ_PROP_VALUE value{};
    const PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_REAL, &real, 8, 1};
    PelorixInitDevObjPropValue(&value, &kDevRef.Dev, &kDevRef.ObjID, 85, &contents);
    PELORIX_NP_EXT_PARAM np{};
    EXPECT_TRUE(PelorixInitNPExtParamValue(&np, &value));
    EXPECT_EQ(PelorixGetNPExtParamTag(&np), static_cast<DWORD>(PELORIX_DT_DEV_OBJ_PROP_VALUE));
    // The address of real passes unchanged from the contents through the value into the parameter,
    // so all three refer to the same double.
    EXPECT_EQ(PelorixGetNPExtParamValuePtr(&np)->Value.Buffer, &real);
    EXPECT_TRUE(PelorixInitNPExtParamBoolean(&np, TRUE));
    EXPECT_EQ(PelorixGetNPExtParamBoolean(&np), TRUE);
}

} // namespace
