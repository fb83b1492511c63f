#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/gmem.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

struct RowCase {
    const char* name;
    int width, nComps, nBits;
    std::string packed;                 // two rows
    std::vector<std::vector<int>> rows; // the samples of each row
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

const RowCase kRowCases[] = {
    {"1 bit width 10 reads 2 bytes a row",
     10,
     1,
     1,
     bytes({0xa5, 0xc0, 0x0f, 0xff}),
     {{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}}},
    {"2 bits gray, padding ignored",
     5,
     1,
     2,
     bytes({0x1b, 0xbf, 0xe4, 0x40}),
     {{0, 1, 2, 3, 2}, {3, 2, 1, 0, 1}}},
    {"4 bits rgb width 3 reads 5 bytes",
     3,
     3,
     4,
     bytes({0x12, 0x34, 0x56, 0x78, 0x9f, 0xfe, 0xdc, 0xba, 0x98, 0x70}),
     {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {15, 14, 13, 12, 11, 10, 9, 8, 7}}},
    {"8 bits as read",
     2,
     2,
     8,
     bytes({0, 127, 128, 255, 1, 2, 3, 4}),
     {{0, 127, 128, 255}, {1, 2, 3, 4}}},
    {"16 bits give the high byte",
     2,
     1,
     16,
     bytes({0x12, 0x34, 0xab, 0xcd, 0xff, 0x00, 0x00, 0xff}),
     {{0x12, 0xab}, {0xff, 0x00}}},
    {"12 bits give the high eight bits",
     2,
     1,
     12,
     bytes({0x12, 0x3a, 0xbc, 0xff, 0xf0, 0x01}),
     {{0x12, 0xab}, {0xff, 0x00}}},
};

class ImageRowCases : public ::testing::TestWithParam<RowCase> { };

} // namespace

TEST_P(ImageRowCases, UnpacksRowsThenEnds)
{
    const RowCase& tc = GetParam();
    std::string data = tc.packed;
    MemStream mem(data.data(), 0, static_cast<unsigned>(data.size()), nullptr);
    ImageStream img(&mem, tc.width, tc.nComps, tc.nBits);
    img.reset();
    for (const std::vector<int>& row : tc.rows) {
        unsigned char* line = img.getLine();
        ASSERT_NE(line, nullptr);
        std::vector<int> got(line, line + row.size());
        EXPECT_EQ(got, row);
    }
    EXPECT_EQ(img.getLine(), nullptr);

    // The same samples pixel by pixel, across the row boundary.
    img.reset();
    std::vector<unsigned char> pix(static_cast<size_t>(tc.nComps));
    for (const std::vector<int>& row : tc.rows) {
        for (size_t i = 0; i < row.size(); i += static_cast<size_t>(tc.nComps)) {
            ASSERT_TRUE(img.getPixel(pix.data()));
            for (int k = 0; k < tc.nComps; ++k) {
                EXPECT_EQ(pix[static_cast<size_t>(k)], row[i + static_cast<size_t>(k)]);
            }
        }
    }
    EXPECT_FALSE(img.getPixel(pix.data()));
}

INSTANTIATE_TEST_SUITE_P(Table, ImageRowCases, ::testing::ValuesIn(kRowCases), caseName<RowCase>);

TEST(ImageStream, DataEndingInsideARowGivesTheRowsBeforeIt)
{
    // Rows of 3 bytes; the data ends inside row 5.
    std::string data(3 * 4 + 2, '\x07');
    MemStream mem(data.data(), 0, static_cast<unsigned>(data.size()), nullptr);
    ImageStream img(&mem, 3, 1, 8);
    img.reset();
    for (int row = 1; row <= 4; ++row) {
        EXPECT_NE(img.getLine(), nullptr) << row;
    }
    EXPECT_EQ(img.getLine(), nullptr);
    EXPECT_EQ(img.getLine(), nullptr);
}

TEST(ImageStream, SkipLineDropsOneRow)
{
    std::string data = bytes({1, 2, 3, 4, 5, 6});
    MemStream mem(data.data(), 0, static_cast<unsigned>(data.size()), nullptr);
    ImageStream img(&mem, 2, 1, 8);
    img.reset();
    img.skipLine();
    unsigned char* line = img.getLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 3);
    EXPECT_EQ(line[1], 4);
}

struct BadSize {
    int width, nComps, nBits;
};

TEST(ImageStream, SizesThatCannotBeHeldFailAtConstruction)
{
    const BadSize cases[] = {
        {0, 1, 8},  {-1, 1, 8},         {1, 0, 8},       {1, 1, 0},
        {1, 1, 17}, {2147483647, 3, 8}, {1 << 30, 1, 8}, {268435456, 1, 8}, // 2^31 bits
    };
    char data[1] = {0};
    MemStream mem(data, 0, 1, nullptr);
    for (const BadSize& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " " << c.nComps << " " << c.nBits);
        EXPECT_THROW(ImageStream(&mem, c.width, c.nComps, c.nBits), GMemException);
    }
}
