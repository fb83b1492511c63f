/*
 * Checks the PNG writers and the in-place opacity change by saving small generated pictures,
 * loading them back as RGBA and comparing every byte. PNG is lossless, so unlike a JPEG test no
 * tolerance is needed. A table of layouts supplies the source bytes, and the expected pixels are
 * derived from those same bytes. The opacity tests first write a file, then modify it and look
 * both at the decoded pixels and at the raw header bytes, and they also check that refused calls
 * leave the file as it was.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVPngUtils.h"
#include "tests/foundation/images/ImageTestSupport.h"
#include "tests/support/FolderNames.h"

using namespace imagetest;

namespace {

// Width and height differ, so swapped dimensions show up. A three-byte row is 21 bytes long, not a
// multiple of four, so row padding slipping into the data would show up as well.
constexpr int kW = 7;
constexpr int kH = 5;

// Gives neighbouring pixels and channels clearly different values, wrapping at 256: x = 6, y = 4,
// channel 3 gives 472, stored as 216. The jumps do no harm in a lossless format.
unsigned char sampleByte(int x, int y, int channel)
{
    return static_cast<unsigned char>((x * 31 + y * 17 + channel * 71 + 5) % 256);
}

// A source buffer of `bytes` bytes a pixel in the given layout and the R,G,B,A pixels each
// layout should come back as.
struct LayoutCase {
    const char* name;
    // The code passed to the writer, not an index into kLayouts, where CMYK with code 5 sits at
    // index 4.
    int layout;
    int bytes;
};

std::vector<unsigned char> sourceFor(const LayoutCase& c)
{
    std::vector<unsigned char> pixels(size_t(kW) * kH * c.bytes);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            for (int i = 0; i < c.bytes; ++i) {
                pixels[(size_t(y) * kW + x) * c.bytes + i] = sampleByte(x, y, i);
            }
        }
    }
    return pixels;
}

std::vector<unsigned char> expectedRGBA(const LayoutCase& c, const std::vector<unsigned char>& src)
{
    std::vector<unsigned char> out;
    for (size_t p = 0; p < size_t(kW) * kH; ++p) {
        const unsigned char* s = &src[p * c.bytes];
        // Alpha starts opaque and only the RGBA layout overrides it, so the other layouts are
        // expected back with 255.
        unsigned char rgba[4] = {0, 0, 0, 255};
        switch (c.layout) {
        case 0:
            rgba[0] = rgba[1] = rgba[2] = s[0];
            break;
        case 1:
            rgba[0] = s[2];
            rgba[1] = s[1];
            rgba[2] = s[0];
            break;
        case 2:
            rgba[0] = s[0];
            rgba[1] = s[1];
            rgba[2] = s[2];
            break;
        case 3:
            rgba[0] = s[0];
            rgba[1] = s[1];
            rgba[2] = s[2];
            rgba[3] = s[3];
            break;
        case 5:
            for (int i = 0; i < 3; ++i) {
                // The cast truncates, and the exact comparison depends on the writer doing the
                // same. The first source pixel is 5, 76, 147, 218, so green is 179 * (1 - 218 /
                // 255) = 25.97, stored as 25.
                rgba[i] = static_cast<unsigned char>((255.0 - s[i]) * (1.0 - s[3] / 255.0));
            }
            break;
        }
        out.insert(out.end(), rgba, rgba + 4);
    }
    return out;
}

// Answers an empty vector when loading fails, which cannot equal the 140 bytes a test expects.
std::vector<unsigned char> loadRGBA(const std::string& path)
{
    agg::rendering_buffer buffer;
    if (!agg_load_png_rgba32(path.c_str(), buffer, 0)) {
        return {};
    }
    std::vector<unsigned char> pixels(buffer.buf(),
                                      buffer.buf() + buffer.width() * 4 * buffer.height());
    EXPECT_EQ(buffer.width(), unsigned(kW));
    EXPECT_EQ(buffer.height(), unsigned(kH));
    // The loader's pixel memory is released here, after the copy, as the buffer object only refers
    // to it.
    std::free(buffer.buf());
    return pixels;
}

// Tests pick entries by position (2 is RGB, 3 is RGBA), so the order matters. Code 4 is left out
// because the writer refuses it.
const LayoutCase kLayouts[] = {
    {"gray", 0, 1}, {"bgr", 1, 3}, {"rgb", 2, 3}, {"rgba", 3, 4}, {"cmyk", 5, 4},
};

} // namespace

TEST(PngUtils, EveryLayoutRoundTripsExactly)
{
    TempDir dir;
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".png");
        const std::vector<unsigned char> src = sourceFor(c);
        ASSERT_EQ(png_utils_save_buffer_to_png(path.c_str(), src.data(), kW, kH, c.layout), 1);
        EXPECT_EQ(loadRGBA(path), expectedRGBA(c, src));
    }
}

// Every compression level (and an out-of-range one, which means zlib's default) keeps the
// pixels; the fastest level stores no fewer bytes than the best.
TEST(PngUtils, EveryCompressionLevelRoundTripsExactly)
{
    TempDir dir;
    const LayoutCase& c = kLayouts[3];
    const std::vector<unsigned char> src = sourceFor(c);
    off_t fastest = 0;
    off_t best = 0;
    // -1 is zlib's own code for its default level and 0 stores the data without compressing it. 42
    // lies outside the 0 to 9 range.
    for (int level : {-1, 0, 1, 6, 9, 42}) {
        SCOPED_TRACE(level);
        const std::string path = dir.file("level" + std::to_string(level) + ".png");
        ASSERT_EQ(png_utils_save_buffer_to_png(path.c_str(), src.data(), kW, kH, c.layout, level),
                  1);
        EXPECT_EQ(loadRGBA(path), expectedRGBA(c, src));
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // Only levels 1 and 9 are compared by size. The picture has just 35 pixels, so the two may
        // come out equally large, which the check below accepts.
        if (level == 1) {
            fastest = st.st_size;
        } else if (level == 9) {
            best = st.st_size;
        }
    }
    EXPECT_GE(fastest, best);
}

TEST(PngUtils, SingleLayoutWritersMatchTheDispatcher)
{
    TempDir dir;
    using Writer = int (*)(const char*, const unsigned char*, int, int);
    // Pairs each single-layout writer with its table entry. These writers take no layout code, so
    // a wrong pairing would make them read the source bytes in the wrong order or size.
    const struct {
        Writer write;
        LayoutCase layout;
    } cases[] = {
        {png_utils_save_buffer_gray_to_png, kLayouts[0]},
        {png_utils_save_buffer_rgb_to_png, kLayouts[2]},
        {png_utils_save_buffer_rgba_to_png, kLayouts[3]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        const std::string path = dir.file("single.png");
        const std::vector<unsigned char> src = sourceFor(c.layout);
        ASSERT_EQ(c.write(path.c_str(), src.data(), kW, kH), 1);
        EXPECT_EQ(loadRGBA(path), expectedRGBA(c.layout, src));
    }
}

TEST(PngUtils, CmykWithoutInkIsWhite)
{
    TempDir dir;
    const std::string path = dir.file("white.png");
    // No ink in any channel gives 255 * 1 for each colour, and alpha is opaque, so all 140 bytes
    // come back as 255.
    std::vector<unsigned char> cmyk(size_t(kW) * kH * 4, 0);
    ASSERT_EQ(png_utils_save_buffer_to_png(path.c_str(), cmyk.data(), kW, kH, 5), 1);
    EXPECT_EQ(loadRGBA(path), std::vector<unsigned char>(size_t(kW) * kH * 4, 255));
}

TEST(PngUtils, LayoutWithoutPixelsLeavesAnEmptyFile)
{
    TempDir dir;
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 7);
    // Each code gets its own file name, so a file found afterwards was made by this very call. The
    // file is created before the layout is refused, and nothing is written to it.
    for (int layout : {4, 6, -1}) {
        const std::string path = dir.file("none" + std::to_string(layout) + ".png");
        EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), pixels.data(), kW, kH, layout), 0);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
}

TEST(PngUtils, EmptyOrImpossibleSizesAreRefused)
{
    TempDir dir;
    // The 64 bytes cover the 4 x 4 RGB size (48 bytes) but not the huge one below, which must be
    // turned down before any source row is read.
    std::vector<unsigned char> pixels(64, 1);
    const std::string path = dir.file("bad.png");
    EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), pixels.data(), 4, 0, 2), 0);
    EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), pixels.data(), 0, 4, 2), 0);
    EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), pixels.data(), -3, 4, 2), 0);
    EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), nullptr, 4, 4, 2), 0);
    // 100000 × 100000 RGB pixels: refused before any conversion buffer is made.
    EXPECT_EQ(png_utils_save_buffer_to_png(path.c_str(), pixels.data(), 100000, 100000, 1), 0);
}

TEST(PngUtils, WriteFailureIsReported)
{
    // Sized for four bytes a pixel, so the same buffer is large enough for each layout in the
    // loop.
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 90);
    for (int layout : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(layout);
        // On Linux /dev/full can be opened but fails writes for lack of space, while the other
        // path already fails to open. Both must be answered by 0.
        EXPECT_EQ(png_utils_save_buffer_to_png("/dev/full", pixels.data(), kW, kH, layout), 0);
        EXPECT_EQ(png_utils_save_buffer_to_png(unwritablePath(), pixels.data(), kW, kH, layout), 0);
    }
    EXPECT_EQ(png_utils_save_buffer_rgba_to_png("/dev/full", pixels.data(), kW, kH), 0);
}

TEST(PngUtils, ModifyAlphaScalesOpacityOfAnOpaqueImage)
{
    TempDir dir;
    const std::string path = dir.file("opaque.png");
    const std::vector<unsigned char> src = sourceFor(kLayouts[2]);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(path.c_str(), src.data(), kW, kH), 1);
    // The opacity becomes a whole factor out of 255: 0.5 * 255 + 0.5 = 128. An opaque pixel then
    // gets alpha 255 * 128 / 255 = 128, the value expected below.
    ASSERT_EQ(png_utils_modify_png_alpha(path.c_str(), 0.5f), 1);

    const std::vector<unsigned char> bytes = readFile(path);
    // The header fields sit at fixed places: 8 signature bytes, 4 for the chunk length, 4 for its
    // type, then 4 each for width and height, so bit depth is byte 24 and colour type byte 25.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8); // bit depth
    EXPECT_EQ(bytes[25], 6); // colour type RGBA
    std::vector<unsigned char> expected = expectedRGBA(kLayouts[2], src);
    for (size_t i = 3; i < expected.size(); i += 4) {
        expected[i] = 128;
    }
    EXPECT_EQ(loadRGBA(path), expected);
    // Nothing else is left in the folder (the rewrite goes through a temporary file).
    EXPECT_EQ(testsupport::namesIn(dir.path()).size(), 1u);
}

TEST(PngUtils, ModifyAlphaScalesExistingAlpha)
{
    TempDir dir;
    const std::string path = dir.file("alpha.png");
    const std::vector<unsigned char> src = sourceFor(kLayouts[3]);
    ASSERT_EQ(png_utils_save_buffer_rgba_to_png(path.c_str(), src.data(), kW, kH), 1);
    ASSERT_EQ(png_utils_modify_png_alpha(path.c_str(), 0.25f), 1);
    std::vector<unsigned char> expected = expectedRGBA(kLayouts[3], src);
    const unsigned factor = unsigned(0.25f * 255.0f + 0.5f); // 64
    for (size_t i = 3; i < expected.size(); i += 4) {
        // Integer division drops the fraction. The first pixel has alpha 218, and 218 * 64 / 255 =
        // 54.7 becomes 54.
        expected[i] = static_cast<unsigned char>(expected[i] * factor / 255);
    }
    EXPECT_EQ(loadRGBA(path), expected);
}

TEST(PngUtils, ModifyAlphaOfGrayGivesGrayWithAlpha)
{
    TempDir dir;
    const std::string path = dir.file("gray.png");
    // Works on a copy because the call rewrites the file it is given, and the fixture must stay as
    // it is for other tests.
    std::filesystem::copy_file(fixture("gray4.png"), path);
    // Full opacity still rewrites the file: an alpha channel is added, while the gray stays a
    // single channel instead of being widened to RGB.
    ASSERT_EQ(png_utils_modify_png_alpha(path.c_str(), 1.0f), 1);
    const std::vector<unsigned char> bytes = readFile(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8);
    EXPECT_EQ(bytes[25], 4); // gray with alpha
}

TEST(PngUtils, ModifyAlphaRefusalsLeaveTheFileUntouched)
{
    TempDir dir;
    const std::string png = dir.file("keep.png");
    const std::vector<unsigned char> src = sourceFor(kLayouts[2]);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(png.c_str(), src.data(), kW, kH), 1);
    const std::vector<unsigned char> before = readFile(png);
    // Opacity has to lie between 0 and 1. The other tests show that 1.0 itself is accepted.
    EXPECT_EQ(png_utils_modify_png_alpha(png.c_str(), 1.5f), 0);
    EXPECT_EQ(png_utils_modify_png_alpha(png.c_str(), -0.1f), 0);
    EXPECT_EQ(readFile(png), before);

    const std::string text = dir.file("not.png");
    writeFile(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    EXPECT_EQ(png_utils_modify_png_alpha(text.c_str(), 0.5f), 0);
    EXPECT_EQ(readFile(text).size(), 11u);

    // A PNG cut short keeps its bytes too.
    const std::string cut = dir.file("cut.png");
    // Half the file still includes the PNG signature, so this input gets past a signature check
    // and fails later, while it is being read. The original must therefore not be replaced until
    // reading has succeeded.
    std::vector<unsigned char> partial(before.begin(), before.begin() + long(before.size() / 2));
    writeFile(cut, partial);
    EXPECT_EQ(png_utils_modify_png_alpha(cut.c_str(), 0.5f), 0);
    EXPECT_EQ(readFile(cut), partial);
}

TEST(PngUtils, ModifyAlphaMainReadsTheOpacityWithAPointInAnyLocale)
{
    TempDir dir;
    const std::string inC = dir.file("c.png"), inGerman = dir.file("de.png");
    const std::vector<unsigned char> src = sourceFor(kLayouts[2]);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(inC.c_str(), src.data(), kW, kH), 1);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(inGerman.c_str(), src.data(), kW, kH), 1);
    // Arguments are laid out as for a program's main: name, path, opacity. The answer is 1 for
    // success, the opposite of a process exit status.
    const char* c[] = {"prog", inC.c_str(), "0.5"};
    ASSERT_EQ(png_utils_modify_png_alpha_main(3, c), 1);

    // Under a decimal comma a locale-bound strtod would read "0.5" as 0.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(german, nullptr) << "the de_DE.UTF-8 locale must be installed";
    // uselocale changes the locale of the calling thread only. The result is kept and checked
    // after the old locale is back, because a failing ASSERT in between would return with the
    // German one still active.
    const locale_t previous = uselocale(german);
    const char* de[] = {"prog", inGerman.c_str(), "0.5"};
    const int result = png_utils_modify_png_alpha_main(3, de);
    // The thread must leave the locale before it is freed, since freeing one in use is undefined.
    uselocale(previous);
    freelocale(german);
    EXPECT_EQ(result, 1);
    // Both files began with the same bytes, so any difference comes from how "0.5" was read. Read
    // as 0, it would have made the German copy fully transparent.
    EXPECT_EQ(readFile(inGerman), readFile(inC));
}

TEST(PngUtils, ModifyAlphaMainNeedsExactlyThreeArguments)
{
    TempDir dir;
    const std::string path = dir.file("main.png");
    const std::vector<unsigned char> src = sourceFor(kLayouts[2]);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(path.c_str(), src.data(), kW, kH), 1);
    const std::vector<unsigned char> before = readFile(path);
    const char* two[] = {"prog", path.c_str()};
    const char* four[] = {"prog", path.c_str(), "0.5", "x"};
    // Too few and too many arguments are both refused before the file is touched, even though the
    // four-argument call starts with a usable path and opacity.
    EXPECT_EQ(png_utils_modify_png_alpha_main(2, two), 0);
    EXPECT_EQ(png_utils_modify_png_alpha_main(4, four), 0);
    EXPECT_EQ(readFile(path), before);
    const char* three[] = {"prog", path.c_str(), "0.5"};
    EXPECT_EQ(png_utils_modify_png_alpha_main(3, three), 1);
    // Colour type 6 shows the RGB file really was rewritten with alpha, so the earlier refusals
    // were due to the argument count and not to the file.
    EXPECT_EQ(readFile(path)[25], 6);
}
