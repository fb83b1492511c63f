// Symbol dictionaries and text regions against the test encoder and jbig2dec.
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

std::vector<Bits> glyphs()
{
    std::vector<Bits> v;
    v.push_back(testPicture(5, 7, 11));
    v.push_back(testPicture(9, 7, 12));
    v.push_back(testPicture(3, 7, 13));
    v.push_back(testPicture(12, 10, 14));
    v.push_back(testPicture(6, 10, 15));
    return v;
}

struct TextCase {
    std::string name;
    int templ, refCorner, sOffset;
    bool inGlobals;
};
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}
class TextRegion : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextRegion, PageEqualsPlacedSymbolsAndPeer)
{
    const TextCase& c = GetParam();
    std::vector<Bits> syms = glyphs();
    std::vector<Instance> inst = {{0, 2, 12}, {3, 10, 14}, {1, 30, 20},
                                  {2, 0, 30}, {4, 40, 35}, {0, 50, 9}};
    Bits expected(64, 40);
    for (const Instance& in : inst) {
        const Bits& b = syms[static_cast<size_t>(in.sym)];
        // Top corners hang the symbol below T, bottom corners above it.
        expected.combine(b, in.s, (c.refCorner & 1) ? in.t : in.t - (b.h - 1), 0);
    }
    std::string dict = segment(1, 0, symbolDictData(syms, c.templ));
    std::string text =
        segment(2, 6, textRegionData(syms, inst, 64, 40, c.refCorner, c.sOffset), {1});
    std::string globals = c.inGlobals ? dict : "";
    std::string page = segment(0, 48, pageInfo(64, 40)) + (c.inGlobals ? "" : dict) + text;
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(page, globals), 64);
    EXPECT_EQ(ours, packRows(expected, false));
    EXPECT_EQ(errors.count(), 0u);
    Pbm peer = decodePeer(page, globals);
    ASSERT_EQ(peer.w, 64);
    EXPECT_EQ(ours, clearPbmPadding(peer.rows, 64));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TextRegion,
                         ::testing::Values(TextCase{"TopLeftT0", 0, 1, 0, false},
                                           TextCase{"BottomLeftT1", 1, 0, 0, false},
                                           TextCase{"TopLeftT2Globals", 2, 1, 0, true},
                                           TextCase{"BottomLeftT3SOffset", 3, 0, -1, true}),
                         [](const auto& info) { return info.param.name; });

TEST(TextRegion, SymbolNumberOutOfRangeIsReportedAndSkipped)
{
    std::vector<Bits> syms = glyphs();
    // 5 symbols give a 3-bit code: number 5 names no symbol.
    std::vector<Instance> inst = {{5, 2, 12}, {1, 30, 20}};
    Bits expected(64, 40);
    expected.combine(syms[1], 30, 20, 0);
    std::string page = segment(0, 48, pageInfo(64, 40)) + segment(1, 0, symbolDictData(syms, 0)) +
                       segment(2, 6, textRegionData(syms, inst, 64, 40, 1, 0), {1});
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 64), packRows(expected, false));
    EXPECT_EQ(errors.count("Invalid symbol number in JBIG2 text region"), 1u);
}

TEST(TextRegion, MissingReferredSegmentLeavesTheRegion)
{
    std::vector<Bits> syms = glyphs();
    std::string page = segment(0, 48, pageInfo(64, 40)) +
                       segment(2, 6, textRegionData(syms, {{0, 1, 1}}, 64, 40, 1, 0), {7});
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(page), std::string(8 * 40, '\xff'));
    EXPECT_EQ(errors.count("Invalid segment reference in JBIG2 text region"), 1u);
}

} // namespace

namespace {

// A dictionary announcing more symbols than a 24-bit symbol code holds is refused before its
// IAID statistics (2^(length + 1) contexts) are made.
TEST(SymbolDictionary, AnnouncedSymbolCountPastTheCodeLimitIsRefused)
{
    for (uint32_t numNew : {(1u << 24) + 1, 0xffffffffu}) {
        std::string d;
        put16(d, 0);
        d += atBytes(0, kDefaultAtx, kDefaultAty);
        put32(d, 0);
        put32(d, numNew);
        d += std::string(16, '\0');
        ErrorCapture errors;
        decodeOurs(segment(0, 48, pageInfo(8, 8)) + segment(1, 0, d));
        EXPECT_EQ(errors.count("Too many symbols in JBIG2 symbol dictionary"), 1u) << numNew;
    }
}

} // namespace
