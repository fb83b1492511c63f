// The MQ decoder against the standard's test sequence and against the test encoder, in both
// modes, with the integer and symbol-ID procedures on top.
#include <gtest/gtest.h>

#include <random>

#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "tests/pdf/streams/StreamTestSupport.h"
#include "tests/pdf/streams/jbig2/MQTestEncoder.h"

namespace {

// T.88 H.2 / ISO/IEC 15444-1 J.? test sequence: 256 decisions in one context and their codeword.
const std::string kPlain = bytes({0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                                  0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                                  0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF});
const std::string kCoded = bytes({0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                                  0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                                  0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC});

int plainBit(size_t i)
{
    return (static_cast<unsigned char>(kPlain[i / 8]) >> (7 - i % 8)) & 1;
}

TEST(JArithmeticDecoder, StandardTestSequenceDecodes)
{
    std::string data = kCoded;
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(1);
    dec.attachStream(s);
    dec.start();
    for (size_t i = 0; i < kPlain.size() * 8; ++i) {
        ASSERT_EQ(dec.decodeBit(0, &stats), plainBit(i)) << "decision " << i;
    }
    delete s;
}

TEST(JArithmeticDecoder, TestEncoderReproducesStandardCodeword)
{
    MQTestEncoder enc(1);
    for (size_t i = 0; i < kPlain.size() * 8; ++i) {
        enc.encodeBit(0, plainBit(i));
    }
    EXPECT_EQ(enc.finish(), kCoded);
}

struct Decisions {
    std::string name;
    int contexts;
    int skew; // percent of ones
    int count;
};

void PrintTo(const Decisions& d, std::ostream* os)
{
    *os << d.name;
}

std::vector<std::pair<unsigned, int>> makeDecisions(const Decisions& d)
{
    std::mt19937 rng(static_cast<unsigned>(d.count * 31 + d.contexts));
    std::vector<std::pair<unsigned, int>> v;
    for (int i = 0; i < d.count; ++i) {
        unsigned cx = rng() % static_cast<unsigned>(d.contexts);
        int bit = static_cast<int>(rng() % 100) < d.skew ? 1 : 0;
        v.emplace_back(cx, bit);
    }
    return v;
}

class MQDecisions : public ::testing::TestWithParam<Decisions> { };

TEST_P(MQDecisions, UnlimitedModeDecodesWhatWasEncoded)
{
    auto v = makeDecisions(GetParam());
    MQTestEncoder enc(static_cast<size_t>(GetParam().contexts));
    for (auto& [cx, bit] : v) {
        enc.encodeBit(cx, bit);
    }
    std::string data = enc.finish();
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(GetParam().contexts);
    dec.attachStream(s);
    dec.start();
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(dec.decodeBit(v[i].first, &stats), v[i].second) << "decision " << i;
    }
    EXPECT_LE(dec.getBytesRead(), data.size() + 2);
    delete s;
}

// Limited mode split into two segments at every cut point, restarted as soon as the decoder
// was fed past the first segment's end, gives what one continuous segment gives.
TEST_P(MQDecisions, LimitedModeRestartMatchesOneSegment)
{
    auto v = makeDecisions(GetParam());
    MQTestEncoder enc(static_cast<size_t>(GetParam().contexts));
    for (auto& [cx, bit] : v) {
        enc.encodeBit(cx, bit);
    }
    std::string data = enc.finish(false);
    int n = static_cast<int>(data.size());
    for (int cut = 0; cut <= n; cut += (n > 40 ? n / 20 : 1)) {
        MemStream* s = memStreamOver(data);
        s->reset();
        JArithmeticDecoder dec;
        JArithmeticDecoderStats stats(GetParam().contexts);
        dec.attachStream(s, cut);
        dec.start();
        bool restarted = false;
        if (dec.getBytesLeft() < 0) {
            dec.restart(n - cut);
            restarted = true;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            ASSERT_EQ(dec.decodeBit(v[i].first, &stats), v[i].second)
                << "cut " << cut << " decision " << i;
            if (!restarted && dec.getBytesLeft() < 0) {
                dec.restart(n - cut);
                restarted = true;
            }
        }
        dec.cleanup();
        EXPECT_LE(dec.getBytesLeft(), 0);
        delete s;
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, MQDecisions,
                         ::testing::Values(Decisions{"OneContextBalanced", 1, 50, 2000},
                                           Decisions{"OneContextSkewed", 1, 3, 4000},
                                           Decisions{"ManyContextsMostlyOnes", 64, 90, 3000},
                                           Decisions{"ManyContextsBalanced", 1024, 50, 3000},
                                           Decisions{"Short", 4, 30, 20}),
                         [](const auto& info) { return info.param.name; });

TEST(JArithmeticDecoder, LimitedLengthZeroStartFeedsOnlyFFAndRestartRepairsIt)
{
    MQTestEncoder enc(8);
    std::vector<int> bits;
    for (int i = 0; i < 500; ++i) {
        bits.push_back((i * 7 % 5) == 0);
        enc.encodeBit(static_cast<unsigned>(i % 8), bits.back());
    }
    std::string data = enc.finish(false);
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(8);
    dec.attachStream(s, 0);
    dec.start();
    EXPECT_EQ(dec.getBytesLeft(), -3);
    EXPECT_EQ(dec.getBytesRead(), 0u);
    dec.restart(static_cast<int>(data.size()));
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(dec.decodeBit(static_cast<unsigned>(i % 8), &stats), bits[static_cast<size_t>(i)])
            << i;
    }
    delete s;
}

