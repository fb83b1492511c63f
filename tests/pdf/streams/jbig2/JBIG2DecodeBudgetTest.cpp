// The stream's bound on decoding work, and MMR rows painted a span at a time.
#include <gtest/gtest.h>

#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2HuffTestEncoder.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

// A blank template-0 region coded with TPGDON: one typical-prediction bit per row, every row a
// copy of the one above, so a big area costs little time here while it counts in full against
// the budget.
std::string blankGenericRegion(uint32_t w, uint32_t h)
{
    std::string d = regionInfo(w, h, 0, 0, 0);
    put8(d, 8);
    d += atBytes(0, kDefaultAtx, kDefaultAty);
    MQTestEncoder enc(1 << 16);
    for (uint32_t y = 0; y < h; ++y) {
        enc.encodeBit(kTpgdContext[0], y == 0 ? 1 : 0);
    }
    return d + enc.finish();
}

// Sets the pixel budget for one test and puts the default back.
class PixelLimit {
public:
    explicit PixelLimit(uint64_t limit) : previous(JBIG2Stream::setDecodedPixelLimit(limit)) { }
    ~PixelLimit() { JBIG2Stream::setDecodedPixelLimit(previous); }

private:
    uint64_t previous;
};

struct BudgetCase {
    std::string name;
    uint64_t limit;             // 0: the default budget
    uint32_t bigW, bigH;        // an intermediate region after the first drawn one
    std::string refusedMessage; // the report that ends decoding
};
void PrintTo(const BudgetCase& c, std::ostream* os)
{
    *os << c.name;
}
class DecodeBudget : public ::testing::TestWithParam<BudgetCase> { };

// The 8 x 8 page and a first region (64 pixels each), then the big one, then a region that would
// draw over the first: once the budget is spent, decoding ends keeping what was drawn.
TEST_P(DecodeBudget, EndsDecodingKeepingWhatWasDrawn)
{
    const BudgetCase& c = GetParam();
    PixelLimit limit(c.limit ? c.limit : jbig2MaxDecodedPixels);
    Bits first = testPicture(8, 8, 21), last = testPicture(8, 8, 22);
    std::string pageData = segment(0, 48, pageInfo(8, 8)) +
                           segment(1, 38, genericRegionData(first, 0, 0, 0, 0, false)) +
                           segment(2, 36, blankGenericRegion(c.bigW, c.bigH)) +
                           segment(3, 38, genericRegionData(last, 0, 0, 4, 0, false));
    Object none;
    JBIG2Stream* s = new JBIG2Stream(memStreamOver(pageData), &none);
    ErrorCapture errors;
    // The budget belongs to one decoding: a second reset() gives the same page.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(blackRows(readBlocks(s, 4096), 8), packRows(first, false)) << "pass " << pass;
        EXPECT_EQ(errors.count(c.refusedMessage), static_cast<size_t>(pass + 1));
    }
    EXPECT_EQ(errors.count(), 2u);
    delete s;
}
INSTANTIATE_TEST_SUITE_P(
    Regions, DecodeBudget,
    ::testing::Values(
        // 2 x 64 + 100 x 64 pixels spend the budget exactly: the last region is one too many.
        BudgetCase{"LastRegionBeyondAFullBudget", 2 * 64 + 100 * 64, 100, 64,
                   "Too many pixels to decode in JBIG2 stream (8 x 8)"},
        BudgetCase{"OneRegionBeyondTheBudget", 2 * 64 + 100 * 64 - 1, 100, 64,
                   "Too many pixels to decode in JBIG2 stream (100 x 64)"},
        BudgetCase{"OneRegionBeyondTheDefaultBudget", 0, 32769, 16384,
                   "Too many pixels to decode in JBIG2 stream (32769 x 16384)"}),
    [](const auto& info) { return info.param.name; });

// A 24 x 16 page (384 pixels), a pattern dictionary of four 4 x 4 patterns (a 16 x 4 collective
// bitmap, 64), a 24 x 16 halftone region (384) with a 6 x 4 grid (two planes of 24, 24 cells of
// 16): 1264 pixels in all.
std::string halftonePage()
{
    Bits coll = testPicture(16, 4, 31);
    std::string pd;
    put8(pd, 0);
    put8(pd, 4);
    put8(pd, 4);
    put32(pd, 3);
    int patAtx[4] = {-4, -3, 2, -2}, patAty[4] = {0, -1, -2, -2};
    MQTestEncoder penc(1 << 16);
    encodeGeneric(penc, coll, 0, false, patAtx, patAty);
    pd += penc.finish();
    std::string hd = regionInfo(24, 16, 0, 0, 0);
    put8(hd, 0);
    put32(hd, 6);
    put32(hd, 4);
    put32(hd, 0);
    put32(hd, 0);
    put16(hd, 4 * 256);
    put16(hd, 0);
    int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    MQTestEncoder henc(1 << 16);
    for (int j = 1; j >= 0; --j) {
        Bits plane(6, 4);
        for (int i = 0; i < 24; ++i) {
            unsigned v = static_cast<unsigned>((i * 7 + 3) % 4);
            plane.set(i % 6, i / 6, static_cast<int>(((v ^ (v >> 1)) >> j) & 1));
        }
        encodeGeneric(henc, plane, 0, false, atx, aty);
    }
    hd += henc.finish();
    return segment(0, 48, pageInfo(24, 16)) + segment(1, 16, pd) + segment(2, 22, hd, {1});
}

