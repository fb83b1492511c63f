#include <gtest/gtest.h>

#include <tiffio.h>

#include <string>
#include <vector>

#include "foundation/images/QVTiffUtils.h"
#include "foundation/images/readers/QVTiffReader.h"
#include "tests/foundation/images/readers/ReaderTestSupport.h"

using readertest::fixture;
using readertest::Pictures;
using readertest::value;

namespace {

using Bytes = std::vector<unsigned char>;

// A one-page TIFF written by libtiff: width x height of samples bits-bit samples a pixel,
// rows given packed.
Bytes tiffFile(const std::string& path, uint32_t width, uint32_t height, uint16_t samples,
               uint16_t bits, uint16_t photometric, const Bytes& rows, float resolution = 0,
               uint16_t unit = RESUNIT_INCH)
{
    {
        const QVUniqueTiff owner(qvTiffOpenQuiet(path.c_str(), "w"));
        TIFF* tif = owner.get();
        EXPECT_NE(tif, nullptr);
        if (tif == nullptr) {
            return {};
        }
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        if (photometric == PHOTOMETRIC_SEPARATED) {
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        }
        if (photometric == PHOTOMETRIC_MINISBLACK && samples == 2) {
            const uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, alpha);
        }
        if (resolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, resolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, resolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        const size_t rowBytes = (size_t(width) * samples * bits + 7) / 8;
        for (uint32_t y = 0; y < height; ++y) {
            EXPECT_EQ(TIFFWriteScanline(tif, const_cast<unsigned char*>(&rows[y * rowBytes]), y, 0),
                      1);
        }
    }
    return imagetest::readFile(path);
}

} // namespace

TEST(QVTiffReader, EveryPageInTurnWithItsResolution)
{
    const Bytes file = fixture("pages.tif");
    Pictures pictures;
    std::string reason;
    ASSERT_TRUE(QVReadTiff(file.data(), file.size(), true, pictures.sink(), &reason)) << reason;
    ASSERT_EQ(pictures.pages.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QVRasterImage& image = pictures.pages[size_t(page)];
        EXPECT_EQ(image.colour, QVRasterColour::RGB);
        EXPECT_EQ(image.horizontalDpi, 150);
        ASSERT_EQ(image.samples.size(), 36u);
        EXPECT_EQ(image.samples[size_t((2 * 4 + 3) * 3)], (value(3, 2) + 40 * page) % 256);
        EXPECT_EQ(image.samples[size_t((2 * 4 + 3) * 3 + 1)], page);
    }
    Pictures headers;
    ASSERT_TRUE(QVReadTiff(file.data(), file.size(), false, headers.sink(), &reason));
    ASSERT_EQ(headers.pages.size(), 3u);
    EXPECT_TRUE(headers.pages[2].samples.empty());
    EXPECT_EQ(headers.pages[2].width, 4u);
}

TEST(QVTiffReader, LayoutsAreKeptAndGrayComesOutWithBlackAtZero)
{
    testsupport::TempFolder dir;
    struct Case {
        const char* what;
        Bytes file;
        QVRasterColour colour;
        int bits;
        Bytes samples;
        Bytes alpha;
        double dpi;
    };
    const Case cases[] = {
        {"bilevel, white stored as 0",
         tiffFile(dir / "a.tif", 10, 1, 1, 1, PHOTOMETRIC_MINISWHITE, {0x0F, 0xC0}, 59.055f,
                  RESUNIT_CENTIMETER),
         QVRasterColour::Gray,
         1,
         {0xF0, 0x3F},
         {},
         59.055f * 2.54},
        {"bilevel, black stored as 0",
         tiffFile(dir / "b.tif", 10, 1, 1, 1, PHOTOMETRIC_MINISBLACK, {0x0F, 0xC0}),
         QVRasterColour::Gray,
         1,
         {0x0F, 0xC0},
         {},
         0},
        {"4-bit gray",
         tiffFile(dir / "c.tif", 3, 1, 1, 4, PHOTOMETRIC_MINISBLACK, {0x1F, 0x80}),
         QVRasterColour::Gray,
         4,
         {0x1F, 0x80},
         {},
         0},
        {"gray with alpha",
         tiffFile(dir / "d.tif", 2, 1, 2, 8, PHOTOMETRIC_MINISBLACK, {10, 255, 20, 0}),
         QVRasterColour::Gray,
         8,
         {10, 20},
         {255, 0},
         0},
        {"CMYK",
         tiffFile(dir / "e.tif", 1, 1, 4, 8, PHOTOMETRIC_SEPARATED, {1, 2, 3, 4}),
         QVRasterColour::CMYK,
         8,
         {1, 2, 3, 4},
         {},
         0},
        {"16-bit RGB",
         tiffFile(dir / "f.tif", 1, 1, 3, 16, PHOTOMETRIC_RGB, {0x34, 0x12, 0xFF, 0xAB, 0, 1}),
         QVRasterColour::RGB,
         8,
         {0x12, 0xAB, 0x01},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pictures pictures;
        std::string reason;
        ASSERT_TRUE(QVReadTiff(c.file.data(), c.file.size(), true, pictures.sink(), &reason))
            << reason;
        ASSERT_EQ(pictures.pages.size(), 1u);
        const QVRasterImage& image = pictures.pages[0];
        EXPECT_EQ(image.colour, c.colour);
        EXPECT_EQ(image.bitsPerSample, c.bits);
        EXPECT_EQ(image.samples, c.samples);
        EXPECT_EQ(image.alpha, c.alpha);
        EXPECT_NEAR(image.horizontalDpi, c.dpi, 1e-3);
    }
}

TEST(QVTiffReader, DamagedFilesAreRefusedWithTheReason)
{
    const Bytes file = fixture("pages.tif");
    const Bytes cut(file.begin(), file.begin() + 16);
    Bytes badDirectory = file;
    badDirectory[4] = 0xF0; // the first directory's offset points past the end
    badDirectory[5] = 0xFF;
    for (const Bytes& bytes : {Bytes{}, Bytes{'I', 'X', 0, 0}, cut, badDirectory}) {
        Pictures pictures;
        std::string reason;
        EXPECT_FALSE(QVReadTiff(bytes.data(), bytes.size(), true, pictures.sink(), &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(pictures.pages.empty());
    }
}
