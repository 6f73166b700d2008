// File, trend-log and read-range records: access types, the records array of
// a read result, log data, the two by-position forms and the raw result.
#include <gtest/gtest.h>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Checks that these records are built, changed and read back correctly, with no device or file
// behind them. Most records start filled with one octet pattern. A call that lacks a required
// pointer comes first, and unchanged then shows that the refusal wrote nothing. A good call on the
// same record follows, and the getters are compared with its arguments. Order within a test
// matters, because later calls switch the access or range type that the getters go by.
const PELORIX_OBJECT_ID kFile{10, 1};

// Gives a stamp as PelorixInitDateTime leaves it, with year 0xFFFF. The tests need a non-null
// time, not a real one.
PELORIX_DATE_TIME unspecified_time() {
    PELORIX_DATE_TIME stamp;
    PelorixInitDateTime(&stamp);
    return stamp;
}

TEST(ReadFile, RequestsNameTheirAccess) {
    auto spec = filled<PELORIX_READ_FILE_SPEC>();
    EXPECT_TRUE(PelorixInitRFSpecRecords(&spec, 3, 4));
    EXPECT_EQ(PelorixGetRFSpecAccessType(&spec), PELORIX_ACCESS_RECORD);
    EXPECT_EQ(PelorixGetRFSpecStartRecord(&spec), 3);
    EXPECT_EQ(PelorixGetRFSpecRecordCount(&spec), 4u);

    auto info = filled<PELORIX_READ_FILE_INFO>();
    EXPECT_FALSE(PelorixInitRFInfoStream(&info, nullptr, 0, 100));
    EXPECT_TRUE(unchanged(info));
    EXPECT_TRUE(PelorixInitRFInfoStream(&info, &kFile, 0, 100));
    EXPECT_EQ(PelorixGetRFInfoOctetCount(&info), 100u);
    // Turns the stream request into a record request in place, so the access type changes together
    // with the range. A start record of -1 is stored as given.
    EXPECT_TRUE(PelorixSetRFInfoRecordRange(&info, -1, 2));
    EXPECT_EQ(PelorixGetRFInfoAccessType(&info), PELORIX_ACCESS_RECORD);
    EXPECT_EQ(PelorixGetRFInfoStartRecord(&info), -1);
    EXPECT_EQ(PelorixGetRFInfoRecordCount(nullptr), 0u);
}

TEST(ReadFile, ResultRecordsLieWithinCountAndArraySize) {
    PELORIX_OCTET_STRING records[3]{};
    auto rec = filled<PELORIX_READ_FILE_RESULT>();
    EXPECT_TRUE(PelorixInitRFResultRecords(&rec, 7, records, 3));
    EXPECT_EQ(PelorixGetRFResultEOF(&rec), 0);
    EXPECT_EQ(PelorixGetRFResultStartRecord(&rec), 7);
    // The size counts octets, not records. The pointer getter takes its upper limit from this size
    // as well as from the record count.
    EXPECT_EQ(plxtest::copy(rec.RecordData.RecordsSize), 3 * sizeof(PELORIX_OCTET_STRING));
    EXPECT_EQ(PelorixGetRFResultRecordPtr(&rec, 2), &records[2]);
    EXPECT_EQ(PelorixGetRFResultRecordPtr(&rec, 3), nullptr);

    // A missing array is accepted even with a count of 3, but the size becomes 0. No descriptor
    // fits in 0 octets, so index 0 already gives null.
    EXPECT_TRUE(PelorixInitRFResultRecords(&rec, 7, nullptr, 3));
    EXPECT_EQ(plxtest::copy(rec.RecordData.RecordsSize), 0u);
    EXPECT_EQ(PelorixGetRFResultRecordPtr(&rec, 0), nullptr);

    // A count beyond what the array's octets hold does not lead past them.
    EXPECT_TRUE(PelorixInitRFResultRecBuf(&rec, records, 2 * sizeof(PELORIX_OCTET_STRING)));
    EXPECT_EQ(PelorixGetRFResultRecordCount(&rec), 0u);
    // The count now says 3 while the octets cover 2. The lower limit wins: index 1 lies within
    // both, index 2 only within the count.
    rec.RecordData.RecordCount = 3;
    EXPECT_EQ(PelorixGetRFResultRecordPtr(&rec, 1), &records[1]);
    EXPECT_EQ(PelorixGetRFResultRecordPtr(&rec, 2), nullptr);

    // The initialiser clears this flag, but replacing the data must keep it. It is set by hand so
    // that a reset would show.
    rec.EndOfFile = 1;
    EXPECT_TRUE(PelorixSetRFResultRecordsData(&rec, 1, records, 1));
    EXPECT_EQ(PelorixGetRFResultEOF(&rec), 1);
    // 0x20000000 is 2 to the power 29. At more than 8 octets a descriptor, the array would pass 2
    // to the power 32 octets, more than a 32-bit size can express.
    EXPECT_FALSE(PelorixSetRFResultRecordsData(&rec, 1, records, 0x20000000));
}

