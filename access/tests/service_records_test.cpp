// Service request records: passwords and how they are cut, Who-Is and
// Who-Has selectors, private-transfer parameters, text messages and the
// CreateObject initial values.
#include <gtest/gtest.h>

#include <string>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Checks the request records of the services, above all how texts of different character sets are
// stored and marked. Password texts are copied into a fixed area and cut to fit, while other data
// is held by address or described by a type field. Tests reuse one record across calls, so
// leftovers of an earlier, longer or different value would show. Refusals differ: most leave the
// record untouched, but some come after the first fields are stored, and a null may also mean an
// optional part is absent.
const PELORIX_OBJECT_ID kObject{0, 5};

// Makes a text of the given length from the letters A to Z in turn, so a cut at the wrong place or
// a shifted copy changes the result.
template <typename Unit> std::basic_string<Unit> units(size_t count) {
    std::basic_string<Unit> text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(static_cast<Unit>('A' + i % 26));
    return text;
}

// Counts the units before the first zero unit. There is no upper limit, so the area must contain
// one. The memcpy avoids reading wide units from an octet array that may not be aligned for them.
template <typename Unit> size_t stored_units(const BYTE* area) {
    size_t n = 0;
    Unit unit;
    for (;; ++n) {
        std::memcpy(&unit, area + n * sizeof(Unit), sizeof(Unit));
        if (unit == 0)
            return n;
    }
}

TEST(Passwords, WideTextsAreCutToLeaveTheZeroUnitInTheArea) {
    auto rec = filled<PELORIX_REINIT_DEV_INFO>();
    EXPECT_TRUE(PelorixCopyReinitDevInfoPasswordUCS2(&rec, units<char16_t>(100).c_str()));
    EXPECT_EQ(PelorixGetReinitDevInfoPasswordType(&rec), PELORIX_CHARSET_UCS2);
    // 81 units of 2 octets plus the zero unit take 164 octets, so 100 units are cut to 81.
    EXPECT_EQ(stored_units<char16_t>(rec.Password), 81u);
    EXPECT_EQ(0, std::memcmp(rec.Password, units<char16_t>(81).data(), 81 * 2));

    rec = filled<PELORIX_REINIT_DEV_INFO>();
    // A text of exactly 81 units is the longest that is stored whole.
    EXPECT_TRUE(PelorixCopyReinitDevInfoPasswordUCS2(&rec, units<char16_t>(81).c_str()));
    EXPECT_EQ(stored_units<char16_t>(rec.Password), 81u);
    EXPECT_TRUE(PelorixCopyReinitDevInfoPasswordUCS2(&rec, u"ab"));
    // The short text replaces a longer one, so its own zero unit must be written, or the count
    // would run on into the old letters.
    EXPECT_EQ(stored_units<char16_t>(rec.Password), 2u);

    auto dcc = filled<PELORIX_DCC_INFO>();
    EXPECT_TRUE(PelorixCopyDCCInfoPasswordUCS4(&dcc, units<char32_t>(41).c_str()));
    EXPECT_EQ(PelorixGetDCCInfoPasswordType(&dcc), PELORIX_CHARSET_UCS4);
    // The same 164 octets hold 40 units of 4 octets and a zero unit, which is why the last of the
    // 41 is dropped.
    EXPECT_EQ(stored_units<char32_t>(dcc.Password), 40u);
    EXPECT_EQ(0, std::memcmp(dcc.Password, units<char32_t>(40).data(), 40 * 4));
    EXPECT_FALSE(PelorixCopyDCCInfoPasswordUCS4(&dcc, nullptr));
    EXPECT_FALSE(PelorixCopyDCCInfoPasswordUCS2(nullptr, u"a"));
}

