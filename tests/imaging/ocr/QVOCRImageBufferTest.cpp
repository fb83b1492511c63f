// OCR page buffers to and from leptonica images: byte orders, gray and RGB pixels, row
// padding, resolution, and the buffers that are refused.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "imaging/ocr/QVOCRImageBuffer.h"

namespace {

struct PixelCase {
    const char* name;
    int bytesPerPixel;
    int orientation;
    std::vector<unsigned char> bytes; // one pixel
    unsigned r, g, b, a;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.name;
}

class PixelOrderTable : public ::testing::TestWithParam<PixelCase> { };

TEST_P(PixelOrderTable, ReadsTheBytesInTheBufferOrder)
{
    const PixelCase& c = GetParam();
    // Two rows of two pixels each, rows padded: the second pixel and row repeat the first.
    const int rowBytes = 2 * c.bytesPerPixel + 3;
    std::vector<unsigned char> data(size_t(rowBytes) * 2, 0xEE);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::memcpy(&data[size_t(y * rowBytes + x * c.bytesPerPixel)], c.bytes.data(),
                        c.bytes.size());
        }
    }
    QVOCRImageBuffer buffer;
    buffer.pixels = data.data();
    buffer.width = 2;
    buffer.height = 2;
    buffer.bytesPerPixel = c.bytesPerPixel;
    buffer.bytesPerRow = rowBytes;
    buffer.dpi = 300;
    buffer.orientation = static_cast<QVOCRImageOrientation>(c.orientation);
    Pix* pix = PixForImageBuffer(buffer);
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(pixGetXRes(pix), 300);
    EXPECT_EQ(pixGetYRes(pix), 300);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            l_uint32 v = 0;
            pixGetPixel(pix, x, y, &v);
            if (c.bytesPerPixel == 1) {
                EXPECT_EQ(pixGetDepth(pix), 8);
                EXPECT_EQ(v, c.r);
            } else {
                EXPECT_EQ(pixGetDepth(pix), 32);
                EXPECT_EQ(v >> 24, c.r);
                EXPECT_EQ((v >> 16) & 0xFF, c.g);
                EXPECT_EQ((v >> 8) & 0xFF, c.b);
                EXPECT_EQ(v & 0xFF, c.a);
            }
        }
    }
    pixDestroy(&pix);
}

const PixelCase kPixelCases[] = {
    {"RGBA", 4, 3, {10, 20, 30, 40}, 10, 20, 30, 40},
    {"ARGB", 4, 4, {10, 20, 30, 40}, 20, 30, 40, 10},
    {"PixWordAlphaUnused", 4, 5, {10, 20, 30, 40}, 40, 30, 20, 0},
    {"OtherOrientationReadsAsRGBA", 4, 9, {10, 20, 30, 40}, 10, 20, 30, 40},
    {"RGBGetsOpaqueAlpha", 3, 3, {10, 20, 30}, 10, 20, 30, 255},
    {"Gray", 1, 3, {77}, 77, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Buffers, PixelOrderTable, ::testing::ValuesIn(kPixelCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    bool pixels;
    int width, height, bytesPerPixel, bytesPerRow;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedBufferTable : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedBufferTable, GivesNoImage)
{
    const RefusedCase& c = GetParam();
    unsigned char data[64] = {};
    QVOCRImageBuffer buffer;
    buffer.pixels = c.pixels ? data : nullptr;
    buffer.width = c.width;
    buffer.height = c.height;
    buffer.bytesPerPixel = c.bytesPerPixel;
    buffer.bytesPerRow = c.bytesPerRow;
    EXPECT_EQ(PixForImageBuffer(buffer), nullptr);
}

const RefusedCase kRefusedCases[] = {
    {"NoPixels", false, 2, 2, 4, 8},
    {"ZeroWidth", true, 0, 2, 4, 8},
    {"NegativeHeight", true, 2, -1, 4, 8},
    // Rows shorter than their pixels would be read past their end.
    {"RowsShorterThanPixels", true, 4, 2, 4, 15},
    {"TwoBytesPerPixel", true, 2, 2, 2, 4},
};

INSTANTIATE_TEST_SUITE_P(Buffers, RefusedBufferTable, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageBufferFromPixTest, NullImageGivesTheEmptyBuffer)
{
    const QVOCRImageBuffer buffer = imageBufferFromPix(nullptr);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.width, 0);
    EXPECT_EQ(buffer.height, 0);
    EXPECT_EQ(buffer.bytesPerPixel, 0);
    EXPECT_EQ(buffer.bytesPerRow, 0);
    EXPECT_EQ(buffer.dpi, 0);
    EXPECT_EQ(buffer.orientation, QVOCRImageOrientationRGBA);
}

TEST(ImageBufferFromPixTest, GrayImageComesBackAsWordsWithTheGrayRepeated)
{
    Pix* gray = pixCreate(3, 2, 8);
    pixSetPixel(gray, 0, 0, 12);
    pixSetPixel(gray, 2, 1, 200);
    pixSetResolution(gray, 150, 150);
    QVOCRImageBuffer buffer = imageBufferFromPix(gray);
    pixDestroy(&gray);
    ASSERT_NE(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.width, 3);
    EXPECT_EQ(buffer.height, 2);
    EXPECT_EQ(buffer.bytesPerPixel, 4);
    EXPECT_EQ(buffer.bytesPerRow, 12);
    EXPECT_EQ(buffer.dpi, 150);
    EXPECT_EQ(buffer.orientation, QVOCRImageOrientationPixWord);
    // Orientation 5: alpha, blue, green, red in memory.
    const unsigned char* first = buffer.pixels;
    EXPECT_EQ(first[1], 12);
    EXPECT_EQ(first[2], 12);
    EXPECT_EQ(first[3], 12);
    const unsigned char* last = buffer.pixels + 12 + 8;
    EXPECT_EQ(last[1], 200);
    EXPECT_EQ(last[2], 200);
    EXPECT_EQ(last[3], 200);
    std::free(buffer.pixels);
}

TEST(ImageBufferFromPixTest, RoundTripKeepsEveryPixel)
{
    Pix* pix = pixCreate(5, 4, 32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            pixSetPixel(pix, x, y, (l_uint32(x * 40) << 24) | (l_uint32(y * 60) << 16) | 0x7F00);
        }
    }
    QVOCRImageBuffer buffer = imageBufferFromPix(pix);
    Pix* back = PixForImageBuffer(buffer);
    ASSERT_NE(back, nullptr);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            l_uint32 a = 0, b = 0;
            pixGetPixel(pix, x, y, &a);
            pixGetPixel(back, x, y, &b);
            // The word order carries no alpha back.
            EXPECT_EQ(a & 0xFFFFFF00u, b & 0xFFFFFF00u) << x << "," << y;
        }
    }
    pixDestroy(&back);
    pixDestroy(&pix);
    std::free(buffer.pixels);
}

