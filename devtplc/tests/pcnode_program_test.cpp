// The device of the device identity server, described in the compiler's input
// form, compiles to the value octets and area sizes that server's built-in
// template holds.
#include <gtest/gtest.h>

#include "devtplc_run.h"

namespace devtplc_test {
namespace {

// The order of the property lines matters: the test matches the property at position n with the
// array o0p<n>, so a line added or moved here needs the same change in the expected table.
constexpr char kDescription[] = R"(List of Objects in test device:
{
  {
    object-identifier: (device, 6969)
    object-name: "Brelixpcnode"
    object-type: device
    system-status: operational
    vendor-name: "Pelorix"
    vendor-identifier: 999
    model-name: "pcnode"
    firmware-revision: "2.2.0.0"
    application-software-version: "2.2.0.0"
    protocol-version: 1
    protocol-revision: 4
    -- ReadProperty 12, ReadPropertyMultiple 14, WriteProperty 15,
    -- WritePropertyMultiple 16, I-Am 26, I-Have 27, Who-Has 33, Who-Is 34
    protocol-services-supported: (F,F,F,F,F,F,F,F, F,F,F,F,T,F,T,T, T,F,F,F,F,F,F,F,
                                  F,F,T,T,F,F,F,F, F,T,T,F,F,F,F,F)
    protocol-object-types-supported: (F,F,F,F,F,F,F,F,T,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F,F)
    object-list: {(device, 6969)}
    max-apdu-length-accepted: 1476
    segmentation-supported: segmented-both
    max-segments-accepted: 32
    apdu-segment-timeout: 2000
    apdu-timeout: 3000
    number-of-apdu-retries: 3
    device-address-binding: ?
    database-revision: 0
  }
}
End of BACnet Protocol Implementation Conformance Statement
)";

// The area must be at least as long as the value, because resize would cut off the excess octets.
Octets Padded(Octets octets, size_t area) {
    octets.resize(area, 0);
    return octets;
}

Octets Text(const std::string& text) {
    // The length octet counts the character-set octet 0x00 as well as the text: "pcnode" gives 75
    // 07 00, its six letters and then 94 zeros. One length octet suffices only for short texts.
    Octets o{0x75, static_cast<uint8_t>(text.size() + 1), 0x00};
    o.insert(o.end(), text.begin(), text.end());
    return Padded(o, 103);
}

TEST(PcnodeTemplate, ValuesAndAreasOfItsTwentyTwoProperties) {
    // Rows stand in description order. The identifier packs type 8 above a 22-bit instance: 8 <<
    // 22 | 6969 is 02001B39. Bit strings start at the high bit after an unused-bit count: services
    // 12, 14 and 15 make 0B, and 25 object types leave 7 bits unused. The object-list starts with
    // its count, low octet first.
    const std::pair<uint32_t, Octets> expected[] = {
        {75, {0xC4, 0x02, 0x00, 0x1B, 0x39}},
        {77, Text("Brelixpcnode")},
        {79, {0x91, 0x08}},
        {112, {0x91, 0x00}},
        {121, Text("Pelorix")},
        {120, {0x22, 0x03, 0xE7}},
        {70, Text("pcnode")},
        {44, Text("2.2.0.0")},
        {12, Text("2.2.0.0")},
        {98, Padded({0x21, 0x01}, 5)},
        {139, Padded({0x21, 0x04}, 5)},
        {97, {0x85, 0x06, 0x00, 0x00, 0x0B, 0x80, 0x30, 0x60}},
        {96, {0x85, 0x05, 0x07, 0x00, 0x80, 0x00, 0x00}},
        {76, {0x01, 0x00, 0xC4, 0x02, 0x00, 0x1B, 0x39}},
        {62, Padded({0x22, 0x05, 0xC4}, 5)},
        {107, {0x91, 0x00}},
        {167, Padded({0x21, 0x20}, 5)},
        {10, Padded({0x22, 0x07, 0xD0}, 5)},
        {11, Padded({0x22, 0x0B, 0xB8}, 5)},
        {73, Padded({0x21, 0x03}, 5)},
        {30, {0x00, 0x00, 0x00, 0x00}},
        {155, Padded({0x21, 0x00}, 5)},
    };
    Workspace ws;
    const Outcome run = ws.Compile(kDescription);
    ASSERT_EQ(run.exitCode, 0) << run.console;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const std::string name = "o0p" + std::to_string(i);
        EXPECT_EQ(ArrayOctets(run.source, name), expected[i].second) << name;
        EXPECT_EQ(PropertyFlags(run.source, name), 0x01) << name;
        // The width of 3 belongs to the expected layout: 75 is searched for with a leading space,
        // 112 without.
        char row[64];
        std::snprintf(row, sizeof row, "{(PELORIX_PROPERTY_ID)%3u, 0x01, sizeof(%s)",
                      expected[i].first, name.c_str());
        EXPECT_NE(run.source.find(row), std::string::npos) << row;
    }
    // Numbering starts at 0, so o0p21 is the last array.
    EXPECT_EQ(run.source.find("o0p22"), std::string::npos);
    // The closing brace straight after the row shows that object 0 is also the last object.
    EXPECT_NE(run.source.find("   {22, o0p}\n};\n"), std::string::npos);
}

} // namespace
} // namespace devtplc_test
