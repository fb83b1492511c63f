// PNG through libpng from memory. Rows are read without transforms where the file's own
// samples can be kept (gray and palette at their depth, RGB); where there are clear parts,
// libpng widens the samples to 8 bits with an alpha channel, which is then taken apart.
#include "foundation/images/readers/QVPngReader.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVPngStructs.h"

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t kChunkFrame = 12; // length, type, CRC
constexpr double kMetresPerInch = 0.0254;

// Where libpng reads from and where a failure's words go. Everything a read changes after
// setjmp lives here, behind a pointer, so that nothing is left in a register by the longjmp.
struct Work {
    const unsigned char* data;
    size_t size;
    size_t at;
    char message[200];
    std::vector<unsigned char> rows;
    std::vector<png_bytep> pointers;
};

void readData(png_structp png, png_bytep out, size_t count)
{
    auto* work = static_cast<Work*>(png_get_io_ptr(png));
    if (count > work->size - work->at) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, work->data + work->at, count);
    work->at += count;
}

void onError(png_structp png, png_const_charp message)
{
    auto* work = static_cast<Work*>(png_get_error_ptr(png));
    snprintf(work->message, sizeof work->message, "%s", message ? message : "damaged PNG data");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{ }

// A resolution stored in whole pixels per metre cannot say 300 dpi exactly (11,811 is
// 299.9994): the whole number of dots per inch is what the writer meant.
double dpiOfPixelsPerMetre(png_uint_32 perMetre)
{
    return std::round(double(perMetre) * kMetresPerInch);
}

// Index x of a row of bits-bit samples, most significant bit first.
unsigned sampleAt(const unsigned char* row, uint32_t x, int bits)
{
    if (bits == 8) {
        return row[x];
    }
    const uint64_t bit = uint64_t(x) * unsigned(bits);
    const unsigned shift = 8 - unsigned(bits) - unsigned(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

void dropOpaqueAlpha(QVRasterImage& image)
{
    for (unsigned char a : image.alpha) {
        if (a != 255) {
            return;
        }
    }
    std::vector<unsigned char>().swap(image.alpha);
}

// The IDAT data of a file libpng has read whole, joined.
bool joinImageData(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    size_t at = sizeof kSignature;
    while (at <= size && size - at >= kChunkFrame) {
        const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                (uint32_t(data[at + 2]) << 8) | data[at + 3];
        if (length > size - at - kChunkFrame) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            out.insert(out.end(), data + at + 8, data + at + 8 + length);
        } else if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return !out.empty();
        }
        at += kChunkFrame + length;
    }
    return false;
}

// The header facts of a file whose info libpng has read.
void readFacts(png_structp png, png_infop info, QVPngFile* file)
{
    QVRasterImage& image = file->image;
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    file->bitDepth = depth;
    file->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    file->transparency = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        image.colour = QVRasterColour::Indexed;
    } else {
        image.colour = (type & PNG_COLOR_MASK_COLOR) ? QVRasterColour::RGB : QVRasterColour::Gray;
    }
    const bool keepsDepth =
        type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && !trns);
    image.bitsPerSample = keepsDepth && depth < 8 ? depth : 8;
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        image.horizontalDpi = dpiOfPixelsPerMetre(x);
        image.verticalDpi = dpiOfPixelsPerMetre(y);
    }
    png_colorp entries = nullptr;
    int count = 0;
    if (type == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &entries, &count) && entries) {
        for (int i = 0; i < count && i < 256; ++i) {
            image.palette.push_back(entries[i].red);
            image.palette.push_back(entries[i].green);
            image.palette.push_back(entries[i].blue);
        }
    }
}

// Every row decoded into one row buffer, then the end of the file; the largest index of a
// palette image noted on the way.
void check(png_structp png, png_infop info, Work* work, QVPngFile* file)
{
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    work->rows.resize(png_get_rowbytes(png, info));
    const QVRasterImage& image = file->image;
    const bool indexed = image.colour == QVRasterColour::Indexed;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < image.height; ++y) {
            png_read_row(png, work->rows.data(), nullptr);
            for (uint32_t x = 0; indexed && x < image.width; ++x) {
                const int index = int(sampleAt(work->rows.data(), x, image.bitsPerSample));
                file->largestIndex = index > file->largestIndex ? index : file->largestIndex;
            }
        }
    }
    png_read_end(png, nullptr);
}