// A page without colour as one grey channel, read straight from the rendered buffer.
struct GreyCase {
    const char* name;
    int bytesPerPixel;
    int orientation;
    std::vector<unsigned char> grey;     // one pixel of a colourless buffer, in buffer order
    unsigned value;                      // the grey value it must give
    std::vector<unsigned char> coloured; // the same pixel slightly coloured
};

void PrintTo(const GreyCase& c, std::ostream* os)
{
    *os << c.name;
}

class GreyBufferTable : public ::testing::TestWithParam<GreyCase> { };

// Three rows of three pixels, rows padded with bytes of another colour: every pixel is the
// case's grey pixel except one, which is dark or coloured.
std::vector<unsigned char> greyRows(const GreyCase& c, const std::vector<unsigned char>& odd,
                                    int oddX, int oddY, int* rowBytes)
{
    *rowBytes = 3 * c.bytesPerPixel + 5;
    std::vector<unsigned char> data(size_t(*rowBytes) * 3, 0x5A);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::vector<unsigned char>& px = x == oddX && y == oddY ? odd : c.grey;
            std::memcpy(&data[size_t(y * *rowBytes + x * c.bytesPerPixel)], px.data(), px.size());
        }
    }
    return data;
}

QVOCRImageBuffer bufferOver(std::vector<unsigned char>& data, const GreyCase& c, int rowBytes)
{
    QVOCRImageBuffer buffer;
    buffer.pixels = data.data();
    buffer.width = 3;
    buffer.height = 3;
    buffer.bytesPerPixel = c.bytesPerPixel;
    buffer.bytesPerRow = rowBytes;
    buffer.dpi = 96;
    buffer.orientation = static_cast<QVOCRImageOrientation>(c.orientation);
    return buffer;
}

TEST_P(GreyBufferTable, AColourlessBufferGivesItsGreyValues)
{
    const GreyCase& c = GetParam();
    // The odd pixel is black in every byte order.
    const std::vector<unsigned char> black(size_t(c.bytesPerPixel), 0);
    int rowBytes = 0;
    std::vector<unsigned char> data = greyRows(c, black, 2, 1, &rowBytes);
    Pix* pix = PixGreyForColourlessBuffer(bufferOver(data, c, rowBytes));
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(pixGetDepth(pix), 8);
    EXPECT_EQ(pixGetXRes(pix), 96);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            l_uint32 v = 0;
            pixGetPixel(pix, x, y, &v);
            EXPECT_EQ(v, x == 2 && y == 1 ? 0u : c.value) << x << "," << y;
        }
    }
    pixDestroy(&pix);
}

