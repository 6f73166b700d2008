// The generated access routines against layouts written out by hand: for a
// sample of every record family, the octet offset and width of the field a
// routine reads or writes and the presence bit it keeps, counted from the
// packed 64-bit records (pointers of 8 octets) without the routine tables or
// offsetof. A wrong table row then fails here instead of agreeing with itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "plxaccess.h"

namespace {

using Octets = std::vector<uint8_t>;

// Octets that differ at every position, so that a read from the wrong place
// gives another value.
Octets pattern(size_t size) {
    Octets o(size);
    for (size_t i = 0; i < size; ++i)
        o[i] = static_cast<uint8_t>(0x11 + i * 7);
    return o;
}

uint64_t little_endian(const Octets& o, size_t offset, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v |= uint64_t{o.at(offset + i)} << (8 * i);
    return v;
}

template <typename T> uint64_t bits_of(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

struct GetRow {
    const char* name;
    size_t record_size; // the whole record, by hand
    size_t offset;
    size_t width;
    std::function<uint64_t(const void*)> get;
};

template <typename Rec, typename T>
std::function<uint64_t(const void*)> getter(T (*fn)(const Rec*)) {
    return [fn](const void* rec) { return bits_of(fn(static_cast<const Rec*>(rec))); };
}

// The records the rows below use, counted field by field. Parts:
// PELORIX_OBJECT_ID 8; PELORIX_PROPERTY_CONTENTS 18 (type, pointer, size,
// element count); PELORIX_RECIPIENT 18 (tag and the larger of object
// identifier and address); PELORIX_RECIP_PROCESS 22;
// PELORIX_OBJ_PROP_REFERENCE 16; PELORIX_PROP_REFERENCE 8;
// PELORIX_DEV_OBJ_PROP_REFERENCE 25, the largest value of an extended
// parameter.
TEST(FieldLayout, RecordSizes) {
    EXPECT_EQ(sizeof(PELORIX_OBJECT_ID), 8u);
    EXPECT_EQ(sizeof(PELORIX_ADDRESS), 14u); // remote flag, net, 7-octet MAC, MAC length
    EXPECT_EQ(sizeof(PELORIX_APDU_PROP), 34u);
    EXPECT_EQ(sizeof(PELORIX_PROPERTY_CONTENTS), 18u);
    EXPECT_EQ(sizeof(PELORIX_DEV_OBJ_PROP_VALUE), 42u);
    EXPECT_EQ(sizeof(PELORIX_COV_SUBS), 55u);
    EXPECT_EQ(sizeof(PELORIX_COVP_INFO), 37u);
    EXPECT_EQ(sizeof(PELORIX_WEEK_N_DAY), 12u);
    EXPECT_EQ(sizeof(PELORIX_READ_FILE_SPEC), 12u);
    EXPECT_EQ(sizeof(PELORIX_RPM_RESULT_ITEM), 35u);
    EXPECT_EQ(sizeof(PELORIX_IAM_INFO), 16u);
    EXPECT_EQ(sizeof(PELORIX_EP2_EXT_PARAM), 29u);
}

TEST(FieldLayout, GettersReadTheirFieldWhereTheRecordHasIt) {
    const GetRow rows[] = {
        // basic
        {"AddrNetworkNumber", 14, 1, 2, getter(PelorixGetAddrNetworkNumber)},
        {"AddrMACLength", 14, 10, 4, getter(PelorixGetAddrMACLength)},
        {"ObjectIDType", 8, 0, 4, getter(PelorixGetObjectIDType)},
        {"ObjectIDInstNum", 8, 4, 4, getter(PelorixGetObjectIDInstNum)},
        {"APDUPropSegmentation", 34, 26, 4, getter(PelorixGetAPDUPropSegmentation)},
        // contents
        {"ContentsType", 18, 0, 4, getter(PelorixGetContentsType)},
        {"ContentsBufferSize", 18, 12, 4, getter(PelorixGetContentsBufferSize)},
        {"ContentsElementsNum", 18, 16, 2, getter(PelorixGetContentsElementsNum)},
        // actions: two object identifiers, then the property
        {"DevObjPropValuePropID", 42, 16, 4, getter(PelorixGetDevObjPropValuePropID)},
        {"DevObjPropValueIndex", 42, 20, 4, getter(PelorixGetDevObjPropValueIndex)},
        // alarms: mask, recipient process, monitored property, then the flag
        {"COVSubsConfFlag", 55, 42, 1, getter(PelorixGetCOVSubsConfFlag)},
        {"COVSubsTimeRemaining", 55, 43, 4, getter(PelorixGetCOVSubsTimeRemaining)},
        {"COVSubsIncrement", 55, 47, 8, getter(PelorixGetCOVSubsIncrement)},
        {"COVPInfoProcessID", 37, 4, 4, getter(PelorixGetCOVPInfoProcessID)},
        {"COVPInfoConfFlag", 37, 16, 1, getter(PelorixGetCOVPInfoConfFlag)},
        {"COVPInfoLifetime", 37, 17, 4, getter(PelorixGetCOVPInfoLifetime)},
        // constructed
        {"WeekNDayMonth", 12, 0, 4, getter(PelorixGetWeekNDayMonth)},
        {"WeekNDayWeek", 12, 4, 4, getter(PelorixGetWeekNDayWeek)},
        // files
        {"RFSpecAccessType", 12, 0, 4, getter(PelorixGetRFSpecAccessType)},
        {"RFSpecStartPos", 12, 4, 4, getter(PelorixGetRFSpecStartPos)},
        // lists
        {"RPMResultItemID", 35, 0, 4, getter(PelorixGetRPMResultItemID)},
        {"RPMResultItemIndex", 35, 4, 4, getter(PelorixGetRPMResultItemIndex)},
        // services
        {"IAmInfoDeviceNumber", 16, 0, 4, getter(PelorixGetIAmInfoDeviceNumber)},
        {"IAmInfoMaxAPDU", 16, 4, 4, getter(PelorixGetIAmInfoMaxAPDU)},
        // events: the tag, then the value
        {"EP2ExtParamTag", 29, 0, 4, getter(PelorixGetEP2ExtParamTag)},
        {"EP2ExtParamReal", 29, 4, 8, getter(PelorixGetEP2ExtParamReal)},
        {"EP2ExtParamUnsigned", 29, 4, 4, getter(PelorixGetEP2ExtParamUnsigned)},
    };
    for (const GetRow& r : rows) {
        // Room beyond the hand-counted size, so that a read past it shows.
        const Octets rec = pattern(r.record_size + 64);
        const uint64_t got = r.get(rec.data());
        const uint64_t mask = r.width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * r.width)) - 1;
        EXPECT_EQ(got & mask, little_endian(rec, r.offset, r.width)) << r.name;
    }
}