TEST(Passwords, AnsiTextsAreCutAfterTheirLength) {
    const std::string long45 = units<char>(45);
    auto dcc = filled<PELORIX_DCC_INFO>();
    EXPECT_TRUE(PelorixCopyDCCInfoPassword(&dcc, long45.c_str()));
    EXPECT_EQ(std::string(PelorixGetDCCInfoPasswordPtr(&dcc)), long45.substr(0, 40));
    EXPECT_EQ(dcc.Password[40], 0);
    // The copy ends with the zero at 40 and leaves the octets right after it alone. The last four
    // octets of the area, from 160, are zeroed all the same.
    EXPECT_EQ(dcc.Password[41], kFill);
    EXPECT_EQ(0, std::memcmp(dcc.Password + 160, "\0\0\0\0", 4));
    EXPECT_FALSE(PelorixCopyDCCInfoPassword(&dcc, nullptr));

    auto rec = filled<PELORIX_REINIT_DEV_INFO>();
    EXPECT_TRUE(PelorixInitReinitDevInfo(&rec, 1, long45.c_str()));
    EXPECT_EQ(PelorixGetReinitDevInfoType(&rec), 1u);
    EXPECT_EQ(PelorixGetReinitDevInfoPasswordType(&rec), PELORIX_CHARSET_ANSI);
    // This record keeps 41 characters where the other keeps 40, so the two limits must not be
    // merged.
    EXPECT_EQ(std::string(PelorixGetReinitDevInfoPasswordPtr(&rec)), long45.substr(0, 41));

    EXPECT_TRUE(PelorixCopyReinitDevInfoPassword(&rec, "pw"));
    EXPECT_STREQ(PelorixGetReinitDevInfoPasswordPtr(&rec), "pw");
    // The rest up to octet 41 is padded with zeros, so nothing of the longer password set before
    // remains there.
    for (size_t i = 2; i <= 41; ++i)
        EXPECT_EQ(rec.Password[i], 0) << i;
    // Null means an empty password here, while the DCC routine refuses it.
    EXPECT_TRUE(PelorixCopyReinitDevInfoPassword(&rec, nullptr));
    EXPECT_STREQ(PelorixGetReinitDevInfoPasswordPtr(&rec), "");
}

TEST(Passwords, ADBCSPasswordIsItsRecord) {
    static const char text[] = "\x82\xa0";
    const PELORIX_DBCS_STRING password{932, text};
    PELORIX_DCC_INFO dcc{};
    EXPECT_TRUE(PelorixInitDCCInfo(&dcc, 1));
    EXPECT_EQ(PelorixGetDCCInfoDuration(&dcc), 0u);
    EXPECT_EQ(dcc.Password[0], 0);
    EXPECT_TRUE(PelorixCopyDCCInfoPasswordDBCS(&dcc, &password));
    EXPECT_EQ(PelorixGetDCCInfoPasswordType(&dcc), PELORIX_CHARSET_DBCS);
    // For this character set the area holds a code page and a pointer, not the text itself. The
    // pointer must equal the caller's, so the text has to outlive the record.
    EXPECT_EQ(plxtest::copy(PelorixGetDCCInfoPasswordDBCSPtr(&dcc)->String), text);
    EXPECT_EQ(PelorixGetDCCInfoPasswordDBCSPtr(&dcc)->CodePage, 932);
    EXPECT_FALSE(PelorixCopyReinitDevInfoPasswordDBCS(nullptr, &password));
}

TEST(WhoIsAndWhoHas, StartWithoutRange) {
    auto whoIs = filled<PELORIX_WHO_IS_INFO>();
    EXPECT_TRUE(PelorixInitWhoIsInfo(&whoIs));
    // -1 at both ends stands for no range, so a reader must test for it before comparing numbers.
    EXPECT_EQ(PelorixGetWhoIsInfoFilterMin(&whoIs), -1);
    EXPECT_EQ(PelorixGetWhoIsInfoFilterMax(&whoIs), -1);
    EXPECT_TRUE(PelorixSetWhoIsInfoFilter(&whoIs, 10, 20));
    EXPECT_EQ(PelorixGetWhoIsInfoFilterMax(&whoIs), 20);

    auto whoHas = filled<PELORIX_WHO_HAS_INFO>();
    EXPECT_FALSE(PelorixInitWhoHasInfoID(&whoHas, nullptr));
    EXPECT_TRUE(unchanged(whoHas));
    EXPECT_TRUE(PelorixInitWhoHasInfoNameUCS2Ptr(&whoHas, u"AHU-1"));
    EXPECT_EQ(PelorixGetWhoHasInfoFilterMin(&whoHas), -1);
    EXPECT_EQ(PelorixGetWhoHasInfoType(&whoHas), PELORIX_WHO_HAS_BY_NAME);
    EXPECT_EQ(PelorixGetWhoHasInfoNameType(&whoHas), PELORIX_CHARSET_UCS2);
    // Changes the name in place, and the character set must change with it, or a reader would take
    // ANSI octets for wide units.
    EXPECT_TRUE(PelorixSetWhoHasInfoNamePtr(&whoHas, "AHU-1"));
    EXPECT_EQ(PelorixGetWhoHasInfoNameType(&whoHas), PELORIX_CHARSET_ANSI);
    EXPECT_TRUE(PelorixInitWhoHasInfoID(&whoHas, &kObject));
    EXPECT_EQ(PelorixGetWhoHasInfoType(&whoHas), PELORIX_WHO_HAS_BY_ID);
    EXPECT_EQ(PelorixGetWhoHasInfoIDPtr(&whoHas)->InstNum, 5u);

    auto param = filled<PELORIX_WHO_HAS_PARAM>();
    EXPECT_TRUE(PelorixInitWhoHasParamID(&param, &kObject));
    // The ID form leaves the name type unwritten, so it still shows the fill pattern and has
    // meaning only when the type is by name.
    EXPECT_EQ(param.NameType, 0x5A5A5A5Au);
    EXPECT_TRUE(PelorixInitWhoHasParamNameUCS4(&param, U"x"));
    EXPECT_EQ(PelorixGetWhoHasParamNameType(&param), PELORIX_CHARSET_UCS4);
    EXPECT_EQ(PelorixGetWhoHasParamType(&param), PELORIX_WHO_HAS_BY_NAME);
}