TEST_P(GreyBufferTable, OneColouredPixelGivesNoGreyImage)
{
    const GreyCase& c = GetParam();
    // The last pixel of the last row: the whole buffer is looked at.
    int rowBytes = 0;
    std::vector<unsigned char> data = greyRows(c, c.coloured, 2, 2, &rowBytes);
    EXPECT_EQ(PixGreyForColourlessBuffer(bufferOver(data, c, rowBytes)), nullptr);
}

const GreyCase kGreyCases[] = {
    {"RGBA", 4, 3, {90, 90, 90, 255}, 90, {90, 90, 91, 255}},
    // Alpha first: a red that differs from green and blue only in the byte order's sense.
    {"ARGB", 4, 4, {255, 90, 90, 90}, 90, {255, 91, 90, 90}},
    // The image library's word: the alpha byte (first in memory) is not a channel.
    {"PixWordAlphaIgnored", 4, 5, {7, 90, 90, 90}, 90, {7, 90, 89, 90}},
    {"RGB", 3, 3, {200, 200, 200}, 200, {200, 201, 200}},
};

INSTANTIATE_TEST_SUITE_P(Buffers, GreyBufferTable, ::testing::ValuesIn(kGreyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows of 11 pixels (two whole words of four grey pixels, then three) in every byte order: each
// pixel its own grey, the padding another colour. A coloured pixel inside a word or in the
// tail, in any row, gives no grey image.
TEST_P(GreyBufferTable, WideRowsKeepEveryPixelAndFindColourAnywhere)
{
    const GreyCase& c = GetParam();
    constexpr int kWidth = 11, kHeight = 3;
    const int rowBytes = kWidth * c.bytesPerPixel + 7;
    // The case's grey pixel with its grey bytes replaced by v.
    auto pixelOf = [&](unsigned char v) {
        std::vector<unsigned char> px = c.grey;
        for (unsigned char& b : px) {
            if (b == c.value) {
                b = v;
            }
        }
        return px;
    };
    std::vector<unsigned char> data(size_t(rowBytes) * kHeight, 0x5A);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::vector<unsigned char> px = pixelOf(static_cast<unsigned char>(20 * x + y));
            std::memcpy(&data[size_t(y * rowBytes + x * c.bytesPerPixel)], px.data(), px.size());
        }
    }
    QVOCRImageBuffer buffer = bufferOver(data, c, rowBytes);
    buffer.width = kWidth;
    buffer.height = kHeight;
    Pix* grey = PixGreyForColourlessBuffer(buffer);
    Pix* words = PixForImageBuffer(buffer);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(words, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned v = 20u * unsigned(x) + unsigned(y);
            l_uint32 g = 0, w = 0;
            pixGetPixel(grey, x, y, &g);
            pixGetPixel(words, x, y, &w);
            EXPECT_EQ(g, v) << x << "," << y;
            EXPECT_EQ(w >> 8, (v << 16) | (v << 8) | v) << x << "," << y;
        }
    }
    pixDestroy(&grey);
    pixDestroy(&words);
    for (const int at : {5, 9}) {
        std::vector<unsigned char> tinted = data;
        std::memcpy(&tinted[size_t(rowBytes + at * c.bytesPerPixel)], c.coloured.data(),
                    c.coloured.size());
        QVOCRImageBuffer wide = bufferOver(tinted, c, rowBytes);
        wide.width = kWidth;
        wide.height = kHeight;
        EXPECT_EQ(PixGreyForColourlessBuffer(wide), nullptr) << at;
    }
}

