// SHA-256 against published test vectors, with inputs that end on each side
// of the block and padding boundaries, and secrets checked against the
// digests a setting keeps.
#include <string>

#include <gtest/gtest.h>

#include "plxtools.h"

namespace {

// Walks UTIL_SHA256_SIZE octets and writes the high half first, so 0xBA becomes "ba". The letters
// are lower case because the results are compared character for character with lower-case
// literals.
std::string hex(const uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < UTIL_SHA256_SIZE; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0x0F];
    }
    return out;
}

std::string sha256(const std::string& text) {
    uint8_t digest[UTIL_SHA256_SIZE];
    // The size goes along with the pointer, so a text may hold zero octets, and an empty text is
    // hashed as 0 octets.
    UtilSha256(text.data(), text.size(), digest);
    return hex(digest);
}

TEST(Digest, KnownVectors) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Reports the size instead of the text when a case fails, since the last text is a million
    // octets long.
    for (const Case& c : cases)
        EXPECT_EQ(sha256(c.text), c.digest) << c.text.size() << " octets";
}

// Lengths around 55, 56 and 64 octets put the length field in the first or
// a second padding block.
TEST(Digest, PaddingBoundaries) {
    struct Case {
        size_t length;
        const char* digest;
    };
    // Padding adds one marker octet and an 8-octet length. 55 + 1 + 8 = 64 just fills one block,
    // 56 needs a second, and 119 = 64 + 55 just fills two.
    const Case cases[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Digest, SecretsMatchOnlyTheirDigest) {
    // printf %s secret | sha256sum
    const char* digest = "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";
    EXPECT_TRUE(UtilSecretMatchesDigest("secret", 6, digest));
    // Hex digits of the kept digest are taken in either case.
    EXPECT_TRUE(UtilSecretMatchesDigest(
        "secret", 6, "2BB55716C50F5EA36B72593E691495A358154FF7F9628F40D2967FAF59F99F55"));
    EXPECT_FALSE(UtilSecretMatchesDigest("Secret", 6, digest));
    // The count bounds the secret, not the terminator: 5 hashes "secre".
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 5, digest));
    // A digest string has to be 64 hex digits, so the secret itself does not match. The next two
    // lines try 63 and 65 digits.
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 6, "secret"));
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 6, std::string(digest, 63).c_str()));
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 6, (std::string(digest) + "0").c_str()));
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 6, nullptr));
    std::string bad(digest);
    // The length stays 64, so this string has to fail on its content: 'g' is the first letter
    // after the hex digits.
    bad[10] = 'g';
    EXPECT_FALSE(UtilSecretMatchesDigest("secret", 6, bad.c_str()));
    // An empty secret is hashed like any other and matches the digest of no octets.
    EXPECT_TRUE(UtilSecretMatchesDigest(
        "", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

} // namespace
