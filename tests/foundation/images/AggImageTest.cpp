/*
 * Exercises image loading, saving, type detection, masking and rectangle copies on AGG rendering
 * buffers, using fixtures and files that the tests write into a temporary directory. A successful
 * load hands the caller a heap block through the buffer, and take() copies the pixels out, frees
 * the block and detaches the buffer so that it can be reused. Pictures come from simple formulas,
 * so expected bytes can be computed for a given position. The load, save and mask functions return
 * 1 for success and 0 for refusal, and the tests assert on that before touching the pixels.
 */
#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/QVPngUtils.h"
#include "foundation/images/QVTiffUtils.h"
#include "tests/foundation/images/ImageTestSupport.h"

using namespace imagetest;

namespace {

// Copies a loaded buffer's rows (top of the buffer first) and releases its memory.
struct Loaded {
    unsigned width = 0;
    unsigned height = 0;
    int stride = 0;
    std::vector<unsigned char> bytes;
};

// Bytes per pixel are derived as stride / width, for example 21 / 7 = 3, so the buffer must have a
// nonzero width and a positive, packed stride. The copy is made before the block is freed, and the
// detach leaves no dangling pointer in a buffer that the test loads into again. Call it once per
// successful load.
Loaded take(agg::rendering_buffer& buffer)
{
    Loaded l{buffer.width(), buffer.height(), buffer.stride(), {}};
    for (unsigned y = 0; y < buffer.height(); ++y) {
        l.bytes.insert(l.bytes.end(), buffer.row_ptr(int(y)),
                       buffer.row_ptr(int(y)) +
                           buffer.width() * (buffer.stride() / buffer.width()));
    }
    std::free(buffer.buf());
    buffer.attach(nullptr, 0, 0, 0);
    return l;
}

// `height` rows of `width` R,G,B pixels made from (x, y).
std::vector<unsigned char> rgbPicture(int width, int height, int bytes = 3)
{
    std::vector<unsigned char> p;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The channels depend on x, on y and on both, so swapped channels, rows or columns
            // show up. Pixel (2, 3) becomes 43, 95, 13.
            p.insert(p.end(), {static_cast<unsigned char>(x * 20 + 3),
                               static_cast<unsigned char>(y * 30 + 5),
                               static_cast<unsigned char>(x * y + 7)});
            if (bytes == 4) {
                // Alpha stays below 255, for example 195 at (2, 3), so a lost alpha channel can be
                // told from a kept one.
                p.push_back(static_cast<unsigned char>(200 - x - y));
            }
        }
    }
    return p;
}

// Overwrites four existing bytes with the highest byte first: 60000 is stored as 00 00 EA 60. The
// vector is not grown, so at + 3 must lie inside it.
void putBE32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (24 - 8 * i));
    }
}

// Writes a TIFF of one strip through libtiff with the given tags and packed row bytes.
bool writeTiff(const std::string& path, uint32_t width, uint32_t height, uint16_t bits,
               uint16_t samples, uint16_t photometric, const std::vector<unsigned char>& rows,
               uint16_t planar = PLANARCONFIG_CONTIG)
{
    TIFF* tif = qvTiffOpenQuiet(path.c_str(), "w");
    if (!tif) {
        return false;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
    // One strip holds all the rows of a plane.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // The row length is taken from the data, so height must not be 0 and the rows must be equally
    // long, including their padding bits. Five 2-bit pixels need 2 bytes, hence 4 bytes for two
    // rows.
    const size_t rowBytes = rows.size() / height;
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        // The cast is needed because libtiff takes a non-const pointer. The last argument selects
        // plane 0, so for separate planes only the first one is written. The first failing row
        // ends the loop.
        ok = TIFFWriteScanline(tif, const_cast<unsigned char*>(&rows[y * rowBytes]), y, 0) >= 0;
    }
    // Closing writes the directory and releases the handle. It is reached after a failed row too,
    // so the handle does not leak.
    TIFFClose(tif);
    return ok;
}

} // namespace

struct FixtureCase {
    const char* file;
    // Name of the stored expectation. It normally equals the file's base name, and gets a _tif
    // suffix where a PNG of the same base name already uses it.
    const char* expected;
    int tolerance; // 0 for lossless formats; JPEG decoders may differ by rounding
};

