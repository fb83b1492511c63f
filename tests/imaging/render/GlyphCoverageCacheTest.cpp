// The glyph coverage a document keeps: found again by size, glyph index and position, and never
// by a neighbour of any of them; refused for an index a font cannot number; and started again,
// rather than grown, past its byte budget.
#include <gtest/gtest.h>

#include <agg2/agg_trans_affine.h>

#include <ostream>
#include <vector>

#include "imaging/render/GlyphCoverageCache.h"
#include "tests/imaging/canvas/CanvasTestSupport.h"

using canvastest::rectPath;
using canvastest::TestCanvas;

namespace {

// Two faces: only their addresses count.
char kFaces[2];
const void* const kFaceA = &kFaces[0];
const void* const kFaceB = &kFaces[1];

GlyphCoverageCache::Size sizeOf(const void* face, double scale, bool antiAlias = true)
{
    return GlyphCoverageCache::Size{face, {scale, 0, 0, -scale}, antiAlias};
}

// The coverage of a rectangle of `rows` rows with soft left and right edges.
ScanlineCoverage recorded(TestCanvas& canvas, double rows)
{
    ScanlineCoverage coverage;
    agg::path_storage path = rectPath(0.5, 0, 20.5, rows);
    canvas.gr.recordFillCoverage(path, agg::trans_affine(), coverage);
    return coverage;
}

struct LookupCase {
    const char* name;
    GlyphCoverageCache::Size size;
    unsigned index;
    unsigned position;
    bool found;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphCoverageLookup : public ::testing::TestWithParam<LookupCase> { };

// Kept: face A at scale 12, glyph 70, position 5.
TEST_P(GlyphCoverageLookup, OnlyTheKeptSizeGlyphAndPositionFindIt)
{
    const LookupCase& c = GetParam();
    TestCanvas canvas(8, 8);
    GlyphCoverageCache cache;
    // Sizes enough that they are found through their hash rather than one by one.
    for (int scale = 1; scale <= 40; ++scale) {
        ASSERT_NE(cache.keep(sizeOf(kFaceB, scale + 0.5), 70, 5, recorded(canvas, 2)), nullptr);
    }
    ScanlineCoverage* kept = cache.keep(sizeOf(kFaceA, 12), 70, 5, recorded(canvas, 3));
    ASSERT_NE(kept, nullptr);
    // Lookups of other kept sizes first, more than are remembered as recent, so that the case
    // is looked up among all sizes and not only against the latest ones asked for.
    for (int scale = 5; scale <= 10; ++scale) {
        EXPECT_NE(cache.find(sizeOf(kFaceB, scale + 0.5), 70, 5), nullptr);
    }
    EXPECT_EQ(cache.find(c.size, c.index, c.position), c.found ? kept : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GlyphCoverageLookup,
    ::testing::Values(
        LookupCase{"the_same", sizeOf(kFaceA, 12), 70, 5, true},
        LookupCase{"minus_zero_is_zero", {kFaceA, {12, -0.0, 0, -12}, true}, 70, 5, true},
        LookupCase{"another_face", sizeOf(kFaceB, 12), 70, 5, false},
        LookupCase{"another_scale", sizeOf(kFaceA, 12.0001), 70, 5, false},
        LookupCase{"a_turned_matrix", {kFaceA, {12, 0.5, 0, -12}, true}, 70, 5, false},
        LookupCase{"aliased", sizeOf(kFaceA, 12, false), 70, 5, false},
        LookupCase{"the_next_glyph", sizeOf(kFaceA, 12), 71, 5, false},
        LookupCase{"the_glyph_a_block_on", sizeOf(kFaceA, 12), 70 + 64, 5, false},
        LookupCase{"the_next_position", sizeOf(kFaceA, 12), 70, 6, false},
        LookupCase{"a_position_past_the_last", sizeOf(kFaceA, 12), 70,
                   GlyphCoverageCache::kPositions, false},
        LookupCase{"an_index_past_what_fonts_number", sizeOf(kFaceA, 12), 1u << 31, 5, false}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

// Lines go back and forth between sizes: whatever the order of the lookups, recent or not,
// each size answers its own coverage.
TEST(GlyphCoverageCache, SizesAskedInTurnEachFindTheirOwn)
{
    TestCanvas canvas(8, 8);
    GlyphCoverageCache cache;
    std::vector<ScanlineCoverage*> kept;
    for (int scale = 1; scale <= 7; ++scale) {
        kept.push_back(cache.keep(sizeOf(kFaceA, scale), 3, 0, recorded(canvas, scale)));
        ASSERT_NE(kept.back(), nullptr);
    }
    const int order[] = {7, 6, 7, 1, 2, 7, 3, 4, 5, 6, 5, 1, 1, 4, 2, 7, 6, 5, 4, 3, 2, 1, 7};
    for (int scale : order) {
        EXPECT_EQ(cache.find(sizeOf(kFaceA, scale), 3, 0), kept[size_t(scale - 1)]) << scale;
        EXPECT_EQ(cache.find(sizeOf(kFaceA, scale), 4, 0), nullptr) << scale;
        EXPECT_EQ(cache.find(sizeOf(kFaceA, scale + 0.5), 3, 0), nullptr) << scale;
    }
    cache.clear();
    EXPECT_EQ(cache.find(sizeOf(kFaceA, 7), 3, 0), nullptr);
    EXPECT_NE(cache.keep(sizeOf(kFaceA, 7), 3, 0, recorded(canvas, 2)), nullptr);
    EXPECT_EQ(cache.find(sizeOf(kFaceA, 6), 3, 0), nullptr);
}

TEST(GlyphCoverageCache, IndexOrPositionOutOfRangeIsNotKept)
{
    TestCanvas canvas(8, 8);
    GlyphCoverageCache cache;
    EXPECT_EQ(cache.keep(sizeOf(kFaceA, 12), GlyphCoverageCache::kMaxIndex, 0, recorded(canvas, 3)),
              nullptr);
    EXPECT_EQ(
        cache.keep(sizeOf(kFaceA, 12), 3, GlyphCoverageCache::kPositions, recorded(canvas, 3)),
        nullptr);
    EXPECT_EQ(cache.bytes(), 0u);
    // The highest index a font numbers is kept.
    EXPECT_NE(
        cache.keep(sizeOf(kFaceA, 12), GlyphCoverageCache::kMaxIndex - 1, 0, recorded(canvas, 3)),
        nullptr);
}

TEST(GlyphCoverageCache, PastTheBudgetEverythingKeptGoesFirst)
{
    TestCanvas canvas(8, 8);
    GlyphCoverageCache cache;
    // Tall coverages of a few hundred kilobytes each, at sizes of their own.
    const ScanlineCoverage sample = recorded(canvas, 8000);
    const size_t each = sample.byteSize();
    ASSERT_GT(each, size_t(100000));
    const unsigned fit = unsigned(GlyphCoverageCache::kMaxBytes / each);
    unsigned kept = 0;
    bool startedAgain = false;
    for (; kept < 2 * fit && !startedAgain; ++kept) {
        ASSERT_NE(cache.keep(sizeOf(kFaceA, 10 + kept), 1, 0, ScanlineCoverage(sample)), nullptr);
        EXPECT_LE(cache.bytes(), GlyphCoverageCache::kMaxBytes);
        startedAgain = cache.find(sizeOf(kFaceA, 10), 1, 0) == nullptr;
    }
    EXPECT_TRUE(startedAgain);
    // Not before the budget was used: at most the overheads of the sizes take the place of a
    // few coverages.
    EXPECT_GE(kept, fit * 9 / 10);
    // The one that came past the budget stays, whole, and alone.
    ScanlineCoverage* last = cache.find(sizeOf(kFaceA, 10 + kept - 1), 1, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->sameAs(sample));
    EXPECT_EQ(cache.find(sizeOf(kFaceA, 10 + kept - 2), 1, 0), nullptr);
    EXPECT_LT(cache.bytes(), 2 * each);
}

TEST(GlyphCoverageCache, ClearDropsEveryCoverage)
{
    TestCanvas canvas(8, 8);
    GlyphCoverageCache cache;
    cache.keep(sizeOf(kFaceA, 12), 70, 5, recorded(canvas, 3));
    cache.clear();
    EXPECT_EQ(cache.find(sizeOf(kFaceA, 12), 70, 5), nullptr);
    EXPECT_EQ(cache.bytes(), 0u);
}

} // namespace
