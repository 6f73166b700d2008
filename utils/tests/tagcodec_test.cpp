// The tag codec: tables of values and their exact octets in both directions,
// the minimal-length rules, every truncated input and every refused form with
// the reader left unchanged.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util_tagcodec.h"

namespace {

using Octets = std::vector<uint8_t>;

// A writer into a vector that refuses octets beyond its capacity.
struct VecWriter {
    // The codec passes back only this member's address, and write() casts it to the whole
    // VecWriter. That works while base is the first member, which the static_assert below guards.
    IO_WRITER base{&VecWriter::write};
    Octets out;
    size_t capacity = SIZE_MAX;
    size_t calls = 0;

    static BOOLEAN write(IO_WRITER* w, const uint8_t* octets, uint32_t count) {
        auto* self = reinterpret_cast<VecWriter*>(w);
        // Counts refused calls as well, so 0 means that the codec did not call the writer at all.
        ++self->calls;
        // A write that does not fit is refused as a whole, and the vector keeps what it had.
        if (self->out.size() + count > self->capacity)
            return FALSE;
        self->out.insert(self->out.end(), octets, octets + count);
        return TRUE;
    }
    IO_WRITER* w() { return &base; }
};
static_assert(offsetof(VecWriter, base) == 0);

std::string hex(const Octets& o) {
    std::string s;
    char b[4];
    for (uint8_t v : o) {
        // Two digits, a space and the terminator fill the four characters. Each octet leaves a
        // space behind it, so the expected texts end in a space too.
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

IO_READER reader_of(const Octets& o) {
    // The reader points into the vector, so the vector has to outlive it and must not change
    // meanwhile.
    return IO_READER{o.data(), static_cast<uint32_t>(o.size())};
}

// Every proper prefix of the octets fails with the cursor unchanged.
template <typename Get> void every_prefix_fails(const Octets& octets, Get get) {
    // Runs from 0 octets up to all but the last. The octets must hold exactly one item, since with
    // anything behind it a prefix could be complete and succeed.
    for (size_t n = 0; n < octets.size(); ++n) {
        IO_READER r{octets.data(), static_cast<uint32_t>(n)};
        const IO_READER before = r;
        EXPECT_FALSE(get(&r)) << "prefix of " << n << " octets of " << hex(octets);
        EXPECT_EQ(r.next, before.next) << "prefix of " << n;
        EXPECT_EQ(r.avail, before.avail) << "prefix of " << n;
    }
}

struct TagCase {
    uint16_t tag;
    uint32_t length;
    Octets octets;
    uint16_t read_tag; // the tag word IoGetTag gives back
};

// A tag word is the tag number times 16 plus a low half: 8 for a context tag, 0xE for opening, 0xF
// for closing. The octet puts a length up to 4 into its low three bits: 0x38 with length 4 gives
// 0x3C. A low 5 means the length follows, and a high half of 0xF means the number follows: 0x140
// is number 20, so with length 300 it becomes F5, 14, FE and 01 2C.
const TagCase kTags[] = {
    {0x00, 0, {0x00}, 0x00},                       // application NULL
    {0x10, 0, {0x10}, 0x10},                       // BOOLEAN false
    {0x11, 0, {0x11}, 0x11},                       // BOOLEAN true
    {0x38, 4, {0x3C}, 0x38},                       // context 3, length 4
    {0x28, 0, {0x28}, 0x28},                       // context 2, length 0
    {0x3E, 0, {0x3E}, 0x3E},                       // opening 3
    {0x3F, 0, {0x3F}, 0x3F},                       // closing 3
    {0x0E, 0, {0x0E}, 0x0E},                       // opening 0
    {0x60, 4, {0x64}, 0x60},                       // largest length in the tag octet
    {0x60, 5, {0x65, 0x05}, 0x60},                 // smallest extended length
    {0x60, 253, {0x65, 0xFD}, 0x60},               // largest one-octet length
    {0x60, 254, {0x65, 0xFE, 0x00, 0xFE}, 0x60},   // smallest two-octet length
    {0x60, 65535, {0x65, 0xFE, 0xFF, 0xFF}, 0x60}, // largest two-octet length
    {0x60, 65536, {0x65, 0xFF, 0x00, 0x01, 0x00, 0x00}, 0x60},
    {0x60, 0xFFFFFFFF, {0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x60},
    {0x140, 300, {0xF5, 0x14, 0xFE, 0x01, 0x2C}, 0x140}, // tag 20, length 300
    {0xE8, 1, {0xE9}, 0xE8},                             // context 14: last in the tag octet
    {0xF8, 1, {0xF9, 0x0F}, 0xF8},                       // context 15: extended number
    {0xFE8, 2, {0xFA, 0xFE}, 0xFE8},                     // context 254: the largest number
    {0xFEE, 0, {0xFE, 0xFE}, 0xFEE},                     // opening 254
    {0xFEF, 0, {0xFF, 0xFE}, 0xFEF},                     // closing 254
};

TEST(TagCodecPut, WritesEveryTagForm) {
    for (const TagCase& c : kTags) {
        VecWriter w;
        ASSERT_TRUE(IoPutTag(w.w(), c.tag, c.length)) << std::hex << c.tag;
        EXPECT_EQ(hex(w.out), hex(c.octets)) << std::hex << c.tag << " " << std::dec << c.length;
    }
}

TEST(TagCodecPut, WritesOctetByOctetAndStopsAtTheFirstRefusal) {
    VecWriter w;
    ASSERT_TRUE(IoPutTag(w.w(), 0x140, 300));
    // One call for each of F5, 14, FE, 01 and 2C.
    EXPECT_EQ(w.calls, 5u);
    VecWriter small;
    small.capacity = 2;
    // The third octet is refused. After a failure the output may thus hold part of a tag, and the
    // caller has to discard it.
    EXPECT_FALSE(IoPutTag(small.w(), 0x140, 300));
    EXPECT_EQ(hex(small.out), "F5 14 "); // what was written stays written
}

TEST(TagCodecPut, RefusesTagNumber255) {
    VecWriter w;
    // 0xFF0 divided by 16 is 255. It is refused before the writer is called, so nothing is left
    // half written.
    EXPECT_FALSE(IoPutTag(w.w(), 0xFF0, 1));
    EXPECT_FALSE(IoPutTag(w.w(), 0xFF8, 0));
    EXPECT_TRUE(w.out.empty());
    EXPECT_EQ(w.calls, 0u);
}

TEST(TagCodecGet, ReadsEveryTagForm) {
    for (const TagCase& c : kTags) {
        Octets in = c.octets;
        in.push_back(0xAA); // the next octet stays next
        IO_READER r = reader_of(in);
        uint16_t tag = 0xBEEF;
        uint32_t length = 0xDEAD;
        ASSERT_TRUE(IoGetTag(&r, &tag, &length)) << hex(in);
        EXPECT_EQ(tag, c.read_tag) << hex(in);
        EXPECT_EQ(length, c.length) << hex(in);
        // Just the tag was taken. The content need not be there: a length of 65536 is read
        // although a single octet follows, so the caller has to compare the length with avail.
        EXPECT_EQ(r.avail, 1u) << hex(in);
        EXPECT_EQ(*r.next, 0xAA);
        // Uses the octets without the one added above, because with that one the longest prefix
        // would be a complete tag.
        every_prefix_fails(c.octets, [](IO_READER* pr) {
            uint16_t t;
            uint32_t l;
            return IoGetTag(pr, &t, &l);
        });
    }
}

TEST(TagCodecGet, SpecifiedExamples) {
    struct {
        Octets in;
        uint16_t tag;
        uint32_t length;
        uint32_t left;
    } cases[] = {
        {{0x3E}, 0x3E, 0, 0},
        {{0x11}, 0x11, 0, 0},
        {{0x21, 0x05}, 0x20, 1, 1},
    };
    for (auto& c : cases) {
        // In 0x21 the high half is tag 2 and the low half length 1, so the tag word is 0x20 and
        // the content octet is left over.
        IO_READER r = reader_of(c.in);
        uint16_t tag;
        uint32_t length;
        ASSERT_TRUE(IoGetTag(&r, &tag, &length));
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(r.avail, c.left);
    }
    Octets in{0x21, 0x05};
    IO_READER r = reader_of(in);
    uint16_t tag;
    uint32_t length;
    ASSERT_TRUE(IoGetTag(&r, &tag, &length));
    // After the tag the reader stands on the first content octet.
    EXPECT_EQ(*r.next, 0x05);
}

TEST(TagCodecGet, AcceptsNonMinimalForms) {
    struct {
        Octets in;
        uint16_t tag;
        uint32_t length;
    } cases[] = {
        {{0x65, 0x03}, 0x60, 3},                         // extended length below 5
        {{0x65, 0x00}, 0x60, 0},                         // extended length 0
        {{0x65, 0xFE, 0x00, 0x05}, 0x60, 5},             // two octets below 254
        {{0x65, 0xFE, 0x00, 0xFD}, 0x60, 253},           // two octets below 254
        {{0x65, 0xFF, 0x00, 0x00, 0x00, 0x07}, 0x60, 7}, // four octets below 65536
        {{0xF9, 0x02}, 0x28, 1},                         // extended number below 15
    };
    // Reading is wider than writing: F9 02 gives number 2 as a context tag, 0x28, which IoPutTag
    // would write in one octet. Such input does not come back octet for octet when it is written
    // again.
    for (auto& c : cases) {
        IO_READER r = reader_of(c.in);
        uint16_t tag;
        uint32_t length;
        ASSERT_TRUE(IoGetTag(&r, &tag, &length)) << hex(c.in);
        EXPECT_EQ(tag, c.tag) << hex(c.in);
        EXPECT_EQ(length, c.length) << hex(c.in);
        EXPECT_EQ(r.avail, 0u);
    }
}

TEST(TagCodecGet, RefusedFormsLeaveTheCursor) {
    const Octets cases[] = {
        {0xF5, 0xFF}, // tag number 255
        {0xFF, 0xFF}, // closing tag 255
        {0x26},       // application tag with L/V/T 6
        {0x27},       // application tag with L/V/T 7
        {},           // nothing at all
    };
    for (const Octets& in : cases) {
        IO_READER r = reader_of(in);
        const IO_READER before = r;
        // Values that no case could yield, so the checks below show that a refusal writes neither
        // output.
        uint16_t tag = 0x1234;
        uint32_t length = 99;
        EXPECT_FALSE(IoGetTag(&r, &tag, &length)) << hex(in);
        EXPECT_EQ(r.next, before.next);
        EXPECT_EQ(r.avail, before.avail);
        EXPECT_EQ(tag, 0x1234);
        EXPECT_EQ(length, 99u);
    }
}

// ---- integers ----

struct IntCase {
    // Width in octets of the integer that the caller's pointer names.
    uint32_t n;
    uint64_t value; // the n low octets are the integer, little-endian
    bool is_signed;
    uint16_t tag;
    Octets octets;
};

// Unsigned content drops leading zero octets but keeps one for the value 0. Signed content drops a
// leading octet only if the next one still shows the same sign: 128 is 00 80 because 80 alone is
// -128, and -129 is FF 7F because 7F alone is 127. From five octets on the length moves into an
// octet of its own, as in 25 05.
const IntCase kInts[] = {
    // unsigned, every width
    {1, 0, false, 0x20, {0x21, 0x00}},
    {1, 200, false, 0x20, {0x21, 0xC8}},
    {2, 255, false, 0x20, {0x21, 0xFF}},
    {2, 256, false, 0x20, {0x22, 0x01, 0x00}},
    {2, 65535, false, 0x20, {0x22, 0xFF, 0xFF}},
    {4, 0, false, 0x20, {0x21, 0x00}},
    {4, 255, false, 0x20, {0x21, 0xFF}},
    {4, 65536, false, 0x20, {0x23, 0x01, 0x00, 0x00}},
    {4, 0xFFFFFF, false, 0x20, {0x23, 0xFF, 0xFF, 0xFF}},
    {4, 0x1000000, false, 0x20, {0x24, 0x01, 0x00, 0x00, 0x00}},
    {4, 0xFFFFFFFF, false, 0x20, {0x24, 0xFF, 0xFF, 0xFF, 0xFF}},
    {8, 0x100000000ull, false, 0x20, {0x25, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {8, UINT64_MAX, false, 0x20, {0x25, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    // enumerated and a context tag take the same content
    {4, 5, false, 0x90, {0x91, 0x05}},
    {4, 5, false, 0x18, {0x19, 0x05}},
    {4, 0x1234, false, 0xF8, {0xFA, 0x0F, 0x12, 0x34}},
    // signed, every width
    {1, 0x00, true, 0x30, {0x31, 0x00}},
    {1, 0xC8, true, 0x30, {0x31, 0xC8}}, // -56
    {1, 0x7F, true, 0x30, {0x31, 0x7F}},
    {2, 0xFFFF, true, 0x30, {0x31, 0xFF}},       // -1
    {2, 0x0080, true, 0x30, {0x32, 0x00, 0x80}}, // 128
    {2, 0xFF80, true, 0x30, {0x31, 0x80}},       // -128
    {2, 0xFF7F, true, 0x30, {0x32, 0xFF, 0x7F}}, // -129
    {2, 0x7FFF, true, 0x30, {0x32, 0x7F, 0xFF}},
    {2, 0x8000, true, 0x30, {0x32, 0x80, 0x00}},
    {4, 0, true, 0x30, {0x31, 0x00}},
    {4, 1, true, 0x30, {0x31, 0x01}},
    {4, 0xFFFFFFFF, true, 0x30, {0x31, 0xFF}}, // -1
    {4, 127, true, 0x30, {0x31, 0x7F}},
    {4, 128, true, 0x30, {0x32, 0x00, 0x80}},
    {4, 0xFFFFFF80, true, 0x30, {0x31, 0x80}},
    {4, 0xFFFFFF7F, true, 0x30, {0x32, 0xFF, 0x7F}},
    {4, 32768, true, 0x30, {0x33, 0x00, 0x80, 0x00}},
    {4, 0xFFFF7FFF, true, 0x30, {0x33, 0xFF, 0x7F, 0xFF}}, // -32769
    {4, 0x800000, true, 0x30, {0x34, 0x00, 0x80, 0x00, 0x00}},
    {4, 0x7FFFFFFF, true, 0x30, {0x34, 0x7F, 0xFF, 0xFF, 0xFF}},
    {4, 0x80000000, true, 0x30, {0x34, 0x80, 0x00, 0x00, 0x00}},
    {8,
     0x8000000000000000ull,
     true,
     0x30,
     {0x35, 0x08, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {8, 0xFFFFFFFF7FFFFFFFull, true, 0x30, {0x35, 0x05, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
    {8, 0x80000000ull, true, 0x30, {0x35, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}},
};

TEST(TagCodecInteger, WritesTheMinimalContent) {
    for (const IntCase& c : kInts) {
        VecWriter w;
        // Passes the address of a 64-bit value with a width of n, so the codec sees its n low
        // octets on a little-endian machine.
        ASSERT_TRUE(IoPutAnyInteger(w.w(), c.n, &c.value, c.tag, c.is_signed));
        EXPECT_EQ(hex(w.out), hex(c.octets))
            << "n=" << c.n << " value=" << std::hex << c.value << " signed=" << c.is_signed;
    }
}

TEST(TagCodecInteger, ReadsBackEveryValueAndEveryPrefixFails) {
    for (const IntCase& c : kInts) {
        IO_READER r = reader_of(c.octets);
        // A fixed pattern that shows whether octets beyond the width were written.
        uint64_t value = 0x5A5A5A5A5A5A5A5Aull;
        ASSERT_TRUE(IoGetAnyInteger(&r, c.n, &value, c.tag, c.is_signed)) << hex(c.octets);
        uint64_t expected = c.value;
        // Width 8 is left out because shifting a 64-bit number by 64 is undefined. For width 2 and
        // value 256 the mask is 0xFFFF, and 0x5A5A5A5A5A5A0100 is expected.
        if (c.n < 8) // the octets above n are untouched
            expected = (0x5A5A5A5A5A5A5A5Aull & ~((uint64_t{1} << (8 * c.n)) - 1)) |
                       (c.value & ((uint64_t{1} << (8 * c.n)) - 1));
        EXPECT_EQ(value, expected) << hex(c.octets);
        EXPECT_EQ(r.avail, 0u);
        // The prefixes also cut inside the content. When the tag is complete but the content is
        // not, the reader has to go back to the start of the tag.
        every_prefix_fails(c.octets, [&](IO_READER* pr) {
            uint64_t v = 0;
            return IoGetAnyInteger(pr, c.n, &v, c.tag, c.is_signed);
        });
    }
}

TEST(TagCodecInteger, ExtendsToTheDestinationWidth) {
    Octets ff{0x31, 0xFF};
    IO_READER r = reader_of(ff);
    int32_t s = 0;
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &s, 0x30, TRUE));
    // The single octet FF is filled up with its sign to FFFFFFFF. The unsigned read below fills up
    // with zeros and gives 255.
    EXPECT_EQ(s, -1);
    Octets uff{0x21, 0xFF};
    r = reader_of(uff);
    uint32_t u = 0;
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &u, 0x20, FALSE));
    EXPECT_EQ(u, 255u);
    // The same content read unsigned and signed.
    Octets ctx{0x19, 0xFF};
    r = reader_of(ctx);
    // A context tag does not tell the type of its content, so the is_signed argument alone decides
    // how FF is read.
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &u, 0x18, FALSE));
    EXPECT_EQ(u, 255u);
    r = reader_of(ctx);
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &s, 0x18, TRUE));
    EXPECT_EQ(s, -1);
    // Non-minimal content that fits is taken.
    Octets padded{0x22, 0x00, 0x05};
    r = reader_of(padded);
    uint16_t u16 = 0;
    ASSERT_TRUE(IoGetAnyInteger(&r, 2, &u16, 0x20, FALSE));
    EXPECT_EQ(u16, 5);
    int64_t s64 = 0;
    Octets neg{0x32, 0xFF, 0x7F};
    r = reader_of(neg);
    ASSERT_TRUE(IoGetAnyInteger(&r, 8, &s64, 0x30, TRUE));
    // FF 7F is -129 in 16 bits, and the sign fills the six octets above it.
    EXPECT_EQ(s64, -129);
}

TEST(TagCodecInteger, RefusalsLeaveTheCursorAndTheValue) {
    struct {
        Octets in;
        uint32_t n;
        uint16_t tag;
    } cases[] = {
        {{0x22, 0x01, 0x00}, 1, 0x20},          // longer than the destination
        {{0x25, 0x05, 1, 2, 3, 4, 5}, 4, 0x20}, // longer than the destination
        {{0x21, 0x05}, 4, 0x30},                // another tag
        {{0x21, 0x05}, 4, 0x28},                // application for context
        {{0x20}, 4, 0x20},                      // no content
        {{0x3E}, 4, 0x38},                      // an opening tag
        {{0x11}, 4, 0x10},                      // a boolean has no content
        {{0x21, 0x05}, 0, 0x20},                // no destination octets
    };
    for (auto& c : cases) {
        IO_READER r = reader_of(c.in);
        const IO_READER before = r;
        uint64_t value = 0x1111111111111111ull;
        EXPECT_FALSE(IoGetAnyInteger(&r, c.n, &value, c.tag, FALSE)) << hex(c.in);
        // Uses the same reader again, so this call tests the same input only because the one
        // before left the cursor in place.
        EXPECT_FALSE(IoGetAnyInteger(&r, c.n, &value, c.tag, TRUE)) << hex(c.in);
        EXPECT_EQ(r.next, before.next);
        EXPECT_EQ(r.avail, before.avail);
        EXPECT_EQ(value, 0x1111111111111111ull);
    }
}

TEST(TagCodecInteger, ZeroWidthIsRefused) {
    VecWriter w;
    uint32_t v = 0;
    // Refused before the tag is written, since an integer needs at least one content octet.
    EXPECT_FALSE(IoPutAnyInteger(w.w(), 0, &v, 0x20, FALSE));
    EXPECT_TRUE(w.out.empty());
}

// ---- booleans ----

TEST(TagCodecBoolean, ReadsTheTwoValuesOnly) {
    struct {
        Octets in;
        bool ok;
        uint8_t value;
    } cases[] = {
        {{0x10}, true, 0},        {{0x11}, true, 1}, {{0x12}, false, 0},
        {{0x19, 0x01}, false, 0}, // context 1 with a value octet is not an application BOOLEAN
        {{0x21, 0x01}, false, 0}, {{}, false, 0},
    };
    // The value stands in the low bits of the tag octet itself: 0x10 is false and 0x11 is true,
    // while 0x12 would be the value 2 and is refused.
    for (auto& c : cases) {
        IO_READER r = reader_of(c.in);
        const IO_READER before = r;
        // Neither 0 nor 1, so an untouched output can be told from a read one.
        uint8_t v = 0x77;
        EXPECT_EQ(IoGetBoolean(&r, &v), c.ok ? TRUE : FALSE) << hex(c.in);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(r.avail, 0u);
        } else {
            EXPECT_EQ(v, 0x77);
            EXPECT_EQ(r.next, before.next);
            EXPECT_EQ(r.avail, before.avail);
        }
    }
}

TEST(TagCodecBoolean, WrittenWithTheValueInTheTagWord) {
    VecWriter w;
    // The value is part of the tag word and the length is 0, so one octet comes out without any
    // content behind it.
    ASSERT_TRUE(IoPutTag(w.w(), 0x10 | 1, 0));
    ASSERT_TRUE(IoPutTag(w.w(), 0x10 | 0, 0));
    EXPECT_EQ(hex(w.out), "11 10 ");
}

// ---- strings ----

TEST(TagCodecStrings, AsciiRoundTrip) {
    struct {
        std::string text;
        Octets octets;
    } cases[] = {
        {"", {0x71, 0x00}},
        {"abc", {0x74, 0x00, 'a', 'b', 'c'}},
        {"abcd", {0x75, 0x05, 0x00, 'a', 'b', 'c', 'd'}},
    };
    for (auto& c : cases) {
        VecWriter w;
        // The length written counts the character-set octet as well: "abc" makes 4 and fits into
        // 0x74, while "abcd" makes 5 and needs the form 75 05.
        ASSERT_TRUE(IoPutAsciiStr(w.w(), static_cast<uint32_t>(c.text.size()), c.text.data()));
        EXPECT_EQ(hex(w.out), hex(c.octets));
        IO_READER r = reader_of(c.octets);
        uint32_t len = 99;
        const char* chars = nullptr;
        ASSERT_TRUE(IoGetAsciiStr(&r, &len, &chars));
        // The length given back leaves out the character-set octet. There is no terminator, so the
        // text has to be taken with its length.
        EXPECT_EQ(std::string(chars, len), c.text);
        // The pointer leads into the input itself, to its last len octets. It is valid as long as
        // those octets are.
        EXPECT_EQ(chars, reinterpret_cast<const char*>(c.octets.data()) + c.octets.size() - len);
        EXPECT_EQ(r.avail, 0u);
        every_prefix_fails(c.octets, [](IO_READER* pr) {
            uint32_t l;
            const char* p;
            return IoGetAsciiStr(pr, &l, &p);
        });
    }
    VecWriter w;
    // One more for the character-set octet would wrap the length to 0. The call has to fail before
    // it reads the text, which is far shorter than the count.
    EXPECT_FALSE(IoPutAsciiStr(w.w(), 0xFFFFFFFF, "x"));
    EXPECT_TRUE(w.out.empty());
}

TEST(TagCodecStrings, LongAsciiTakesAnExtendedLength) {
    std::string text(300, 'x');
    VecWriter w;
    ASSERT_TRUE(IoPutAsciiStr(w.w(), 300, text.data()));
    // 300 characters and the character-set octet make 301, which is 0x012D. The tag then takes the
    // four octets 75 FE 01 2D.
    ASSERT_EQ(w.out.size(), 4u + 1 + 300);
    EXPECT_EQ(hex(Octets(w.out.begin(), w.out.begin() + 5)), "75 FE 01 2D 00 ");
}

TEST(TagCodecStrings, AsciiRefusals) {
    const Octets cases[] = {
        {0x74, 0x04, 'a', 'b', 'c'}, // character set 4
        {0x74, 0x01, 'a', 'b', 'c'}, // character set 1
        {0x70},                      // no character-set octet
        {0x64, 0x00, 'a', 'b', 'c'}, // an octet string
        {0x75, 0x09, 0x00, 'a'},     // longer than what is there
    };
    for (const Octets& in : cases) {
        // The last case names 9 octets of content where 2 are left, so the tag is readable and the
        // refusal comes from the content check.
        IO_READER r = reader_of(in);
        const IO_READER before = r;
        uint32_t len = 7;
        const char* chars = nullptr;
        EXPECT_FALSE(IoGetAsciiStr(&r, &len, &chars)) << hex(in);
        EXPECT_EQ(r.next, before.next);
        EXPECT_EQ(r.avail, before.avail);
        // Both outputs keep their values, also in the cases where tag and length could be read.
        EXPECT_EQ(len, 7u);
        EXPECT_EQ(chars, nullptr);
    }
}

TEST(TagCodecStrings, OctetStringRoundTrip) {
    struct {
        Octets data;
        Octets octets;
    } cases[] = {
        {{}, {0x60}},
        {{1, 2, 3}, {0x63, 1, 2, 3}},
        {{1, 2, 3, 4, 5}, {0x65, 0x05, 1, 2, 3, 4, 5}},
    };
    for (auto& c : cases) {
        VecWriter w;
        // An empty vector may give a null pointer, which goes with a count of 0. The result is the
        // tag octet 0x60 alone, as no extra octet stands in front of the data.
        ASSERT_TRUE(IoPutOctetStr(w.w(), static_cast<uint32_t>(c.data.size()), c.data.data()));
        EXPECT_EQ(hex(w.out), hex(c.octets));
        IO_READER r = reader_of(c.octets);
        uint32_t len = 99;
        const uint8_t* p = nullptr;
        ASSERT_TRUE(IoGetOctetStr(&r, &len, &p));
        EXPECT_EQ(Octets(p, p + len), c.data);
        every_prefix_fails(c.octets, [](IO_READER* pr) {
            uint32_t l;
            const uint8_t* q;
            return IoGetOctetStr(pr, &l, &q);
        });
    }
    Octets wrong{0x74, 0x00, 'a', 'b', 'c'};
    IO_READER r = reader_of(wrong);
    uint32_t len;
    const uint8_t* p;
    EXPECT_FALSE(IoGetOctetStr(&r, &len, &p));
    // The tag was readable but belongs to another type, so the reader stays in front of it and the
    // caller can try another getter.
    EXPECT_EQ(r.avail, wrong.size());
}

TEST(TagCodecStrings, BitStringRoundTrip) {
    Octets bits{0xA0};
    VecWriter w;
    // One data octet with 3 unused bits, so the bits 10100 count. The octet with the unused bits
    // is part of the content, which makes the length 2 and the tag octet 0x82.
    ASSERT_TRUE(IoPutBitStr(w.w(), 1, 3, bits.data()));
    EXPECT_EQ(hex(w.out), "82 03 A0 ");
    IO_READER r = reader_of(w.out);
    uint32_t count = 0;
    uint8_t unused = 0;
    const uint8_t* p = nullptr;
    ASSERT_TRUE(IoGetBitStr(&r, &count, &unused, &p));
    // Counts the data octets without the one for the unused bits.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(unused, 3);
    EXPECT_EQ(p[0], 0xA0);
    every_prefix_fails(w.out, [](IO_READER* pr) {
        uint32_t c;
        const uint8_t* q;
        return IoGetBitStr(pr, &c, nullptr, &q);
    });
    // The unused-bits place is optional.
    r = reader_of(w.out);
    ASSERT_TRUE(IoGetBitStr(&r, &count, nullptr, &p));
    // An empty bit string still has its unused-bits octet.
    VecWriter e;
    // With a count of 0 there are no data to read, so the pointer may be null.
    ASSERT_TRUE(IoPutBitStr(e.w(), 0, 0, nullptr));
    EXPECT_EQ(hex(e.out), "81 00 ");
    Octets none{0x80};
    // Length 0 leaves no place for the unused-bits octet, so this is refused, unlike the empty
    // string 81 00 above.
    r = reader_of(none);
    EXPECT_FALSE(IoGetBitStr(&r, &count, &unused, &p));
    EXPECT_EQ(r.avail, 1u);
    VecWriter big;
    // One more for the unused-bits octet would wrap the count to 0.
    EXPECT_FALSE(IoPutBitStr(big.w(), 0xFFFFFFFF, 0, bits.data()));
    EXPECT_TRUE(big.out.empty());
}

TEST(TagCodecReason, TakesOneOctet) {
    Octets in{0x05, 0x06};
    IO_READER r = reader_of(in);
    uint8_t reason = 0;
    // The reason has no tag in front: the octet 05 is itself the value, and 06 stays next.
    ASSERT_TRUE(IoGetRejectOrAbortReason(&r, &reason));
    EXPECT_EQ(reason, 5);
    EXPECT_EQ(r.avail, 1u);
    // The pointer is good but avail is 0, and avail decides whether there is an octet to take.
    IO_READER empty{in.data(), 0};
    EXPECT_FALSE(IoGetRejectOrAbortReason(&empty, &reason));
    EXPECT_EQ(empty.next, in.data());
}

TEST(TagCodecSequence, ReadsAWrittenSequenceInOrder) {
    VecWriter w;
    uint32_t vendor = 0x1F4;
    uint32_t all = 0xFFFFFFFF;
    // Context 0 with value 500: 01 F4 is two octets long, so the tag octet is 08 + 2 = 0A.
    ASSERT_TRUE(IoPutAnyInteger(w.w(), 4, &vendor, 0x08, FALSE));
    ASSERT_TRUE(IoPutAnyInteger(w.w(), 4, &all, 0x18, FALSE));
    // Opening and closing tag 2 enclose the string. They are written with length 0, so they do not
    // tell how many octets lie between them.
    ASSERT_TRUE(IoPutTag(w.w(), 0x2E, 0));
    ASSERT_TRUE(IoPutAsciiStr(w.w(), 2, "hi"));
    ASSERT_TRUE(IoPutTag(w.w(), 0x2F, 0));
    EXPECT_EQ(hex(w.out), "0A 01 F4 1C FF FF FF FF 2E 73 00 68 69 2F ");
    IO_READER r = reader_of(w.out);
    uint32_t a = 0, b = 0, len = 0;
    uint16_t tag;
    const char* s;
    // The reads have to follow the order of the writes, because each typed getter refuses any tag
    // but the one it is given.
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &a, 0x08, FALSE));
    ASSERT_TRUE(IoGetAnyInteger(&r, 4, &b, 0x18, FALSE));
    ASSERT_TRUE(IoGetTag(&r, &tag, &len));
    EXPECT_EQ(tag, 0x2E);
    ASSERT_TRUE(IoGetAsciiStr(&r, &len, &s));
    EXPECT_EQ(std::string(s, len), "hi");
    ASSERT_TRUE(IoGetTag(&r, &tag, &len));
    EXPECT_EQ(tag, 0x2F);
    EXPECT_EQ(r.avail, 0u);
    EXPECT_EQ(a, 0x1F4u);
    EXPECT_EQ(b, 0xFFFFFFFFu);
}

} // namespace
