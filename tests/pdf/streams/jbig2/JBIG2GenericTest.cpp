// Generic regions and page composition against the test encoder's pictures and jbig2dec.
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

struct GenericCase {
    std::string name;
    int w, h, templ;
    bool tpgdon;
    bool mmr;
    int atx[4], aty[4];
};
void PrintTo(const GenericCase& c, std::ostream* os)
{
    *os << c.name;
}

class GenericRegion : public ::testing::TestWithParam<GenericCase> { };

// One immediate generic region covering the page: our page equals the encoded picture and
// jbig2dec's page bit for bit.
TEST_P(GenericRegion, PageEqualsPictureAndPeer)
{
    const GenericCase& c = GetParam();
    Bits pic = testPicture(c.w, c.h, static_cast<unsigned>(c.w * 7 + c.templ));
    std::string data = c.mmr ? mmrRegionData(pic, 0, 0, 0)
                             : genericRegionData(pic, 0, 0, 0, c.templ, c.tpgdon, c.atx, c.aty);
    std::string page =
        pageStream(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), segment(1, 38, data));
    std::string ours = blackRows(decodeOurs(page), c.w);
    EXPECT_EQ(ours, packRows(pic, false));
    Pbm peer = decodePeer(page);
    ASSERT_EQ(peer.w, c.w);
    ASSERT_EQ(peer.h, c.h);
    EXPECT_EQ(ours, clearPbmPadding(peer.rows, c.w));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, GenericRegion,
    ::testing::Values(
        GenericCase{"Template0", 61, 40, 0, false, false, {3, -3, 2, -2}, {-1, -1, -2, -2}},
        GenericCase{"Template0Tpgdon", 64, 48, 0, true, false, {3, -3, 2, -2}, {-1, -1, -2, -2}},
        GenericCase{"Template1Tpgdon", 33, 30, 1, true, false, {3, 0, 0, 0}, {-1, 0, 0, 0}},
        GenericCase{"Template2", 50, 21, 2, false, false, {2, 0, 0, 0}, {-1, 0, 0, 0}},
        GenericCase{"Template2Tpgdon", 50, 21, 2, true, false, {2, 0, 0, 0}, {-1, 0, 0, 0}},
        GenericCase{"Template3Tpgdon", 47, 25, 3, true, false, {2, 0, 0, 0}, {-1, 0, 0, 0}},
        GenericCase{"Template3", 47, 25, 3, false, false, {2, 0, 0, 0}, {-1, 0, 0, 0}},
        // Adaptive pixels outside the -8..8 window are read pixel by pixel.
        GenericCase{"AdaptiveFar", 70, 30, 0, false, false, {-9, 12, -30, 5}, {-1, -3, -2, 0 - 4}},
        GenericCase{"AdaptiveFarT1", 70, 30, 1, false, false, {-17, 0, 0, 0}, {-1, 0, 0, 0}},
        // Far adaptive pixels in this row and above, at both ends of the offset range.
        GenericCase{"AdaptiveThisRowFarLeft",
                    150,
                    20,
                    0,
                    false,
                    false,
                    {-100, -3, 2, -2},
                    {0, -1, -2, -2}},
        GenericCase{"AdaptiveOffsetRangeEnds",
                    150,
                    40,
                    0,
                    true,
                    false,
                    {3, 127, -128, 60},
                    {-1, -1, -30, -128}},
        GenericCase{"AdaptiveFarRightT2", 97, 12, 2, false, false, {90, 0, 0, 0}, {-2, 0, 0, 0}},
        GenericCase{"Mmr", 77, 50, 0, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
        GenericCase{"MmrWide", 300, 9, 0, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Regions drawn with each combination operator at offsets that are not byte aligned.
struct CombineCase {
    std::string name;
    int x, y, op, defPixel;
};
void PrintTo(const CombineCase& c, std::ostream* os)
{
    *os << c.name;
}

class Composition : public ::testing::TestWithParam<CombineCase> { };

TEST_P(Composition, TwoRegionsComposeLikePeer)
{
    const CombineCase& c = GetParam();
    Bits first = testPicture(40, 20, 1), second = testPicture(23, 17, 2);
    Bits expected(48, 30, c.defPixel);
    expected.combine(first, 3, 2, 0);
    expected.combine(second, c.x, c.y, c.op);
    std::string segs = segment(1, 38, genericRegionData(first, 3, 2, 0, 0, false)) +
                       segment(2, 38,
                               genericRegionData(second, static_cast<uint32_t>(c.x),
                                                 static_cast<uint32_t>(c.y), c.op, 1, false));
    std::string page = pageStream(48, 30, segs, c.defPixel);
    std::string ours = blackRows(decodeOurs(page), 48);
    EXPECT_EQ(ours, packRows(expected, false));
    if (c.x >= 0 && c.y >= 0) {
        // jbig2dec refuses regions at negative offsets.
        Pbm peer = decodePeer(page);
        ASSERT_EQ(peer.w, 48);
        EXPECT_EQ(ours, clearPbmPadding(peer.rows, 48));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operators, Composition,
    ::testing::Values(CombineCase{"Or", 13, 5, 0, 0}, CombineCase{"And", 9, 3, 1, 0},
                      CombineCase{"Xor", 30, 20, 2, 0}, CombineCase{"Xnor", 1, 1, 3, 0},
                      CombineCase{"Replace", 27, 0, 4, 0}, CombineCase{"OrOnBlack", 5, 7, 0, 1},
                      CombineCase{"ReplaceClippedRight", 40, 15, 4, 0}),
    [](const auto& info) { return info.param.name; });

} // namespace
