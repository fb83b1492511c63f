/*
 * Checks the operations on RGBA pictures: making blank bitmaps, reversing rows, converting raster
 * images and applying a mask. Inputs are mostly built with picture from 0xRRGGBBAA words, and
 * results are read back with pixel in the same packing, so expected values can be compared as
 * colours. Input that cannot be handled shows up as an empty picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/images/QVBitmapOperations.h"
#include "app/images/QVImagePreview.h"

namespace {

// Fills a new bitmap row by row, red from the top byte and alpha from the lowest, so 0x11223344 is
// stored as 11, 22, 33, 44. The loop stops at whichever ends first: missing words leave pixels at
// zero, and surplus words are ignored.
QVRGBAPicture picture(int width, int height, const std::vector<uint32_t>& pixels)
{
    QVRGBAPicture p = QVBitmapOperations::CreateARGBBitmapContextSize(width, height);
    for (size_t i = 0; i < pixels.size() && i * 4 < p.rgba.size(); ++i) {
        p.rgba[i * 4] = uint8_t(pixels[i] >> 24);
        p.rgba[i * 4 + 1] = uint8_t(pixels[i] >> 16);
        p.rgba[i * 4 + 2] = uint8_t(pixels[i] >> 8);
        p.rgba[i * 4 + 3] = uint8_t(pixels[i]);
    }
    return p;
}

TEST(QVBitmapOperationsTest, BlankBitmapsStayInsideTheLimit)
{
    const QVRGBAPicture blank = QVBitmapOperations::CreateARGBBitmapContextSize(3, 2);
    EXPECT_EQ(blank.width, 3);
    EXPECT_EQ(blank.height, 2);
    // 3 x 2 pixels of 4 bytes make 24, all zero, which is transparent black.
    EXPECT_EQ(blank.rgba, std::vector<uint8_t>(24, 0));
    // Past the limit only by the 64-bit product.
    const int side = 1 << 16;
    // 65536 x 65536 x 4 is 2 to the power 34, which would wrap to 0 in 32 bits and seem to fit.
    // The assertion keeps the case meaningful should the limit be raised.
    ASSERT_GT(uint64_t(side) * side * 4, QVImagePreview::kMaxPictureBytes);
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 2}, {-1, 5}, {side, side}}) {
        EXPECT_TRUE(QVBitmapOperations::CreateARGBBitmapContextSize(w, h).isEmpty()) << w << h;
    }
    EXPECT_EQ(QVBitmapOperations::CreateARGBBitmapContextFromImage(blank).rgba.size(), 24u);
}

TEST(QVBitmapOperationsTest, FlipReversesTheRows)
{
    // With an odd number of rows the middle one must stay in place while the outer two swap.
    const QVRGBAPicture column = picture(1, 3, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF});
    const QVRGBAPicture flipped = QVBitmapOperations::invertUIImage(column);
    EXPECT_EQ(flipped.pixel(0, 0), 0x0000FFFFu);
    EXPECT_EQ(flipped.pixel(0, 1), 0x00FF00FFu);
    EXPECT_EQ(flipped.pixel(0, 2), 0xFF0000FFu);
    EXPECT_TRUE(QVBitmapOperations::invertUIImage(QVRGBAPicture()).isEmpty());
}

// One raster to convert and the result to expect; first and second matter only where converted is
// true.
struct ConvertCase {
    const char* name;
    QVRasterColour colour;
    int bits;
    std::vector<uint8_t> samples; // one row of two pixels
    std::vector<uint8_t> palette;
    std::vector<uint8_t> alpha;
    bool converted;
    uint32_t first, second; // 0xRRGGBBAA
};

// Without an alpha plane the pixels come out opaque; with one, its bytes 0 and 128 become the low
// bytes 00 and 80. CMYK 0, 255, 255, 0 is full magenta and yellow, hence red, and full black gives
// black. Indexed samples are read from the high bits: 0b01110000 holds the indices 1 and 3. Entry
// 1 of the two-entry palette is 6, 5, 4, and index 3, past its end, becomes opaque black.
TEST(QVBitmapOperationsTest, GrayIsKeptAndOtherModelsBecomeRGBA)
{
    const std::vector<ConvertCase> cases = {
        {"gray 1-bit", QVRasterColour::Gray, 1, {0x80}, {}, {}, false, 0, 0},
        {"gray 8-bit", QVRasterColour::Gray, 8, {0, 255}, {}, {}, false, 0, 0},
        {"rgb", QVRasterColour::RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, true, 0x010203FF, 0x040506FF},
        {"rgb with alpha",
         QVRasterColour::RGB,
         8,
         {1, 2, 3, 4, 5, 6},
         {},
         {0, 128},
         true,
         0x01020300,
         0x04050680},
        {"cmyk",
         QVRasterColour::CMYK,
         8,
         {0, 255, 255, 0, 0, 0, 0, 255},
         {},
         {},
         true,
         0xFF0000FF,
         0x000000FF},
        {"indexed 2-bit, an index past the palette",
         QVRasterColour::Indexed,
         2,
         {0b01110000},
         {9, 8, 7, 6, 5, 4},
         {},
         true,
         0x060504FF,
         0x000000FF},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        QVRasterImage raster;
        raster.width = 2;
        raster.height = 1;
        raster.colour = c.colour;
        raster.bitsPerSample = c.bits;
        raster.samples = c.samples;
        raster.palette = c.palette;
        raster.alpha = c.alpha;
        // Starts as a one-pixel marker, so any write for a gray raster would show.
        QVRGBAPicture out = picture(1, 1, {0x11223344});
        EXPECT_EQ(QVBitmapOperations::ConvertToARGBImageIfNeed(raster, &out), c.converted);
        if (!c.converted) {
            EXPECT_EQ(out.pixel(0, 0), 0x11223344u); // left alone
            continue;
        }
        ASSERT_EQ(out.width, 2);
        EXPECT_EQ(out.pixel(0, 0), c.first);
        EXPECT_EQ(out.pixel(1, 0), c.second);
    }
    // Samples shorter than the size claims: nothing is read past them.
    QVRasterImage short_;
    short_.width = 100;
    short_.height = 100;
    short_.colour = QVRasterColour::RGB;
    short_.samples.assign(10, 0);
    QVRGBAPicture out;
    // At a byte a sample, 100 x 100 RGB pixels need 30000 bytes and only 10 are there. The answer
    // is still true, so a caller has to test the picture for emptiness as well.
    EXPECT_TRUE(QVBitmapOperations::ConvertToARGBImageIfNeed(short_, &out));
    EXPECT_TRUE(out.isEmpty());
}

struct MaskCase {
    const char* name;
    QVAffine transform;
    // Expected 0xRRGGBBAA of the 3 x 2 result, row by row.
    std::vector<uint32_t> expected;
};

// The transform places the image over the mask, which stays put. Moved right by 1, red falls under
// the mid gray and gets alpha 80, green falls under the black and gets alpha 00, and column 0 has
// no image. Stretched twice as wide, red fills columns 0 and 1 and green reaches column 2. The
// result is 3 x 2 each time, the larger width and the larger height of the two pictures.
TEST(QVBitmapOperationsTest, MaskGivesItsGrayAsAlphaAndHidesWhatItDoesNotCover)
{
    const QVRGBAPicture image = picture(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
    // A 3 x 1 mask: white, mid gray, black (colour kept, alpha 0). Its second row does not exist:
    // hidden.
    const QVRGBAPicture mask = picture(3, 1, {0xFFFFFFFF, 0x808080FF, 0x000000FF});
    const std::vector<MaskCase> cases = {
        {"as placed", QVAffine(), {0xFF0000FF, 0x00FF0080, 0, 0, 0, 0}},
        {"moved right", {1, 0, 0, 1, 1, 0}, {0, 0xFF000080, 0x00FF0000, 0, 0, 0}},
        {"stretched twice as wide",
         {2, 0, 0, 1, 0, 0},
         {0xFF0000FF, 0xFF000080, 0x00FF0000, 0, 0, 0}},
        {"flattened: no inverse", {1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QVRGBAPicture out = QVBitmapOperations::maskCGImage(image, mask, c.transform);
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 2);
        for (int i = 0; i < 6; ++i) {
            // Index 4, for example, is column 1 of row 1.
            EXPECT_EQ(out.pixel(i % 3, i / 3), c.expected[size_t(i)]) << i;
        }
    }
    EXPECT_TRUE(QVBitmapOperations::maskCGImage(image, QVRGBAPicture(), QVAffine()).isEmpty());
}

} // namespace