TEST(AggImage, FixturesFromAnotherWriterLoadInEveryFormatAndOrder)
{
    const FixtureCase cases[] = {
        {"gray1.png", "gray1", 0},
        {"gray2.png", "gray2", 0},
        {"gray4.png", "gray4", 0},
        {"gray8.png", "gray8", 0},
        {"gray16.png", "gray16", 0},
        {"palette.png", "palette", 0},
        {"cmyk_adobe.jpg", "cmyk_adobe", 2},
        {"cmyk_plain.jpg", "cmyk_plain", 2},
        {"progressive.jpg", "progressive", 2},
        {"lzw.tif", "lzw", 0},
        {"deflate.tif", "deflate", 0},
        {"rgba.tif", "rgba", 0},
        {"gray1.tif", "gray1_tif", 0},
        {"gray16.tif", "gray16_tif", 0},
        {"rgb24.bmp", "rgb24", 0},
    };
    TempDir dir;
    for (const FixtureCase& c : cases) {
        const Expected want = readExpected(c.expected);
        // Loaded from a read-only copy: the loaders never ask for write access.
        const std::string path = dir.file(c.file);
        std::filesystem::copy_file(fixture(c.file), path);
        // The permissions replace the old ones, so write access is gone. File names in the table
        // must be unique, because copying onto an existing file would throw.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        // Four loads per file: 3 or 4 bytes per pixel, with the top or the bottom row first. A
        // fresh buffer is used for each of them.
        for (int bytes : {3, 4}) {
            for (int bottomUp : {0, 1}) {
                SCOPED_TRACE(std::string(c.file) + " bytes " + std::to_string(bytes) +
                             " bottomUp " + std::to_string(bottomUp));
                agg::rendering_buffer buffer;
                const int ok = bytes == 3 ? agg_load_image_rgb24(path.c_str(), buffer, bottomUp)
                                          : agg_load_image_rgba32(path.c_str(), buffer, bottomUp);
                ASSERT_EQ(ok, 1);
                const Loaded l = take(buffer);
                ASSERT_EQ(l.width, unsigned(want.width));
                ASSERT_EQ(l.height, unsigned(want.height));
                for (int y = 0; y < want.height; ++y) {
                    // With the bottom row first, picture row y sits at height - 1 - y. The
                    // expectations are stored top row first, so only the index into the loaded
                    // bytes is mirrored.
                    const int row = bottomUp ? want.height - 1 - y : y;
                    for (int x = 0; x < want.width; ++x) {
                        const unsigned char* got = &l.bytes[(size_t(row) * l.width + x) * bytes];
                        for (int i = 0; i < 3; ++i) {
                            ASSERT_NEAR(got[i], want.rgb[(size_t(y) * want.width + x) * 3 + i],
                                        c.tolerance)
                                << "pixel " << x << "," << y;
                        }
                        if (bytes == 4) {
                            // The 4-byte loaders fill in an opaque alpha for all of these
                            // fixtures, and that includes rgba.tif.
                            ASSERT_EQ(got[3], 255);
                        }
                    }
                }
            }
        }
    }
}

// Detection reads only the leading bytes and needs enough of them. Three bytes of the PNG
// signature give 0, while two are enough for JPEG. The ftyp entry is recognised with 17 bytes and
// gives 0 when cut to 15. An empty file, unknown text and a missing file all give 0, so the result
// does not tell them apart.
TEST(AggImage, TypeBySignature)
{
    const struct {
        std::vector<unsigned char> bytes;
        int type;
    } cases[] = {
        {{0x89, 0x50, 0x4E, 0x47}, 1},
        {{0x89, 0x50, 0x4E}, 0},
        {{0xFF, 0xD8}, 2},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, 2},
        {{'B', 'M', 1, 2}, 3},
        {{'I', 'I', 42, 0}, 4},
        {{'M', 'M', 0, 42}, 4},
        {{'P', '6', '\n'}, 5},
        {{'%', 'P', 'D', 'F', '-', '1', '.', '7'}, 6},
        {{'%', '!', 'P', 'S'}, 7},
        {{0, 0, 0, 0x12, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0, 9}, 8},
        {{0, 0, 0, 0x12, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0}, 0},
        {{'U', 'N', 'I', 'R', 'A', 'S', 'T', 0}, 9},
        {{'h', 'e', 'l', 'l', 'o'}, 0},
        {{}, 0},
    };
    TempDir dir;
    const std::string path = dir.file("probe");
    for (const auto& c : cases) {
        // The same file is rewritten for each case under a name without an extension, so only the
        // content can decide.
        writeFile(path, c.bytes);
        EXPECT_EQ(agg_detectFileType(path.c_str()), c.type) << c.bytes.size();
    }
    EXPECT_EQ(agg_detectFileType(dir.file("missing").c_str()), 0);
}

