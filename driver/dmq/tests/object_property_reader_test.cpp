// The listing of an object's properties without the page: the type's
// properties read in order, the refused ones left out, the progress shown
// before each read, and the user's cancel ending it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ObjectPropertyReader.h"
#include "fake_browser_client.h"

using namespace dmq::browser;

namespace {

constexpr uint32_t kDevice = 7;
const PELORIX_OBJECT_ID kFan{PLX_OBJ_ANALOG_VALUE, 3};

// Records what the page is asked; cancels at step cancelAt.
class ScriptedListing final : public PropertyListing {
public:
    // The step is recorded before the answer is given, so a cancelled step still counts. With
    // cancelAt 2 the first call returns true and the second false.
    bool Step(const std::string& name, int percent) override {
        steps.push_back(name);
        percents.push_back(percent);
        return steps.size() != cancelAt;
    }
    void Show(const PropertyRow& row) override { rows.push_back(row); }

    // Zero never cancels, since steps holds at least one entry when it is compared.
    size_t cancelAt = 0;
    std::vector<std::string> steps;
    std::vector<int> percents;
    std::vector<PropertyRow> rows;
};

// The fake device knows just two properties of kFan, its name and its present value; reads of the
// type's other properties are refused.
class ObjectPropertyReader : public testing::Test {
protected:
    ObjectPropertyReader() {
        client_.known[kDevice] = true;
        client_.SetString(kFan, PLX_PROP_OBJECT_NAME, "Fan");
        client_.SetValue(kFan, PLX_PROP_PRESENT_VALUE, PELORIX_DT_REAL, 21.5);
        ref_.device = kDevice;
        ref_.object = kFan;
    }

    // The expected number of steps comes from the library's table for the object's type, so the
    // test holds no count of its own.
    size_t PropertiesOfType() const { return CBacGeneral::GetObjectPropsNumber(kFan.Type); }

    FakeBrowserClient client_;
    CAsyncCallBack wait_;
    ItemRef ref_;
};

TEST_F(ObjectPropertyReader, ListsWhatTheDeviceAnswersInTheTypesOrder) {
    ScriptedListing listing;
    ReadPropertyRows(client_, ref_, listing, wait_);
    ASSERT_EQ(listing.steps.size(), PropertiesOfType()) << "every property is asked for";
    EXPECT_EQ(listing.percents.front(), 0);
    // Progress is reported before a read, so even the last step stays below 100.
    EXPECT_LT(listing.percents.back(), 100);
    ASSERT_EQ(listing.rows.size(), 2u) << "the refused ones are left out";
    EXPECT_EQ(listing.rows[0].property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_OBJECT_NAME));
    EXPECT_EQ(listing.rows[0].name, "object-name");
    EXPECT_NE(listing.rows[0].value.find("Fan"), std::string::npos) << listing.rows[0].value;
    EXPECT_EQ(listing.rows[1].name, "present-value");
}

// Step 1 is followed by a read; step 2 returns false and ends the listing before its read. That
// leaves two steps but one read.
TEST_F(ObjectPropertyReader, ACancelEndsTheListingBeforeTheNextRead) {
    ScriptedListing listing;
    listing.cancelAt = 2;
    ReadPropertyRows(client_, ref_, listing, wait_);
    EXPECT_EQ(listing.steps.size(), 2u);
    EXPECT_EQ(client_.reads, 1);
}

} // namespace