struct DrawCase {
    std::string name;
    uint64_t limit;
    bool refused;
};
void PrintTo(const DrawCase& c, std::ostream* os)
{
    *os << c.name;
}
class DrawBudget : public ::testing::TestWithParam<DrawCase> { };

// Symbol instances count with their full size even where the region clips them, plus 64 for
// decoding each. The 8 x 8 page, the 16 x 16 symbol, the 8 x 8 text region, ten instances and
// the 8 x 8 region after them: 64 + 256 + 64 + 10 x (64 + 256) + 64 pixels.
TEST_P(DrawBudget, SymbolInstancesCountTowardsTheBudget)
{
    const DrawCase& c = GetParam();
    PixelLimit limit(c.limit);
    std::vector<Bits> syms = {Bits(16, 16, 1)};
    std::vector<Instance> inst(10, Instance{0, 0, 0});
    Bits after = testPicture(8, 8, 23);
    std::string page = segment(0, 48, pageInfo(8, 8)) +
                       segment(1, 0, huffSymbolDictData(syms, HuffDictOptions())) +
                       segment(2, 6, textRegionData(syms, inst, 8, 8, 1, 0), {1}) +
                       segment(3, 38, genericRegionData(after, 0, 0, 4, 0, false));
    ErrorCapture errors;
    std::string rows = blackRows(decodeOurs(page), 8);
    EXPECT_EQ(rows, c.refused ? std::string(8, '\xff') : packRows(after, false));
    EXPECT_EQ(errors.count("Too many pixels to decode in JBIG2 stream (16 x 16)"),
              c.refused ? 1u : 0u);
    EXPECT_EQ(errors.count(), c.refused ? 1u : 0u);
}

// Halftone cells count like symbol instances.
TEST_P(DrawBudget, HalftoneCellsCountTowardsTheBudget)
{
    const DrawCase& c = GetParam();
    // The case's limit is sized for the text page; this page needs 1264 pixels.
    PixelLimit limit(c.refused ? 1263 : 1264);
    ErrorCapture errors;
    std::string rows = decodeOurs(halftonePage());
    EXPECT_EQ(rows.size(), 3u * 16);
    EXPECT_EQ(errors.count("Too many pixels to decode in JBIG2 stream (4 x 4)"),
              c.refused ? 1u : 0u);
    EXPECT_EQ(errors.count(), c.refused ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(
    Instances, DrawBudget,
    ::testing::Values(DrawCase{"RoomLeftForTheNextRegion", 64 + 256 + 64 + 10 * 320 + 64, false},
                      DrawCase{"LastInstanceBeyondTheBudget", 64 + 256 + 64 + 10 * 320 - 1, true}),
    [](const auto& info) { return info.param.name; });

// Instances whose symbol number is bad cost no drawing but a report each: they count too, so
// that instances coded in next to no data cannot run on. Page and text region 16 x 16, three
// symbols of 35, 63 and 21 pixels, then 64 + 64 x 64 per bad instance.
TEST(DecodeBudget, BadSymbolNumbersCountTowardsTheBudget)
{
    std::vector<Bits> syms = {testPicture(5, 7, 11), testPicture(9, 7, 12), testPicture(3, 7, 13)};
    // Three symbols give a 2-bit code: number 3 names none.
    std::vector<Instance> inst(5, Instance{3, 0, 0});
    std::string page = segment(0, 48, pageInfo(16, 16)) + segment(1, 0, symbolDictData(syms, 0)) +
                       segment(2, 6, textRegionData(syms, inst, 16, 16, 1, 0), {1});
    const uint64_t before = 256 + 119 + 256, perInstance = 64 + 4096;
    for (uint64_t n : {uint64_t(2), uint64_t(5)}) {
        PixelLimit limit(before + n * perInstance + 64);
        ErrorCapture errors;
        decodeOurs(page);
        EXPECT_EQ(errors.count("Invalid symbol number in JBIG2 text region"), n);
        EXPECT_EQ(errors.count("Too many pixels to decode in JBIG2 stream (64 x 64)"),
                  n < 5 ? 1u : 0u);
    }
}

TEST(DecodeBudget, SizedForSeveralHighResolutionPages)
{
    // A4 at 600 dpi is 4961 x 7016 pixels.
    EXPECT_GE(jbig2MaxDecodedPixels, 4 * uint64_t(4961) * 7016);
}

// Black spans inside one byte, across byte borders, over whole bytes and to the row's end.
TEST(JBIG2MmrSpans, PaintedExactlyAsCoded)
{
    const int spans[][2] = {{0, 1},  {7, 9}, {3, 61},  {0, 72}, {71, 72}, {8, 16},
                            {9, 15}, {1, 2}, {16, 17}, {5, 6},  {40, 70}};
    const int rows = static_cast<int>(sizeof(spans) / sizeof(spans[0]));
    Bits pic(72, rows + 1);
    for (int y = 0; y < rows; ++y) {
        for (int x = spans[y][0]; x < spans[y][1]; ++x) {
            pic.set(x, y, 1);
        }
    }
    // The last row: two spans and single pixels in one row.
    for (int x : {0, 2, 3, 4, 20, 21, 22, 23, 24, 25, 60, 71}) {
        pic.set(x, rows, 1);
    }
    std::string page = segment(0, 48, pageInfo(72, static_cast<uint32_t>(rows + 1))) +
                       segment(1, 38, mmrRegionData(pic, 0, 0, 0));
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 72), packRows(pic, false));
    EXPECT_EQ(errors.count(), 0u);
}

} // namespace