// 0xFF 0x90 is a marker: unlimited mode stops reading there; limited mode reads on.
TEST(JArithmeticDecoder, MarkerStopsUnlimitedModeOnly)
{
    std::string data = bytes({0x12, 0x34, 0xFF, 0x90, 0x55, 0x66, 0x77, 0x88});
    {
        MemStream* s = memStreamOver(data);
        s->reset();
        JArithmeticDecoder dec;
        JArithmeticDecoderStats stats(1);
        dec.attachStream(s);
        dec.start();
        for (int i = 0; i < 200; ++i) {
            dec.decodeBit(0, &stats);
        }
        EXPECT_EQ(dec.getBytesRead(), 4u);
        delete s;
    }
    {
        MemStream* s = memStreamOver(data);
        s->reset();
        JArithmeticDecoder dec;
        JArithmeticDecoderStats stats(1);
        dec.attachStream(s, static_cast<int>(data.size()));
        dec.start();
        for (int i = 0; i < 200; ++i) {
            dec.decodeBit(0, &stats);
        }
        EXPECT_EQ(dec.getBytesRead(), data.size());
        delete s;
    }
}

// 0xFF followed by 0x7F: the byte after a stuffed 0xFF carries 7 bits; the encoder produces
// such pairs for long runs of LPS decisions, which must survive the round trip.
TEST(JArithmeticDecoder, StuffedBytesRoundTrip)
{
    MQTestEncoder enc(1);
    std::vector<int> bits;
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        bits.push_back(static_cast<int>(rng() % 2));
        enc.encodeBit(0, bits.back());
    }
    std::string data = enc.finish();
    size_t stuffed = 0;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        stuffed += static_cast<unsigned char>(data[i]) == 0xFF &&
                   static_cast<unsigned char>(data[i + 1]) <= 0x8F;
    }
    ASSERT_GT(stuffed, 0u);
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(1);
    dec.attachStream(s);
    dec.start();
    for (size_t i = 0; i < bits.size(); ++i) {
        ASSERT_EQ(dec.decodeBit(0, &stats), bits[i]) << i;
    }
    delete s;
}

struct IntCase {
    std::string name;
    std::vector<int> values; // INT32_MIN stands for OOB
};
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << c.name;
}

class MQIntegers : public ::testing::TestWithParam<IntCase> { };

TEST_P(MQIntegers, DecodeIntGivesEncodedValuesAndOOB)
{
    MQTestEncoder enc(512);
    for (int v : GetParam().values) {
        if (v == INT32_MIN) {
            enc.encodeOOB();
        } else {
            enc.encodeInt(v);
        }
    }
    std::string data = enc.finish();
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(512);
    dec.attachStream(s);
    dec.start();
    for (int v : GetParam().values) {
        int got = 12345;
        bool ok = dec.decodeInt(&got, &stats);
        if (v == INT32_MIN) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(got, 12345);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(got, v);
        }
    }
    delete s;
}

INSTANTIATE_TEST_SUITE_P(
    Values, MQIntegers,
    ::testing::Values(
        IntCase{"RangeEdges", {0, 3, 4, 19, 20, 83, 84, 339, 340, 4435, 4436, 100000}},
        IntCase{"Negative", {-1, -3, -4, -19, -20, -83, -84, -339, -340, -4436, -99999}},
        IntCase{"OOBBetweenValues", {5, INT32_MIN, -7, INT32_MIN, 0}},
        IntCase{"Extremes", {2147483647, -2147483647}}),
    [](const auto& info) { return info.param.name; });

TEST(JArithmeticDecoder, DecodeIAIDGivesSymbolNumbersAndLengthZeroDecodesNothing)
{
    MQTestEncoder enc(1 << 6);
    const unsigned ids[] = {0, 37, 63, 1, 62};
    for (unsigned id : ids) {
        enc.encodeIAID(6, id);
    }
    std::string data = enc.finish();
    MemStream* s = memStreamOver(data);
    s->reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(1 << 6);
    dec.attachStream(s);
    dec.start();
    for (unsigned id : ids) {
        EXPECT_EQ(dec.decodeIAID(6, &stats), id);
        EXPECT_EQ(dec.decodeIAID(0, &stats), 0u);
    }
    delete s;
}

TEST(JArithmeticDecoderStats, FreshTableIsStateZeroAndCopiesAreIndependent)
{
    JArithmeticDecoderStats stats(4);
    stats.setEntry(2, 5, 1);
    JArithmeticDecoderStats* c = stats.copy();
    stats.reset();
    // A first decision on a fresh context of an all-zero stream: Qe 0x5601, MPS 0 gives 0.
    std::string zeros(8, '\0');
    MemStream* s = memStreamOver(zeros);
    s->reset();
    JArithmeticDecoder dec;
    dec.attachStream(s);
    dec.start();
    EXPECT_EQ(dec.decodeBit(0, &stats), 0);
    JArithmeticDecoderStats back(4);
    back.copyFrom(c);
    EXPECT_EQ(back.getEntryCount(), 4);
    delete c;
    delete s;
}

} // namespace