TEST(ReadFile, StreamResultTakesItsDescriptor) {
    BYTE buffer[32];
    const PELORIX_OCTET_STRING data{buffer, sizeof(buffer), 5};
    auto rec = filled<PELORIX_READ_FILE_RESULT>();
    EXPECT_TRUE(PelorixInitRFResultStream(&rec, 100, &data));
    EXPECT_EQ(PelorixGetRFResultStartPos(&rec), 100);
    EXPECT_EQ(PelorixGetOctetStringCount(PelorixGetRFResultStreamDataPtr(&rec)), 5u);
    // A read result may come without data: null is accepted and leaves a null buffer, whereas the
    // write requests refuse it.
    EXPECT_TRUE(PelorixInitRFResultStream(&rec, 0, nullptr));
    EXPECT_EQ(PelorixGetOctetStringBufferPtr(PelorixGetRFResultStreamDataPtr(&rec)), nullptr);
    EXPECT_TRUE(PelorixInitRFResultStreamBuf(&rec, buffer, sizeof(buffer)));
    EXPECT_EQ(PelorixGetOctetStringBufferSize(PelorixGetRFResultStreamDataPtr(&rec)), 32u);
    EXPECT_EQ(PelorixGetOctetStringCount(PelorixGetRFResultStreamDataPtr(&rec)), 0u);
}

TEST(WriteFile, RequestsNeedTheirData) {
    BYTE buffer[4];
    const PELORIX_OCTET_STRING data{buffer, 4, 4};
    PELORIX_OCTET_STRING records[2]{};
    auto spec = filled<PELORIX_WRITE_FILE_SPEC>();
    EXPECT_FALSE(PelorixInitWFSpecStream(&spec, 0, nullptr));
    EXPECT_TRUE(unchanged(spec));
    EXPECT_TRUE(PelorixInitWFSpecRecords(&spec, 2, records, 2));
    EXPECT_EQ(PelorixGetWFSpecRecordPtr(&spec, 1), &records[1]);
    EXPECT_EQ(PelorixGetWFSpecRecordPtr(&spec, 2), nullptr);

    auto info = filled<PELORIX_WRITE_FILE_INFO>();
    EXPECT_FALSE(PelorixInitWFInfoStream(&info, &kFile, 0, nullptr));
    EXPECT_FALSE(PelorixInitWFInfoStream(&info, nullptr, 0, &data));
    EXPECT_TRUE(unchanged(info));
    EXPECT_TRUE(PelorixInitWFInfoStream(&info, &kFile, 8, &data));
    EXPECT_EQ(PelorixGetWFInfoStartPos(&info), 8);
    // A refused change must leave the request whole. If the access type were written before the
    // array is checked, the record would claim record access while holding stream data.
    EXPECT_FALSE(PelorixSetWFInfoRecordsData(&info, 0, nullptr, 2));
    EXPECT_EQ(PelorixGetWFInfoAccessType(&info), PELORIX_ACCESS_STREAM);
    EXPECT_TRUE(PelorixSetWFInfoRecordsData(&info, 0, records, 2));
    EXPECT_EQ(PelorixGetWFInfoRecordCount(&info), 2u);

    PELORIX_WRITE_FILE_RESULT result{};
    EXPECT_TRUE(PelorixInitWFResultRecords(&result, 9));
    EXPECT_EQ(result.AccessType, PELORIX_ACCESS_RECORD);
    EXPECT_EQ(PelorixGetWFResultStartRecord(&result), 9);
}

