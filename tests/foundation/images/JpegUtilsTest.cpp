/*
 * Checks the JPEG writers by saving small generated pictures, loading them back as packed RGB and
 * comparing them with values computed separately from the same source bytes. A table of pixel
 * layouts drives most tests: one helper fills a source buffer for a layout, another predicts the
 * RGB it should turn into, and a third compares the two within a tolerance, because JPEG is lossy.
 * The remaining tests cover refused input, failing output and the CMYK conversion on its own,
 * where results must be exact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVJpegUtils.h"
#include "tests/foundation/images/ImageTestSupport.h"

using namespace imagetest;

namespace {

// A smooth picture, so that JPEG at quality 95 stays within kTolerance of every source value.
constexpr int kW = 16;
constexpr int kH = 12;
constexpr int kTolerance = 6;

// The layout number is the code passed to the writer, and bytes is the size of one source pixel.
// The number is not an index into kLayouts: CMYK has code 5 but sits at index 4.
struct LayoutCase {
    const char* name;
    int layout;
    int bytes;
};

const LayoutCase kLayouts[] = {
    {"gray", 0, 1}, {"bgr", 1, 3}, {"rgb", 2, 3}, {"rgba", 3, 4}, {"cmyk", 5, 4},
};

// Builds a gentle gradient that must not wrap past 255, since a jump from 255 to 0 would compress
// badly and break the tolerance. The largest value at the default height is 40 + 120 + 45 + 11 =
// 216, and with 37 rows it is 241.
std::vector<unsigned char> sourceFor(const LayoutCase& c, int height = kH)
{
    std::vector<unsigned char> pixels(size_t(kW) * height * c.bytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kW; ++x) {
            for (int i = 0; i < c.bytes; ++i) {
                pixels[(size_t(y) * kW + x) * c.bytes + i] =
                    static_cast<unsigned char>(40 + i * 40 + x * 3 + y);
            }
        }
    }
    return pixels;
}

// Predicts the decoded colours: gray is repeated three times, BGR is reversed and the fourth byte
// of RGBA is dropped.
std::vector<int> expectedRGB(const LayoutCase& c, const std::vector<unsigned char>& src)
{
    std::vector<int> out;
    for (size_t p = 0; p < src.size() / c.bytes; ++p) {
        const unsigned char* s = &src[p * c.bytes];
        switch (c.layout) {
        case 0:
            out.insert(out.end(), {s[0], s[0], s[0]});
            break;
        case 1:
            out.insert(out.end(), {s[2], s[1], s[0]});
            break;
        case 2:
        case 3:
            out.insert(out.end(), {s[0], s[1], s[2]});
            break;
        case 5:
            // The CMYK result is truncated, not rounded. The first source pixel is 40, 80, 120,
            // 160, so red is 215 * (1 - 160 / 255) = 80.1, stored as 80.
            for (int i = 0; i < 3; ++i) {
                out.push_back(int((255.0 - s[i]) * (1.0 - s[3] / 255.0)));
            }
            break;
        }
    }
    return out;
}

// Answers an empty vector when loading fails, which the size check in expectNear then reports. The
// copy treats rows as packed, three bytes a pixel without padding.
std::vector<int> loadRGB(const std::string& path, unsigned* height = nullptr)
{
    agg::rendering_buffer buffer;
    if (!agg_load_jpeg_rgb24(path.c_str(), buffer, 0)) {
        return {};
    }
    std::vector<int> pixels(buffer.buf(), buffer.buf() + buffer.width() * 3 * buffer.height());
    if (height) {
        *height = buffer.height();
    }
    // The pixels the loader attached to the buffer are the caller's to release, so they are copied
    // out first.
    std::free(buffer.buf());
    return pixels;
}

// The ASSERT macros return from this helper only, so a test carries on after a mismatch. The size
// is compared first to keep want[i] in range.
void expectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_NEAR(got[i], want[i], tolerance) << "byte " << i;
    }
}

// The component count of the first start-of-frame segment.
int frameComponents(const std::vector<unsigned char>& jpeg)
{
    // Starts behind the two-byte start-of-image marker. From the 0xFF, a frame header holds the
    // marker (2 bytes), length (2), precision (1), height (2) and width (2), which puts the
    // component count at offset 9. 0xC0 is a baseline frame and 0xC2 a progressive one.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            return jpeg[i + 9];
        }
    }
    return -1;
}

} // namespace

TEST(JpegUtils, EveryLayoutRoundTripsWithinTolerance)
{
    TempDir dir;
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        const std::vector<unsigned char> src = sourceFor(c);
        ASSERT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), src.data(), kW, kH, 95, c.layout),
                  1);
        // Only gray is stored with a single component. CMYK is converted before compression, so
        // its file has three components, not four.
        EXPECT_EQ(frameComponents(readFile(path)), c.layout == 0 ? 1 : 3);
        expectNear(loadRGB(path), expectedRGB(c, src), kTolerance);
    }
}

TEST(JpegUtils, SingleLayoutWritersMatchTheirLayouts)
{
    TempDir dir;
    using Writer = int (*)(const char*, const unsigned char*, int, int, int);
    // Pairs each writer with the table entry whose source bytes it expects. Index 4 is the CMYK
    // entry.
    const struct {
        Writer write;
        LayoutCase layout;
    } cases[] = {
        {jpeg_utils_save_buffer_gray_to_jpeg, kLayouts[0]},
        {jpeg_utils_save_buffer_bgr_to_jpeg, kLayouts[1]},
        {jpeg_utils_save_buffer_rgb_to_jpeg, kLayouts[2]},
        {jpeg_utils_save_buffer_rgba_to_jpeg, kLayouts[3]},
        {jpeg_utils_save_buffer_cmyk_to_jpeg, kLayouts[4]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        // One path serves all cases, so each writer must replace the file left by the one before
        // it.
        const std::string path = dir.file("single.jpg");
        const std::vector<unsigned char> src = sourceFor(c.layout);
        ASSERT_EQ(c.write(path.c_str(), src.data(), kW, kH, 95), 1);
        expectNear(loadRGB(path), expectedRGB(c.layout, src), kTolerance);
    }
}

// The channels lie 10 apart and the tolerance is 2, so a picture with red and blue left unswapped
// cannot pass.
TEST(JpegUtils, BgrBytesComeOutSwapped)
{
    TempDir dir;
    const std::string path = dir.file("bgr.jpg");
    std::vector<unsigned char> bgr;
    for (int i = 0; i < 8 * 8; ++i) {
        bgr.insert(bgr.end(), {10, 20, 30});
    }
    ASSERT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), bgr.data(), 8, 8, 95, 1), 1);
    const std::vector<int> rgb = loadRGB(path);
    ASSERT_EQ(rgb.size(), 8u * 8 * 3);
    EXPECT_NEAR(rgb[0], 30, 2);
    EXPECT_NEAR(rgb[1], 20, 2);
    EXPECT_NEAR(rgb[2], 10, 2);
}

TEST(JpegUtils, CmykWithoutInkIsWhiteAndFullBlackIsBlack)
{
    TempDir dir;
    const std::string path = dir.file("cmyk.jpg");
    std::vector<unsigned char> cmyk(8 * 8 * 4, 0);
    ASSERT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), cmyk.data(), 8, 8, 95, 5), 1);
    expectNear(loadRGB(path), std::vector<int>(8 * 8 * 3, 255), 1);
    // Sets only the K byte of each pixel. With C, M and Y still 0, black alone has to bring 255
    // down to 0.
    for (size_t i = 3; i < cmyk.size(); i += 4) {
        cmyk[i] = 255;
    }
    ASSERT_EQ(jpeg_utils_save_buffer_cmyk_to_jpeg(path.c_str(), cmyk.data(), 8, 8, 95), 1);
    expectNear(loadRGB(path), std::vector<int>(8 * 8 * 3, 0), 1);
}

TEST(JpegUtils, RowsAreWrittenInBatchesUpToTheLastRow)
{
    // 37 rows go to the compressor as 16, 16 and 5.
    TempDir dir;
    const std::string path = dir.file("tall.jpg");
    const std::vector<unsigned char> src = sourceFor(kLayouts[3], 37);
    ASSERT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), src.data(), kW, 37, 95, 3), 1);
    unsigned height = 0;
    // The size comparison inside expectNear already demands all 16 * 37 * 3 = 1776 values, so a
    // lost final batch of 5 rows would fail here.
    expectNear(loadRGB(path, &height), expectedRGB(kLayouts[3], src), kTolerance);
    EXPECT_EQ(height, 37u);
}

TEST(JpegUtils, LayoutWithoutPixelsAndEmptyImagesAreRefused)
{
    TempDir dir;
    std::vector<unsigned char> pixels(8 * 8 * 4, 50);
    const std::string path = dir.file("none.jpg");
    EXPECT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), pixels.data(), 8, 8, 92, 4), 0);
    // Checked right after the first call, while only that call can have created the file: the
    // refusal of layout 4 comes after the file is opened.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), pixels.data(), 8, 8, 92, 9), 0);
    EXPECT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), pixels.data(), 8, 0, 92, 2), 0);
    EXPECT_EQ(jpeg_utils_save_buffer_gray_to_jpeg(path.c_str(), pixels.data(), 8, 0, 92), 0);
    EXPECT_EQ(jpeg_utils_save_buffer_rgba_to_jpeg(path.c_str(), pixels.data(), 0, 8, 92), 0);
    // Past libjpeg's largest dimension: an error inside libjpeg, answered by 0.
    EXPECT_EQ(jpeg_utils_save_buffer_to_jpeg(path.c_str(), pixels.data(), 70000, 1, 92, 0), 0);
}

// On Linux /dev/full opens normally but fails writes with "no space left", so the error shows up
// only while data is written or flushed. The unwritable path fails earlier, when the file is
// opened.
TEST(JpegUtils, WriteFailureIsReported)
{
    // Four bytes a pixel is enough for the widest layout, so one buffer serves them all.
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 90);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpeg_utils_save_buffer_to_jpeg("/dev/full", pixels.data(), kW, kH, 92, c.layout),
                  0);
        EXPECT_EQ(
            jpeg_utils_save_buffer_to_jpeg(unwritablePath(), pixels.data(), kW, kH, 92, c.layout),
            0);
    }
}

TEST(JpegUtils, CmykFormulaPerPixel)
{
    const struct {
        unsigned char c, m, y, k, r, g, b;
    } cases
        [] =
            {
                {0, 0, 0, 0, 255, 255, 255},    {255, 255, 255, 0, 0, 0, 0},
                {0, 0, 0, 255, 0, 0, 0},        {0, 128, 255, 0, 255, 127, 0},
                {100, 0, 0, 51, 124, 204, 204}, // 155 × 0.8 = 124, 255 × 0.8 = 204
            };
    for (const auto& c : cases) {
        // Left unset on purpose of the check: the function has to store through all three
        // pointers.
        unsigned char r, g, b;
        _jpeg_utils_cmyk_to_rgb(c.c, c.m, c.y, c.k, &r, &g, &b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}
