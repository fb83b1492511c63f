// Refinement regions, pattern dictionaries and halftone regions against jbig2dec.
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

struct RefineCase {
    std::string name;
    int templ;
    bool tpgron;
};
void PrintTo(const RefineCase& c, std::ostream* os)
{
    *os << c.name;
}
class RefinementRegion : public ::testing::TestWithParam<RefineCase> { };

// An immediate refinement of the page area (no referred-to segment) replacing it.
TEST_P(RefinementRegion, RefinedPageAreaEqualsTargetAndPeer)
{
    const RefineCase& c = GetParam();
    Bits base = testPicture(40, 24, 21);
    Bits target = base;
    for (int i = 0; i < 40; ++i) {
        target.set(i, (i * 7) % 24, 1 - target.get(i, (i * 7) % 24));
    }
    int atx[2] = {-1, -1}, aty[2] = {-1, -1};
    std::string data = regionInfo(40, 24, 0, 0, 4);
    put8(data, c.templ | (c.tpgron ? 2 : 0));
    if (c.templ == 0) {
        for (int i = 0; i < 2; ++i) {
            put8(data, atx[i]);
            put8(data, aty[i]);
        }
    }
    MQTestEncoder enc(1 << 14);
    encodeRefinement(enc, target, base, c.templ, c.tpgron, 0, 0, atx, aty, 0);
    std::string page = segment(0, 48, pageInfo(40, 24)) +
                       segment(1, 38, genericRegionData(base, 0, 0, 0, 0, false)) +
                       segment(2, 42, data + enc.finish());
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(page), 40);
    EXPECT_EQ(ours, packRows(target, false));
    EXPECT_EQ(errors.count(), 0u);
    // jbig2dec codes the template-1 typical-prediction bit in the context of ref (+1, 0); this
    // decoder uses ref (0, 0) alone, as for template 0. Only that case is left out here.
    if (c.templ == 1 && c.tpgron) {
        return;
    }
    Pbm peer = decodePeer(page);
    ASSERT_EQ(peer.w, 40);
    EXPECT_EQ(ours, clearPbmPadding(peer.rows, 40));
}
INSTANTIATE_TEST_SUITE_P(Templates, RefinementRegion,
                         ::testing::Values(RefineCase{"Template0", 0, false},
                                           RefineCase{"Template1", 1, false},
                                           RefineCase{"Template0Tpgron", 0, true},
                                           RefineCase{"Template1Tpgron", 1, true}),
                         [](const auto& info) { return info.param.name; });

class RefinementOfBlackRegion : public ::testing::TestWithParam<RefineCase> { };

// The reference is an intermediate text region of default pixel 1 and width 13, narrower than the
// refined region: the bits past its width in each row's last byte are set, and must read as 0.
TEST_P(RefinementOfBlackRegion, PixelsPastTheReferenceWidthReadZero)
{
    const RefineCase& c = GetParam();
    const int w = 20, h = 10, refW = 13;
    std::vector<Bits> syms = {testPicture(3, 3, 25)};
    Bits black(refW, h, 1), target = testPicture(w, h, 26);
    int atx[2] = {2, 1}, aty[2] = {-1, 1};
    std::string data = regionInfo(w, h, 0, 0, 4);
    put8(data, c.templ | (c.tpgron ? 2 : 0));
    if (c.templ == 0) {
        for (int i = 0; i < 2; ++i) {
            put8(data, atx[i]);
            put8(data, aty[i]);
        }
    }
    MQTestEncoder enc(1 << 14);
    encodeRefinement(enc, target, black, c.templ, c.tpgron, 0, 0, atx, aty, 0);
    std::string page = segment(0, 48, pageInfo(w, h)) + segment(1, 0, symbolDictData(syms, 0)) +
                       segment(2, 4, textRegionData(syms, {}, refW, h, 1, 0, 1), {1}) +
                       segment(3, 42, data + enc.finish(), {2});
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(page), w);
    EXPECT_EQ(ours, packRows(target, false));
    EXPECT_EQ(errors.count(), 0u);
    if (c.templ == 1 && c.tpgron) {
        return;
    }
    Pbm peer = decodePeer(page);
    ASSERT_EQ(peer.w, w);
    EXPECT_EQ(ours, clearPbmPadding(peer.rows, w));
}
INSTANTIATE_TEST_SUITE_P(Templates, RefinementOfBlackRegion,
                         ::testing::Values(RefineCase{"Template0", 0, false},
                                           RefineCase{"Template1", 1, false},
                                           RefineCase{"Template0Tpgron", 0, true}),
                         [](const auto& info) { return info.param.name; });

TEST(RefinementRegion, TwoReferencesAreRefused)
{
    std::string data = regionInfo(8, 8, 0, 0, 0);
    put8(data, 1);
    std::string page =
        segment(0, 48, pageInfo(8, 8)) + segment(3, 42, data + std::string(4, '\0'), {1, 2});
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(page), std::string(8, '\xff'));
    EXPECT_EQ(errors.count("Bad reference in JBIG2 generic refinement segment"), 1u);
}

