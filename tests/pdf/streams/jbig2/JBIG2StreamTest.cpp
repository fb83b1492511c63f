// Segment headers, page composition and the stream's refusals.
#include <gtest/gtest.h>

#include "pdf/streams/jbig2/JBIG2Bitmap.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

TEST(JBIG2Stream, EmptyOrTruncatedStreamDeliversNothingQuietly)
{
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(""), "");
    EXPECT_EQ(decodeOurs(std::string("\x00\x00", 2)), "");
    EXPECT_EQ(errors.count(), 0u);
}

TEST(JBIG2Stream, TenByTwoPageDeliversInvertedDefaultPixel)
{
    EXPECT_EQ(decodeOurs(segment(0, 48, pageInfo(10, 2, 0))), std::string(4, '\xff'));
    EXPECT_EQ(decodeOurs(segment(0, 48, pageInfo(10, 2, 1))), std::string(4, '\x00'));
}

// Long-form headers skip ceil((count + 1) / 8) bytes of retention flags.
struct RefCase {
    std::string name;
    size_t refs;
};
void PrintTo(const RefCase& c, std::ostream* os)
{
    *os << c.name;
}
class LongFormHeader : public ::testing::TestWithParam<RefCase> { };

TEST_P(LongFormHeader, ReferredSegmentsAreSkippedExactly)
{
    std::vector<uint32_t> refs(GetParam().refs, 0);
    Bits pic = testPicture(16, 8, 3);
    // A generic region that refers to the page segment many times; the region must still draw.
    std::string page = segment(0, 48, pageInfo(16, 8)) +
                       segment(1, 38, genericRegionData(pic, 0, 0, 0, 0, false), refs);
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 16), packRows(pic, false));
    EXPECT_EQ(errors.count(), 0u);
}
INSTANTIATE_TEST_SUITE_P(Counts, LongFormHeader,
                         ::testing::Values(RefCase{"Seven", 7}, RefCase{"Fifteen", 15},
                                           RefCase{"Sixteen", 16}),
                         [](const auto& info) { return info.param.name; });

TEST(JBIG2Stream, UnknownSegmentTypeIsSkippedOnce)
{
    Bits pic = testPicture(16, 8, 4);
    std::string page = segment(0, 48, pageInfo(16, 8)) + segment(1, 49, "abc") +
                       segment(2, 38, genericRegionData(pic, 0, 0, 0, 0, false));
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 16), packRows(pic, false));
    EXPECT_EQ(errors.count("Unknown segment type in JBIG2 stream"), 1u);
    EXPECT_EQ(errors.count(), 1u);
}

TEST(JBIG2Stream, RegionBeforePageInformationEndsThePass)
{
    Bits pic = testPicture(16, 8, 4);
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(segment(2, 38, genericRegionData(pic, 0, 0, 0, 0, false))), "");
    EXPECT_EQ(errors.count(
                  "First JBIG2 segment associated with a page must be a page information segment"),
              1u);
}

TEST(JBIG2Stream, TooMuchLeftOverEndsDecodingKeepingWhatWasDrawn)
{
    Bits pic = testPicture(16, 8, 5), other = testPicture(16, 8, 6);
    std::string first = genericRegionData(pic, 0, 0, 0, 0, false);
    std::string padded = first + std::string(70000, '\0');
    std::string page = segment(0, 48, pageInfo(16, 8)) + segment(1, 38, padded) +
                       segment(2, 38, genericRegionData(other, 0, 0, 2, 0, false));
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 16), packRows(pic, false));
    EXPECT_EQ(errors.count("Invalid segment length in JBIG2 stream"), 1u);
}

TEST(JBIG2Stream, StripedPageGrowsWithDefaultPixelBeforeDrawing)
{
    Bits pic = testPicture(16, 50, 7);
    std::string page = segment(0, 48, pageInfo(16, 0xffffffff, 1, 64)) +
                       segment(1, 38, genericRegionData(pic, 0, 100, 4, 0, false));
    Bits expected(16, 150, 1);
    expected.combine(pic, 0, 100, 4);
    EXPECT_EQ(blackRows(decodeOurs(page), 16), packRows(expected, false));
}

