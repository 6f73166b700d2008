// Point-to-point frames on the octet level: CRC vectors, transparency, the
// frame reception machine with its bad frames and silences, and the trigger.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ptp_frame.h"

namespace {

using Outcome = ptp::FrameReceiver::Outcome;

// Bit-by-bit forms of the two CRCs, as a check on the table-free forms.
uint8_t header_crc_bitwise(uint8_t octet, uint8_t crc) {
    // The octet is folded in first, then eight shifts run from the lowest bit up. Each 1 shifted
    // out applies the polynomial 0x81.
    crc ^= octet;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) != 0 ? static_cast<uint8_t>((crc >> 1) ^ 0x81) : crc >> 1;
    return crc;
}
uint16_t data_crc_bitwise(uint8_t octet, uint16_t crc) {
    // The same scheme over 16 bits: 0x8408 is the CCITT polynomial x^16 + x^12 + x^5 + 1 with its
    // bits reversed, as lowest-bit-first shifting needs.
    crc ^= octet;
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
    return crc;
}

// Encodes into a buffer of the largest possible size and cuts it to the length returned. Refused
// data has length 0 and so gives an empty vector.
std::vector<uint8_t> encode(uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(ptp::kMaxEncoded);
    out.resize(
        ptp::encode_frame(type, data.data(), static_cast<uint16_t>(data.size()), out.data()));
    return out;
}

struct Fed {
    std::vector<Outcome> outcomes;
    ptp::RxFrame frame{};
};

// Feeds the octets to a new receiver without any silence between them and keeps each outcome other
// than kNone, in order. The frame holds whatever the last steps wrote to it.
Fed feed(const std::vector<uint8_t>& octets) {
    ptp::FrameReceiver receiver;
    Fed fed;
    for (uint8_t o : octets) {
        const Outcome r = receiver.step(COMM_READ_OK, o, fed.frame);
        if (r != Outcome::kNone)
            fed.outcomes.push_back(r);
    }
    return fed;
}

TEST(PtpCrc, MatchesHandComputedVectors) {
    // Annex G: the header of a token frame from 5 to 16 has CRC 0x8C.
    uint8_t h = 0xFF;
    for (uint8_t o : {0x00, 0x10, 0x05, 0x00, 0x00})
        h = ptp::header_crc(o, h);
    // The frame carries the complement of the running CRC: 0x73 here, sent as 0x8C.
    EXPECT_EQ(static_cast<uint8_t>(~h), 0x8C);
    // The CCITT check value of "123456789" in the reflected form.
    uint16_t d = 0xFFFF;
    for (char c : std::string("123456789"))
        d = ptp::data_crc(static_cast<uint8_t>(c), d);
    EXPECT_EQ(static_cast<uint16_t>(~d), 0x906E);
    for (int crc = 0; crc < 256; ++crc)
        for (int o = 0; o < 256; o += 17)
            ASSERT_EQ(ptp::header_crc(o, crc), header_crc_bitwise(o, crc));
    // The steps of 251 and 13 sample 262 starting values with 20 octets each, in place of some 16
    // million pairs.
    for (int crc = 0; crc < 65536; crc += 251)
        for (int o = 0; o < 256; o += 13)
            ASSERT_EQ(ptp::data_crc(o, crc), data_crc_bitwise(o, crc));
}

TEST(PtpFrame, EncodesHeaderCrcAndEscapes) {
    // Data-0 with three octets: header 02 00 03, CRC ~0x23 = 0xDC.
    const std::vector<uint8_t> f = encode(ptp::kData0, {0x10, 0x11, 0x13});
    // Six header octets and three escaped pairs make 12. The check also keeps the iterator ranges
    // below inside the vector.
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 6),
              (std::vector<uint8_t>{0x55, 0xFF, 0x02, 0x00, 0x03, 0xDC}));
    // Octets the line could take for control are sent as 0x10 and the octet with its top bit set,
    // so 0x13 becomes 10 93. The escape octet 0x10 itself needs the same.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 6, f.begin() + 12),
              (std::vector<uint8_t>{0x10, 0x90, 0x10, 0x91, 0x10, 0x93}));
    // The six are two preamble octets, the type, two length octets and the header CRC.
    EXPECT_EQ(encode(ptp::kHeartbeatXon, {}).size(), 6u) << "no data CRC without data";
    std::vector<uint8_t> tooLong(ptp::kMaxData + 1);
    EXPECT_TRUE(encode(ptp::kData0, tooLong).empty());
}

TEST(PtpFrame, RoundTripsEveryOctetValueAndIgnoresFlowOctets) {
    // Covering all 256 values includes those that must be escaped, so the decoder has to undo each
    // escape.
    std::vector<uint8_t> data(256);
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> f = encode(ptp::kData1, data);
    // XON and XOFF inside the frame are dropped by the receiver.
    f.insert(f.begin() + 4, ptp::kXon);
    // The first insertion falls between the two length octets and this one inside the data. Both
    // must be dropped before they are counted or added to a CRC, or the frame would not come out
    // as good.
    f.insert(f.begin() + 40, ptp::kXoff);
    const Fed fed = feed(f);
    ASSERT_EQ(fed.outcomes, std::vector<Outcome>{Outcome::kGood});
    EXPECT_EQ(fed.frame.type, ptp::kData1);
    ASSERT_EQ(fed.frame.length, 256u);
    EXPECT_EQ(std::vector<uint8_t>(fed.frame.data, fed.frame.data + 256), data);
}