// Works on the name alone; these files do not exist. Case is ignored and a dot in a directory name
// does not count. A longer ending still passes as JPEG, as jpeg2 shows, but pngx is not taken for
// PNG.
TEST(AggImage, TypeByExtension)
{
    const struct {
        const char* path;
        int type;
    } cases[] = {
        {"a.png", 1},       {"a.PNG", 1},        {"x/y.jpg", 2}, {"a.jpeg", 2}, {"a.jpeg2", 2},
        {"a.pngx", 0},      {"a.bmp", 3},        {"a.TIFF", 4},  {"a.tif", 4},  {"a.ppm", 5},
        {"a.urf", 9},       {"a.heic", 8},       {"a.pdf", 6},   {"a.ps", 7},   {"a.gif", 0},
        {"noextension", 0}, {"dir.png/file", 0}, {"a.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agg_getFileType(c.path), c.type) << c.path;
    }
}

TEST(AggImage, SignatureDecidesOverTheName)
{
    TempDir dir;
    const std::string path = dir.file("really-a-png.jpg");
    // PNG data under a .jpg name: the extension would pick the JPEG loader, so the load succeeds
    // only if the content is consulted first.
    std::filesystem::copy_file(fixture("palette.png"), path);
    agg::rendering_buffer buffer;
    ASSERT_EQ(agg_load_image_rgb24(path.c_str(), buffer, 0), 1);
    EXPECT_EQ(take(buffer).width, 7u);
}

TEST(AggImage, RgbPngIsHandedOverOrCopiedReversed)
{
    TempDir dir;
    const std::string path = dir.file("rgb.png");
    const std::vector<unsigned char> picture = rgbPicture(7, 5);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(path.c_str(), picture.data(), 7, 5), 1);
    agg::rendering_buffer buffer;
    ASSERT_EQ(agg_load_png_rgb24(path.c_str(), buffer, 0), 1);
    Loaded l = take(buffer);
    // Seven pixels of 3 bytes make 21 bytes a row, without padding.
    EXPECT_EQ(l.stride, 21);
    EXPECT_EQ(l.bytes, picture);
    ASSERT_EQ(agg_load_png_rgb24(path.c_str(), buffer, 1), 1);
    l = take(buffer);
    // Only the outer rows are compared: the first loaded row has to be the last of the picture and
    // the last loaded row its first.
    EXPECT_TRUE(std::equal(l.bytes.begin(), l.bytes.begin() + 21, picture.end() - 21));
    EXPECT_TRUE(std::equal(l.bytes.end() - 21, l.bytes.end(), picture.begin()));
}

