/*
 * Checks how CBmp creates, converts, saves and loads 24-bit BMP images. Pixels enter either from
 * raw buffers in several colour layouts or from BMP bytes that makeBmp assembles field by field,
 * which lets tests damage a single field. Results are read back through the accessors or from the
 * saved bytes. PixelAt counts rows as they are stored, bottom row first in the file's usual order,
 * so row 0 is not the top of the picture. Refused input is also checked for leaving the image as
 * it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/CBmp.h"
#include "tests/foundation/images/ImageTestSupport.h"

using namespace imagetest;

namespace {

// Writes the low byte first, as BMP files require, whatever the byte order of the machine. The
// vector must already reach past the written bytes, because nothing is appended.
void putLE16(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// Shifting by 0, 8, 16 and 24 bits puts the lowest byte first. Negative sizes are passed after a
// cast to uint32_t, which keeps their two's complement bits.
void putLE32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

// A 24-bit BMP file of `width` × `height` pixels (negative height: rows top-down) whose pixel
// (x, stored row r) is B = x, G = r, R = 200, with an image header of `infoSize` bytes.
std::vector<unsigned char> makeBmp(int32_t width, int32_t height, uint32_t infoSize = 40)
{
    const uint32_t rows = uint32_t(height < 0 ? -height : height);
    // Rounds the row up to a multiple of four: width 5 gives 15 bytes, and (15 + 3) with the low
    // two bits cleared is 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    // The file header takes 14 bytes, so the pixels start at 54 with the usual 40-byte image
    // header and at 138 with one of 124 bytes.
    const uint32_t offset = 14 + infoSize;
    // Filling with zero also sets what is not written below: the row padding, the compression
    // field at 30 (uncompressed) and the extra bytes of a longer header.
    std::vector<unsigned char> b(offset + size_t(stride) * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLE32(b, 2, uint32_t(b.size()));
    putLE32(b, 10, offset);
    putLE32(b, 14, infoSize);
    putLE32(b, 18, uint32_t(width));
    // The sign is kept here, since a negative height is how the file says that its rows run
    // top-down. Only the size calculations use the absolute value.
    putLE32(b, 22, uint32_t(height));
    putLE16(b, 26, 1);
    putLE16(b, 28, 24);
    putLE32(b, 34, stride * rows);
    for (uint32_t r = 0; r < rows; ++r) {
        for (int32_t x = 0; x < width; ++x) {
            unsigned char* p = &b[offset + size_t(r) * stride + size_t(x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(r);
            p[2] = 200;
        }
    }
    return b;
}

} // namespace

TEST(CBmp, RowStrideIsPaddedToFourBytes)
{
    // Widths 4 and 8 already fill a multiple of four bytes and must gain no padding. The others
    // need it: 7 × 3 = 21 becomes 24.
    const struct {
        uint32_t width, stride;
    } cases[] = {{1, 4}, {4, 12}, {5, 16}, {7, 24}, {8, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(CBmp::RowStride(c.width), c.stride) << c.width;
        CBmp bmp;
        ASSERT_TRUE(bmp.Init(c.width, 1));
        EXPECT_EQ(bmp.Stride(), c.stride);
    }
}

TEST(CBmp, InitAndSaveWriteABlackImage)
{
    TempDir dir;
    const std::string path = dir.file("black.bmp");
    CBmp bmp;
    ASSERT_TRUE(bmp.Init(2, 2));
    ASSERT_TRUE(bmp.Save(path.c_str()));
    const std::vector<unsigned char> bytes = readFile(path);
    // Two pixels take 6 bytes, padded to 8 per row, so the file has 54 + 2 × 8 = 70 bytes. The
    // same 70 and 16 appear in the expected header.
    ASSERT_EQ(bytes.size(), 70u);
    const unsigned char header[54] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                     // file header
        40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // size .. compression
        16,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0}; // image size .. colours
    EXPECT_EQ(std::memcmp(bytes.data(), header, 54), 0);
    for (size_t i = 54; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
}

TEST(CBmp, SaveWithoutPixelsMakesNoFile)
{
    TempDir dir;
    const std::string path = dir.file("none.bmp");
    CBmp bmp;
    EXPECT_FALSE(bmp.Save(path.c_str()));
    // The refusal has to come before the file is opened for writing, otherwise an empty file would
    // remain.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CBmp, SaveReportsAFailedWrite)
{
    CBmp bmp;
    ASSERT_TRUE(bmp.Init(40, 40));
    // On Linux, /dev/full opens normally but fails writes with "no space left". With buffered
    // output that error may surface only at the flush or close, so those results matter too.
    EXPECT_FALSE(bmp.Save("/dev/full"));
    EXPECT_FALSE(bmp.Save(unwritablePath()));
}

TEST(CBmp, LoadBufferFlipsAndSwapsRgba)
{
    // 3 × 2 RGBA, top row first; stored BMP rows are bottom-up B,G,R with stride 12.
    const unsigned char rgba[] = {1,  2,  3,  99, 4,  5,  6,  99, 7,  8,  9,  99,
                                  10, 11, 12, 99, 13, 14, 15, 99, 16, 17, 18, 99};
    CBmp bmp;
    // The source stride of 12 is 3 pixels of 4 bytes. The stored stride is also 12 but is made up
    // differently: 9 bytes of colour and 3 of padding. With the flip on, source pixel 10, 11, 12
    // of the last row comes first, as 12, 11, 10, and the alpha of 99 is dropped.
    ASSERT_TRUE(bmp.LoadBuffer(rgba, 3, 2, 12, BMP_COLOR_SPACE_RGBA, true));
    EXPECT_EQ(bmp.Stride(), 12u);
    EXPECT_EQ(bmp.InfoHeader().biBitCount, 24);
    const unsigned char stored[] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                    3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(std::memcmp(bmp.Pixels(), stored, sizeof stored), 0);
}

TEST(CBmp, EveryLayoutRoundTripsExactlyThroughAFile)
{
    struct Case {
        const char* name;
        BMPColorSpace space;
        int bytes;
    };
    const Case cases[] = {{"gray", BMP_COLOR_SPACE_GRAY, 1},
                          {"bgr", BMP_COLOR_SPACE_BGR, 3},
                          {"rgb", BMP_COLOR_SPACE_RGB, 3},
                          {"rgba", BMP_COLOR_SPACE_RGBA, 4},
                          {"cmyk", BMP_COLOR_SPACE_CMYK, 4}};
    // A width of 7 gives rows of 21 bytes plus 3 of padding, so a mistake in the stride shifts
    // later rows and shows up.
    const int w = 7, h = 5;
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> src(size_t(w) * h * c.bytes);
        for (size_t i = 0; i < src.size(); ++i) {
            // 41 is odd, so the values repeat only after 256 bytes. The largest buffer has 7 × 5 ×
            // 4 = 140, which makes all its bytes different and exposes swapped channels or pixels.
            src[i] = static_cast<unsigned char>((i * 41 + 7) % 256);
        }
        CBmp out;
        // Without the flip, row y of the source is stored row y, so the comparison below can use
        // the same y on both sides.
        ASSERT_TRUE(out.LoadBuffer(src.data(), w, h, w * c.bytes, c.space, false));
        const std::string path = dir.file(std::string(c.name) + ".bmp");
        ASSERT_TRUE(out.Save(path.c_str()));
        CBmp in;
        ASSERT_TRUE(in.Load(path.c_str()));
        ASSERT_EQ(in.Width(), unsigned(w));
        ASSERT_EQ(in.Height(), unsigned(h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* s = &src[(size_t(y) * w + x) * c.bytes];
                unsigned char bgr[3];
                switch (c.space) {
                case BMP_COLOR_SPACE_GRAY:
                    bgr[0] = bgr[1] = bgr[2] = s[0];
                    break;
                case BMP_COLOR_SPACE_BGR:
                    std::memcpy(bgr, s, 3);
                    break;
                case BMP_COLOR_SPACE_CMYK: {
                    // Each colour is k - ink × k / 255 with the fraction cut off. The first pixel
                    // is 7, 48, 89, 130, so k = 125 and cyan 7 gives 125 - 3.43 = 121.57, stored
                    // as 121. Since the match must be exact, a change of rounding in the
                    // conversion has to be repeated here.
                    const float k = 255.0f - s[3];
                    for (int i = 0; i < 3; ++i) {
                        // Cyan governs red, magenta green and yellow blue, so the index 2 - i
                        // turns that order into B, G, R.
                        bgr[2 - i] = static_cast<unsigned char>(k - s[i] * k / 255.0f);
                    }
                    break;
                }
                // Serves both RGB and RGBA: the first three bytes are swapped, and a fourth, if
                // present, is ignored.
                default:
                    bgr[0] = s[2];
                    bgr[1] = s[1];
                    bgr[2] = s[0];
                    break;
                }
                EXPECT_EQ(std::memcmp(in.PixelAt(uint32_t(x), uint32_t(y)), bgr, 3), 0)
                    << x << "," << y;
            }
        }
    }
}

TEST(CBmp, CmykConversionMakesWhitePaperAndBlackInk)
{
    unsigned char rgb[3];
    CBmp::CMYKToRGBApprox(0, 0, 0, 0, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 255);
    CBmp::CMYKToRGBApprox(0, 0, 0, 255, rgb);
    EXPECT_EQ(rgb[0], 0);
    // The output order is R, G, B, unlike stored pixels. Yellow of 128 without black leaves 255 -
    // 128 = 127 in blue.
    CBmp::CMYKToRGBApprox(255, 0, 128, 0, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 127);
}

TEST(CBmp, LayoutsWithoutConversionAreRefused)
{
    const unsigned char pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CBmp bmp;
    // Starting from a valid 1 × 1 image makes the later width check meaningful. The 12 source
    // bytes are enough for 2 × 2 pixels of three bytes, so the first two refusals are due to the
    // layout alone.
    ASSERT_TRUE(bmp.Init(1, 1));
    EXPECT_FALSE(bmp.LoadBuffer(pixels, 2, 2, 6, BMP_COLOR_SPACE_NONE, false));
    EXPECT_FALSE(bmp.LoadBuffer(pixels, 2, 2, 6, BMPColorSpace(9), false));
    EXPECT_FALSE(bmp.LoadBuffer(pixels, 0, 2, 6, BMP_COLOR_SPACE_RGB, false));
    EXPECT_EQ(bmp.Width(), 1u); // unchanged
    unsigned char out[12] = {};
    // An unsupported layout leaves the output untouched, so the zero that filled it is still
    // there.
    CBmp::ConvertToBGR(pixels, 2, 2, BMP_COLOR_SPACE_NONE, false, out);
    EXPECT_EQ(out[0], 0);
}

TEST(CBmp, ConvertToBgrPacksRowsAndFlips)
{
    const unsigned char gray[] = {10, 20, 30, 40};
    unsigned char out[12];
    // Output rows are packed without padding: two pixels take exactly 6 bytes, where a stored BMP
    // row would take 8. The buffer of 12 bytes depends on this.
    CBmp::ConvertToBGR(gray, 2, 2, BMP_COLOR_SPACE_GRAY, true, out);
    const unsigned char expected[] = {30, 30, 30, 40, 40, 40, 10, 10, 10, 20, 20, 20};
    EXPECT_EQ(std::memcmp(out, expected, 12), 0);
}

TEST(CBmp, HelpersReorderBytes)
{
    const unsigned char src[4] = {1, 2, 3, 4};
    unsigned char out[4] = {};
    CBmp::RGBToBGR(src, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
    CBmp::RGBAToBGRA(src, out);
    EXPECT_EQ(out[3], 4);
    CBmp::bmp_reverse_memcpy(out, src, 4);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[3], 1);
}

TEST(CBmp, LoadFileDataNeedsEveryPixelByte)
{
    std::vector<unsigned char> file = makeBmp(5, 3);
    // Confirms the file size first, 54 + 3 × 16 = 102 bytes, because the next check relies on one
    // byte less being too short.
    ASSERT_EQ(file.size(), 54u + 3 * 16);
    CBmp bmp;
    EXPECT_FALSE(bmp.LoadFileData(file.data(), file.size() - 1));
    // 53 bytes cannot hold even the two headers, so loading must stop before it reads the fields.
    EXPECT_FALSE(bmp.LoadFileData(file.data(), 53));
    EXPECT_EQ(bmp.Pixels(), nullptr);
    ASSERT_TRUE(bmp.LoadFileData(file.data(), file.size()));
    EXPECT_EQ(bmp.Width(), 5u);
    EXPECT_EQ(bmp.Height(), 3u);
    EXPECT_EQ(bmp.PixelAt(4, 2)[0], 4);
    EXPECT_EQ(bmp.PixelAt(4, 2)[1], 2);
}

TEST(CBmp, TopDownAndLongHeaderFilesLoadInBmpOrder)
{
    TempDir dir;
    // Stored top-down: file row 0 is the picture's top, which must end up as stored row 2.
    const std::string topDown = dir.file("topdown.bmp");
    writeFile(topDown, makeBmp(4, -3));
    CBmp bmp;
    ASSERT_TRUE(bmp.Load(topDown.c_str()));
    // The sign only describes the row order, so the height is reported as 3 and the rows are
    // turned round on loading: G, the file row, is 0 at stored row 2.
    EXPECT_EQ(bmp.Height(), 3u);
    EXPECT_EQ(bmp.PixelAt(1, 2)[1], 0);
    EXPECT_EQ(bmp.PixelAt(1, 0)[1], 2);
    // A version-5 header (124 bytes) puts the pixels at offset 138.
    const std::string v5 = dir.file("v5.bmp");
    writeFile(v5, makeBmp(4, 3, 124));
    ASSERT_TRUE(bmp.Load(v5.c_str()));
    EXPECT_EQ(bmp.PixelAt(3, 1)[0], 3);
    EXPECT_EQ(bmp.PixelAt(3, 1)[1], 1);
    EXPECT_EQ(bmp.InfoHeader().biSize, 40u); // saved again as a plain 40-byte header
}

TEST(CBmp, HostileHeadersAreRefused)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(std::vector<unsigned char>&);
    };
    // Each entry spoils one property of a valid 5 × 3 file with 48 pixel bytes. Several values
    // target 32-bit arithmetic: offset 0xFFFFFFF0 plus 48 wraps to 32 and would look as if it
    // fitted, and the most negative height has no positive counterpart in 32 bits.
    const Case cases[] = {
        {"32 bits per pixel", [](std::vector<unsigned char>& b) { putLE16(b, 28, 32); }},
        {"not BM", [](std::vector<unsigned char>& b) { b[1] = 'A'; }},
        {"compressed", [](std::vector<unsigned char>& b) { putLE32(b, 30, 1); }},
        {"height past the file", [](std::vector<unsigned char>& b) { putLE32(b, 22, 1000); }},
        {"huge height", [](std::vector<unsigned char>& b) { putLE32(b, 22, 0x7FFFFFFF); }},
        {"most negative height",
         [](std::vector<unsigned char>& b) { putLE32(b, 22, 0x80000000u); }},
        {"zero height", [](std::vector<unsigned char>& b) { putLE32(b, 22, 0); }},
        {"negative width", [](std::vector<unsigned char>& b) { putLE32(b, 18, uint32_t(-5)); }},
        {"huge width", [](std::vector<unsigned char>& b) { putLE32(b, 18, 0x7FFFFFFF); }},
        {"offset past the file",
         [](std::vector<unsigned char>& b) { putLE32(b, 10, 0xFFFFFFF0u); }},
        {"offset inside the header", [](std::vector<unsigned char>& b) { putLE32(b, 10, 20); }},
        {"short image header", [](std::vector<unsigned char>& b) { putLE32(b, 14, 12); }},
        {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 5); }},
    };
    TempDir dir;
    const std::string path = dir.file("hostile.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file = makeBmp(5, 3);
        c.spoil(file);
        writeFile(path, file);
        CBmp bmp;
        // The 2 × 2 size differs from the file's 5 × 3, so a loader that stored the new size
        // before finishing its checks would be noticed.
        ASSERT_TRUE(bmp.Init(2, 2));
        EXPECT_FALSE(bmp.Load(path.c_str()));
        // The same bytes go through the memory route as well, so both ways of loading must refuse
        // them.
        EXPECT_FALSE(bmp.LoadFileData(file.data(), file.size()));
        EXPECT_EQ(bmp.Width(), 2u); // the image is unchanged
        EXPECT_EQ(bmp.Height(), 2u);
    }
}

TEST(CBmp, ReadOnlyFixtureLoads)
{
    TempDir dir;
    const std::string path = dir.file("ro.bmp");
    // Works on a copy, so that the permissions of the shared fixture stay as they are. With
    // owner_read alone, Load has to open the file for reading only.
    std::filesystem::copy_file(fixture("rgb24.bmp"), path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    CBmp bmp;
    ASSERT_TRUE(bmp.Load(path.c_str()));
    EXPECT_EQ(bmp.Width(), 7u);
    EXPECT_EQ(bmp.Height(), 5u);
    EXPECT_EQ(bmp.Stride(), 24u);
    EXPECT_FALSE(bmp.Load(fixture("missing.bmp").c_str()));
}