// Rows of 37 pixels, which a converter may take sixteen at a time (two blocks and a tail of
// five): every pixel keeps its own grey in each byte order, and one coloured pixel in the
// first block, the second or the tail, in any row, gives no grey image.
TEST_P(GreyBufferTable, RowsTakenInBlocksKeepEveryPixelAndFindColourAnywhere)
{
    const GreyCase& c = GetParam();
    constexpr int kWidth = 37, kHeight = 4;
    const int rowBytes = kWidth * c.bytesPerPixel + 3;
    auto levelOf = [](int x, int y) { return static_cast<unsigned char>((7 * x + 31 * y) % 256); };
    std::vector<unsigned char> data(size_t(rowBytes) * kHeight, 0x5A);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::vector<unsigned char> px = c.grey;
            for (unsigned char& b : px) {
                b = b == c.value ? levelOf(x, y) : b;
            }
            std::memcpy(&data[size_t(y * rowBytes + x * c.bytesPerPixel)], px.data(), px.size());
        }
    }
    QVOCRImageBuffer buffer = bufferOver(data, c, rowBytes);
    buffer.width = kWidth;
    buffer.height = kHeight;
    Pix* grey = PixGreyForColourlessBuffer(buffer);
    ASSERT_NE(grey, nullptr);
    long differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            l_uint32 g = 0;
            pixGetPixel(grey, x, y, &g);
            differing += g != levelOf(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    pixDestroy(&grey);
    for (const auto& [x, y] : {std::pair{3, 0}, std::pair{20, 2}, std::pair{35, 3}}) {
        std::vector<unsigned char> tinted = data;
        std::memcpy(&tinted[size_t(y * rowBytes + x * c.bytesPerPixel)], c.coloured.data(),
                    c.coloured.size());
        QVOCRImageBuffer wide = bufferOver(tinted, c, rowBytes);
        wide.width = kWidth;
        wide.height = kHeight;
        EXPECT_EQ(PixGreyForColourlessBuffer(wide), nullptr) << x << "," << y;
    }
}

TEST(GreyBufferTest, GreyAndRefusedBuffersGiveNoGreyImage)
{
    unsigned char data[64] = {};
    QVOCRImageBuffer buffer;
    buffer.pixels = data;
    buffer.width = 4;
    buffer.height = 2;
    // Already one channel: PixForImageBuffer reads it as it is.
    buffer.bytesPerPixel = 1;
    buffer.bytesPerRow = 4;
    EXPECT_EQ(PixGreyForColourlessBuffer(buffer), nullptr);
    // Rows shorter than their pixels would be read past their end.
    buffer.bytesPerPixel = 4;
    buffer.bytesPerRow = 15;
    EXPECT_EQ(PixGreyForColourlessBuffer(buffer), nullptr);
    buffer.bytesPerRow = 16;
    buffer.pixels = nullptr;
    EXPECT_EQ(PixGreyForColourlessBuffer(buffer), nullptr);
}

TEST(GreyBufferTest, GreyImageComesBackAsOneBytePerPixel)
{
    // Widths that do not fill the image library's 4-byte words.
    for (const int width : {1, 5, 8}) {
        Pix* grey = pixCreate(width, 3, 8);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                pixSetPixel(grey, x, y, l_uint32(10 * x + 60 * y + 1));
            }
        }
        pixSetResolution(grey, 200, 200);
        QVOCRImageBuffer buffer = greyImageBufferFromPix(grey);
        pixDestroy(&grey);
        ASSERT_NE(buffer.pixels, nullptr) << width;
        EXPECT_EQ(buffer.width, width);
        EXPECT_EQ(buffer.height, 3);
        EXPECT_EQ(buffer.bytesPerPixel, 1);
        EXPECT_EQ(buffer.bytesPerRow, width);
        EXPECT_EQ(buffer.dpi, 200);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(buffer.pixels[y * width + x], 10 * x + 60 * y + 1) << x << "," << y;
            }
        }
        std::free(buffer.pixels);
    }
}

TEST(GreyBufferTest, OnlyAnEightBitImageWithoutColourMapGivesAGreyBuffer)
{
    EXPECT_EQ(greyImageBufferFromPix(nullptr).pixels, nullptr);
    Pix* colour = pixCreate(2, 2, 32);
    EXPECT_EQ(greyImageBufferFromPix(colour).pixels, nullptr);
    pixDestroy(&colour);
    // A palette image's bytes are indices, not grey levels.
    Pix* indexed = pixCreate(2, 2, 8);
    PIXCMAP* map = pixcmapCreate(8);
    pixcmapAddColor(map, 255, 0, 0);
    pixSetColormap(indexed, map);
    EXPECT_EQ(greyImageBufferFromPix(indexed).pixels, nullptr);
    pixDestroy(&indexed);
}