TEST(AggImage, LowDepthAndDeepTiffSamplesUnpackByTheirLayout)
{
    TempDir dir;
    const std::string path = dir.file("low.tif");
    struct Case {
        const char* name;
        uint32_t width;
        uint16_t bits, samples, photometric;
        std::vector<unsigned char> rows; // two rows
        std::vector<unsigned char> rgb;  // expected, top row first
    };
    const uint16_t kMinIsBlack = PHOTOMETRIC_MINISBLACK;
    // Samples are widened to 8 bits by their range. Two-bit values are multiplied by 85, so 0x1B,
    // which is 0 1 2 3, gives 0, 85, 170, 255. Four-bit values are multiplied by 17, so 8 gives
    // 136. Min-is-white is inverted, 255 - 10 = 245. Sixteen-bit samples keep the high byte,
    // 0x1234 giving 0x12. A fourth RGB sample is dropped.
    const Case cases[] = {
        // 2 bits: 0 1 2 3 | 3 2 (row 1), packed MSB first; 5 pixels use 2 bytes a row.
        {"2-bit", 5, 2, 1, kMinIsBlack, {0x1B, 0x00, 0xE4, 0x00}, {0,   0,   0,   85,  85,  85,
                                                                   170, 170, 170, 255, 255, 255,
                                                                   0,   0,   0,   255, 255, 255,
                                                                   170, 170, 170, 85,  85,  85,
                                                                   0,   0,   0,   0,   0,   0}},
        {"4-bit",
         3,
         4,
         1,
         kMinIsBlack,
         {0x0F, 0x80, 0x12, 0x30},
         {0, 0, 0, 255, 255, 255, 136, 136, 136, 17, 17, 17, 34, 34, 34, 51, 51, 51}},
        {"min-is-white",
         2,
         8,
         1,
         PHOTOMETRIC_MINISWHITE,
         {0, 255, 10, 200},
         {255, 255, 255, 0, 0, 0, 245, 245, 245, 55, 55, 55}},
        {"16-bit rgb",
         1,
         16,
         3,
         PHOTOMETRIC_RGB,
         {0x00, 0xFF, 0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x01, 0xCD, 0xAB},
         {0xFF, 0x12, 0xFF, 0x80, 0x01, 0xAB}},
        {"rgb with alpha skipped",
         1,
         8,
         4,
         PHOTOMETRIC_RGB,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {1, 2, 3, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rows = c.rows;
        if (c.bits == 16) {
            // libtiff takes 16-bit samples in host order: the bytes above are little-endian.
            for (size_t i = 0; i + 1 < rows.size(); i += 2) {
                // Builds the number from its little-endian bytes and stores it back in the host's
                // order. On a little-endian machine the bytes stay as they are; elsewhere they are
                // swapped, so the file holds the same values on both.
                const uint16_t v = uint16_t(rows[i] | (rows[i + 1] << 8));
                std::memcpy(&rows[i], &v, 2);
            }
        }
        ASSERT_TRUE(writeTiff(path, c.width, 2, c.bits, c.samples, c.photometric, rows));
        agg::rendering_buffer buffer;
        ASSERT_EQ(agg_load_tiff_rgb24(path.c_str(), buffer, 0), 1);
        EXPECT_EQ(take(buffer).bytes, c.rgb);
    }
}

TEST(AggImage, UnsupportedTiffOrganisationsAreRefused)
{
    TempDir dir;
    const std::string path = dir.file("odd.tif");
    // Separate colour planes, and CMYK.
    ASSERT_TRUE(writeTiff(path, 2, 2, 8, 3, PHOTOMETRIC_RGB, std::vector<unsigned char>(4, 1),
                          PLANARCONFIG_SEPARATE));
    agg::rendering_buffer buffer;
    EXPECT_EQ(agg_load_tiff_rgb24(path.c_str(), buffer, 0), 0);
    // A refused load leaves the pointer null, so there is nothing to free and the same buffer can
    // go into the next call.
    EXPECT_EQ(buffer.buf(), nullptr);
    ASSERT_TRUE(
        writeTiff(path, 2, 2, 8, 4, PHOTOMETRIC_SEPARATED, std::vector<unsigned char>(16, 1)));
    EXPECT_EQ(agg_load_tiff_rgba32(path.c_str(), buffer, 0), 0);
    EXPECT_EQ(buffer.buf(), nullptr);
}

TEST(AggImage, HostileFilesAreRefusedAndLeaveTheBufferAlone)
{
    TempDir dir;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> files;

    // PNG declaring 60000 × 60000 RGBA (valid CRC), and a PNG cut inside its image data.
    std::vector<unsigned char> png = readFile(fixture("gray8.png"));
    // In a PNG the header chunk's type starts at byte 12, the width at 16, the height at 20 and
    // the colour type at 25. Type 6 is RGBA, so the claimed picture needs 60000 * 60000 * 4 = 14.4
    // billion bytes, more than 32 bits can count.
    putBE32(png, 16, 60000);
    putBE32(png, 20, 60000);
    png[25] = 6;
    // The checksum covers the 4 type bytes and 13 data bytes, 17 in all, and has to be computed
    // after the edits above. With a stale one the file could be refused for its checksum and the
    // size check would go untested.
    putBE32(png, 29, uint32_t(crc32(0, &png[12], 17)));
    files.push_back({"huge.png", png});
    const std::string bigPng = dir.file("big.png");
    std::vector<unsigned char> noisy(64 * 64 * 3);
    for (size_t i = 0; i < noisy.size(); ++i) {
        // A repeatable pattern with values from 0 to 250; index 1 gives 7919 % 251 = 138. The same
        // picture feeds the PNG, JPEG and TIFF files that are cut below.
        noisy[i] = static_cast<unsigned char>(i * 7919 % 251);
    }
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(bigPng.c_str(), noisy.data(), 64, 64), 1);
    std::vector<unsigned char> cutPng = readFile(bigPng);
    cutPng.resize(cutPng.size() * 6 / 10);
    files.push_back({"cut.png", cutPng});

    // JPEG whose frame claims 65000 × 65000, and a JPEG cut in its scan.
    std::vector<unsigned char> jpeg = readFile(fixture("progressive.jpg"));
    // Looks for FF C2, the frame marker of a progressive JPEG. Two length bytes and one precision
    // byte follow it, so the height is at +5 and the width at +7, high byte first; 0xFDE8 is
    // 65000. The loop bound keeps i + 8 inside the file.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
            jpeg[i + 5] = 0xFD;
            jpeg[i + 6] = 0xE8; // height 65000
            jpeg[i + 7] = 0xFD;
            jpeg[i + 8] = 0xE8; // width 65000
            break;
        }
    }
    files.push_back({"huge.jpg", jpeg});
    const std::string bigJpeg = dir.file("big.jpg");
    ASSERT_EQ(jpeg_utils_save_buffer_rgb_to_jpeg(bigJpeg.c_str(), noisy.data(), 64, 64, 90), 1);
    std::vector<unsigned char> cutJpeg = readFile(bigJpeg);
    cutJpeg.resize(cutJpeg.size() * 6 / 10);
    files.push_back({"cut.jpg", cutJpeg});

    // TIFF: a hand-made directory of 60000 × 60000 gray, and a TIFF whose strip is cut short.
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
    // Appends one 12-byte directory entry: tag, type, a count of 1 and the value, low byte first.
    // A 16-bit value (type 3) fits the same layout because its bytes come first and the rest are
    // zero.
    auto entry = [&tiff](uint16_t tag, uint16_t type, uint32_t value) {
        const unsigned char e[12] = {uint8_t(tag),
                                     uint8_t(tag >> 8),
                                     uint8_t(type),
                                     0,
                                     1,
                                     0,
                                     0,
                                     0,
                                     uint8_t(value),
                                     uint8_t(value >> 8),
                                     uint8_t(value >> 16),
                                     uint8_t(value >> 24)};
        tiff.insert(tiff.end(), e, e + 12);
    };
    // Entries are in ascending tag order, as TIFF requires. The strip claims 60000 * 60000 =
    // 3600000000 bytes, which fits an unsigned 32-bit field but not a signed one.
    entry(256, 4, 60000);
    entry(257, 4, 60000);
    entry(258, 3, 8);
    entry(259, 3, 1);
    entry(262, 3, 1);
    entry(273, 4, 200);
    entry(278, 4, 60000);
    entry(279, 4, 3600000000u);
    // Four zero bytes end the chain of directories. The file is then padded to 220 bytes, so just
    // 20 bytes exist behind the strip offset of 200.
    tiff.insert(tiff.end(), {0, 0, 0, 0});
    tiff.resize(220, 0);
    files.push_back({"huge.tif", tiff});
    const std::string bigTiff = dir.file("big.tif");
    ASSERT_EQ(tiff_utils_save_buffer_to_tiff(bigTiff.c_str(), noisy.data(), 64, 64, 2), 1);
    // The directory follows the pixel data: cut inside the strips, the directory goes too.
    std::vector<unsigned char> cutTiff = readFile(bigTiff);
    // Keeps the 8-byte header and 30 of the 64 rows, 5768 bytes in all.
    cutTiff.resize(8 + 64 * 30 * 3);
    files.push_back({"cut.tif", cutTiff});

    // BMP whose height runs past the file.
    std::vector<unsigned char> bmp = readFile(fixture("rgb24.bmp"));
    // Byte 22 is the lowest byte of the BMP height. Only the header changes, so the rows it
    // promises are not in the file.
    bmp[22] = 200;
    files.push_back({"tall.bmp", bmp});
    // Taken from the edited bytes, so this one has the raised height as well as the missing tail.
    files.push_back({"cut.bmp", std::vector<unsigned char>(bmp.begin(), bmp.begin() + 60)});

    // The buffer starts out attached to this stack array. A failing loader must neither free nor
    // replace what the caller had attached, which the pointer and width checks below confirm.
    unsigned char sentinel[4] = {1, 2, 3, 4};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        for (int format : {3, 4}) {
            agg::rendering_buffer buffer(sentinel, 1, 1, 4);
            // The two formats also differ in row order, so both orders meet a broken file without
            // doubling the number of loads.
            const int ok = format == 3 ? agg_load_image_rgb24(path.c_str(), buffer, 0)
                                       : agg_load_image_rgba32(path.c_str(), buffer, 1);
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(buffer.buf(), sentinel);
            EXPECT_EQ(buffer.width(), 1u);
        }
    }
}

