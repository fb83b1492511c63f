#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/streams/FlateStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

struct PredCase {
    const char* name;
    std::string fixture;  // base name of a .flate / .raw pair, or empty for inflated/expected
    std::string inflated; // the predicted bytes when there is no fixture
    std::string expected;
    int predictor, columns, colors, bits;
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const PredCase& c, std::ostream* os)
{
    *os << c.name;
}

const PredCase kPredCases[] = {
    // Each PNG row type by hand, 8-bit gray, 2 columns: None, Sub, Up, Average, Paeth.
    {"png each row type", "", bytes({0, 5, 7, 1, 3, 4, 2, 1, 1, 3, 2, 2, 4, 1, 1}),
     bytes({5, 7, 3, 7, 4, 8, 4, 8, 5, 9}), 15, 2, 1, 8},
    {"png up rows", "", bytes({2, 1, 1, 1, 2, 1, 1, 1}), bytes({1, 1, 1, 2, 2, 2}), 12, 3, 1, 8},
    {"png unknown row type copies the row", "", bytes({7, 9, 8, 4, 1, 1}), bytes({9, 8, 10, 10}),
     15, 2, 1, 8},
    {"png short last row keeps the row above", "", bytes({0, 1, 2, 3, 0, 9}),
     bytes({1, 2, 3, 9, 2, 3}), 12, 3, 1, 8},
    {"tiff 8-bit rgb by hand", "", bytes({10, 20, 30, 1, 2, 3}), bytes({10, 20, 30, 11, 22, 33}), 2,
     2, 3, 8},
    {"tiff 16-bit carries into the high byte", "", bytes({0x01, 0xff, 0x00, 0x02}),
     bytes({0x01, 0xff, 0x02, 0x01}), 2, 2, 1, 16},
    {"tiff 1-bit", "", bytes({0xc0}), bytes({0x80}), 2, 3, 1, 1},
    {"tiff short last row keeps the row above, then sums", "", bytes({1, 1, 1, 5}),
     bytes({1, 2, 3, 5, 7, 10}), 2, 3, 1, 8},
    {"png optimum mixed rgb 8-bit", "png_rgb8", "", "", 15, 7, 3, 8},
    {"png row types ignore the predictor number", "png_rgb8", "", "", 10, 7, 3, 8},
    {"png 2-bit gray", "png_gray2", "", "", 15, 13, 1, 2},
    {"png 16-bit rgb", "png_rgb16", "", "", 15, 3, 3, 16},
    {"tiff 8-bit rgb", "tiff_rgb8", "", "", 2, 5, 3, 8},
    {"tiff 16-bit gray alpha", "tiff_ga16", "", "", 2, 4, 2, 16},
    {"tiff 1-bit gray", "tiff_gray1", "", "", 2, 13, 1, 1},
    {"tiff 4-bit rgb with padding", "tiff_rgb4", "", "", 2, 3, 3, 4},
};

class PredictorCases : public ::testing::TestWithParam<PredCase> { };

} // namespace

TEST_P(PredictorCases, DecodesRowsAndRereadsTheSame)
{
    const PredCase& tc = GetParam();
    std::string enc = tc.fixture.empty() ? zcompress(tc.inflated) : fixture(tc.fixture + ".flate");
    std::string expected = tc.fixture.empty() ? tc.expected : fixture(tc.fixture + ".raw");
    FlateStream fl(memStreamOver(enc), tc.predictor, tc.columns, tc.colors, tc.bits);
    ErrorCapture capture;
    EXPECT_EQ(readAll(&fl), expected);
    // A second pass predicts from a fresh zero row, not from the first pass's last row.
    EXPECT_EQ(readAll(&fl), expected);
    for (int bs : {1, 5, 4096}) {
        EXPECT_EQ(readBlocks(&fl, bs), expected) << "block size " << bs;
    }
    EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, PredictorCases, ::testing::ValuesIn(kPredCases),
                         caseName<PredCase>);

TEST(StreamPredictor, ResetInTheMiddleOfARowStartsOver)
{
    std::string enc = fixture("png_rgb8.flate");
    std::string raw = fixture("png_rgb8.raw");
    FlateStream fl(memStreamOver(enc), 15, 7, 3, 8);
    fl.reset();
    for (int i = 0; i < 30; ++i) {
        fl.getChar();
    }
    EXPECT_EQ(readAll(&fl), raw);
}

