/*
 * Writes test pictures in each supported format and has independent programs read them back.
 * picture and bufferOf supply the R,G,B,A input, QVImageFileWriter produces the file, and
 * runProgram calls tools such as ImageMagick, whose output is compared with the source pixels or
 * with expected text. Those programs must therefore be installed where the tests run. Further
 * tests cover refused input, a write that fails midway and the lookup of type names. A writer that
 * has failed stays failed, so each case creates its own.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/QVImageFileWriter.h"
#include "tests/foundation/images/ImageTestSupport.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"

using namespace imagetest;
using testsupport::runProgram;

namespace {

// Neither size is a multiple of 4 or 8. A 24-bit BMP row needs padding (111 bytes to 112) and a
// bilevel row ends inside a byte, so mistakes at row ends become visible.
constexpr int kW = 37;
constexpr int kH = 23;

// An opaque picture of 5 × 5 × 5 colour levels at most (few enough for an exact GIF palette),
// with a black bar (bilevel ink) and a white one.
std::vector<unsigned char> picture(int width = kW, int height = kH, bool manyColours = false)
{
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
            if (manyColours) {
                // Spreads red over 0 to 255 from the first column to the last, and green likewise
                // over the rows. The divisors mean that width and height must be at least 2 in
                // this mode.
                p[0] = static_cast<unsigned char>(x * 255 / (width - 1));
                p[1] = static_cast<unsigned char>(y * 255 / (height - 1));
                p[2] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
            } else {
                // The five levels are 0, 63, 126, 189 and 252. Blue follows from the column and
                // row remainders that also set red and green, so the formula yields at most 25
                // different colours, well within a GIF palette of 256.
                p[0] = static_cast<unsigned char>((x % 5) * 63);
                p[1] = static_cast<unsigned char>((y % 5) * 63);
                p[2] = static_cast<unsigned char>(((x + y) % 5) * 63);
            }
            // The bars overwrite whichever pattern was chosen, so a picture needs at least five
            // rows to contain both.
            if (y == 3) {
                p[0] = p[1] = p[2] = 0;
            } else if (y == 4) {
                p[0] = p[1] = p[2] = 255;
            }
            p[3] = 255;
        }
    }
    return rgba;
}

QVImageBuffer bufferOf(const std::vector<unsigned char>& rgba, int width = kW, int height = kH)
{
    QVImageBuffer image;
    // Only the address is stored, so the vector must outlive the buffer and must not be resized
    // meanwhile. Passing a temporary vector would leave the pointer dangling.
    image.pixels = rgba.data();
    image.width = width;
    image.height = height;
    image.stride = int64_t(width) * 4;
    return image;
}

// Drops every fourth byte without blending, which matches a decoded file only when the source is
// opaque, as picture's output is.
std::vector<unsigned char> rgbOf(const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

// The file's pixels as ImageMagick decodes them (8-bit samples of `map`, e.g. "rgb").
std::vector<unsigned char> decoded(const std::string& path, const std::string& map)
{
    // The target "rgb:-" makes convert write raw samples to standard output with no header, so the
    // length is width × height × channels. If the program fails, its error text is reported here
    // and the caller's comparison then works on whatever was output.
    const testsupport::RunResult r = runProgram({"convert", path, "-depth", "8", map + ":-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::vector<unsigned char>(r.out.begin(), r.out.end());
}

// One row per format, shared by the reading test and the full-disk test, so a format added to the
// table is covered by both.
struct FormatCase {
    const char* name;
    QVImageFileType type;
    const char* fileSays;   // in the output of `file`
    bool carriesResolution; // identify reports 150 dpi (else "Undefined" units)
    bool exactPixels;       // decodes to exactly our R,G,B
};

// JPEG is not exact because it is lossy, and TIFF because it is written in pure black and white.
// GIF can be exact only because picture stays within 256 colours, while JPEG 2000 is expected to
// lose nothing at quality 1.
const FormatCase kFormats[] = {
    {"jpg", QVImageFileType::JPEG, "JPEG image data", true, false},
    {"png", QVImageFileType::PNG, "PNG image data", true, true},
    {"bmp", QVImageFileType::BMP, "PC bitmap", true, true},
    {"gif", QVImageFileType::GIF, "GIF image data", false, true},
    {"tif", QVImageFileType::TIFF, "TIFF image data", true, false},
    {"tga", QVImageFileType::TGA, "Targa image data", false, true},
    {"jp2", QVImageFileType::JPEG2000, "JPEG 2000", false, true},
};

TEST(ImageFileWriter, EachFormatIsReadByARealReaderWithItsSizeAndResolution)
{
    TempDir dir;
    const std::vector<unsigned char> rgba = picture();
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("out.") + c.name);
        QVImageFileWriter writer(c.type, {150, 150}, 1.0f);
        ASSERT_TRUE(writer.write(bufferOf(rgba), path.c_str())) << writer.failureText();
        EXPECT_FALSE(writer.failed());

        const testsupport::RunResult kind = runProgram({"file", "-b", path});
        EXPECT_NE(kind.out.find(c.fileSays), std::string::npos) << kind.out;

        // Units as the file states them ("Undefined" when it carries no resolution), then
        // size and resolution in dots per inch.
        const testsupport::RunResult units = runProgram({"identify", "-format", "%U", path});
        const testsupport::RunResult info =
            runProgram({"identify", "-units", "PixelsPerInch", "-format", "%w %h %x", path});
        ASSERT_EQ(info.status, 0) << info.err;
        // Matching at position 0 checks both sizes together and also guarantees the six characters
        // that the conversion below skips to reach the resolution.
        EXPECT_EQ(info.out.rfind("37 23 ", 0), 0u) << info.out;
        if (c.carriesResolution) {
            const double dpi = std::atof(info.out.c_str() + 6);
            // PNG and BMP store whole pixels per metre: 150 dpi is 5905.5, and 5906 reads back as
            // 150.01. The tolerance allows for that rounding.
            EXPECT_NEAR(dpi, 150.0, 0.05) << info.out;
            EXPECT_NE(units.out, "Undefined");
        } else if (c.type == QVImageFileType::JPEG2000) {
            EXPECT_EQ(units.out, "Undefined");
        }
        if (c.exactPixels) {
            EXPECT_EQ(decoded(path, "rgb"), rgbOf(rgba));
        }
    }
}

TEST(ImageFileWriter, FormatToolsAcceptTheirFiles)
{
    TempDir dir;
    const std::vector<unsigned char> rgba = picture();
    const std::vector<unsigned char> many = picture(64, 48, true);
    struct ToolCase {
        QVImageFileType type;
        const char* file;
        // Points to rgba or many, which both live until the end of the test, so the table holds no
        // copies of the pixels.
        std::vector<unsigned char> const* pixels;
        int width;
        int height;
        std::vector<std::string> command; // the file's path is appended
        std::vector<std::string> mustSay;
    };
    const ToolCase cases[] = {
        {QVImageFileType::PNG,
         "a.png",
         &rgba,
         kW,
         kH,
         {"pngcheck", "-v"},
         {"No errors detected", "(150 dpi)"}},
        {QVImageFileType::TIFF,
         "a.tif",
         &rgba,
         kW,
         kH,
         {"tiffinfo"},
         {"Bits/Sample: 1", "CCITT Group 4", "Resolution: 150, 150 pixels/inch"}},
        {QVImageFileType::GIF, "a.gif", &rgba, kW, kH, {"giftext"}, {"Width = 37"}},
        // More than 256 colours: reduced, still a valid GIF with a full palette at most.
        {QVImageFileType::GIF, "b.gif", &many, 64, 48, {"giftext"}, {"BitsPerPixel = 8"}},
        {QVImageFileType::JPEG2000, "a.jp2", &rgba, kW, kH, {"opj_dump", "-i"}, {"x1=37, y1=23"}},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        QVImageFileWriter writer(c.type, {150, 150}, 1.0f);
        ASSERT_TRUE(writer.write(bufferOf(*c.pixels, c.width, c.height), path.c_str()));
        // The command is copied before the path is added, because the table is const.
        std::vector<std::string> args = c.command;
        args.push_back(path);
        const testsupport::RunResult r = runProgram(args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        for (const std::string& text : c.mustSay) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        }
    }
    // The reduced GIF stays close to the picture.
    const std::vector<unsigned char> back = decoded(dir.file("b.gif"), "rgb");
    const std::vector<unsigned char> want = rgbOf(many);
    // Must stop the test on a mismatch, since the loop indexes both vectors by the size of one.
    ASSERT_EQ(back.size(), want.size());
    double sum = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        sum += std::abs(int(back[i]) - int(want[i]));
    }
    // The average is taken over 64 × 48 × 3 samples and may be up to 12 of 255 levels. Reducing
    // the picture to 256 colours shifts many samples a little, so an exact comparison is not
    // possible.
    EXPECT_LT(sum / double(want.size()), 12.0);
}

TEST(ImageFileWriter, BilevelTiffFollowsTheLuminanceThreshold)
{
    TempDir dir;
    const std::vector<unsigned char> rgba = picture();
    const std::string path = dir.file("t.tif");
    QVImageFileWriter writer(QVImageFileType::TIFF, {300, 300}, 1.0f);
    ASSERT_TRUE(writer.write(bufferOf(rgba), path.c_str()));
    // The "gray" map yields one byte per pixel, so index i here belongs to the four source bytes
    // at i × 4.
    const std::vector<unsigned char> gray = decoded(path, "gray");
    ASSERT_EQ(gray.size(), size_t(kW) * kH);
    for (size_t i = 0; i < gray.size(); ++i) {
        const unsigned char* p = &rgba[i * 4];
        // The weights add up to 1000, and the 500 rounds to the nearest level. Pixel (2, 2) is
        // 126, 126, 252, which gives 140 and so white; pixel (1, 1) is 63, 63, 126, which gives 70
        // and so black. Level 128 itself counts as white.
        const int y = (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
        ASSERT_EQ(gray[i], y < 128 ? 0 : 255) << "pixel " << i;
    }
}

TEST(ImageFileWriter, JpegQualityChoosesTheQuantisationTables)
{
    TempDir dir;
    const std::vector<unsigned char> rgba = picture();
    // Values of 0 and above 1 are treated as full quality rather than refused. The float 0.9f lies
    // slightly below 0.9, so cutting off its product with 100 in double precision would give 89
    // instead of 90.
    const struct {
        float quality;
        const char* identifySays;
    } cases[] = {{1.0f, "100"}, {0.5f, "50"}, {0.0f, "100"}, {1.7f, "100"}, {0.9f, "90"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // The name is the same in each round, so from the second one on the writer must replace an
        // existing file.
        const std::string path = dir.file("q.jpg");
        QVImageFileWriter writer(QVImageFileType::JPEG, {72, 72}, c.quality);
        ASSERT_TRUE(writer.write(bufferOf(rgba), path.c_str()));
        // A JPEG file does not store a quality number. identify works it out from the quantisation
        // tables, so this checks the tables themselves.
        const testsupport::RunResult r = runProgram({"identify", "-format", "%Q", path});
        EXPECT_EQ(r.out, c.identifySays);
    }
}

TEST(ImageFileWriter, BottomUpRowsAndTranslucentPixels)
{
    TempDir dir;
    // Two rows stored bottom first; the second pixel of the top row is half-transparent red.
    const std::vector<unsigned char> memory = {
        0,   0, 255, 255, 0,   255, 0, 255, // bottom row: blue, green
        255, 0, 0,   255, 255, 0,   0, 128, // top row: red, red at half alpha
    };
    // The stride of -8 marks the rows as bottom-up, but the pointer still addresses the start of
    // the memory, which is the bottom row, not the top one.
    QVImageBuffer image{memory.data(), 2, 2, -8};
    const struct {
        QVImageFileType type;
        const char* file;
        const char* map;
        // Expected pixels are listed top row first, the reverse of the memory above. Over white,
        // red at alpha 128 keeps 255 in red and gets 255 - 128 = 127 in green and blue.
        std::vector<unsigned char> want;
    } cases[] = {
        // Formats without alpha see the pixel over white.
        {QVImageFileType::BMP, "a.bmp", "rgb", {255, 0, 0, 255, 127, 127, 0, 0, 255, 0, 255, 0}},
        // PNG and TGA keep the alpha.
        {QVImageFileType::PNG,
         "a.png",
         "rgba",
         {255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255}},
        {QVImageFileType::TGA,
         "a.tga",
         "rgba",
         {255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 255, 255, 0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        QVImageFileWriter writer(c.type, {72, 72}, 1.0f);
        ASSERT_TRUE(writer.write(image, path.c_str()));
        EXPECT_EQ(decoded(path, c.map), c.want);
    }
}

TEST(ImageFileWriter, RefusedInputsWriteNothingAndStayFailed)
{
    TempDir dir;
    const std::vector<unsigned char> rgba = picture();
    QVImageBuffer narrowStride = bufferOf(rgba);
    // A row needs 37 × 4 = 148 bytes, so 147 is the largest stride that is too short.
    narrowStride.stride = kW * 4 - 1;
    const struct {
        const char* name;
        QVImageBuffer image;
        std::string path;
    } cases[] = {
        {"null pixels", QVImageBuffer{nullptr, kW, kH, kW * 4}, dir.file("a.png")},
        {"zero width", QVImageBuffer{rgba.data(), 0, kH, kW * 4}, dir.file("b.png")},
        {"stride shorter than a row", narrowStride, dir.file("c.png")},
        {"folder missing", bufferOf(rgba), unwritablePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVImageFileWriter writer(QVImageFileType::PNG, {72, 72}, 1.0f);
        EXPECT_FALSE(writer.write(c.image, c.path.c_str()));
        EXPECT_TRUE(writer.failed());
        EXPECT_STRNE(writer.failureText(), "");
        // Sticky: a good image afterwards is refused too.
        EXPECT_FALSE(writer.write(bufferOf(rgba), dir.file("later.png").c_str()));
    }
    // One check for all cases: neither the refused targets nor later.png may exist, and no
    // temporary file may be left over either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each format fails on a full disk (a file-size limit in a child process) and leaves the
// earlier file at the target untouched, with no temporary file behind.
TEST(ImageFileWriter, FullDiskKeepsTheEarlierFileAndLeavesNoPartialOne)
{
    TempDir dir;
    // Noise: no format can squeeze it under the limit.
    std::vector<unsigned char> big(size_t(400) * 300 * 4);
    // The fixed start value makes the noise the same in each run. The multiplication wraps at 32
    // bits, and the top byte is used because the low bits of such a generator repeat after short
    // periods. Alpha stays at 255.
    uint32_t state = 12345;
    for (size_t i = 0; i < big.size(); ++i) {
        state = state * 1103515245u + 12345u;
        big[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(state >> 24);
    }
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.file(std::string("full.") + c.name);
        ASSERT_TRUE(testsupport::writeFile(target, "earlier"));
        // The limit is set in a child process because it would otherwise also stop the test
        // program from writing its own files later on.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Going past the size limit raises SIGXFSZ, which ends the process by default. When
            // the signal is ignored, the write returns an error instead, and this is the failure
            // that the writer has to handle.
            signal(SIGXFSZ, SIG_IGN);
            // 2000 bytes is below even the smallest raw form, the bilevel TIFF with 400 × 300 / 8
            // = 15000 bytes, and noise does not compress well.
            const rlimit limit{2000, 2000};
            setrlimit(RLIMIT_FSIZE, &limit);
            QVImageFileWriter writer(c.type, {72, 72}, 1.0f);
            const bool wrote = writer.write(bufferOf(big, 400, 300), target.c_str());
            // Status 0 means that the write was refused and recorded, 1 that it claimed success,
            // and 2 that it returned false without being marked as failed. _exit leaves at once,
            // so the child neither runs destructors and exit handlers nor flushes output buffers
            // inherited from the parent.
            _exit(wrote ? 1 : (writer.failed() ? 0 : 2));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS is
        // used.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(testsupport::readFile(target), "earlier");
        // Only the target may be listed, which is why it is removed at the end of each round:
        // otherwise the next format would count two files.
        EXPECT_EQ(testsupport::namesIn(dir.path()).size(), 1u);
        std::filesystem::remove(target);
    }
}

TEST(ImageFileWriter, TypeNamesAreCaseBlind)
{
    const struct {
        const char* name;
        bool known;
        QVImageFileType type;
    } cases[] = {
        {"JPG", true, QVImageFileType::JPEG},     {"jpeg", true, QVImageFileType::JPEG},
        {"Png", true, QVImageFileType::PNG},      {"bmp", true, QVImageFileType::BMP},
        {"GIF", true, QVImageFileType::GIF},      {"tif", true, QVImageFileType::TIFF},
        {"TIFF", true, QVImageFileType::TIFF},    {"tga", true, QVImageFileType::TGA},
        {"JP2", true, QVImageFileType::JPEG2000}, {"webp", false, QVImageFileType::PNG},
        {"", false, QVImageFileType::PNG},
    };
    for (const auto& c : cases) {
        // Set anew for each name, because an unknown name must leave the variable alone. That is
        // why "webp" and the empty name expect PNG in the table.
        QVImageFileType type = QVImageFileType::PNG;
        EXPECT_EQ(QVImageFileWriter::TypeForName(c.name, &type), c.known) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
}

} // namespace