TEST(AggImage, SaversRoundTripPackedBuffers)
{
    TempDir dir;
    for (int bytes : {3, 4}) {
        std::vector<unsigned char> picture = rgbPicture(7, 5, bytes);
        agg::rendering_buffer source(picture.data(), 7, 5, 7 * bytes);
        const struct {
            const char* ext;
            // A plain function pointer lets the savers share one loop. The JPEG saver takes a
            // quality as well, so a lambda without captures supplies 100 and converts to this
            // type.
            int (*save)(const char*, const agg::rendering_buffer&);
            bool keepsAlpha;
            int tolerance;
        } savers[] = {
            {"png", agg_save_png, true, 0},
            {"tif", agg_save_tiff, false, 0},
            {"bmp", agg_save_bmp, false, 0},
            {"jpg",
             [](const char* p, const agg::rendering_buffer& b) { return agg_save_jpeg(p, b, 100); },
             false, 40},
        };
        for (const auto& s : savers) {
            SCOPED_TRACE(std::string(s.ext) + " " + std::to_string(bytes));
            const std::string path = dir.file(std::string("saved.") + s.ext);
            ASSERT_EQ(s.save(path.c_str(), source), 1);
            agg::rendering_buffer buffer;
            // Reading back as 4 bytes per pixel for both source depths keeps the size and index
            // arithmetic of the loaded side the same.
            ASSERT_EQ(agg_load_image_rgba32(path.c_str(), buffer, 0), 1);
            const Loaded l = take(buffer);
            ASSERT_EQ(l.bytes.size(), size_t(7 * 5 * 4));
            for (size_t p = 0; p < size_t(7 * 5); ++p) {
                for (int i = 0; i < 3; ++i) {
                    ASSERT_NEAR(l.bytes[p * 4 + i], picture[p * bytes + i], s.tolerance) << p;
                }
                // Alpha survives only when the source has it and the format keeps it, which here
                // means a 4-byte source saved as PNG. Otherwise the loader fills in 255.
                const int alpha = bytes == 4 && s.keepsAlpha ? picture[p * bytes + 3] : 255;
                ASSERT_EQ(l.bytes[p * 4 + 3], alpha) << p;
            }
        }
    }
}