TEST(LogRecord, InitialisersSetTheDatumAndClearTheFlags) {
    const PELORIX_DATE_TIME stamp = unspecified_time();
    auto rec = filled<PELORIX_LOG_RECORD>();
    EXPECT_FALSE(PelorixInitLogRecordRealValue(&rec, nullptr, 1.0));
    EXPECT_FALSE(PelorixInitLogRecordBitStrValue(&rec, &stamp, nullptr));
    EXPECT_TRUE(unchanged(rec));

    EXPECT_TRUE(PelorixInitLogRecordRealValue(&rec, &stamp, 21.5));
    EXPECT_EQ(PelorixGetLogRecordType(&rec), PELORIX_LOG_REAL);
    EXPECT_EQ(PelorixGetLogRecordRealValue(&rec), 21.5);
    EXPECT_EQ(PelorixLogRecordStatusFlagsArePresent(&rec), 0);
    EXPECT_EQ(PelorixGetLogRecordTimeStampPtr(&rec)->Date.Year, 0xFFFF);

    const PELORIX_ERROR_TYPE error{2, 31};
    EXPECT_TRUE(PelorixInitLogRecordError(&rec, &stamp, &error));
    EXPECT_EQ(PelorixGetLogRecordType(&rec), PELORIX_LOG_FAILURE);
    EXPECT_EQ(PelorixGetErrorTypeCode(PelorixGetLogRecordErrorPtr(&rec)), 31u);

    DWORD value = 4;
    const PELORIX_PROPERTY_CONTENTS any{PELORIX_DT_UNSIGNED, &value, 4, 1};
    // The contents keep the address of value, not the number 4, so the variable must outlive the
    // reading of the record.
    EXPECT_TRUE(PelorixInitLogRecordAnyValue(&rec, &stamp, &any));
    EXPECT_EQ(plxtest::copy(PelorixGetLogRecordAnyValuePtr(&rec)->Buffer), &value);

    PELORIX_BIT_STRING flags{};
    PelorixInitBitString(&flags, 4);
    // Flags have to be set after the datum, because each initialiser used here marks them absent:
    // they read 1 now and 0 once the signed value is written.
    EXPECT_TRUE(PelorixSetLogRecordStatusFlags(&rec, &flags));
    EXPECT_EQ(PelorixLogRecordStatusFlagsArePresent(&rec), 1);
    EXPECT_TRUE(PelorixInitLogRecordSignedValue(&rec, &stamp, -7));
    EXPECT_EQ(PelorixLogRecordStatusFlagsArePresent(&rec), 0);
    EXPECT_EQ(PelorixGetLogRecordSignedValue(&rec), -7);
}

TEST(ReadRange, ThePlainByPositionFormKeepsSixteenBits) {
    const PELORIX_OBJECT_ID log{20, 1};
    auto rec = filled<PELORIX_READ_RANGE_INFO>();
    // 70000 does not fit 16 bits: 70000 - 65536 = 4464, which is what the range stores.
    EXPECT_TRUE(PelorixInitRRInfoByPos(&rec, &log, 131, static_cast<WORD>(70000), 10));
    EXPECT_EQ(rec.Range.ByPosition.RefIndex, 4464u);
    EXPECT_EQ(PelorixGetRRInfoRefIndex(&rec), 4464);
    EXPECT_EQ(PelorixGetRRInfoIndex(&rec), -1);
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 10);
    // The V4_1 form stores the full 70000. The plain getter still works on such a record but
    // returns the low 16 bits, 4464, so the whole index needs the V4_1 getter.
    EXPECT_TRUE(PelorixInitRRInfoByPosV4_1(&rec, &log, 131, 70000, 10));
    EXPECT_EQ(PelorixGetRRInfoRefIndexV4_1(&rec), 70000u);
    EXPECT_EQ(PelorixGetRRInfoRefIndex(&rec), 4464);
    EXPECT_EQ(PelorixGetRRInfoRefIndex(nullptr), 0xFFFF);

    PELORIX_READ_RANGE_SPEC spec{};
    EXPECT_TRUE(PelorixInitRRSpecByPos(&spec, static_cast<WORD>(70000), -5));
    EXPECT_EQ(PelorixGetRRSpecRefIndexV4_1(&spec), 4464u);
    EXPECT_EQ(PelorixGetRRSpecCount(&spec), -5);
}

