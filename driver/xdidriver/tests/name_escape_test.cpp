// The address reader under AddressSanitizer: a name whose last character is
// '%' ends there, and no field reads past the host's text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "BacGeneral.h"
#include "address_syntax.h"
#include "client_test_support.h"

namespace {

// The text in a heap block of exactly its size, so that a read past its end
// shows.
std::unique_ptr<char[]> exact(const std::string& text) {
    auto block = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(block.get(), text.c_str(), text.size() + 1);
    return block;
}

TEST(NameEscapes, APercentAtTheEndEndsTheName) {
    brxtest::WorkDir dir;
    CBacGeneral* client = CBacGeneral::GetInstance();
    xdi::PropertyAddress a;
    auto text = exact("M.Boiler%");
    EXPECT_EQ(xdi::ParsePropertyAddress(text.get(), *client, &a), xdi::SyntaxFault::kObjectType);
    EXPECT_EQ(a.device, xdi::kUnknownInstance);

    for (const char* address : {"M.Boiler.AI.Outside%", "M.B.AI.%", "1.AI.3.ON.%", "M.%", "%",
                                "1.AI.3.O%", "M.%%.AI.%.%"}) {
        xdi::PropertyAddress b;
        auto t = exact(address);
        xdi::ParsePropertyAddress(t.get(), *client, &b);
    }
    xdi::PropertyAddress c;
    auto named = exact("M.B.AI.Out%.Temp%");
    EXPECT_EQ(xdi::ParsePropertyAddress(named.get(), *client, &c), xdi::SyntaxFault::kNone);
    EXPECT_EQ(c.property, 85u);
    delete client;
}

} // namespace