TEST(AggImage, SaversRefuseBuffersThatAreNotPacked)
{
    TempDir dir;
    std::vector<unsigned char> pixels(64, 0);
    const std::string path = dir.file("x.png");
    // A stride of 13 for 4 pixels is no whole number of bytes per pixel. The others have no
    // memory, no width, or rows running backwards with a stride of -12.
    const agg::rendering_buffer padded(pixels.data(), 4, 2, 13);
    const agg::rendering_buffer empty;
    const agg::rendering_buffer noWidth(pixels.data(), 0, 2, 12);
    const agg::rendering_buffer negative(pixels.data(), 4, 2, -12);
    for (const agg::rendering_buffer* b : {&padded, &empty, &noWidth, &negative}) {
        EXPECT_EQ(agg_save_png(path.c_str(), *b), 0);
        EXPECT_EQ(agg_save_jpeg(path.c_str(), *b, 90), 0);
        EXPECT_EQ(agg_save_tiff(path.c_str(), *b), 0);
        EXPECT_EQ(agg_save_bmp(path.c_str(), *b), 0);
    }
    const agg::rendering_buffer fine(pixels.data(), 4, 2, 12);
    // On Linux /dev/full can be opened but fails on writing with a full-disk error. A saver has to
    // notice failed writes, including those that surface only on flushing, and not just a failed
    // open.
    EXPECT_EQ(agg_save_png("/dev/full", fine), 0);
    EXPECT_EQ(agg_save_jpeg("/dev/full", fine, 90), 0);
    EXPECT_EQ(agg_save_tiff("/dev/full", fine), 0);
    EXPECT_EQ(agg_save_bmp("/dev/full", fine), 0);
}

namespace {

// Computes the alpha expected for a mask pixel. The weighted sum is cut to a whole number first,
// so red gives 255 * 0.299 = 76.245 and then 76. Adding 0.5 stops the division and multiplication
// from losing one more step.
unsigned char maskAlpha(unsigned char r, unsigned char g, unsigned char b)
{
    const unsigned char gray =
        static_cast<unsigned char>(unsigned(r * 0.299 + g * 0.587 + b * 0.114));
    return static_cast<unsigned char>((gray / 255.0) * 255.0 + 0.5);
}

} // namespace

