// The event values of an event notification: every choice decoded into the
// record and its storage, measuring without writing, and encodings cut short
// or broken refused without harm.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "notification_parameters.h"

namespace {

// Object type of the samples. An encoded property value names a property but not the object it
// belongs to, so the type has to be handed to the walk and to the decoder.
constexpr uint32_t kAnalogInput = 0;

// A decoding into a record and a storage area sized by the walk.
struct Decoding {
    // Starts as 1 and the lengths as 0, so a Decoding returned after a refused walk still has an
    // empty storage and a consumed length of 0.
    APIL_RV rv = 1;
    uint32_t consumed = 0;
    uint32_t storage_size = 0;
    PELORIX_NOTIFICATION_PARAMETER record{};
    std::vector<uint8_t> storage;
};

// Decodes in the two passes a caller needs: the walk checks the encoding and tells the storage
// size, then the decoder fills the record and a storage of exactly that size. A refused walk ends
// it early with the walk's result in rv, so a test that expects failure can't tell from rv alone
// which pass refused.
Decoding DecodeValues(const char* hex, uint32_t object_type = kAnalogInput) {
    const Octets in = Hex(hex);
    Decoding d;
    uint32_t walked = 0;
    d.rv = ApilNotificationParametersSize(object_type, in.data(), static_cast<uint32_t>(in.size()),
                                          &walked, &d.storage_size);
    if (d.rv != APIL_RV_OK)
        return d;
    // The 0xEE fill keeps octets the decoder never wrote from passing for decoded zeros, such as
    // the feedback value 0 of kCommandFailure.
    d.storage.assign(d.storage_size, 0xEE);
    // The full record size as room makes the decoder write the record; a room of 0 would only
    // measure.
    const ApilNotifWriter writer{&d.record, sizeof d.record};
    d.rv =
        ApilDecodeNotificationParameters(object_type, in.data(), static_cast<uint32_t>(in.size()),
                                         &d.consumed, writer, d.storage.data(), d.storage_size);
    // Both passes must agree on the length, or a caller would go on reading at the wrong place
    // behind the event values. This is EXPECT because ASSERT can't be used in a function that
    // returns a value.
    EXPECT_EQ(walked, d.consumed) << hex;
    // The record's pointers lead into d.storage. Returning the local keeps the vector's heap
    // block, so they stay valid; a copy of a Decoding would still point into the storage of the
    // one it was copied from.
    return d;
}

// Choice 2 holds new value choice 1, the REAL 41 AC 00 00 = 21.5, then status flags 04 40: 4
// unused bits, which leaves 4 flags with the second one set.
const char* const kCovIncrement = "2E 0E 1C 41 AC 00 00 0F 1A 04 40 2F";
// A REAL, then a device-object-property value of an analog input's present
// value (a REAL too).
const char* const kExtended = "9E 09 05 19 21 2E 44 41 AC 00 00 0E 0C 02 00 00 01 1C 00 00 00 03 "
                              "29 55 4E 44 42 C8 00 00 4F 0F 2F 9F";
// Command value enumerated 1 in [0], clear status flags in [1], feedback value enumerated 0 in
// [2].
const char* const kCommandFailure = "3E 0E 91 01 0F 1A 04 00 2E 91 00 2F 3F";
// Two property values: 85 (0x55) with the REAL 10.0 and 103 (0x67) with the enumerated 2.
const char* const kComplex = "6E 09 55 2E 44 41 20 00 00 2F 09 67 2E 91 02 2F 6F";
// 63 is the application tag of an octet string (6) with length 3.
const char* const kOctetParameter = "9E 09 05 19 01 2E 63 01 02 03 2F 9F";

// The wire carries a 4-octet REAL and the record a double. 21.5 is exact in both, so it can be
// compared for equality. The unary plus hands EXPECT_EQ a value rather than a reference to the
// record's field, and makes small integers print as numbers.
TEST(NotificationParameters, ChangeOfValueIncrementIsADouble) {
    const Decoding d = DecodeValues(kCovIncrement);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, 12u);
    EXPECT_EQ(+d.record.Tag, PELORIX_EVENT_CHANGE_OF_VALUE);
    EXPECT_EQ(+d.record.COV.COVType, PELORIX_COV_INCREMENT);
    EXPECT_EQ(+d.record.COV.PropIncrement, 21.5);
    EXPECT_EQ(+d.record.COV.StatusFlags.BitCount, 4u);
    EXPECT_EQ(+d.record.COV.StatusFlags.Bits[0], 0x40);
    // An increment fits into the record itself, so the walk asks for no storage.
    EXPECT_EQ(d.storage_size, 0u);
}