TEST(PrivateTransfer, ParametersAreOptional) {
    BYTE parameters[6] = {1, 2, 3};
    auto rec = filled<PELORIX_PT_INFO>();
    // Six octets are promised without an address, so the call fails, but the vendor number is
    // already stored by then.
    EXPECT_FALSE(PelorixInitPTInfo(&rec, 260, 1, nullptr, 6));
    EXPECT_EQ(PelorixGetPTInfoVendorID(&rec), 260u);
    EXPECT_TRUE(PelorixInitPTInfo(&rec, 260, 1, nullptr, 0));
    EXPECT_EQ(PelorixArePTInfoParametersPresent(&rec), 0);
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_ACTUAL), 0u);
    EXPECT_EQ(PelorixGetPTInfoParametersPtr(&rec), nullptr);

    EXPECT_TRUE(PelorixInitPTInfo(&rec, 260, 1, parameters, 6));
    // Sets the used length to 3 of the 6 octets available, so capacity and actual size can be told
    // apart. The held size is the smaller of them.
    rec.ParametersLength = 3;
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_CAPACITY), 6u);
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_ACTUAL), 3u);
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_HELD), 3u);
    // An unknown selector gives 0 here, where the result list getter for properties gives all
    // ones.
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, 3), 0u);
    EXPECT_EQ(PelorixGetPTInfoParametersPtr(&rec), parameters);
    EXPECT_TRUE(PelorixRemovePTInfoParameters(&rec));
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_CAPACITY), 0u);
    EXPECT_TRUE(PelorixSetPTInfoParameters(&rec, parameters, 2));
    EXPECT_EQ(PelorixGetPTInfoParametersSize(&rec, PELORIX_COUNT_ACTUAL), 2u);
    EXPECT_FALSE(PelorixSetPTInfoParameters(&rec, nullptr, 2));
}

TEST(TextMessage, MessageAndClassCarryTheirCharacterSets) {
    auto rec = filled<PELORIX_MSG_INFO>();
    EXPECT_FALSE(PelorixInitMsgInfo(&rec, nullptr, "hello"));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitMsgInfo88591(&rec, &kObject, "hello"));
    EXPECT_EQ(PelorixGetMsgInfoCharacterSet(&rec), PELORIX_CHARSET_88591);
    // The class is optional and starts absent, so its type and value may be read only after one
    // has been set.
    EXPECT_EQ(PelorixIsMsgInfoClassPresent(&rec), 0);
    EXPECT_EQ(PelorixGetMsgInfoPriority(&rec), 0u);
    EXPECT_STREQ(PelorixGetMsgInfoMessage88591Ptr(&rec), "hello");

    EXPECT_TRUE(PelorixSetMsgInfoNumericClassValue(&rec, 7));
    EXPECT_EQ(PelorixIsMsgInfoClassPresent(&rec), 1);
    EXPECT_EQ(PelorixGetMsgInfoClassType(&rec), PELORIX_MSG_CLASS_NUMERIC);
    EXPECT_EQ(PelorixGetMsgInfoNumericClassValue(&rec), 7u);
    // The text class replaces the number and brings its own character set, separate from that of
    // the message, which was set as 8859-1.
    EXPECT_TRUE(PelorixCloneMsgInfoClassStringJISC6226(&rec, "cls"));
    EXPECT_EQ(PelorixGetMsgInfoClassType(&rec), PELORIX_MSG_CLASS_TEXT);
    EXPECT_EQ(PelorixGetMsgInfoClassCharacterSet(&rec), PELORIX_CHARSET_JISC6226);
    EXPECT_STREQ(PelorixGetMsgInfoClassStringPtr(&rec), "cls");
}