struct BadParams {
    int columns, colors, bits;
};

// Each just outside a bound: Columns > 0, 1 <= Colors <= 32, 1 <= BitsPerComponent <= 16,
// Columns < 2147483647 / Colors, Columns x Colors < 2147483640 / BitsPerComponent.
const BadParams kBadParams[] = {
    {0, 1, 8},          {-3, 1, 8},        {1, 0, 8},          {1, 33, 8},
    {1, 40, 8},         {1, 1, 0},         {1, 1, 17},         {1, 1, 32},
    {2147483647, 1, 1}, {67108863, 32, 1}, {134217727, 1, 16}, {2147483647, 32, 16},
};

// Parameters a predictor cannot use leave the data as inflated, without a message.
TEST(StreamPredictor, BadParametersDecodeWithoutPredictor)
{
    std::string inflated = bytes({2, 1, 1, 1, 2, 1, 1, 1});
    std::string enc = zcompress(inflated);
    for (const BadParams& p : kBadParams) {
        SCOPED_TRACE(::testing::Message() << p.columns << " " << p.colors << " " << p.bits);
        ErrorCapture capture;
        FlateStream fl(memStreamOver(enc), 12, p.columns, p.colors, p.bits);
        EXPECT_EQ(readAll(&fl), inflated);
        EXPECT_EQ(readBlocks(&fl, 3), inflated);
        GString* ps = fl.getPSFilter(3, "");
        EXPECT_NE(ps, nullptr); // no predictor left to express
        delete ps;
        EXPECT_EQ(capture.count(), 0u);
    }
}

// PNG row filters applied here as the PNG standard defines them, then undone by the filter:
// every row type, up to 32 components of 16 bits (the widest pixel there is).
TEST(StreamPredictor, UndoesEveryPngRowTypeForEveryPixelSize)
{
    struct Shape {
        int columns, colors, bits;
    } shapes[] = {{5, 1, 8}, {9, 3, 8}, {4, 4, 16}, {3, 32, 16}, {17, 1, 1}, {6, 31, 4}};
    unsigned x = 5;
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(::testing::Message() << sh.columns << " " << sh.colors << " " << sh.bits);
        int rowBytes = (sh.columns * sh.colors * sh.bits + 7) / 8;
        int bpp = (sh.colors * sh.bits + 7) / 8;
        std::string raw, filtered;
        std::string prev(static_cast<size_t>(rowBytes), '\0');
        for (int row = 0; row < 12; ++row) {
            int type = row % 5;
            std::string cur;
            for (int i = 0; i < rowBytes; ++i) {
                x = x * 1103515245u + 12345u;
                cur.push_back(static_cast<char>((x >> 16) % (row < 6 ? 256 : 16)));
            }
            filtered.push_back(static_cast<char>(type));
            for (int i = 0; i < rowBytes; ++i) {
                int a = i >= bpp ? static_cast<unsigned char>(cur[i - bpp]) : 0;
                int b = static_cast<unsigned char>(prev[i]);
                int c = i >= bpp ? static_cast<unsigned char>(prev[i - bpp]) : 0;
                int p = a + b - c;
                int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                int predicted[] = {0, a, b, (a + b) / 2, paeth};
                filtered.push_back(
                    static_cast<char>(static_cast<unsigned char>(cur[i]) - predicted[type]));
            }
            raw += cur;
            prev = cur;
        }
        std::string enc = zcompress(filtered);
        FlateStream fl(memStreamOver(enc), 15, sh.columns, sh.colors, sh.bits);
        EXPECT_EQ(readAll(&fl), raw);
        EXPECT_EQ(readBlocks(&fl, 1000), raw);
    }
}

TEST(StreamPredictor, TruncatedPredictedDataEndsCleanly)
{
    std::string enc = fixture("png_rgb16.flate");
    std::string raw = fixture("png_rgb16.raw");
    for (size_t cut = 0; cut < enc.size(); ++cut) {
        ErrorCapture capture;
        std::string part = enc.substr(0, cut);
        FlateStream fl(memStreamOver(part), 15, 3, 3, 16);
        std::string out = readAll(&fl);
        // Whole rows only (a short last row is completed from the row above).
        EXPECT_EQ(out.size() % 18, 0u) << cut;
        EXPECT_LE(out.size(), raw.size());
    }
}