TEST(AggImage, MaskBufferGivesLuminanceAsAlphaAndHidesWhatItDoesNotCover)
{
    std::vector<unsigned char> image = rgbPicture(3, 2, 4);
    const unsigned char maskPixels[] = {255, 255, 255, 0, 255, 0, 0, 0}; // 2 × 1: white, red
    // Prefilled with 255, so the zeros expected for uncovered pixels must really have been
    // written.
    std::vector<unsigned char> out(3 * 2 * 4, 255);
    agg::rendering_buffer imageBuffer(image.data(), 3, 2, 12);
    agg::rendering_buffer maskBuffer(const_cast<unsigned char*>(maskPixels), 2, 1, 8);
    agg::rendering_buffer outBuffer(out.data(), 3, 2, 12);
    EXPECT_EQ(agg_apply_image_mask_buffer_rgba32(imageBuffer, maskBuffer, outBuffer), 1);
    // Only the first two pixels of the top row are covered: white gives 255 and red 76, though
    // both mask pixels have alpha 0, so the mask's own alpha is not used. The image's alpha is
    // replaced rather than multiplied, as pixel 0 goes from 200 to 255.
    const unsigned char alphas[] = {255, 76, 0, 0, 0, 0};
    for (int p = 0; p < 6; ++p) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[p * 4 + i], image[p * 4 + i]) << p;
        }
        EXPECT_EQ(out[p * 4 + 3], alphas[p]) << p;
    }
}

TEST(AggImage, MaskMergeWritesTheTypeOfTheOutputName)
{
    TempDir dir;
    const std::string imagePath = dir.file("image.png");
    const std::string maskPath = dir.file("mask.bmp");
    const std::vector<unsigned char> picture = rgbPicture(7, 5);
    ASSERT_EQ(png_utils_save_buffer_rgb_to_png(imagePath.c_str(), picture.data(), 7, 5), 1);
    std::vector<unsigned char> mask(7 * 5);
    for (size_t i = 0; i < mask.size(); ++i) {
        // The largest value is 34 * 7 = 238, so nothing wraps and the 35 mask pixels all differ.
        mask[i] = static_cast<unsigned char>(i * 7);
    }
    std::vector<unsigned char> maskRgb;
    for (unsigned char g : mask) {
        maskRgb.insert(maskRgb.end(), {g, g, g});
    }
    const agg::rendering_buffer maskBuffer(maskRgb.data(), 7, 5, 21);
    ASSERT_EQ(agg_save_bmp(maskPath.c_str(), maskBuffer), 1);

    // The upper-case ending also checks that the output type is chosen without regard to case.
    const std::string pngOut = dir.file("merged.PNG");
    ASSERT_EQ(agg_apply_image_mask(imagePath.c_str(), maskPath.c_str(), pngOut.c_str(), 92), 1);
    agg::rendering_buffer buffer;
    ASSERT_EQ(agg_detectFileType(pngOut.c_str()), 1);
    ASSERT_EQ(agg_load_png_rgba32(pngOut.c_str(), buffer, 0), 1);
    const Loaded l = take(buffer);
    for (size_t p = 0; p < mask.size(); ++p) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(l.bytes[p * 4 + i], picture[p * 3 + i]) << p;
        }
        // The expectation goes through maskAlpha instead of using the mask value directly, because
        // a weighted sum of three equal channels is cut to a whole number and need not give back
        // the same grey.
        EXPECT_EQ(l.bytes[p * 4 + 3], maskAlpha(mask[p], mask[p], mask[p])) << p;
    }

    const std::string jpegOut = dir.file("merged.jpg");
    ASSERT_EQ(agg_apply_image_mask(imagePath.c_str(), maskPath.c_str(), jpegOut.c_str(), 92), 1);
    EXPECT_EQ(agg_detectFileType(jpegOut.c_str()), 2);
    const std::string bmpOut = dir.file("merged.bmp");
    ASSERT_EQ(agg_apply_image_mask(imagePath.c_str(), maskPath.c_str(), bmpOut.c_str(), 92), 1);
    // BMP output drops the mask's effect: the colours come back as the original picture, neither
    // blended nor darkened.
    ASSERT_EQ(agg_load_bmp_rgb24(bmpOut.c_str(), buffer, 0), 1);
    EXPECT_EQ(take(buffer).bytes, picture);

    const std::string tiffOut = dir.file("merged.TIFF");
    // TIFF is not a supported output here, and the refusal must not leave a file behind.
    EXPECT_EQ(agg_apply_image_mask(imagePath.c_str(), maskPath.c_str(), tiffOut.c_str(), 92), 0);
    EXPECT_FALSE(std::filesystem::exists(tiffOut));
    EXPECT_EQ(agg_apply_image_mask(imagePath.c_str(), dir.file("none.png").c_str(),
                                   dir.file("x.png").c_str(), 92),
              0);
    EXPECT_EQ(agg_apply_image_mask(dir.file("none.png").c_str(), maskPath.c_str(),
                                   dir.file("y.png").c_str(), 92),
              0);
}