// Every row decoded into work->rows; *split tells that they are 8-bit samples with alpha.
void decode(png_structp png, png_infop info, const QVPngFile* file, Work* work, bool* split)
{
    const int type = png_get_color_type(png, info);
    if (file->bitDepth == 16) {
        png_set_strip_16(png);
    }
    *split = file->transparency && type != PNG_COLOR_TYPE_PALETTE;
    if (*split) {
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
        }
        if (type == PNG_COLOR_TYPE_GRAY && file->bitDepth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
        }
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const QVRasterImage& image = file->image;
    const uint64_t expected =
        *split ? uint64_t(image.width) * QVRasterComponents(image.colour) + image.width
               : QVRasterRowBytes(image);
    size_t bytes = 0;
    if (png_get_rowbytes(png, info) != expected ||
        !qvImageBufferSize(int64_t(expected), image.height, 1, &bytes)) {
        png_error(png, "the picture is too large");
    }
    if (!QVRasterFitsFile(bytes, work->size)) {
        png_error(png, "the picture is larger than its file can hold");
    }
    work->rows.resize(bytes);
    work->pointers.resize(image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        work->pointers[y] = work->rows.data() + size_t(y) * expected;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < image.height; ++y) {
            png_read_row(png, work->pointers[y], nullptr);
        }
    }
    png_read_end(png, nullptr);
}

// Moves decoded rows into the image: 8-bit samples with alpha taken apart, or the rows as
// they are, with the alpha of a palette's tRNS entries.
void keep(png_structp png, png_infop info, bool split, Work* work, QVRasterImage& image)
{
    const size_t pixels = size_t(image.width) * image.height;
    if (split) {
        const int components = QVRasterComponents(image.colour);
        image.samples.resize(pixels * size_t(components));
        image.alpha.resize(pixels);
        const unsigned char* in = work->rows.data();
        unsigned char* out = image.samples.data();
        for (size_t i = 0; i < pixels; ++i) {
            for (int c = 0; c < components; ++c) {
                *out++ = *in++;
            }
            image.alpha[i] = *in++;
        }
        std::vector<unsigned char>().swap(work->rows);
        dropOpaqueAlpha(image);
        return;
    }
    image.samples.swap(work->rows);
    png_bytep trans = nullptr;
    int count = 0;
    if (image.colour != QVRasterColour::Indexed ||
        !png_get_tRNS(png, info, &trans, &count, nullptr) || trans == nullptr) {
        return;
    }
    image.alpha.resize(pixels);
    const uint64_t rowBytes = QVRasterRowBytes(image);
    for (uint32_t y = 0; y < image.height; ++y) {
        const unsigned char* row = image.samples.data() + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < image.width; ++x) {
            const unsigned index = sampleAt(row, x, image.bitsPerSample);
            image.alpha[size_t(y) * image.width + x] = int(index) < count ? trans[index] : 255;
        }
    }
    dropOpaqueAlpha(image);
}

} // namespace

bool QVReadPng(const unsigned char* data, size_t size, QVPngRead how, QVPngFile* png,
               std::string* reason)
{
    *png = QVPngFile();
    auto fail = [&](const char* why) {
        *png = QVPngFile();
        return QVImageReadRefused(reason, why);
    };
    if (data == nullptr || size == 0) {
        return fail("the file is empty");
    }
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return fail("not a PNG file");
    }
    // Owners are made before setjmp and left alone after it, so that a longjmp skips no
    // destructor.
    const QVPngStructs structs(QVPngStructs::Direction::Read);
    if (!structs.ok()) {
        return fail("out of memory");
    }
    Work work{data, size, 0, {}, {}, {}};
    png_structp reader = structs.png();
    png_infop info = structs.info();
    png_set_error_fn(reader, &work, onError, onWarning);
    if (setjmp(png_jmpbuf(reader))) {
        return fail(work.message);
    }
    png_set_read_fn(reader, &work, readData);
    png_read_info(reader, info);
    readFacts(reader, info, png);
    bool split = false;
    switch (how) {
    case QVPngRead::Header:
        break;
    case QVPngRead::Check:
        check(reader, info, &work, png);
        if (!joinImageData(data, size, png->compressedRows)) {
            png_error(reader, "the image data cannot be found");
        }
        break;
    case QVPngRead::Pixels:
        decode(reader, info, png, &work, &split);
        keep(reader, info, split, &work, png->image);
        break;
    }
    return true;
}
