// The template compiler's golden output served end to end: a program built
// from it starts the server library with the real service, and a client on
// a second service reads its values back and sees the template's callback
// flags at work.
#include <gtest/gtest.h>

#include "device_client.h"

namespace {

using namespace systest;

// Each test starts its own Golden, reads and writes properties through its DeviceClient, and
// compares the replies with encoded BACnet values octet by octet. Whether a callback ran is judged
// from the lines that calls() counts in the client's log. That log grows during a test, so the
// expected counts depend on the requests made before them.
constexpr uint32_t kInstance = 1234;
constexpr uint32_t kAi = 1, kAo = 2;

class Golden {
public:
    // The server is started only once the client has started, because && stops at the first
    // failure.
    bool start() {
        return client.start() &&
               client.start_server(GOLDEN_DEVICE_SERVER, "Golden: PelorixServerInit status 0");
    }
    // Counts log lines for property 85 (present-value) alone, so reads of the priority array or
    // the object name never add to the result.
    size_t calls(const std::string& kind, uint32_t type, uint32_t instance) const {
        const std::string line = "Golden: " + kind + " callback " + std::to_string(type) + ":" +
                                 std::to_string(instance) + " property 85";
        const std::string log = client.log();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }

    DeviceClient client;
};

Bytes character_string(const std::string& text) {
    // 0x75 is a character string whose length follows in the next octet; that length includes the
    // 0x00 character set octet. "Plant controller" has 16 characters, giving 17. This form fits
    // texts of 4 to 252 bytes, as shorter ones carry their length in the tag itself.
    Bytes out{0x75, static_cast<uint8_t>(text.size() + 1), 0x00};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The priority array as the template gives it: 50.0 at priority 8.
Bytes template_priority_array() {
    Bytes out;
    for (int priority = 1; priority <= 16; ++priority) {
        // An empty slot is a NULL, the single octet 0x00.
        const Bytes element = priority == 8 ? real_value(50.0f) : Bytes{0x00};
        out.insert(out.end(), element.begin(), element.end());
    }
    return out;
}

TEST(GoldenTemplate, StartsAndServesItsValues) {
    RUN_INSIDE_NAMESPACE();
    Golden g;
    ASSERT_TRUE(g.start()) << g.client.logs();
    DeviceClient& c = g.client;
    auto name = c.read(kDevice, kInstance, kPropObjectName);
    ASSERT_TRUE(name) << c.logs();
    EXPECT_EQ(*name, character_string("Plant controller"));
    auto present = c.read(kAnalogOutput, kAo, kPropPresentValue);
    ASSERT_TRUE(present) << c.logs();
    // Slot 8 already holds 50.0, yet the present value reads 0.0 until a command arrives.
    EXPECT_EQ(*present, real_value(0.0f));
    auto count = c.read(kAnalogOutput, kAo, kPropPriorityArray, 0);
    ASSERT_TRUE(count);
    // Index 0 asks for the array's size: tag 0x21 is a one-octet unsigned, 0x10 is 16.
    EXPECT_EQ(*count, (Bytes{0x21, 0x10}));
    auto array = c.read(kAnalogOutput, kAo, kPropPriorityArray);
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, template_priority_array());
}

TEST(GoldenTemplate, ReadCallbackServesTheInputOnly) {
    RUN_INSIDE_NAMESPACE();
    Golden g;
    ASSERT_TRUE(g.start()) << g.client.logs();
    DeviceClient& c = g.client;
    auto input = c.read(kAnalogInput, kAi, kPropPresentValue);
    ASSERT_TRUE(input) << c.logs();
    EXPECT_EQ(*input, real_value(42.0f)) << "the callback's value";
    EXPECT_EQ(g.calls("read", kAnalogInput, kAi), 1u) << c.log();
    auto output = c.read(kAnalogOutput, kAo, kPropPresentValue);
    ASSERT_TRUE(output) << c.logs();
    EXPECT_NE(*output, real_value(42.0f));
    EXPECT_EQ(g.calls("read", kAnalogOutput, kAo), 0u) << c.log();
}

TEST(GoldenTemplate, WriteCallbackSeesCommandsOfTheOutput) {
    RUN_INSIDE_NAMESPACE();
    Golden g;
    ASSERT_TRUE(g.start()) << g.client.logs();
    DeviceClient& c = g.client;
    auto refused = c.write(kAnalogOutput, kAo, kPropPresentValue, real_value(13.0f), 8);
    ASSERT_TRUE(refused) << c.logs();
    EXPECT_EQ(refused->confirm().term_code, kError);
    EXPECT_EQ(refused->data, error_of(2, 37)) << "the callback's value-out-of-range";
    EXPECT_EQ(g.calls("write", kAnalogOutput, kAo), 1u) << c.log();
    EXPECT_EQ(c.read(kAnalogOutput, kAo, kPropPriorityArray, 8), real_value(50.0f))
        << "a refused command leaves the array";

    auto written = c.write(kAnalogOutput, kAo, kPropPresentValue, real_value(21.5f), 8);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->confirm().term_code, kAck);
    // The count includes the refused write.
    EXPECT_EQ(g.calls("write", kAnalogOutput, kAo), 2u);
    EXPECT_EQ(c.read(kAnalogOutput, kAo, kPropPresentValue), real_value(21.5f));
    EXPECT_EQ(c.read(kAnalogOutput, kAo, kPropPriorityArray, 8), real_value(21.5f));

    // NULL empties slot 8, the only one filled, so the present value falls back to the relinquish
    // default.
    written = c.write(kAnalogOutput, kAo, kPropPresentValue, {0x00}, 8);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->confirm().term_code, kAck);
    EXPECT_EQ(c.read(kAnalogOutput, kAo, kPropPresentValue),
              c.read(kAnalogOutput, kAo, kPropRelinquishDefault));
    // Two failed reads would also compare equal above; this pins the actual value.
    EXPECT_EQ(c.read(kAnalogOutput, kAo, kPropPresentValue), real_value(0.0f));
    EXPECT_EQ(g.calls("read", kAnalogOutput, kAo), 0u) << "outputs have no read callback";
}

} // namespace