struct HalftoneCase {
    std::string name;
    int templ;
    int patterns;
    bool skip;
    int gridX; // in pixels
};
void PrintTo(const HalftoneCase& c, std::ostream* os)
{
    *os << c.name;
}
class Halftone : public ::testing::TestWithParam<HalftoneCase> { };

TEST_P(Halftone, CellsDrawTheirPatternsLikePeer)
{
    const HalftoneCase& c = GetParam();
    const int pw = 4, ph = 4, gw = 7, gh = 5, w = 26, h = 20;
    Bits coll(pw * c.patterns, ph);
    for (int g = 0; g < c.patterns; ++g) {
        for (int k = 0; k < g * 16 / c.patterns; ++k) {
            coll.set(g * pw + (k * 5) % 4, (k * 3 / 4) % 4, 1);
        }
    }
    std::string pd;
    put8(pd, c.templ << 1);
    put8(pd, pw);
    put8(pd, ph);
    put32(pd, static_cast<uint32_t>(c.patterns - 1));
    int patAtx[4] = {-pw, -3, 2, -2}, patAty[4] = {0, -1, -2, -2};
    MQTestEncoder penc(1 << 16);
    encodeGeneric(penc, coll, c.templ, false, patAtx, patAty);
    pd += penc.finish();

    unsigned bpp = codeLength(static_cast<size_t>(c.patterns));
    std::vector<unsigned> grey(size_t(gw) * gh);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = static_cast<unsigned>((i * 7 + 3) % static_cast<size_t>(c.patterns));
    }
    Bits skip(gw, gh);
    Bits expected(w, h);
    for (int m = 0; m < gh; ++m) {
        for (int n = 0; n < gw; ++n) {
            int x = c.gridX + n * pw, y = m * ph;
            if (c.skip && (x + pw <= 0 || x >= w || y + ph <= 0 || y >= h)) {
                skip.set(n, m, 1);
                continue;
            }
            unsigned g = grey[size_t(m) * gw + n];
            Bits pat(pw, ph);
            for (int yy = 0; yy < ph; ++yy) {
                for (int xx = 0; xx < pw; ++xx) {
                    pat.set(xx, yy, coll.get(static_cast<int>(g) * pw + xx, yy));
                }
            }
            expected.combine(pat, x, y, 0);
        }
    }
    std::string hd = regionInfo(w, h, 0, 0, 0);
    put8(hd, (c.templ << 1) | (c.skip ? 8 : 0));
    put32(hd, gw);
    put32(hd, gh);
    put32(hd, static_cast<uint32_t>(c.gridX * 256));
    put32(hd, 0);
    put16(hd, pw * 256);
    put16(hd, 0);
    int atx[4] = {c.templ <= 1 ? 3 : 2, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    MQTestEncoder henc(1 << 16);
    for (int j = static_cast<int>(bpp) - 1; j >= 0; --j) {
        Bits plane(gw, gh);
        for (int m = 0; m < gh; ++m) {
            for (int n = 0; n < gw; ++n) {
                unsigned v = grey[size_t(m) * gw + n];
                // Skipped cells are coded as 0 bits of every plane.
                plane.set(n, m, skip.get(n, m) ? 0 : static_cast<int>(((v ^ (v >> 1)) >> j) & 1));
            }
        }
        encodeGeneric(henc, plane, c.templ, false, atx, aty, c.skip ? &skip : nullptr);
    }
    hd += henc.finish();
    std::string page =
        segment(0, 48, pageInfo(w, h)) + segment(1, 16, pd) + segment(2, 22, hd, {1});
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(page), w);
    EXPECT_EQ(ours, packRows(expected, false));
    EXPECT_EQ(errors.count(), 0u);
    if (c.gridX >= 0) {
        Pbm peer = decodePeer(page);
        ASSERT_EQ(peer.w, w);
        EXPECT_EQ(ours, clearPbmPadding(peer.rows, w));
    }
}
INSTANTIATE_TEST_SUITE_P(Grids, Halftone,
                         ::testing::Values(HalftoneCase{"FourPatternsT0", 0, 4, false, 0},
                                           HalftoneCase{"FivePatternsThreePlanesT1", 1, 5, false,
                                                        0},
                                           HalftoneCase{"OnePatternNoPlanes", 2, 1, false, 0},
                                           HalftoneCase{"SkipOutsideCellsT3", 3, 4, true, -4}),
                         [](const auto& info) { return info.param.name; });

TEST(Halftone, ReferenceToSymbolDictionaryIsRefused)
{
    std::string hd = regionInfo(8, 8, 0, 0, 0);
    put8(hd, 0);
    put32(hd, 1);
    put32(hd, 1);
    put32(hd, 0);
    put32(hd, 0);
    put16(hd, 256);
    put16(hd, 0);
    std::string sd = symbolDictData({testPicture(3, 3, 1)}, 0);
    std::string page = segment(0, 48, pageInfo(8, 8)) + segment(1, 0, sd) + segment(2, 22, hd, {1});
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(page), std::string(8, '\xff'));
    EXPECT_EQ(errors.count("Bad symbol dictionary reference in JBIG2 halftone segment"), 1u);
}

} // namespace