// A colour page handed over in place: the image it becomes holds the words PixForImageBuffer
// makes of the same bytes, over the buffer's own pixels, which the image then frees (the leak
// check sees a double or a missing free).
TEST(PixTakingImageBufferTest, TheBufferBecomesTheImagesWordsWithoutACopy)
{
    constexpr int width = 5, height = 3;
    QVOCRImageBuffer buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.bytesPerPixel = 4;
    buffer.bytesPerRow = width * 4;
    buffer.dpi = 150;
    buffer.pixels = static_cast<unsigned char*>(std::malloc(size_t(width * height * 4)));
    ASSERT_NE(buffer.pixels, nullptr);
    for (int i = 0; i < width * height * 4; ++i) {
        buffer.pixels[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    Pix* expected = PixForImageBuffer(buffer);
    ASSERT_NE(expected, nullptr);
    unsigned char* pixels = buffer.pixels;
    Pix* pix = PixTakingImageBuffer(buffer);
    ASSERT_NE(pix, nullptr);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(pixGetData(pix)), pixels);
    EXPECT_EQ(buffer.orientation, QVOCRImageOrientationPixWord);
    EXPECT_EQ(pixGetDepth(pix), 32);
    EXPECT_EQ(pixGetXRes(pix), 150);
    EXPECT_EQ(pixGetYRes(pix), 150);
    int same = 0;
    EXPECT_EQ(pixEqual(pix, expected, &same), 0);
    EXPECT_EQ(same, 1);
    // The record now reads back as the same words.
    Pix* again = PixForImageBuffer(buffer);
    ASSERT_NE(again, nullptr);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            l_uint32 a = 0, b = 0;
            pixGetPixel(again, x, y, &a);
            pixGetPixel(expected, x, y, &b);
            EXPECT_EQ(a & 0xFFFFFF00u, b & 0xFFFFFF00u) << x << "," << y;
        }
    }
    pixDestroy(&again);
    pixDestroy(&expected);
    pixDestroy(&pix);
}

TEST(PixTakingImageBufferTest, OtherLayoutsAreLeftAsTheyWere)
{
    struct Case {
        const char* name;
        int bytesPerPixel;
        int orientation;
        int padding;
    } cases[] = {{"padded rows", 4, QVOCRImageOrientationRGBA, 4},
                 {"argb", 4, QVOCRImageOrientationARGB, 0},
                 {"words already", 4, QVOCRImageOrientationPixWord, 0},
                 {"rgb", 3, QVOCRImageOrientationRGBA, 0},
                 {"grey", 1, QVOCRImageOrientationRGBA, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> data(size_t((4 * c.bytesPerPixel + c.padding) * 2), 0x42);
        QVOCRImageBuffer buffer;
        buffer.pixels = data.data();
        buffer.width = 4;
        buffer.height = 2;
        buffer.bytesPerPixel = c.bytesPerPixel;
        buffer.bytesPerRow = 4 * c.bytesPerPixel + c.padding;
        buffer.orientation = static_cast<QVOCRImageOrientation>(c.orientation);
        EXPECT_EQ(PixTakingImageBuffer(buffer), nullptr);
        EXPECT_EQ(buffer.orientation, c.orientation);
        EXPECT_EQ(data[0], 0x42);
    }
    QVOCRImageBuffer empty;
    empty.bytesPerPixel = 4;
    EXPECT_EQ(PixTakingImageBuffer(empty), nullptr);
}

} // namespace

namespace {

// A page image for OCR's own pixels, small (an ordinary block) or of several MiB (a block on
// large-page boundaries): its size, depth and resolution, its rows' padding clear, and every
// word of it writable and freed with the image (the sanitizer sees a mismatch otherwise).
TEST(QVOCRCreatePagePixTest, GivesAWholeImageWithClearPadding)
{
    const struct {
        int32_t width, height, depth;
    } cases[] = {{7, 5, 8}, {301, 203, 32}, {1101, 1000, 32}, {4003, 1200, 8}};
    for (const auto& c : cases) {
        Pix* pix = QVOCRCreatePagePix(c.width, c.height, c.depth, 240);
        ASSERT_NE(pix, nullptr) << c.width;
        EXPECT_EQ(pixGetWidth(pix), c.width);
        EXPECT_EQ(pixGetHeight(pix), c.height);
        EXPECT_EQ(pixGetDepth(pix), c.depth);
        EXPECT_EQ(pixGetXRes(pix), 240);
        EXPECT_EQ(pixGetYRes(pix), 240);
        const int wpl = pixGetWpl(pix);
        l_uint32* data = pixGetData(pix);
        const int tailBits = (c.width * c.depth) % 32;
        if (tailBits != 0) {
            for (int y = 0; y < c.height; ++y) {
                EXPECT_EQ(data[int64_t(y) * wpl + wpl - 1] & ((1u << (32 - tailBits)) - 1), 0u);
            }
        }
        std::memset(data, 0x33, size_t(wpl) * 4 * size_t(c.height));
        pixDestroy(&pix);
    }
    EXPECT_EQ(QVOCRCreatePagePix(0, 5, 8, 300), nullptr);
    EXPECT_EQ(QVOCRCreatePagePix(5, 5, 5, 300), nullptr);
    EXPECT_EQ(QVOCRAllocatePagePixels(0), nullptr);
}

} // namespace
