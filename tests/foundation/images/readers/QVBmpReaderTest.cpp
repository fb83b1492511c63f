#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/images/readers/QVBmpReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BMP: file header, an info header of headerSize bytes (40 and up: the masks and further
// fields zero unless given), the bytes between header and rows, then the rows as stored.
Bytes bmp(int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& between,
          const Bytes& rows, uint32_t headerSize = 40, const std::vector<uint32_t>& masks = {},
          int32_t perMetre = 3780, uint32_t paletteSize = 0)
{
    Bytes b = {'B', 'M'};
    const uint32_t offset = 14 + headerSize + uint32_t(between.size());
    put32(b, offset + uint32_t(rows.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, headerSize);
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, uint32_t(bits));
    put32(b, compression);
    put32(b, uint32_t(rows.size()));
    put32(b, uint32_t(perMetre));
    put32(b, uint32_t(perMetre));
    put32(b, paletteSize);
    put32(b, 0);
    for (size_t i = 0; 40 + 4 * i < headerSize; ++i) {
        put32(b, i < masks.size() ? masks[i] : 0);
    }
    b.insert(b.end(), between.begin(), between.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

Bytes palette(const std::vector<std::vector<int>>& entries)
{
    Bytes b;
    for (const std::vector<int>& e : entries) {
        b.insert(b.end(), {static_cast<unsigned char>(e[2]), static_cast<unsigned char>(e[1]),
                           static_cast<unsigned char>(e[0]), 0});
    }
    return b;
}

struct Read {
    bool ok = false;
    QVRasterImage image;
    std::string reason;
};

Read read(const Bytes& file, bool pixels = true)
{
    Read r;
    r.ok = QVReadBmp(file.data(), file.size(), pixels, &r.image, &r.reason);
    return r;
}

} // namespace

TEST(QVBmpReader, PaletteImagesKeepTheirIndicesAndPalette)
{
    // 1 bit, 10 wide: rows of 2 bytes padded to 4, bottom row first.
    const Bytes rows1 = {0x0F, 0xC0, 0, 0, 0xA5, 0x40, 0, 0};
    const Read one = read(bmp(10, 2, 1, 0, palette({{0, 0, 0}, {255, 255, 255}}), rows1));
    ASSERT_TRUE(one.ok) << one.reason;
    EXPECT_EQ(one.image.colour, QVRasterColour::Indexed);
    EXPECT_EQ(one.image.bitsPerSample, 1);
    EXPECT_EQ(one.image.samples, (Bytes{0xA5, 0x40, 0x0F, 0xC0}));
    EXPECT_EQ(one.image.palette, (Bytes{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(one.image.horizontalDpi, 96);

    // 8 bits with a palette of three entries (the header counts them), rows stored top-down.
    const Bytes rows8 = {2, 0, 1, 0, 1, 2, 0, 0};
    const Read eight =
        read(bmp(3, -2, 8, 0, palette({{9, 8, 7}, {1, 2, 3}, {4, 5, 6}}), rows8, 40, {}, 3780, 3));
    ASSERT_TRUE(eight.ok) << eight.reason;
    EXPECT_EQ(eight.image.bitsPerSample, 8);
    EXPECT_EQ(eight.image.samples, (Bytes{2, 0, 1, 1, 2, 0}));
    EXPECT_EQ(eight.image.palette, (Bytes{9, 8, 7, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(eight.image.alpha.empty());
}

TEST(QVBmpReader, DeepImagesBecomeRgbWithAlphaOnlyFromAnAlphaMask)
{
    struct Case {
        const char* what;
        Bytes file;
        Bytes rgb;
        Bytes alpha;
    };
    // Two pixels a row, one row: B, G, R (, fourth byte).
    const Case cases[] = {
        {"24 bits", bmp(2, 1, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0}), {3, 2, 1, 6, 5, 4}, {}},
        {"32 bits, the fourth byte unused",
         bmp(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 77}),
         {3, 2, 1, 6, 5, 4},
         {}},
        {"32 bits with an alpha mask in a V5 header",
         bmp(2, 1, 32, 3, {}, {1, 2, 3, 255, 4, 5, 6, 128}, 124,
             {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
         {3, 2, 1, 6, 5, 4},
         {255, 128}},
        {"32 bits whose alpha is zero everywhere means no alpha",
         bmp(2, 1, 32, 3, {}, {1, 2, 3, 0, 4, 5, 6, 0}, 124,
             {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
         {3, 2, 1, 6, 5, 4},
         {}},
        {"16 bits 5-6-5 after a 40-byte header",
         bmp(2, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
             {0x00, 0xF8, 0x1F, 0x00}),
         {255, 0, 0, 0, 0, 255},
         {}},
        {"16 bits without masks: 5-5-5",
         bmp(2, 1, 16, 0, {}, {0xE0, 0x03, 0x00, 0x7C}),
         {0, 255, 0, 255, 0, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(c.file);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(r.image.colour, QVRasterColour::RGB);
        EXPECT_EQ(r.image.samples, c.rgb);
        EXPECT_EQ(r.image.alpha, c.alpha);
    }
}

TEST(QVBmpReader, AnOs2HeaderHasThreeBytePaletteEntries)
{
    Bytes b = {'B', 'M'};
    put32(b, 0);
    put32(b, 0);
    put32(b, 14 + 12 + 6);
    put32(b, 12);
    put16(b, 2);
    put16(b, 1);
    put16(b, 1);
    put16(b, 8);
    b.insert(b.end(), {30, 20, 10, 60, 50, 40}); // B, G, R
    b.insert(b.end(), {1, 0, 0, 0});
    const Read r = read(b);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.image.palette, (Bytes{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(r.image.samples, (Bytes{1, 0}));
    EXPECT_EQ(r.image.horizontalDpi, 0) << "an OS/2 header states no resolution";
}

TEST(QVBmpReader, TheHeaderAloneGivesTheFactsWithoutSamples)
{
    const Read r = read(bmp(2, 1, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0}, 40, {}, 5906), false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image.width, 2u);
    EXPECT_EQ(r.image.height, 1u);
    EXPECT_EQ(r.image.horizontalDpi, 150);
    EXPECT_TRUE(r.image.samples.empty());
}

TEST(QVBmpReader, FilesItCannotReadAreRefusedWithTheReason)
{
    const Bytes row = {1, 2, 3, 0};
    Bytes overlap = bmp(1, 1, 24, 0, {}, row);
    overlap[10] = 20; // the rows would start inside the info header
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "the file is empty"},
        {"not a BMP", {'G', 'I', 'F', '8'}, "not a BMP file"},
        {"cut inside the header", {'B', 'M', 0, 0, 0}, "the file ends inside its header"},
        {"run-length rows", bmp(1, 1, 8, 1, palette({{0, 0, 0}}), row),
         "compressed BMP files are not read"},
        {"JPEG inside", bmp(1, 1, 24, 4, {}, row), "compressed BMP files are not read"},
        {"rows past the end", bmp(4, 100, 24, 0, {}, row), "the rows run past the end of the file"},
        {"no width", bmp(0, 1, 24, 0, {}, row), "the picture has no size"},
        {"an unknown header size", bmp(1, 1, 24, 0, {}, row, 20), "an unknown kind of BMP header"},
        {"a depth of 2", bmp(1, 1, 2, 0, palette({{0, 0, 0}}), row),
         "BMP files of this depth are not read"},
        {"masks that are not runs of bits",
         bmp(1, 1, 32, 3, {0x0F, 0xF0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0}, row),
         "the colour masks are not runs of bits"},
        {"no room for the palette", bmp(1, 1, 8, 0, {}, row), "the palette is missing"},
        {"rows inside the header", overlap, "the rows overlap the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(r.image.samples.empty());
    }
}
