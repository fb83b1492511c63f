#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVTiffUtils.h"
#include "tests/foundation/images/ImageTestSupport.h"

using namespace imagetest;

namespace {

constexpr int kW = 7;
constexpr int kH = 5;

struct LayoutCase {
    const char* name;
    int layout;
    int bytes;
};

const LayoutCase kLayouts[] = {
    {"gray", 0, 1}, {"bgr", 1, 3}, {"rgb", 2, 3}, {"rgba", 3, 4}, {"cmyk", 5, 4},
};

std::vector<unsigned char> sourceFor(const LayoutCase& c)
{
    std::vector<unsigned char> pixels(size_t(kW) * kH * c.bytes);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>((i * 29 + 3) % 256);
    }
    return pixels;
}

// What the file should hold, sample for sample: gray stays one sample, R,G,B,A keeps four,
// everything else becomes three R,G,B samples.
std::vector<unsigned char> expectedSamples(const LayoutCase& c,
                                           const std::vector<unsigned char>& src)
{
    if (c.layout == 0 || c.layout == 2 || c.layout == 3) {
        return src;
    }
    std::vector<unsigned char> out;
    for (size_t p = 0; p < src.size() / c.bytes; ++p) {
        const unsigned char* s = &src[p * c.bytes];
        if (c.layout == 1) {
            out.insert(out.end(), {s[2], s[1], s[0]});
        } else {
            for (int i = 0; i < 3; ++i) {
                out.push_back(static_cast<unsigned char>((255.0 - s[i]) * (1.0 - s[3] / 255.0)));
            }
        }
    }
    return out;
}

struct TiffContents {
    uint16_t samples = 0;
    uint16_t photometric = 0;
    uint16_t extraCount = 0;
    uint16_t extraKind = 0;
    std::vector<unsigned char> data;
};

// The file read back through libtiff directly, not through our loaders.
TiffContents readTiff(const std::string& path)
{
    TiffContents t;
    TIFF* tif = qvTiffOpenQuiet(path.c_str(), "r");
    if (!tif) {
        return t;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    uint16_t* kinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &t.extraCount, &kinds) && t.extraCount) {
        t.extraKind = kinds[0];
    }
    EXPECT_EQ(width, unsigned(kW));
    EXPECT_EQ(height, unsigned(kH));
    std::vector<unsigned char> line(size_t(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < height; ++y) {
        EXPECT_GE(TIFFReadScanline(tif, line.data(), y, 0), 0);
        t.data.insert(t.data.end(), line.begin(), line.begin() + long(width) * t.samples);
    }
    TIFFClose(tif);
    return t;
}

} // namespace

TEST(TiffUtils, EveryLayoutRoundTripsExactly)
{
    TempDir dir;
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".tif");
        const std::vector<unsigned char> src = sourceFor(c);
        ASSERT_EQ(tiff_utils_save_buffer_to_tiff(path.c_str(), src.data(), kW, kH, c.layout), 1);
        const TiffContents t = readTiff(path);
        EXPECT_EQ(t.samples, c.layout == 0 ? 1 : c.layout == 3 ? 4 : 3);
        EXPECT_EQ(t.photometric, c.layout == 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        EXPECT_EQ(t.data, expectedSamples(c, src));
    }
}

TEST(TiffUtils, RgbaIsWrittenWithFourSamplesAndAnAlpha)
{
    TempDir dir;
    const std::string path = dir.file("rgba.tif");
    const std::vector<unsigned char> src = sourceFor(kLayouts[3]);
    ASSERT_EQ(tiff_utils_save_buffer_rgba_to_tiff(path.c_str(), src.data(), kW, kH), 1);
    const TiffContents t = readTiff(path);
    EXPECT_EQ(t.samples, 4);
    EXPECT_EQ(t.extraCount, 1);
    EXPECT_EQ(t.extraKind, EXTRASAMPLE_UNASSALPHA);
    EXPECT_EQ(t.data, src);
}

TEST(TiffUtils, SingleLayoutWritersMatchTheirLayouts)
{
    TempDir dir;
    using Writer = int (*)(const char*, const unsigned char*, int, int);
    const struct {
        Writer write;
        LayoutCase layout;
    } cases[] = {
        {tiff_utils_save_buffer_gray_to_tiff, kLayouts[0]},
        {tiff_utils_save_buffer_rgb_to_tiff, kLayouts[2]},
        {tiff_utils_save_buffer_rgba_to_tiff, kLayouts[3]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        const std::string path = dir.file("single.tif");
        const std::vector<unsigned char> src = sourceFor(c.layout);
        ASSERT_EQ(c.write(path.c_str(), src.data(), kW, kH), 1);
        EXPECT_EQ(readTiff(path).data, src);
    }
}

TEST(TiffUtils, WrittenRgbLoadsIntoAggBuffers)
{
    TempDir dir;
    const std::string path = dir.file("rgb.tif");
    const std::vector<unsigned char> src = sourceFor(kLayouts[2]);
    ASSERT_EQ(tiff_utils_save_buffer_to_tiff(path.c_str(), src.data(), kW, kH, 2), 1);
    agg::rendering_buffer buffer;
    ASSERT_EQ(agg_load_tiff_rgb24(path.c_str(), buffer, 0), 1);
    EXPECT_EQ(std::vector<unsigned char>(buffer.buf(), buffer.buf() + src.size()), src);
    std::free(buffer.buf());
}

TEST(TiffUtils, LayoutWithoutPixelsIsRefused)
{
    TempDir dir;
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 9);
    for (int layout : {4, 6, -2}) {
        const std::string path = dir.file("none.tif");
        EXPECT_EQ(tiff_utils_save_buffer_to_tiff(path.c_str(), pixels.data(), kW, kH, layout), 0);
        agg::rendering_buffer buffer;
        EXPECT_EQ(agg_load_tiff_rgb24(path.c_str(), buffer, 0), 0);
    }
    const std::string path = dir.file("empty.tif");
    EXPECT_EQ(tiff_utils_save_buffer_to_tiff(path.c_str(), pixels.data(), kW, 0, 2), 0);
    EXPECT_EQ(tiff_utils_save_buffer_to_tiff(path.c_str(), nullptr, kW, kH, 2), 0);
}

TEST(TiffUtils, WriteFailureIsReported)
{
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 90);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tiff_utils_save_buffer_to_tiff("/dev/full", pixels.data(), kW, kH, c.layout), 0);
        EXPECT_EQ(tiff_utils_save_buffer_to_tiff(unwritablePath(), pixels.data(), kW, kH, c.layout),
                  0);
    }
    EXPECT_EQ(tiff_utils_save_buffer_rgba_to_tiff("/dev/full", pixels.data(), kW, kH), 0);
    EXPECT_EQ(tiff_utils_save_buffer_gray_to_tiff("/dev/full", pixels.data(), kW, kH), 0);
}
