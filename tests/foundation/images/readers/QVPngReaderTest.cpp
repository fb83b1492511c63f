#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/images/readers/QVPngReader.h"
#include "tests/foundation/images/readers/ReaderTestSupport.h"

using readertest::fixture;
using readertest::value;

namespace {

using Bytes = std::vector<unsigned char>;

struct Read {
    bool ok = false;
    QVPngFile png;
    std::string reason;
};

Read read(const std::string& name, QVPngRead how)
{
    const Bytes file = fixture(name);
    Read r;
    r.ok = QVReadPng(file.data(), file.size(), how, &r.png, &r.reason);
    return r;
}

} // namespace

TEST(QVPngReader, PixelsKeepLowDepthsAndTakeAlphaApart)
{
    // 1-bit gray keeps its packed rows: 10 pixels make 2 bytes a row.
    const Read gray1 = read("gray1.png", QVPngRead::Pixels);
    ASSERT_TRUE(gray1.ok) << gray1.reason;
    EXPECT_EQ(gray1.png.image.colour, QVRasterColour::Gray);
    EXPECT_EQ(gray1.png.image.bitsPerSample, 1);
    EXPECT_EQ(gray1.png.image.samples, (Bytes{0xAA, 0x80, 0x55, 0x40, 0xAA, 0x80}));
    EXPECT_TRUE(gray1.png.image.alpha.empty());

    // A palette with tRNS: indices kept at 4 bits, the entries' alpha per pixel.
    const Read pal = read("pal-trns.png", QVPngRead::Pixels);
    ASSERT_TRUE(pal.ok) << pal.reason;
    EXPECT_EQ(pal.png.image.colour, QVRasterColour::Indexed);
    EXPECT_EQ(pal.png.image.bitsPerSample, 4);
    EXPECT_EQ(pal.png.image.samples, (Bytes{0x01, 0x23, 0x40, 0x12, 0x34, 0x50}));
    ASSERT_EQ(pal.png.image.palette.size(), 48u);
    EXPECT_EQ(pal.png.image.palette[15], 160);
    EXPECT_EQ(pal.png.image.alpha, (Bytes{255, 0, 128, 255, 255, 0, 128, 255, 255, 255}));
    EXPECT_TRUE(pal.png.transparency);

    // Gray with alpha, and the resolution of pHYs.
    const Read graya = read("graya.png", QVPngRead::Pixels);
    ASSERT_TRUE(graya.ok) << graya.reason;
    EXPECT_EQ(graya.png.image.colour, QVRasterColour::Gray);
    EXPECT_EQ(graya.png.image.horizontalDpi, 150);
    ASSERT_EQ(graya.png.image.samples.size(), 12u);
    ASSERT_EQ(graya.png.image.alpha.size(), 12u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(graya.png.image.samples[size_t(y * 6 + x)], value(x, y));
            EXPECT_EQ(graya.png.image.alpha[size_t(y * 6 + x)], 255 - value(x, y));
        }
    }

    // 16 bits keep their high byte; an alpha that is opaque everywhere is no alpha.
    const Read gray16 = read("gray16.png", QVPngRead::Pixels);
    ASSERT_TRUE(gray16.ok) << gray16.reason;
    EXPECT_EQ(gray16.png.image.samples[5], value(1, 1));
    const Read rgba = read("rgba-opaque.png", QVPngRead::Pixels);
    ASSERT_TRUE(rgba.ok) << rgba.reason;
    EXPECT_EQ(rgba.png.image.colour, QVRasterColour::RGB);
    EXPECT_EQ(rgba.png.image.samples,
              (Bytes{0, 7, 9, 16, 7, 9, 32, 7, 9, 3, 7, 9, 19, 7, 9, 35, 7, 9}));
    EXPECT_TRUE(rgba.png.image.alpha.empty());

    // Interlaced rows come out in their places.
    const Read inter = read("interlaced.png", QVPngRead::Pixels);
    ASSERT_TRUE(inter.ok) << inter.reason;
    EXPECT_TRUE(inter.png.interlaced);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const unsigned char* p = &inter.png.image.samples[size_t((y * 9 + x) * 3)];
            EXPECT_EQ(p[0], value(x, y));
            EXPECT_EQ(p[1], x);
            EXPECT_EQ(p[2], y);
        }
    }
}

TEST(QVPngReader, CheckDecodesEveryRowAndKeepsTheCompressedRows)
{
    const Read pal = read("pal-trns.png", QVPngRead::Check);
    ASSERT_TRUE(pal.ok) << pal.reason;
    EXPECT_TRUE(pal.png.image.samples.empty());
    EXPECT_EQ(pal.png.largestIndex, 5);
    EXPECT_EQ(pal.png.bitDepth, 4);
    EXPECT_EQ(pal.png.image.palette.size(), 48u);
    // One zlib stream of the filtered rows: a filter byte and 3 bytes for each of the 2 rows.
    Bytes rows(64);
    uLongf length = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &length, pal.png.compressedRows.data(),
                         pal.png.compressedRows.size()),
              Z_OK);
    EXPECT_EQ(length, 8u);

    const Read header = read("graya.png", QVPngRead::Header);
    ASSERT_TRUE(header.ok);
    EXPECT_EQ(header.png.image.width, 6u);
    EXPECT_EQ(header.png.image.height, 2u);
    EXPECT_TRUE(header.png.transparency);
    EXPECT_TRUE(header.png.image.samples.empty());
    EXPECT_TRUE(header.png.compressedRows.empty());
}

TEST(QVPngReader, DamagedFilesAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        QVPngRead how;
        const char* reason;
    };
    const Case cases[] = {
        {"crc.png", QVPngRead::Check, "IDAT: CRC error"},
        {"crc.png", QVPngRead::Pixels, "IDAT: CRC error"},
        {"short.png", QVPngRead::Check, "the file ends early"},
        {"frames.gif", QVPngRead::Header, "not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.name, c.how);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_TRUE(r.png.image.samples.empty());
    }
    QVPngFile png;
    std::string reason;
    EXPECT_FALSE(QVReadPng(nullptr, 0, QVPngRead::Header, &png, &reason));
    EXPECT_EQ(reason, "the file is empty");
}

TEST(QVPngReader, AHeaderLargerThanItsFileCanFillIsRefusedBeforeAnyMemoryIsSetAside)
{
    // graya.png's header made to say 8000 x 8000 (128 MB of gray and alpha), with its CRC.
    Bytes file = fixture("graya.png");
    const unsigned char size[8] = {0, 0, 0x1F, 0x40, 0, 0, 0x1F, 0x40};
    std::copy(size, size + 8, file.begin() + 16);
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        file[size_t(29 + i)] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    QVPngFile png;
    std::string reason;
    ASSERT_TRUE(QVReadPng(file.data(), file.size(), QVPngRead::Header, &png, &reason)) << reason;
    EXPECT_EQ(png.image.width, 8000u);
    EXPECT_FALSE(QVReadPng(file.data(), file.size(), QVPngRead::Pixels, &png, &reason));
    EXPECT_EQ(reason, "the picture is larger than its file can hold");
}