// A region of unknown length (immediate generic, MMR ending in EOFB) followed by its row count.
TEST(JBIG2Stream, UnknownLengthMmrRegionWithEofb)
{
    Bits pic = testPicture(40, 12, 8);
    std::string data = mmrRegionData(pic, 0, 0, 0, true);
    std::string rows;
    put32(rows, 12);
    std::string page = segment(0, 48, pageInfo(40, 12)) + segment(1, 38, data + rows, {}, -1);
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), 40), packRows(pic, false));
    EXPECT_EQ(errors.count(), 0u);
    std::string noEofb = mmrRegionData(pic, 0, 0, 0, false) + std::string("\xff\xff\xff", 3);
    decodeOurs(segment(0, 48, pageInfo(40, 12)) + segment(1, 38, noEofb, {}, -1));
    EXPECT_EQ(errors.count("Missing EOFB in JBIG2 MMR bitmap data"), 1u);
}

// Refused shapes end decoding with what was drawn, instead of failing the page.
TEST(JBIG2Stream, HugeOrEmptyBitmapIsRefusedWithAReport)
{
    ErrorCapture errors;
    EXPECT_EQ(decodeOurs(segment(0, 48, pageInfo(0, 10))), "");
    EXPECT_EQ(decodeOurs(segment(0, 48, pageInfo(100000, 100000))), "");
    Bits pic = testPicture(16, 8, 9);
    std::string huge = regionInfo(0x7fffffff, 0x7fffffff, 0, 0, 0);
    put8(huge, 2 << 1);
    put8(huge, 2);
    put8(huge, -1);
    std::string page = segment(0, 48, pageInfo(16, 8)) +
                       segment(1, 38, genericRegionData(pic, 0, 0, 0, 0, false)) +
                       segment(2, 38, huge + std::string(8, '\0'));
    EXPECT_EQ(blackRows(decodeOurs(page), 16), packRows(pic, false));
    EXPECT_GE(errors.count(), 3u);
}

TEST(JBIG2Stream, GlobalsThatAreThemselvesJbig2AreRefused)
{
    std::string pageData = segment(0, 48, pageInfo(8, 1));
    std::string inner = segment(0, 48, pageInfo(8, 1));
    Object none;
    Object globalsObj;
    globalsObj.initStream(new JBIG2Stream(memStreamOver(inner), &none));
    JBIG2Stream* s = new JBIG2Stream(memStreamOver(pageData), &globalsObj);
    globalsObj.free();
    ErrorCapture errors;
    EXPECT_EQ(readAll(s), std::string(1, '\xff'));
    EXPECT_EQ(errors.count("JBIG2Globals stream is itself JBIG2-coded; ignored"), 1u);
    delete s;
}

struct CombineEdge {
    std::string name;
    int x, op;
    int firstBlackColumn; // -1: nothing drawn
};
void PrintTo(const CombineEdge& c, std::ostream* os)
{
    *os << c.name;
}
class BitmapCombine : public ::testing::TestWithParam<CombineEdge> { };

// A source whose only black pixel is column 8 (x = -8 puts it at 0) or column 3 (x = -3).
TEST_P(BitmapCombine, NegativeOffsetsAndNoOpOperator)
{
    const CombineEdge& c = GetParam();
    JBIG2Bitmap dst(0, 20, 1), src(0, 16, 1);
    dst.clearToZero();
    src.clearToZero();
    src.setPixel(-c.x, 0);
    dst.combine(&src, c.x, 0, static_cast<unsigned>(c.op));
    int first = -1;
    for (int x = 0; x < 20 && first < 0; ++x) {
        if (dst.getPixel(x, 0)) {
            first = x;
        }
    }
    EXPECT_EQ(first, c.firstBlackColumn);
    EXPECT_EQ(dst.getPixel(-1, 0), 0);
    EXPECT_EQ(dst.getPixel(20, 0), 0);
}
INSTANTIATE_TEST_SUITE_P(Offsets, BitmapCombine,
                         ::testing::Values(CombineEdge{"MinusEight", -8, 0, 0},
                                           CombineEdge{"MinusThree", -3, 0, 0},
                                           CombineEdge{"OpFiveChangesNothing", -3, 5, -1}),
                         [](const auto& info) { return info.param.name; });

} // namespace