TEST(AggImage, RectangleCopyNormalisesAndClips)
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The pixel stores its own x in the first channel and y in the second, so a copied
            // byte tells which source pixel it came from.
            pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 0, 255});
        }
    }
    const agg::rendering_buffer source(pixels.data(), 6, 4, 24);

    // The corners are given in reverse and get swapped to (1, 1) and (4, 3). The right and bottom
    // edges are exclusive, so the copy is 4 - 1 = 3 wide and 3 - 1 = 2 high.
    agg::rendering_buffer copy = agg_copy_rendering_buffer_rect(source, agg::rect_i(4, 3, 1, 1), 0);
    ASSERT_EQ(copy.width(), 3u);
    ASSERT_EQ(copy.height(), 2u);
    EXPECT_EQ(copy.stride(), 12);
    EXPECT_EQ(copy.row_ptr(0)[0], 1);
    EXPECT_EQ(copy.row_ptr(0)[1], 1);
    EXPECT_EQ(copy.row_ptr(1)[8], 3);
    EXPECT_EQ(copy.row_ptr(1)[9], 2);
    // The copy owns separate memory that the caller must free. It has to happen before the
    // variable is assigned again, since the buffer does not release it.
    std::free(copy.buf());

    copy = agg_copy_rendering_buffer_rect(source, agg::rect_i(1, 1, 4, 3), 1);
    EXPECT_EQ(copy.row_ptr(0)[1], 2); // bottom row first
    EXPECT_EQ(copy.row_ptr(1)[1], 1);
    std::free(copy.buf());

    // Clipping to the source leaves x from 0 to 6 and y from 0 to 2, so the last pixel of row 1
    // has x = 5.
    copy = agg_copy_rendering_buffer_rect(source, agg::rect_i(-5, -5, 100, 2), 0);
    EXPECT_EQ(copy.width(), 6u);
    EXPECT_EQ(copy.height(), 2u);
    EXPECT_EQ(copy.row_ptr(1)[5 * 4], 5);
    std::free(copy.buf());

    // One rectangle lies past the right and bottom edges, one has no width and one ends left of
    // the image. They give an empty buffer without memory, so there is nothing to free.
    for (const agg::rect_i& r :
         {agg::rect_i(10, 10, 20, 20), agg::rect_i(2, 2, 2, 5), agg::rect_i(-9, 0, -1, 3)}) {
        copy = agg_copy_rendering_buffer_rect(source, r, 0);
        EXPECT_EQ(copy.buf(), nullptr);
        EXPECT_EQ(copy.width(), 0u);
    }
}

TEST(AggImage, ColourHelpers)
{
    EXPECT_EQ(agg_rgbToGray(255, 255, 255), 255);
    EXPECT_EQ(agg_rgbToGray(255, 0, 0), 76);
    // The weighted sum is 2.99 + 11.74 + 3.42 = 18.15, cut to 18.
    EXPECT_EQ(agg_rgbToGray(10, 20, 30), 18);
    unsigned char r, g, b;
    // Blends over the background (0, 0, 100) with alpha 128 and cuts the fraction. Red is 200 *
    // 128 / 255 = 100.4, giving 100, and blue is 100 * 127 / 255 = 49.8, giving 49 and not 50.
    agg_rgba_to_rgb_bg(200, 100, 0, 128, 0, 0, 100, &r, &g, &b);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 50);
    EXPECT_EQ(b, 49);
    // Without a background the alpha is ignored: even at 0 the channels pass through, and 1 + 2 +
    // 3 = 6.
    agg_rgba_to_rgb(1, 2, 3, 0, &r, &g, &b);
    EXPECT_EQ(r + g + b, 6);
    agg_cmyk_to_rgb(0, 0, 0, 0, &r, &g, &b);
    // The bitwise AND is 255 only if all three channels are 255; the OR further down is 0 only if
    // all three are 0.
    EXPECT_EQ(r & g & b, 255);
    // With no black, a channel is 255 minus its ink, so 51 leaves 204 in blue.
    agg_cmyk_to_rgb(255, 0, 51, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 204);
    agg_cmyk_to_rgb(0, 0, 0, 255, &r, &g, &b);
    EXPECT_EQ(r | g | b, 0);
}