TEST(NotificationParameters, ExtendedWithARealAndAValueRecord) {
    const Decoding d = DecodeValues(kExtended);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    const PELORIX_NP_EXTENDED& x = d.record.Extended;
    EXPECT_EQ(+d.record.Tag, PELORIX_EVENT_EXTENDED);
    EXPECT_EQ(+x.VendorID, 5u);
    EXPECT_EQ(+x.ExtendedEventType, 0x21u);
    ASSERT_EQ(+x.ExtParamCount, 2);
    // The parameter array has to lie at the very start of the storage; the data its entries point
    // to shares the same block.
    ASSERT_EQ(reinterpret_cast<const uint8_t*>(x.ExtParameters), d.storage.data());
    EXPECT_EQ(+x.ExtParameters[0].Tag, static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(+x.ExtParameters[0].Real, 21.5);
    const PELORIX_NP_EXT_PARAM& second = x.ExtParameters[1];
    EXPECT_EQ(+second.Tag, static_cast<DWORD>(PELORIX_DT_DEV_OBJ_PROP_VALUE));
    // 02 00 00 01 packs the type into the upper 10 bits and the instance into the lower 22: type
    // 8, instance 1.
    EXPECT_EQ(+second.Value.Dev.Type, 8u);
    EXPECT_EQ(+second.Value.Dev.InstNum, 1u);
    EXPECT_EQ(+second.Value.Obj.InstNum, 3u);
    EXPECT_EQ(+second.Value.PropID, 85u);
    // The sample goes from the property in [2] (29 55) straight to the value in [4] (4E). The
    // array index would be [3], and its absence is recorded as -1.
    EXPECT_EQ(+second.Value.Index, -1);
    EXPECT_EQ(+second.Value.Value.Type, PELORIX_DT_REAL);
    ASSERT_NE(+second.Value.Value.Buffer, nullptr);
    double value = 0;
    // Copied out rather than read through a cast, since nothing here promises that the buffer is
    // aligned for a double. The 4 octets 42 C8 00 00 have become an 8-octet 100.0.
    std::memcpy(&value, second.Value.Value.Buffer, sizeof value);
    EXPECT_EQ(value, 100.0);
}

TEST(NotificationParameters, AnOctetStringParameterKeepsItsOctetsInTheStorage) {
    const Decoding d = DecodeValues(kOctetParameter);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    ASSERT_EQ(+d.record.Extended.ExtParamCount, 1);
    const PELORIX_NP_EXT_PARAM& p = d.record.Extended.ExtParameters[0];
    EXPECT_EQ(+p.Tag, static_cast<DWORD>(PELORIX_DT_OCTET_STRING));
    ASSERT_EQ(+p.OctetString.Count, 3u);
    const auto* octets = p.OctetString.Buffer;
    // The bounds are asserted before the octets are read, so a pointer outside the storage stops
    // the test instead of being followed.
    ASSERT_GE(octets, d.storage.data());
    ASSERT_LE(octets + 3, d.storage.data() + d.storage.size());
    EXPECT_EQ(Octets(octets, octets + 3), Hex("01 02 03"));
}

TEST(NotificationParameters, ComplexEventValuesAreTypedByTheObject) {
    // An empty list is a valid event: count 0 and a null list, not a pointer to an empty area.
    const Decoding empty = DecodeValues("6E 6F");
    ASSERT_EQ(empty.rv, APIL_RV_OK);
    EXPECT_EQ(+empty.record.Tag, 6u);
    EXPECT_EQ(+empty.record.Complex.ComplexValueCount, 0);
    EXPECT_EQ(+empty.record.Complex.ComplexValues, nullptr);

    const Decoding d = DecodeValues(kComplex);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    ASSERT_EQ(+d.record.Complex.ComplexValueCount, 2);
    const PELORIX_PROPERTY_VALUE* v = d.record.Complex.ComplexValues;
    EXPECT_EQ(+v[0].PropID, 85u);
    EXPECT_EQ(+v[0].Value.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+v[1].PropID, 103u);
    EXPECT_EQ(+v[1].Value.Type, PELORIX_DT_ENUMERATED);
}

TEST(NotificationParameters, CommandFailureValuesLieOneBehindTheOther) {
    const Decoding d = DecodeValues(kCommandFailure);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    const PELORIX_NP_CMD_FAILURE& c = d.record.CmdFailure;
    EXPECT_EQ(+c.CmdValue.Type, PELORIX_DT_ENUMERATED);
    EXPECT_EQ(+c.FeedbackValue.Type, PELORIX_DT_ENUMERATED);
    EXPECT_EQ(+c.CmdValue.ElementsNum, 1);
    EXPECT_EQ(+c.CmdValue.Buffer, d.storage.data());
    // The second buffer starts where the first one ends, so BufferSize of the command value
    // doubles as the offset of the feedback value.
    EXPECT_EQ(+c.FeedbackValue.Buffer, d.storage.data() + c.CmdValue.BufferSize);
    // The start values differ from the expected 1 and 0, so a copy that brought nothing over would
    // show.
    DWORD command = 0, feedback = 9;
    std::memcpy(&command, c.CmdValue.Buffer, sizeof command);
    std::memcpy(&feedback, c.FeedbackValue.Buffer, sizeof feedback);
    EXPECT_EQ(command, 1u);
    EXPECT_EQ(feedback, 0u);
    EXPECT_EQ(+c.StatusFlags.BitCount, 4u);
}

// The choices of fixed size, each with what tells it was read.
TEST(NotificationParameters, ChoicesOfFixedSize) {
    struct Case {
        const char* encoded;
        uint32_t tag;
    };
    // Choices 3, 6 and 9 are left out because their contents vary in size; they have samples of
    // their own above. The checks after the loop pick entries by position, so a new case belongs
    // at the end.
    const Case cases[] = {
        {"0E 0A 07 80 1A 04 00 0F", 0},
        {"1E 0E 19 02 0F 1A 04 80 1F", 1},
        {"2E 0E 0A 05 E0 0F 1A 04 00 2F", 2},
        {"4E 0C 41 A0 00 00 1A 04 80 2C 41 20 00 00 3C 3F 80 00 00 4F", 4},
        {"5E 0C 42 C8 00 00 1A 04 80 2C 3F 80 00 00 3C 42 B4 00 00 5F", 5},
        {"7E 0C 02 00 00 01 1C 05 00 00 02 2E A4 7B 01 02 05 B4 0A 00 00 00 2F "
         "3E A4 7B 01 02 05 B4 0B 00 00 00 3F 7F",
         7},
        {"8E 09 01 19 00 2A 04 00 39 02 8F", 8},
        {"AE 0E 0C 05 00 00 02 19 83 0F 19 07 29 08 AF", 10},
        {"BE 09 64 1A 04 00 29 50 BF", 11},
    };
    for (const Case& c : cases) {
        const Decoding d = DecodeValues(c.encoded);
        EXPECT_EQ(d.rv, APIL_RV_OK) << c.encoded;
        EXPECT_EQ(+d.record.Tag, c.tag) << c.encoded;
        // The closing tag counts as consumed, so the length has to equal that of the whole sample.
        EXPECT_EQ(d.consumed, Hex(c.encoded).size()) << c.encoded;
    }
    const Decoding floating = DecodeValues(cases[3].encoded);
    EXPECT_EQ(+floating.record.FloatingLimit.RefValue, 20.0);
    EXPECT_EQ(+floating.record.FloatingLimit.ErrorLimit, 1.0);
    const Decoding state = DecodeValues(cases[1].encoded);
    EXPECT_EQ(+state.record.COState.NewState.Tag, 1u);
    // In 05 00 00 02 the object is type 20, instance 2; 83 is property 131, and 07 and 08 are the
    // previous and the current notification number.
    const Decoding ready = DecodeValues(cases[7].encoded);
    EXPECT_EQ(+ready.record.BufferReady.BufferProp.PropID, 131u);
    EXPECT_EQ(+ready.record.BufferReady.CurrNotif, 8u);
    const Decoding range = DecodeValues(cases[8].encoded);
    EXPECT_EQ(+range.record.UnsignedRange.UrangeExceedingValue, 100u);
    EXPECT_EQ(+range.record.UnsignedRange.UrangeExceededLimit, 80u);
}

// A room of 0 decodes into a scratch record: the caller's stays as it was
// and the consumed length is the same.
TEST(NotificationParameters, MeasuringLeavesTheRecordAlone) {
    for (const char* hex : {kCovIncrement, kExtended, kCommandFailure, kComplex, "6E 6F"}) {
        const Octets in = Hex(hex);
        PELORIX_NOTIFICATION_PARAMETER record;
        // A pattern other than zero also reveals a decoder that merely clears the record.
        std::memset(&record, 0xAB, sizeof record);
        const PELORIX_NOTIFICATION_PARAMETER before = record;
        uint32_t consumed = 0;
        // With a room of 0 a null storage is accepted too, even for kExtended, which needs storage
        // when it is really decoded.
        ASSERT_EQ(ApilDecodeNotificationParameters(kAnalogInput, in.data(),
                                                   static_cast<uint32_t>(in.size()), &consumed,
                                                   ApilNotifWriter{&record, 0}, nullptr, 0),
                  APIL_RV_OK)
            << hex;
        EXPECT_EQ(consumed, in.size()) << hex;
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << hex;
    }
}

// Storage one octet short of the walk's size is refused, and the record
// stays as it was.
TEST(NotificationParameters, TooLittleStorageIsRefused) {
    // kCovIncrement is missing here because it needs no storage: 0 - 1 would wrap to a huge size.
    // The assertion below guards against the same for the samples listed.
    for (const char* hex : {kExtended, kCommandFailure, kComplex, kOctetParameter}) {
        const Decoding sized = DecodeValues(hex);
        ASSERT_GT(sized.storage_size, 0u) << hex;
        const Octets in = Hex(hex);
        std::vector<uint8_t> storage(sized.storage_size - 1);
        PELORIX_NOTIFICATION_PARAMETER record{};
        EXPECT_EQ(ApilDecodeNotificationParameters(
                      kAnalogInput, in.data(), static_cast<uint32_t>(in.size()), nullptr,
                      ApilNotifWriter{&record, sizeof record}, storage.data(),
                      static_cast<uint32_t>(storage.size())),
                  APIL_RV_TOO_SMALL)
            << hex;
        // The samples have the tags 9, 3, 6 and 9, so a 0 shows that not even the tag was written
        // before the refusal.
        EXPECT_EQ(+record.Tag, 0u) << hex;
    }
}

TEST(NotificationParameters, ChoicesOutsideTheStandardAreRefused) {
    // Both open with tag number 12, one past the highest choice decoded above. In FE the number
    // doesn't fit into the first octet and follows in the next one, 0C.
    for (const char* hex : {"CE CF", "FE 0C FF 00 00 00 FF"}) {
        uint32_t consumed = 0, storage = 0;
        const Octets in = Hex(hex);
        EXPECT_EQ(ApilNotificationParametersSize(kAnalogInput, in.data(),
                                                 static_cast<uint32_t>(in.size()), &consumed,
                                                 &storage),
                  APIL_RV_INVALID_ARGUMENT)
            << hex;
    }
}

// Every prefix of every sample, and samples with a broken part, fail to
// decode; none is read past its end (the sanitizer build checks that).
TEST(NotificationParameters, CutAndBrokenEncodingsAreRefused) {
    for (const char* hex : {kCovIncrement, kExtended, kCommandFailure, kComplex, kOctetParameter}) {
        const Octets whole = Hex(hex);
        for (size_t n = 0; n < whole.size(); ++n) {
            // The prefix is copied into a vector of its own, so its end is the end of a heap block
            // and a read beyond it can be noticed. With n = 0 the walk gets an empty input and
            // must refuse that as well.
            const Octets cut(whole.begin(), whole.begin() + static_cast<long>(n));
            uint32_t consumed = 0, storage = 0;
            EXPECT_NE(ApilNotificationParametersSize(kAnalogInput, cut.data(),
                                                     static_cast<uint32_t>(cut.size()), &consumed,
                                                     &storage),
                      APIL_RV_OK)
                << hex << " cut to " << n;
        }
    }
    const char* const broken[] = {
        "2E 0E 1C 41 AC 00 00 0F 1A 04 40 3F",          // closed by another tag
        "2E 0E 2C 41 AC 00 00 0F 1A 04 40 2F",          // no such new value
        "9E 09 05 19 01 2E 75 02 00 41 42 2F 9F",       // a string parameter
        "9E 09 05 19 01 2E 0E 0C 02 00 00 01 0F 2F 9F", // a value record cut short
        "3E 0E 91 01 0F 2E 91 00 2F 3F",                // no status flags
        "6E 09 55 2E 44 41 20 00 00 6F",                // a value never closed
    };
    for (const char* hex : broken) {
        const Decoding d = DecodeValues(hex);
        // Either pass may refuse, and the result code is left open; what counts is that the sample
        // doesn't decode.
        EXPECT_NE(d.rv, APIL_RV_OK) << hex;
    }
}

} // namespace
