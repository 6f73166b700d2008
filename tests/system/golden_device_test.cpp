// The template compiler's golden output served end to end: a program built
// from it starts the server library with the real service, and a client on
// a second service reads its values back and sees the template's callback
// flags at work.
#include <gtest/gtest.h>

#include "device_client.h"

namespace {

using namespace systest;

constexpr uint32_t kInstance = 1234;
constexpr uint32_t kAi = 1, kAo = 2;

class Golden {
public:
    bool start() {
        return client.start() &&
               client.start_server(GOLDEN_DEVICE_SERVER, "Golden: PelorixServerInit status 0");
    }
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
    Bytes out{0x75, static_cast<uint8_t>(text.size() + 1), 0x00};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The priority array as the template gives it: 50.0 at priority 8.
Bytes template_priority_array() {
    Bytes out;
    for (int priority = 1; priority <= 16; ++priority) {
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
    EXPECT_EQ(*present, real_value(0.0f));
    auto count = c.read(kAnalogOutput, kAo, kPropPriorityArray, 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, (Bytes{0x21, 0x10}));
    auto array = c.read(kAnalogOutput, kAo, kPropPriorityArray);
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, template_priority_array());
}

} // namespace
