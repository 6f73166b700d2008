// Generated templates and the library's template header share one set of
// records: included in either order, in C and in C++, with one layout.
#include "plxtemplate.h"

#include "other_device.c"

#include <gtest/gtest.h>

#include "server_session.h"

// The extern is needed because a const at namespace scope is otherwise local to its file in C++;
// the "C" linkage matches the names defined by the C source.
extern "C" const size_t GeneratedFirstSizes[3];
extern "C" TEMPLATE_DEVICE* const GeneratedFirstDevice;

namespace {

TEST(TemplateHeader, GeneratedAndHeaderRecordsAgree) {
    EXPECT_EQ(GeneratedFirstSizes[0], sizeof(TEMPLATE_PROPERTY));
    EXPECT_EQ(GeneratedFirstSizes[1], sizeof(TEMPLATE_OBJECT));
    EXPECT_EQ(GeneratedFirstSizes[2], sizeof(TEMPLATE_DEVICE));
    // Fixed offsets also catch a packing change that moves the records alike in C and C++, which
    // comparing sizes would miss.
    EXPECT_EQ(offsetof(TEMPLATE_PROPERTY, value), 9u);
    EXPECT_EQ(offsetof(TEMPLATE_OBJECT, property), 4u);
    EXPECT_EQ(offsetof(TEMPLATE_DEVICE, object), 24u);
    for (const TEMPLATE_DEVICE* d : {&OtherDevice, GeneratedFirstDevice, &TestDevice}) {
        EXPECT_EQ(d->pelorixVersionMajor, 4);
        EXPECT_EQ(d->pelorixVersionMinor, 2);
        EXPECT_EQ(d->maxOfNumberOfObjects, 7);
        EXPECT_EQ(d->object[0].property[0].propertyID, 75u);
        // A match at position 0 is required, so the text after the version may differ.
        EXPECT_EQ(std::string(d->version).rfind("DEVTPLC v4.2", 0), 0u);
    }
}

TEST(TemplateHeader, StartRecordAccess) {
    SrvInit init{};
    EXPECT_TRUE(PelorixInitSrvInit(&init, 4, 1, &OtherDevice, 1234));
    EXPECT_EQ(PelorixGetSrvInitDevice(&init), &OtherDevice);
    EXPECT_EQ(PelorixGetSrvInitInstNumber(&init), 1234u);
    // The capacity is 32 without having been set.
    EXPECT_EQ(PelorixGetSrvInitMaxObjects(&init), 32);
    EXPECT_EQ(init.versionMinor, 1);
    // 300 does not fit in eight bits, so a capacity cut to one octet would read back as 44.
    EXPECT_TRUE(PelorixSetSrvInitMaxObjects(&init, 300));
    EXPECT_TRUE(PelorixSetSrvInitInstNumber(&init, 7));
    EXPECT_TRUE(PelorixSetSrvInitDevice(&init, &TestDevice));
    EXPECT_EQ(PelorixGetSrvInitMaxObjects(&init), 300);
    EXPECT_EQ(PelorixGetSrvInitInstNumber(&init), 7u);
    EXPECT_EQ(PelorixGetSrvInitDevice(&init), &TestDevice);
}

} // namespace
