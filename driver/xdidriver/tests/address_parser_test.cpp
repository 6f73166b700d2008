// The address parser on an object tree of the test's own, without a stack:
// each form's results and messages, on their channels, and the tag list
// entries it registers.
#include <gtest/gtest.h>

#include "BacGeneral.h"
#include "TagList.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "driver_state.h"
#include "operations.h"
#include "plxenums.h"

namespace {

// Device 7 plain; device 77 named Boiler with AI 4 named "Outside.Temp".
const char* const kTree = R"(<?xml version="1.0"?>
<ObjTree RefreshTime="1">
  <Network Id="1">
    <Device Instance="7" Name="Plant"/>
    <Device Instance="77" Name="Boiler">
      <Type Id="0">
        <Object Instance="4" Name="Outside.Temp"/>
      </Type>
    </Device>
    <Device Instance="1" Name="Test">
      <Type Id="0"><Object Instance="3" Name="Outside"/></Type>
      <Type Id="5"><Object Instance="2" Name="Occupied"/></Type>
    </Device>
  </Network>
</ObjTree>)";

// Where a parse is expected to leave its message: the driver's own log, the host's error log or
// neither.
enum Channel { kNone, kDriverLog, kHostErrors };

// One address parsed as one tag type. The message may be just a fragment of the logged line, and
// it is null where the channel is kNone.
struct Case {
    const char* address;
    uint32_t tagType;
    int result;
    Channel channel;
    const char* message;
};

constexpr uint32_t kEveryType[] = {BRX_TYPE_INT16, BRX_TYPE_UINT16, BRX_TYPE_FLOAT,
                                   BRX_TYPE_INT32, BRX_TYPE_UINT32, BRX_TYPE_DIGITAL,
                                   BRX_TYPE_TEXT};

// Runs the parser through XdiMain with a client, tag list and driver context that belong to the
// test. The parsed result stays in def_ until the next parse, so a test reads it straight after
// the call.
class AddressParser : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree has to be written before LoadDir, because names such as Boiler are resolved
        // from what it loads. The driver is marked as started last, when the context already has
        // its client and tag list.
        dir_.write("objtree.xml", kTree);
        BrxSimSetWorkDir(std::filesystem::current_path().c_str());
        client_ = CBacGeneral::GetInstance();
        client_->LoadDir();
        context_.client = client_;
        context_.tags = &tags_;
        xdi::MarkStarted(&context_, true);
    }
    void TearDown() override {
        // The context is withdrawn first, so that the driver state does not refer to a client that
        // has been deleted.
        xdi::MarkStarted(&context_, false);
        delete client_;
    }

    int parse(const char* address, uint32_t type, uint32_t tagId = 0) {
        // A fresh definition keeps the results of an earlier parse from passing for those of this
        // one.
        def_ = XDI_TAG_DEF{};
        def_.address = address;
        def_.tagId = tagId;
        def_.tagType = type;
        XDI_CALL call{&context_, XDI_OP_PARSE, 1, &def_};
        return xdi::XdiMain(&call);
    }
    std::string driver_log() const { return dir_.read("BACnet.log"); }
    std::string host_errors() const { return dir_.read("host-error.log"); }

    brxtest::WorkDir dir_;
    CBacGeneral* client_ = nullptr;
    CTagList tags_;
    XDI_DRIVER_CONTEXT context_{};
    XDI_TAG_DEF def_{};
};