TEST(ReadRange, ATimeRangeHasNoCount) {
    const PELORIX_OBJECT_ID log{20, 1};
    const PELORIX_DATE_TIME start = unspecified_time();
    const PELORIX_DATE_TIME end = unspecified_time();
    auto rec = filled<PELORIX_READ_RANGE_INFO>();
    EXPECT_FALSE(PelorixInitRRInfoByTimeRange(&rec, &log, 131, &start, nullptr));
    EXPECT_FALSE(PelorixInitRRInfoByTime(&rec, &log, 131, nullptr, 3));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitRRInfoByTimeRange(&rec, &log, 131, &start, &end));
    EXPECT_EQ(PelorixGetRRInfoRangeType(&rec), PELORIX_RANGE_TIME_RANGE);
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 0);
    EXPECT_EQ(PelorixGetRRInfoCount(nullptr), 0);

    PELORIX_READ_RANGE_SPEC spec{};
    EXPECT_TRUE(PelorixInitRRSpecByTimeRange(&spec, &start, &end));
    // The spec getter answers -1 where there is no count, while the request getter above answers
    // 0. As counts may be negative, the range type is the surer sign that a count exists.
    EXPECT_EQ(PelorixGetRRSpecCount(&spec), -1);
    EXPECT_TRUE(PelorixInitRRSpecWithoutRange(&spec));
    EXPECT_EQ(PelorixGetRRSpecCount(&spec), -1);
    EXPECT_EQ(PelorixGetRRSpecCount(nullptr), -1);
}

TEST(ReadRange, EachRangeTypeReadsItsOwnCount) {
    const PELORIX_OBJECT_ID log{20, 1};
    const PELORIX_DATE_TIME ref = unspecified_time();
    auto rec = filled<PELORIX_READ_RANGE_INFO>();
    EXPECT_TRUE(PelorixInitRRInfoByTime(&rec, &log, 131, &ref, 6));
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 6);
    // Pins where the count of a by-time range lies: object 8, property 4, index 4, range type 4
    // and time 15 octets make 35. That offset is unaligned for a 32-bit integer, hence memcpy.
    int32_t at35;
    std::memcpy(&at35, octets(&rec) + 35, 4);
    EXPECT_EQ(at35, 6);
    // From here the range is replaced in place. The counts 6, 7 and 8 differ, so a getter that
    // read another type's field would be noticed.
    EXPECT_TRUE(PelorixSetRRInfoSequenceNumRange(&rec, 500, 7));
    EXPECT_EQ(PelorixGetRRInfoRangeType(&rec), PELORIX_RANGE_BY_SEQ_NUM);
    EXPECT_EQ(PelorixGetRRInfoRefSeqNum(&rec), 500u);
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 7);
    EXPECT_TRUE(PelorixSetRRInfoTime2Range(&rec, &ref, 8));
    EXPECT_EQ(PelorixGetRRInfoRangeType(&rec), PELORIX_RANGE_BY_TIME2);
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 8);
    EXPECT_TRUE(PelorixRemoveRRInfoRange(&rec));
    EXPECT_EQ(PelorixGetRRInfoCount(&rec), 0);
    EXPECT_TRUE(PelorixInitRRInfoBySeqenceNum(&rec, &log, 131, 1, 2));
    EXPECT_EQ(PelorixGetRRInfoPropID(&rec), 131u);
}

TEST(ReadRange, RawResultRefusesItemsWithoutBuffer) {
    PELORIX_BIT_STRING flags{};
    PelorixInitBitString(&flags, 3);
    const PELORIX_PROPERTY_CONTENTS noBuffer{PELORIX_DT_RAW_BUFFER, nullptr, 0, 5};
    auto rec = filled<PELORIX_READ_RANGE_RAW_RESULT>();
    // Five elements are claimed with no buffer to hold them. Both initialisers and the setter
    // refuse this before writing.
    EXPECT_FALSE(PelorixInitRRRawResult(&rec, &kFile, 131, -1, &flags, &noBuffer));
    EXPECT_FALSE(PelorixInitRRRawResultV4_1(&rec, &kFile, 131, -1, &flags, &noBuffer));
    EXPECT_FALSE(PelorixSetRRRawResultItems(&rec, &noBuffer));
    EXPECT_TRUE(unchanged(rec));

    BYTE buffer[16];
    const PELORIX_PROPERTY_CONTENTS items{PELORIX_DT_RAW_BUFFER, buffer, 16, 5};
    EXPECT_TRUE(PelorixInitRRRawResult(&rec, &kFile, 131, -1, &flags, &items));
    // The plain initialiser leaves the sequence number alone, so the fill pattern still shows. The
    // V4_1 form sets it to 0.
    EXPECT_EQ(rec.SeqNum, 0x5A5A5A5Au);
    EXPECT_TRUE(PelorixInitRRRawResultV4_1(&rec, &kFile, 131, -1, &flags, &items));
    EXPECT_EQ(PelorixGetRRRawResultSeqNum(&rec), 0u);
    EXPECT_EQ(plxtest::copy(PelorixGetRRRawResultItemsPtr(&rec)->Buffer), buffer);
    EXPECT_EQ(PelorixGetRRRawResultFlagsPtr(&rec)->BitCount, 3u);
}

} // namespace
