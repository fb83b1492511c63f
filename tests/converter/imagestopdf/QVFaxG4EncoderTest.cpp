// The Group 4 coder against the engine's own fax decoder: whatever rows go in come out again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVFaxG4Encoder.h"
#include "tests/pdf/streams/fax/CCITTTestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Rows of width pixels, 1 white, with bits past the width set to 1.
struct Bitmap {
    uint32_t width;
    uint32_t height;
    size_t rowBytes;
    Bytes rows;
};

Bitmap blank(uint32_t width, uint32_t height)
{
    const size_t rowBytes = (size_t(width) + 7) / 8;
    return {width, height, rowBytes, Bytes(rowBytes * height, 0xFF)};
}

void setBlack(Bitmap& b, uint32_t x, uint32_t y)
{
    b.rows[y * b.rowBytes + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
}

// The rows the decoder gives back, with the bits past the width forced to 1 as in the input.
Bytes roundTrip(const Bitmap& b)
{
    const Bytes coded = QVEncodeFaxG4(b.rows.data(), b.width, b.height, b.rowBytes);
    faxtest::FaxParams params;
    params.k = -1;
    params.columns = int(b.width);
    params.rows = int(b.height);
    const std::string decoded = faxtest::decodeFax(std::string(coded.begin(), coded.end()), params);
    Bytes out(decoded.begin(), decoded.end());
    const unsigned tail = b.width % 8;
    for (size_t y = 0; tail != 0 && (y + 1) * b.rowBytes <= out.size(); ++y) {
        out[(y + 1) * b.rowBytes - 1] |= static_cast<unsigned char>(0xFF >> tail);
    }
    return out;
}

} // namespace

TEST(QVFaxG4Encoder, RowsComeBackThroughTheFaxDecoder)
{
    std::mt19937 random(11);
    struct Case {
        const char* what;
        Bitmap bitmap;
    };
    std::vector<Case> cases;
    cases.push_back({"all white", blank(100, 3)});
    Bitmap black = blank(17, 4);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 17; ++x) {
            setBlack(black, x, y);
        }
    }
    cases.push_back({"all black, width not a whole byte", black});
    Bitmap single = blank(1, 5);
    setBlack(single, 0, 1);
    setBlack(single, 0, 2);
    cases.push_back({"one column", single});
    // Runs longer than the largest make-up code (2560) on a wide row.
    Bitmap wide = blank(6000, 3);
    for (uint32_t x = 100; x < 5800; ++x) {
        setBlack(wide, x, 1);
    }
    setBlack(wide, 5999, 2);
    cases.push_back({"runs past 2560", wide});
    // Edges that move a little (vertical modes), a lot (horizontal) and vanish (pass).
    Bitmap shapes = blank(64, 40);
    for (uint32_t y = 0; y < 40; ++y) {
        for (uint32_t x = 10 + y / 3; x < 30 + (y % 7); ++x) {
            setBlack(shapes, x, y);
        }
        if (y % 5 == 0) {
            setBlack(shapes, 50 + y % 11, y);
        }
    }
    cases.push_back({"shapes", shapes});
    for (uint32_t width : {7u, 8u, 333u}) {
        Bitmap noise = blank(width, 30);
        for (uint32_t y = 0; y < 30; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                if (random() % 3 == 0) {
                    setBlack(noise, x, y);
                }
            }
        }
        cases.push_back({"noise", noise});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(c.bitmap.width));
        EXPECT_EQ(roundTrip(c.bitmap), c.bitmap.rows);
    }
}

TEST(QVFaxG4Encoder, AWhiteRowUnderAWhiteRowIsOneBitAndTheDataEndsWithEofb)
{
    const Bitmap white = blank(16, 2);
    // Each row: V0 (1) closes it at once. Then EOFB: two end-of-line codes of 12 bits.
    const Bytes coded = QVEncodeFaxG4(white.rows.data(), 16, 2, 2);
    EXPECT_EQ(coded, (Bytes{0xC0, 0x04, 0x00, 0x40}));
    EXPECT_TRUE(QVEncodeFaxG4(white.rows.data(), 0, 2, 2).empty());
    EXPECT_TRUE(QVEncodeFaxG4(white.rows.data(), 16, 2, 1).empty())
        << "rows shorter than the width";
}