TEST(CreateObject, ValuesOnlyWithinTheirCountAndWhilePresent) {
    PELORIX_PROPERTY_VALUE values[3]{};
    auto rec = filled<PELORIX_CREATE_OBJ_INFO>();
    EXPECT_FALSE(PelorixInitCreateObjInfoID(&rec, nullptr, values, 3));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitCreateObjInfoType(&rec, 2, values, 3));
    EXPECT_EQ(PelorixGetObjectSpecObjType(PelorixGetCreateObjInfoSpecPtr(&rec)), 2u);
    EXPECT_EQ(PelorixGetCreateObjInfoValuePtr(&rec, 2), &values[2]);
    // The three values have indexes 0 to 2, so 3 gives null.
    EXPECT_EQ(PelorixGetCreateObjInfoValuePtr(&rec, 3), nullptr);
    EXPECT_EQ(PelorixGetCreateObjInfoValueCount(&rec), 3u);
    // Removing the values must close them off to both getters: the count reads 0 and index 0 gives
    // null although the array still exists.
    EXPECT_TRUE(PelorixRemoveCreateObjInfoValues(&rec));
    EXPECT_EQ(PelorixGetCreateObjInfoValuePtr(&rec, 0), nullptr);
    EXPECT_EQ(PelorixGetCreateObjInfoValueCount(&rec), 0u);
    EXPECT_TRUE(PelorixCloneCreateObjInfoValues(&rec, values, 1));
    EXPECT_EQ(PelorixAreCreateObjInfoValuesPresent(&rec), 1);

    PELORIX_OBJECT_SPECIFIER spec{};
    PelorixInitObjectSpecID(&spec, &kObject);
    // An object may be created without initial values, so null with a count of 0 is accepted.
    EXPECT_TRUE(PelorixInitCreateObjInfoSpec(&rec, &spec, nullptr, 0));
    EXPECT_EQ(PelorixGetObjectSpecType(PelorixGetCreateObjInfoSpecPtr(&rec)),
              PELORIX_OBJECT_SPEC_ID);
}

TEST(PropertyRequests, StartWithoutIndexOrPriority) {
    auto read = filled<PELORIX_READ_INFO>();
    EXPECT_FALSE(PelorixInitReadInfo(&read, nullptr, 85));
    EXPECT_TRUE(PelorixInitReadInfo(&read, &kObject, 85));
    EXPECT_EQ(PelorixGetReadInfoIndex(&read), -1);

    PELORIX_PROPERTY_CONTENTS value{};
    auto write = filled<PELORIX_WRITE_INFO>();
    EXPECT_TRUE(PelorixInitWriteInfo(&write, &kObject, 85, &value));
    EXPECT_EQ(PelorixGetWriteInfoIndex(&write), -1);
    // No priority is given at first, which reads as -1, as for the index. The value is kept by
    // address.
    EXPECT_EQ(PelorixGetWriteInfoPriority(&write), -1);
    EXPECT_EQ(PelorixGetWriteInfoValuePtr(&write), &value);

    auto iam = filled<PELORIX_IAM_INFO>();
    EXPECT_TRUE(PelorixInitIAmInfo(&iam, 1000, 1476, 3, 260));
    EXPECT_EQ(PelorixGetIAmInfoVendorID(&iam), 260u);
    auto ihave = filled<PELORIX_IHAVE_INFO>();
    EXPECT_TRUE(PelorixInitIHaveInfo(&ihave, 1000, &kObject, "AI-1"));
    EXPECT_EQ(PelorixGetIHaveInfoObjectNameType(&ihave), PELORIX_CHARSET_ANSI);
    // Replaces the name alone, and the getter must then return the new text.
    EXPECT_TRUE(PelorixCloneIHaveInfoObjectName(&ihave, "AI-2"));
    EXPECT_STREQ(PelorixGetIHaveInfoObjectNamePtr(&ihave), "AI-2");
}

} // namespace