TEST(PtpFrame, BadFramesAndHeaders) {
    struct Case {
        const char* what;
        std::vector<uint8_t> octets;
        std::vector<Outcome> outcomes;
    };
    std::vector<uint8_t> badHeader = encode(ptp::kData0, {1, 2, 3});
    // Index 5 is the header CRC. With it wrong the length cannot be relied on, so no frame is
    // reported.
    badHeader[5] ^= 0x01;
    std::vector<uint8_t> badData = encode(ptp::kData0, {1, 2, 3});
    // Data begins at index 6, so this turns the second data octet from 2 into 3. The header stays
    // good, which is why the outcome is kBad and not silence.
    badData[7] ^= 0x01;
    // A header announcing 502 octets, with a good header CRC.
    std::vector<uint8_t> tooLong = {0x55, 0xFF, ptp::kData0, 0x01, 0xF6};
    uint8_t h = 0xFF;
    for (uint8_t o : std::vector<uint8_t>{ptp::kData0, 0x01, 0xF6})
        h = ptp::header_crc(o, h);
    // No data follows, so the kBad outcome comes from the announced length alone: 0x01F6 is 502.
    tooLong.push_back(static_cast<uint8_t>(~h));
    std::vector<uint8_t> twoFrames = encode(ptp::kHeartbeatXoff, {});
    const std::vector<uint8_t> second = encode(ptp::kTestRequest, {9});
    // The frames touch without a gap, so the receiver must look for a new preamble right after the
    // last octet of the first frame.
    twoFrames.insert(twoFrames.end(), second.begin(), second.end());
    // In the last case 0x55 is not directly followed by 0xFF, so the octets after it start no
    // frame.
    const Case cases[] = {
        {"bad header CRC is dropped silently", badHeader, {}},
        {"bad data CRC", badData, {Outcome::kBad}},
        {"length above 501", tooLong, {Outcome::kBad}},
        {"noise then two frames", twoFrames, {Outcome::kGood, Outcome::kGood}},
        {"preamble interrupted", {0x55, 0x01, 0xFF, 0x00, 0x00, 0x00}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feed(c.octets).outcomes, c.outcomes) << c.what;
}

// A pause inside the data: 1.5 s is waited out, 2 s abandons the frame.
TEST(PtpFrame, SilenceInsideDataAbandonsAfterTwoSeconds) {
    const std::vector<uint8_t> f = encode(ptp::kData0, {1, 2, 3});
    for (uint32_t pauseMs : {1500u, 2050u}) {
        ptp::FrameReceiver receiver;
        ptp::RxFrame frame{};
        std::vector<Outcome> outcomes;
        auto step = [&](uint32_t result, uint8_t octet) {
            const Outcome r = receiver.step(result, octet, frame);
            if (r != Outcome::kNone)
                outcomes.push_back(r);
        };
        // Six header octets and the first data octet, so the pause falls inside the data.
        for (size_t i = 0; i < 7; ++i)
            step(COMM_READ_OK, f[i]);
        // No real time passes: the receiver counts each quiet read as kReadStepMs of silence.
        for (uint32_t t = 0; t < pauseMs; t += ptp::kReadStepMs)
            step(COMM_READ_NOTHING, 0);
        // The rest is sent in both cases. After an abandoned frame these octets hold no preamble
        // and must not add a second outcome.
        for (size_t i = 7; i < f.size(); ++i)
            step(COMM_READ_OK, f[i]);
        if (pauseMs < ptp::kFrameAbortMs)
            EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::kGood});
        else
            EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::kBad});
    }
}

TEST(PtpFrame, ReadFailureInsideDataIsLineErrorAndBadFrame) {
    const std::vector<uint8_t> f = encode(ptp::kData0, {1, 2, 3});
    ptp::FrameReceiver receiver;
    ptp::RxFrame frame{};
    for (size_t i = 0; i < 7; ++i)
        receiver.step(COMM_READ_OK, f[i], frame);
    // A single step reports both facts, the failed line and the frame lost with it.
    EXPECT_EQ(receiver.step(COMM_READ_FAILED, 0, frame), Outcome::kLineErrorBad);
    // The first failure already ended the frame, so the second one reports the line alone.
    EXPECT_EQ(receiver.step(COMM_READ_FAILED, 0, frame), Outcome::kLineError);
}

TEST(PtpTrigger, MatchesOnceWithoutResynchronising) {
    auto run = [](const std::string& text) {
        ptp::TriggerMatcher m;
        int seen = 0;
        for (char c : text)
            seen += m.step(COMM_READ_OK, static_cast<uint8_t>(c)) ? 1 : 0;
        return seen;
    };
    EXPECT_EQ(run("BACnet\r"), 1);
    // The second B fails at the place of the A and is not tried again as a new beginning, so the
    // full word that follows is missed.
    EXPECT_EQ(run("BBACnet\r"), 0) << "the doubled first octet breaks the match";
    EXPECT_EQ(run("BACnet\rBACnet\r"), 1) << "parked until reset";
    ptp::TriggerMatcher m;
    for (char c : std::string("BAC"))
        m.step(COMM_READ_OK, static_cast<uint8_t>(c));
    // Quiet reads occur between slowly typed octets, so they must not count as a mismatch.
    m.step(COMM_READ_NOTHING, 0);
    bool seen = false;
    // Each step overwrites seen, so what is checked is the result of the final carriage return.
    for (char c : std::string("net\r"))
        seen = m.step(COMM_READ_OK, static_cast<uint8_t>(c));
    EXPECT_TRUE(seen) << "a quiet read keeps the position";
}

} // namespace