struct SetRow {
    const char* name;
    size_t record_size;
    size_t offset;
    size_t width;
    size_t mark_offset; // the presence mask
    size_t mark_width;
    uint64_t mark_bit;
    std::function<bool(void*, uint32_t)> set;
};

template <typename Rec, typename T>
std::function<bool(void*, uint32_t)> setter(BOOLEAN (*fn)(Rec*, T)) {
    return
        [fn](void* rec, uint32_t v) { return fn(static_cast<Rec*>(rec), static_cast<T>(v)) != 0; };
}

// A setter writes its field and its presence bit, and nothing else.
TEST(FieldLayout, SettersWriteTheirFieldAndPresenceBitOnly) {
    const SetRow rows[] = {
        {"APDUPropSegmentation", 34, 26, 4, 0, 2, APDU_PROP_BIT_SEGMENTATION,
         setter(PelorixSetAPDUPropSegmentation)},
        {"COVPInfoLifetime", 37, 17, 4, 0, 4, PELORIX_COVP_LIFETIME,
         setter(PelorixSetCOVPInfoLifetime)},
        {"COVPInfoConfFlag", 37, 16, 1, 0, 4, PELORIX_COVP_CONF_FLAG,
         setter(PelorixSetCOVPInfoConfFlag)},
        {"ObjectIDType", 8, 0, 4, 0, 0, 0, setter(PelorixSetObjectIDType)},
    };
    constexpr uint32_t kValue = 1;
    for (const SetRow& r : rows) {
        Octets rec(r.record_size + 64, 0);
        ASSERT_TRUE(r.set(rec.data(), kValue)) << r.name;
        Octets expected(rec.size(), 0);
        expected[r.offset] = kValue;
        for (size_t i = 0; i < r.mark_width; ++i)
            expected[r.mark_offset + i] |= static_cast<uint8_t>(r.mark_bit >> (8 * i));
        EXPECT_EQ(rec, expected) << r.name;
    }
}

} // namespace