TEST_F(AddressParser, FormsGiveTheirResultsAndMessages) {
    // The result and the channel are independent: M.Nobody.AI.X succeeds and still logs that it
    // was not found. Several addresses appear twice with different tag types, to show that the
    // type alone decides, as with 1.AI.3.ON, which fits text but not float. Object 1.SH.5 is
    // absent from the tree, yet its numeric address is accepted.
    const Case cases[] = {
        {"1.AI.3.ON", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse 1.AI.3.ON failed - wrong tag type specified"},
        {"1.AI.3.ON", BRX_TYPE_TEXT, 0, kNone, nullptr},
        {"x.1.AI.1", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse x.1.AI.1 failed - error decoding device instance or name"},
        {"1.XY.1", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse 1.XY.1 failed - error decoding object type"},
        {"1.AI.x", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse 1.AI.x failed - error decoding object instance or name"},
        {"1.AI.3.XYZ", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse 1.AI.3.XYZ failed - error decoding property"},
        {"i.X", BRX_TYPE_FLOAT, 1, kDriverLog,
         "Parse i.X failed - error decoding device instance or name"},
        {"1.SH.5.WS.MOVAL", BRX_TYPE_FLOAT, 0, kNone, nullptr},
        {"1.SH.5.WS.MOVAL", BRX_TYPE_INT16, 1, kDriverLog, "wrong tag type specified"},
        {"1.SH.5.WS.MOX", BRX_TYPE_FLOAT, 1, kHostErrors,
         "BAC ERROR: Parse 1.SH.5.WS.MOX failed - wrong subproperty specified in GAS"},
        {"1.SH.5.EXS.3FT", BRX_TYPE_TEXT, 0, kNone, nullptr},
        {"1.SH.5.EXS.CFT", BRX_TYPE_TEXT, 1, kHostErrors, "wrong subproperty specified in GAS"},
        {"1.CL.1.DL.DRP", BRX_TYPE_INT16, 0, kNone, nullptr},
        {"1.CL.1.DL.DRF", BRX_TYPE_INT16, 1, kDriverLog, "wrong tag type specified"},
        {"1.CL.1.DL.XX", BRX_TYPE_INT16, 1, kHostErrors,
         "BAC ERROR: Parse 1.CL.1.DL.XX failed - wrong subProperty specified in GAS"},
        {"1.AI.3.SF.IA", BRX_TYPE_INT16, 0, kNone, nullptr},
        {"1.AI.3.SF.XX", BRX_TYPE_INT16, 1, kHostErrors, "wrong subproperty specified in GAS"},
        {"O.7", BRX_TYPE_INT16, 1, kDriverLog,
         "Parse O.7 failed - invalid tag type for online tag: digital only"},
        {"O.8", BRX_TYPE_INT16, 1, kDriverLog, "Parse O.8 failed - bad device instance number"},
        {"O.7x", BRX_TYPE_DIGITAL, 1, kDriverLog, "bad device instance number"},
        {"O.7", BRX_TYPE_DIGITAL, 0, kNone, nullptr},
        {"I.NOSUCH", BRX_TYPE_INT16, 1, kDriverLog, "Parse I.NOSUCH failed - bad parameter name"},
        {"1.MI.2.PV", BRX_TYPE_UINT16, 1, kDriverLog,
         "Parse 1.MI.2.PV failed - wrong tag type specified"},
        {"1.MI.2.PV", BRX_TYPE_INT16, 0, kNone, nullptr},
        {"1.8.1.119", BRX_TYPE_UINT32, 1, kDriverLog, "wrong tag type specified"},
        {"!u1.BV.2.PV.PVP", BRX_TYPE_INT16, 0, kNone, nullptr},
        {"!u1.BV.2.PV.PVP", BRX_TYPE_DIGITAL, 1, kDriverLog, "wrong tag type specified"},
        {"!u1.BV.2", BRX_TYPE_DIGITAL, 0, kNone, nullptr},
        {"1.BV.2.PV.PVX", BRX_TYPE_INT16, 1, kHostErrors, "wrong subproperty specified in GAS"},
        {"M.Nobody.AI.X", BRX_TYPE_FLOAT, 0, kDriverLog,
         "Parse M.Nobody.AI.X - Device 4194303 or object (0,4194303) not found but accepted "
         "for offline creation"},
        {"M..AI.X", BRX_TYPE_FLOAT, 1, kDriverLog, "error decoding device instance or name"},
        {"1.AI.3.ON%", BRX_TYPE_TEXT, 0, kNone, nullptr},
    };
    // Each row gets its own host tag id, so no row registers its tag under the id of another.
    uint32_t id = 100;
    for (const Case& c : cases) {
        // Both logs grow over the whole table, so their lengths are noted here and only the text
        // added by this row is examined below.
        const std::string log_before = driver_log();
        const std::string errors_before = host_errors();
        EXPECT_EQ(parse(c.address, c.tagType, id++), c.result)
            << c.address << " as type " << c.tagType;
        // This field is set for refused addresses too, so it is checked for every row.
        EXPECT_EQ(def_.parsed.constant32, 32u);
        const std::string logged = driver_log().substr(log_before.size());
        const std::string errors = host_errors().substr(errors_before.size());
        if (c.channel == kDriverLog) {
            EXPECT_NE(logged.find(c.message), std::string::npos) << c.address << ": " << logged;
        }
        // The search is case-sensitive, so it tells the calendar's "subProperty" text from the
        // "subproperty" text of the other forms. Rows for the other channels must add nothing to
        // the host's errors.
        if (c.channel == kHostErrors) {
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.address << ": " << errors;
        } else {
            EXPECT_EQ(errors, "") << c.address;
        }
    }
}

TEST_F(AddressParser, SomeFormsFitEveryTagType) {
    // An address without a property and an information parameter put no limit on the type, so all
    // fourteen combinations have to succeed.
    for (const char* address : {"1.AI.3", "I.BROADCASTTIMEOUT"})
        for (uint32_t type : kEveryType)
            EXPECT_EQ(parse(address, type), 0) << address << " as type " << type;
    EXPECT_EQ(parse("I.BROADCASTTIMEOUT", BRX_TYPE_INT16), 0);
    // Kind 2 is an information tag, whose reference selects the parameter; kind 3 below is an
    // online tag, whose reference is the device instance itself, 7 for O.7.
    EXPECT_EQ(def_.parsed.kind, 2u);
    EXPECT_EQ(def_.parsed.reference, 4u);
    EXPECT_EQ(parse("O.7", BRX_TYPE_DIGITAL), 0);
    EXPECT_EQ(def_.parsed.kind, 3u);
    EXPECT_EQ(def_.parsed.reference, 7u);
}

TEST_F(AddressParser, PropertyTagsAreRegistered) {
    // The percent sign keeps the dot after it inside the object name, so the name looked up is
    // "Outside.Temp", which is instance 4 of device 77. No property is given, so the present value
    // is expected.
    ASSERT_EQ(parse("M.Boiler.AI.Outside%.Temp", BRX_TYPE_FLOAT, 11), 0) << driver_log();
    EXPECT_EQ(def_.parsed.device, 77u);
    EXPECT_EQ(def_.parsed.property, static_cast<uint32_t>(PLX_PROP_PRESENT_VALUE));
    EXPECT_EQ(def_.parsed.kind, 1u);
    auto entry = tags_.GetEntry(static_cast<int32_t>(def_.parsed.reference));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->objectType, static_cast<uint32_t>(PLX_OBJ_ANALOG_INPUT));
    EXPECT_EQ(entry->objectInstance, 4u);
    EXPECT_EQ(entry->hostTagId, 11u);
    EXPECT_EQ(driver_log().find("not found"), std::string::npos) << driver_log();

    ASSERT_EQ(parse("1.SH.5.EXS.3VAL", BRX_TYPE_FLOAT, 12), 0);
    entry = tags_.GetEntry(static_cast<int32_t>(def_.parsed.reference));
    // Both the entry and its selector are checked first, because the lines below dereference the
    // two optionals.
    ASSERT_TRUE(entry && entry->subProperty);
    // In "3VAL" the digit becomes specialEvent 3 and VAL, the seventh field word, becomes part 6.
    // The 2 in first is the same for all exception forms.
    EXPECT_EQ(entry->subProperty->first, 2);
    EXPECT_EQ(entry->subProperty->part, 6);
    EXPECT_EQ(entry->subProperty->specialEvent, 3);
    EXPECT_EQ(entry->subPropertyCode, 0u);

    ASSERT_EQ(parse("1.SH.5.WS.TUFT", BRX_TYPE_TEXT, 13), 0);
    entry = tags_.GetEntry(static_cast<int32_t>(def_.parsed.reference));
    ASSERT_TRUE(entry && entry->subProperty);
    // The field comes first and the day second, against their order in the address: FT is 4 and TU
    // is 1.
    EXPECT_EQ(entry->subProperty->first, 4);
    EXPECT_EQ(entry->subProperty->second, 1);
}

// A PVP tag keeps its selector for reads and writes, and a present-value
// notification reaches it whatever index the notification carries.
TEST_F(AddressParser, PvpTagsMatchEveryIndex) {
    ASSERT_EQ(parse("!u1.BV.2.PV.PVP", BRX_TYPE_INT16, 21), 0);
    const auto entry = tags_.GetEntry(static_cast<int32_t>(def_.parsed.reference));
    ASSERT_TRUE(entry && entry->subProperty);
    EXPECT_EQ(entry->subProperty->first, 1);
    const PELORIX_OBJECT_ID bv{PLX_OBJ_BINARY_VALUE, 2};
    // The indexes cover zero, the selector's own 1 and the largest value. An entry that compared
    // the index with its selector would match only the second.
    for (uint32_t index : {0u, 1u, 0xFFFFFFFFu}) {
        uint32_t ids[4] = {};
        // n goes in as the capacity of ids and comes back as the number found, so it is set again
        // for each index.
        uint32_t n = 4;
        ASSERT_TRUE(tags_.GetCOVTagIds(1, bv, PLX_PROP_PRESENT_VALUE, index, ids, &n));
        ASSERT_EQ(n, 1u) << "index " << index;
        EXPECT_EQ(ids[0], 21u);
    }
    COVsubscriptionInfo info[4] = {};
    int n = 4;
    // The "!u" prefix should also have left an unconfirmed change-of-value subscription for object
    // 2 of device 1. The whole list is searched, so the position of the entry does not matter.
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(info, &n));
    bool found = false;
    for (int i = 0; i < n; ++i)
        found = found || (info[i].deviceInstance == 1 && info[i].object.InstNum == 2 &&
                          info[i].type == COV_UNCONFIRMED);
    EXPECT_TRUE(found);
}

TEST_F(AddressParser, EmptyAfterThePrefixIsRefusedSilently) {
    // A bare prefix and an empty address are both refused with 1. The log must then hold no
    // "Parse" line, unlike the other refusals, which name the address.
    for (const char* address : {"!", "!u", "!U", ""}) {
        EXPECT_EQ(parse(address, BRX_TYPE_FLOAT), 1) << address;
    }
    EXPECT_EQ(driver_log().find("Parse"), std::string::npos) << driver_log();
}

} // namespace
