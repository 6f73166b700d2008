// Changed values written to host tags, with the host runtime in the test
// process: the tags of one property (by bit for status flags), each format's
// raw form through BrxCook, and values without a defined integer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BacGeneral.h"
#include "TagList.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "cov_update.h"
#include "driver_state.h"
#include "message_thread.h"
#include "plxenums.h"

namespace {

// Feeds changed values to the tag list and reads the host tags back to see which were written and
// in what form. Most tests call xdi::CovUpdate directly; the last goes through HandleRecord, which
// also consults the handle table. Every host tag starts at 77, a value that no update here writes,
// so 77 afterwards means untouched. The host client is published in the global driver state for
// each test and withdrawn at its end.
class CovUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        BrxSimSetWorkDir(std::filesystem::current_path().c_str());
        ASSERT_EQ(BrxMkClient("cov test", 1, 0, &host_), BRX_OK);
        // CovUpdate is not given a client as an argument, so the one to write with has to be in
        // the shared state before the first update.
        xdi::State().hostClient = host_;
    }
    void TearDown() override {
        BrxRmClient(host_);
        xdi::State().hostClient = BRX_NO_CLIENT;
    }
    // A host tag and its tag-list entry; bit -1 registers the whole property.
    uint32_t add(const char* name, uint32_t type, const char* address, PELORIX_OBJECT_ID object,
                 uint32_t property, int32_t bit = -1) {
        BRX_SIM_TAG tag{};
        tag.name = name;
        tag.address = address;
        tag.type = type;
        tag.driver = 1;
        tag.value = 77;
        uint32_t id = 0;
        EXPECT_EQ(BrxSimAddTag(&tag, &id), BRX_OK);
        BacElementSelector sub;
        sub.first = bit;
        // The selector is handed over only for a real bit; a null pointer registers the tag for
        // the whole property. The host's id ties the entry to the tag created above.
        tags_.AddTag(address, 12, object, property, bit >= 0 ? &sub : nullptr, 0, id);
        return id;
    }
    double value(uint32_t id) {
        double v = 0;
        BrxGetGateVal(host_, 11, id, &v, 0, 0);
        return v;
    }
    // Goes straight to CovUpdate, so device 12 need not be in the handle table. Index -1 reports
    // the whole property, any other index a single element.
    void update(PELORIX_OBJECT_ID object, uint32_t property, double v, int32_t index = -1) {
        BACnetMessage_value r{};
        r.device = 12;
        r.object = object;
        r.property = property;
        r.value = v;
        r.index = index;
        xdi::CovUpdate(tags_, r);
    }

    uint8_t host_ = BRX_NO_CLIENT;
    CTagList tags_;
    brxtest::WorkDir dir_;
};

TEST_F(CovUpdate, EveryFormatGetsTheValueAndNaNBecomesZero) {
    const PELORIX_OBJECT_ID ai{PLX_OBJ_ANALOG_INPUT, 3};
    // The three addresses are spelled differently but registered for the same device, object and
    // property, so one update must reach all three.
    const uint32_t f = add("F", BRX_TYPE_FLOAT, "!12.AI.3", ai, PLX_PROP_PRESENT_VALUE);
    const uint32_t i16 = add("I16", BRX_TYPE_INT16, "!12.AI.3.PV", ai, PLX_PROP_PRESENT_VALUE);
    const uint32_t i32 = add("I32", BRX_TYPE_INT32, "!u12.AI.3", ai, PLX_PROP_PRESENT_VALUE);
    // Has to exist before the update, because it captures only what is written to stderr while it
    // lives.
    brxtest::StderrCapture err;
    update(ai, PLX_PROP_PRESENT_VALUE, 21.5);
    EXPECT_EQ(value(f), 21.5);
    // The integer formats cut the fraction off: 21.5 arrives as 21.
    EXPECT_EQ(value(i16), 21);
    EXPECT_EQ(value(i32), 21);
    EXPECT_NE(err.text().find("BACnet: Info, XDIDRIVER, Found Tag Id = " + std::to_string(f) +
                              " for COV update, 12.AI.3.PV (12.0.3.85), subproperty = -1"),
              std::string::npos)
        << err.text();
    update(ai, PLX_PROP_PRESENT_VALUE, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(value(f), 0);
    EXPECT_EQ(value(i16), 0);
    EXPECT_EQ(value(i32), 0);
    // Converting so large a double to an integer is undefined in C++, so it must be limited first:
    // 1e300 becomes 2147483647, or 0x7FFFFFFF, whose low half 0xFFFF reads as -1 in 16 signed
    // bits.
    update(ai, PLX_PROP_PRESENT_VALUE, 1e300);
    EXPECT_EQ(value(i32), 2147483647.0);
    EXPECT_EQ(value(i16), -1); // the low 16 bits of the saturated integer
}

TEST_F(CovUpdate, AStatusFlagsBitReachesItsTagsAndTagsOfTheWholeProperty) {
    const PELORIX_OBJECT_ID bv{PLX_OBJ_BINARY_VALUE, 2};
    const uint32_t fault =
        add("FAULT", BRX_TYPE_DIGITAL, "!12.BV.2.SF.FAULT", bv, PLX_PROP_STATUS_FLAGS, 1);
    const uint32_t alarm =
        add("ALARM", BRX_TYPE_DIGITAL, "!12.BV.2.SF.ALARM", bv, PLX_PROP_STATUS_FLAGS, 0);
    const uint32_t whole = add("WHOLE", BRX_TYPE_INT32, "!12.BV.2.SF", bv, PLX_PROP_STATUS_FLAGS);
    const uint32_t other = add("PV", BRX_TYPE_INT32, "!12.BV.2", bv, PLX_PROP_PRESENT_VALUE);
    // Value 1 for bit 1 reaches FAULT but not ALARM, which is registered for bit 0. WHOLE receives
    // the record's value as it is, 1, not a mask with bit 1 set, which would be 2.
    update(bv, PLX_PROP_STATUS_FLAGS, 1, 1);
    EXPECT_EQ(value(fault), 1);
    EXPECT_EQ(value(alarm), 77);
    EXPECT_EQ(value(whole), 1);
    EXPECT_EQ(value(other), 77);
}

// A device that left the handle table (its network disabled meanwhile):
// its records change nothing.
TEST_F(CovUpdate, RecordsOfADeviceOutsideTheHandleTableChangeNothing) {
    const PELORIX_OBJECT_ID ai{PLX_OBJ_ANALOG_INPUT, 3};
    const uint32_t f = add("F", BRX_TYPE_FLOAT, "!12.AI.3", ai, PLX_PROP_PRESENT_VALUE);
    // HandleRecord takes no tag list as an argument, so the list is published in the shared state.
    // It must be withdrawn below, since tags_ dies with the fixture and the pointer would dangle.
    xdi::State().tags = &tags_;
    BACnetMessage_common record{};
    record.kind = BACnetMessage_common::kValue;
    record.value.device = 12;
    record.value.object = ai;
    record.value.property = PLX_PROP_PRESENT_VALUE;
    record.value.value = 21.5;
    record.value.index = -1;
    xdi::HandleRecord(*CBacGeneral::GetInstance(), record);
    // The tag matches the record in device, object and property, so only the missing handle can
    // have kept it at 77.
    EXPECT_EQ(value(f), 77);
    xdi::State().tags = nullptr;
}

} // namespace
