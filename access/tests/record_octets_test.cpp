// Records that keep their octet layout on the wire, in pipe messages and in
// files: built through the routines and compared octet by octet with the
// little-endian, byte-packed layout they must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "plxaccess.h"

namespace {

using Octets = std::vector<uint8_t>;

// Pins the exact octets of records whose layout other programs and stored data depend on. Each
// test builds a record through the routines, takes its memory as an octet vector and compares it,
// whole or at chosen offsets, with values written out by hand. Where a routine fills just part of
// a record, the rest is zeroed beforehand or left out of the comparison. The last test checks
// names and sizes against a table with C linkage, so that both languages agree.
template <typename Rec> Octets octets_of(const Rec& rec) {
    const auto* p = reinterpret_cast<const uint8_t*>(&rec);
    return Octets(p, p + sizeof(rec));
}

TEST(RecordOctets, Address) {
    const BYTE mac[6] = {0xC0, 0xA8, 0x01, 0x0A, 0xBA, 0xC0};
    PELORIX_ADDRESS rec{};
    PelorixInitAddrRemote(&rec, mac, 6, 0x1234);
    // Network 0x1234 is stored low octet first as 34 12. The six address octets are padded to
    // seven, and the length 6 follows as four octets, 14 in all.
    EXPECT_EQ(octets_of(rec), (Octets{0x01, 0x34, 0x12, 0xC0, 0xA8, 0x01, 0x0A, 0xBA, 0xC0, 0x00,
                                      0x06, 0x00, 0x00, 0x00}));
    PelorixInitAddrGlobalBroadcast(&rec);
    const Octets global = octets_of(rec);
    EXPECT_EQ(Octets(global.begin(), global.begin() + 3), (Octets{0x01, 0xFF, 0xFF}));
    // Octet 10 is the low octet of the length, which must be 0 for a broadcast. The address octets
    // before it are not compared.
    EXPECT_EQ(global[10], 0);
}

TEST(RecordOctets, DateTimeAndTimeStamp) {
    PELORIX_TIME_STAMP rec{};
    PELORIX_DATE_TIME stamp{};
    PelorixSetDateTimeDate(&stamp, 2024, 2, 29);
    PelorixSetDateDayOfWeek(&stamp.Date, 4);
    PelorixSetDateTimeTime(&stamp, 13, 45, 30, 99);
    PelorixInitTimeStampDateTime(&rec, &stamp);
    // Year 2024 is 0x07E8, so E8 comes first. Counting from 0, the day 29 (1D) is at octet 10, the
    // weekday at 11, and hour to hundredths at 15 to 18.
    EXPECT_EQ(octets_of(rec), (Octets{0x02, 0x00, 0x00, 0x00,                         // tag
                                      0xE8, 0x07, 0x02, 0x00, 0x00, 0x00, 0x1D, 0x04, // date
                                      0x00, 0x00, 0x00, 0x0D, 0x2D, 0x1E, 0x63}));    // time
}

TEST(RecordOctets, APDUProperties) {
    PELORIX_APDU_PROP rec;
    PelorixInitAPDUProp(&rec);
    PelorixSetAPDUPropInt(&rec, APDU_PROP_MAX_APDU_LENGTH, 1476);
    PelorixSetAPDUPropSegmentation(&rec, 3);
    PelorixSetAPDUPropInt(&rec, APDU_PROP_MAX_SEGMENTS_TO_SEND, 16);
    // The record was declared without a value, so the zeros expected between the set fields also
    // prove that the initialiser clears it. 1476 is 0x05C4, stored as C4 05.
    Octets expected(34, 0);
    expected[0] = 0x83;
    expected[2] = 0xC4;
    expected[3] = 0x05;
    expected[26] = 0x03;
    expected[30] = 0x10;
    EXPECT_EQ(octets_of(rec), expected);
}

TEST(RecordOctets, ObjectIdAndBitString) {
    PELORIX_OBJECT_ID id;
    PelorixInitObjectID(&id, 8, 0x3FFFFF);
    EXPECT_EQ(octets_of(id), (Octets{0x08, 0, 0, 0, 0xFF, 0xFF, 0x3F, 0}));

    PELORIX_BIT_STRING bits;
    PelorixInitBitString(&bits, 10);
    PelorixSetBitStringBit(&bits, 0, TRUE);
    PelorixSetBitStringBit(&bits, 9, TRUE);
    // Bits count from the top of each octet: bit 0 is 0x80 in the first, bit 9 is the second bit
    // of the next one, 0x40. Setting them by a low-bit-first mask would break the format.
    EXPECT_EQ(octets_of(bits), (Octets{0x0A, 0, 0, 0, 0x80, 0x40, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RecordOctets, PriorityArrayItem) {
    PELORIX_PRI_ARRAY_ITEM rec{};
    PelorixSetPriArrayItemReal(&rec, 1.0);
    // The real value 1.0 is 0x3FF0000000000000 as a double, so its two non-zero octets come last.
    EXPECT_EQ(octets_of(rec), (Octets{0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    PelorixSetPriArrayItemEnum(&rec, 0x11223344);
    const Octets enumerated = octets_of(rec);
    // An enumerated value fills four of the eight value octets. The last four may keep parts of
    // the earlier real and are not compared.
    EXPECT_EQ(Octets(enumerated.begin(), enumerated.begin() + 8),
              (Octets{0x90, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
}

TEST(RecordOctets, DeviceObjectPropertyReference) {
    const PELORIX_OBJECT_ID object{0, 1};
    const PELORIX_OBJECT_ID device{8, 1000};
    PELORIX_DEV_OBJ_PROP_REFERENCE rec;
    PelorixInitDevObjPropReference(&rec, &object, 85);
    PelorixCopyDevObjPropReferenceDevice(&rec, &device);
    // The index is all ones, which is -1 for not given. Octet 16 is 1 ahead of the device, whose
    // instance 1000 is 0x03E8.
    EXPECT_EQ(octets_of(rec), (Octets{0,  0, 0, 0, 1,    0,    0,    0,          // object
                                      85, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // property, index
                                      1,  8, 0, 0, 0,    0xE8, 0x03, 0,    0})); // device
}

TEST(RecordOctets, ReadRangeAndReadFileRequests) {
    PELORIX_READ_RANGE_SPEC range;
    // A range by sequence number uses 12 of the 34 octets, so the rest must be zeroed here for the
    // comparison to hold.
    std::memset(&range, 0, sizeof(range));
    PelorixInitRRSpecBySeqNum(&range, 0x01020304, -2);
    Octets expected(34, 0);
    const Octets head{4, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF};
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(octets_of(range), expected);

    PELORIX_DATE_TIME stamp;
    PelorixInitDateTime(&stamp);
    PelorixInitRRSpecByTime(&range, &stamp, 5);
    // With a time the count moves back: 4 octets of range type and 15 of time put it at octet 19,
    // not at 8.
    EXPECT_EQ(octets_of(range)[19], 5);
    EXPECT_EQ(octets_of(range)[4], 0xFF);

    PELORIX_READ_FILE_SPEC file;
    PelorixInitRFSpecStream(&file, -1, 512);
    EXPECT_EQ(octets_of(file),
              (Octets{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00}));
}

TEST(RecordOctets, EventSummary) {
    const PELORIX_OBJECT_ID object{0, 2};
    PELORIX_BIT_STRING acked;
    PelorixInitBitString(&acked, 3);
    PELORIX_TIME_STAMP stamps[3];
    for (int i = 0; i < 3; ++i)
        PelorixInitTimeStampSeqNumber(&stamps[i], 0x10 + i);
    const DWORD priorities[3] = {0xA0, 0xB0, 0xC0};
    PELORIX_EVENT_SUMM rec;
    std::memset(&rec, 0, sizeof(rec));
    // The offsets below add up from the parts: object 8, state 4, bit string 14, so the stamps
    // start at 26. Three stamps of 19 lead to 83, then 4 for the notify type, 14 for the enable
    // bits and 12 for the priorities make 113.
    PelorixInitEventSumm(&rec, &object, 1, &acked, stamps, 2, &acked, priorities);
    const Octets all = octets_of(rec);
    EXPECT_EQ(all.size(), 113u);
    EXPECT_EQ(all[8], 1);     // state
    EXPECT_EQ(all[12], 3);    // acknowledged transitions: bit count
    EXPECT_EQ(all[26], 1);    // first stamp: tag sequence number
    EXPECT_EQ(all[30], 0x10); // its number
    EXPECT_EQ(all[64], 1);    // third stamp
    EXPECT_EQ(all[68], 0x12);
    EXPECT_EQ(all[83], 2); // notify type
    EXPECT_EQ(all[87], 3); // event enable
    EXPECT_EQ(all[101], 0xA0);
    EXPECT_EQ(all[109], 0xC0);
}

} // namespace

// One row of the size table. The C side must declare the same two members in the same order, or
// the rows would be misread.
struct NamedSize {
    const char* name;
    size_t size;
};
extern "C" const NamedSize c_record_sizes[];
extern "C" const size_t c_record_size_count;

// Takes name and size from the same token, so the two cannot drift apart.
#define CPP_RECORD_SIZE(rec)                                                                       \
    { #rec, sizeof(rec) }

namespace {

TEST(RecordOctets, CAndCppLayTheRecordsOutAlike) {
    const NamedSize cpp[] = {
        CPP_RECORD_SIZE(PELORIX_APDU_PROP),         CPP_RECORD_SIZE(PELORIX_ADDRESS),
        CPP_RECORD_SIZE(PELORIX_OCTET_STRING),      CPP_RECORD_SIZE(PELORIX_DBCS_STRING),
        CPP_RECORD_SIZE(PELORIX_PROPERTY_CONTENTS), CPP_RECORD_SIZE(PELORIX_SPECIAL_EVENT),
        CPP_RECORD_SIZE(PELORIX_DESTINATION),       CPP_RECORD_SIZE(PELORIX_PROPERTY_VALUE),
        CPP_RECORD_SIZE(PELORIX_ACTION_COMMAND),    CPP_RECORD_SIZE(PELORIX_EVENT_PARAMETER),
        CPP_RECORD_SIZE(PELORIX_EVENT_PARAMETER2),  CPP_RECORD_SIZE(PELORIX_NOTIFICATION_PARAMETER),
        CPP_RECORD_SIZE(PELORIX_NP_EXT_PARAM),      CPP_RECORD_SIZE(PELORIX_EN_COND),
        CPP_RECORD_SIZE(PELORIX_EVENT_SUMM),        CPP_RECORD_SIZE(PELORIX_ACK_ALARM),
        CPP_RECORD_SIZE(PELORIX_RPM_RESULT_ITEM),   CPP_RECORD_SIZE(PELORIX_RPC_INFO),
        CPP_RECORD_SIZE(PELORIX_MSG_INFO),          CPP_RECORD_SIZE(PELORIX_DCC_INFO),
        CPP_RECORD_SIZE(PELORIX_READ_FILE_RESULT),  CPP_RECORD_SIZE(PELORIX_LOG_RECORD),
        CPP_RECORD_SIZE(PELORIX_READ_RANGE_INFO),   CPP_RECORD_SIZE(PELORIX_READ_RANGE_RAW_RESULT),
    };
    // Has to stop the test when it fails, because the loop would otherwise read past the shorter
    // table. Rows are matched by position, so a new record must be added at the same place on both
    // sides.
    ASSERT_EQ(c_record_size_count, std::size(cpp));
    for (size_t i = 0; i < std::size(cpp); ++i) {
        // Compares the text, as equal names from two object files need not share an address.
        EXPECT_STREQ(c_record_sizes[i].name, cpp[i].name);
        EXPECT_EQ(c_record_sizes[i].size, cpp[i].size) << cpp[i].name;
    }
}

} // namespace
