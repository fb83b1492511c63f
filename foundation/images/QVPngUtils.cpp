#include "foundation/images/QVPngUtils.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVCLocale.h"
#include "foundation/files/QVFileHandles.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVImagePixels.h"
#include "foundation/images/QVPngStructs.h"

// Functions that arm setjmp make their owners (the file, libpng's structures) before it and do
// not change them afterwards, so that a longjmp skips no destructor; plain values changed after
// setjmp are volatile.

namespace {

enum PngLayout { kGray = 0, kBGR = 1, kRGB = 2, kRGBA = 3, kNone = 4, kCMYK = 5 };

// Writes `height` rows of `rowBytes` each from `rows` as an 8-bit PNG of `colorType` to an open
// file (borrowed). 1 when every libpng call succeeded; the caller closes the file and checks the
// close, where a full disk often shows first.
int pngWriteRows(FILE* file, const unsigned char* rows, int width, int height, int colorType,
                 size_t rowBytes, int level = Z_DEFAULT_COMPRESSION)
{
    const QVPngStructs structs(QVPngStructs::Direction::Write);
    if (!structs.ok()) {
        return 0;
    }
    png_structp png = structs.png();
    png_infop info = structs.info();
    if (setjmp(png_jmpbuf(png))) {
        return 0;
    }
    png_init_io(png, file);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < height; ++r) {
        png_write_row(png, rows + size_t(r) * rowBytes);
    }
    png_write_end(png, info);
    return 1;
}

int pngSave(const char* path, const unsigned char* pixels, int width, int height, int layout,
            int level = Z_DEFAULT_COMPRESSION)
{
    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file) {
        return 0;
    }
    int colorType;
    int bytesPerPixel;
    switch (layout) {
    case kGray:
        colorType = PNG_COLOR_TYPE_GRAY;
        bytesPerPixel = 1;
        break;
    case kBGR:
        colorType = PNG_COLOR_TYPE_RGB;
        bytesPerPixel = 3;
        break;
    case kRGB:
        colorType = PNG_COLOR_TYPE_RGB;
        bytesPerPixel = 3;
        break;
    case kRGBA:
        colorType = PNG_COLOR_TYPE_RGBA;
        bytesPerPixel = 4;
        break;
    case kCMYK:
        colorType = PNG_COLOR_TYPE_RGB;
        bytesPerPixel = 4;
        break;
    default:
        return 0;
    }
    size_t sourceBytes;
    if (!pixels || !qvImageBufferSize(width, height, bytesPerPixel, &sourceBytes)) {
        return 0;
    }
    int written = 0;
    if (layout != kBGR && layout != kCMYK) {
        written = pngWriteRows(file.get(), pixels, width, height, colorType,
                               size_t(width) * bytesPerPixel, level);
    } else {
        const size_t pixelCount = size_t(width) * size_t(height);
        auto* rgb = static_cast<unsigned char*>(std::malloc(pixelCount * 3));
        if (!rgb) {
            return 0;
        }
        for (size_t i = 0; i < pixelCount; ++i) {
            const unsigned char* s = pixels + i * bytesPerPixel;
            unsigned char* d = rgb + i * 3;
            if (layout == kBGR) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            } else {
                _png_utils_cmyk_to_rgb(s[0], s[1], s[2], s[3], &d[0], &d[1], &d[2]);
            }
        }
        written = pngWriteRows(file.get(), rgb, width, height, colorType, size_t(width) * 3, level);
        std::free(rgb);
    }
    // A full disk often shows only when the buffered tail is flushed.
    return QVCloseFile(file) && written ? 1 : 0;
}

// The decoded image of the opacity rewrite: 8-bit rows with alpha last in each pixel.
struct AlphaImage {
    unsigned char* rows;
    size_t rowBytes;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
};

// Reads `path` as 8-bit gray+alpha or RGBA. 1 on success (image->rows owned by the caller).
int pngReadWithAlpha(const char* path, AlphaImage* image)
{
    const QVUniqueFile file(std::fopen(path, "rb"));
    if (!file) {
        return 0;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        return 0;
    }
    const QVPngStructs structs(QVPngStructs::Direction::Read);
    if (!structs.ok()) {
        return 0;
    }
    png_structp png = structs.png();
    png_infop info = structs.info();
    unsigned char* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        return 0;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const int sourceType = png_get_color_type(png, info);
    const int sourceDepth = png_get_bit_depth(png, info);
    if (sourceDepth == 16) {
        png_set_strip_16(png);
    }
    if (sourceType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (sourceType == PNG_COLOR_TYPE_GRAY && sourceDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (!(sourceType & PNG_COLOR_MASK_ALPHA)) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    size_t total;
    const int channels = colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 4;
    if (png_get_bit_depth(png, info) != 8 ||
        (colorType != PNG_COLOR_TYPE_GRAY_ALPHA && colorType != PNG_COLOR_TYPE_RGBA) ||
        !qvImageBufferSize(width, height, channels, &total) ||
        rowBytes != size_t(width) * channels) {
        png_longjmp(png, 1);
    }
    rows = static_cast<unsigned char*>(std::malloc(total));
    if (!rows) {
        png_longjmp(png, 1);
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, rows + size_t(y) * rowBytes, nullptr);
        }
    }
    png_read_end(png, nullptr);
    *image = AlphaImage{rows, rowBytes, width, height, colorType};
    return 1;
}

} // namespace

void _png_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                            unsigned char* r, unsigned char* g, unsigned char* b)
{
    qvCMYKToRGB(c, m, y, k, r, g, b);
}

int png_utils_save_buffer_to_png(const char* path, const unsigned char* pixels, int width,
                                 int height, int layout, int level)
{
    return pngSave(path, pixels, width, height, layout,
                   level >= 0 && level <= 9 ? level : Z_DEFAULT_COMPRESSION);
}

int png_utils_save_buffer_gray_to_png(const char* path, const unsigned char* pixels, int width,
                                      int height)
{
    return pngSave(path, pixels, width, height, kGray);
}

int png_utils_save_buffer_rgb_to_png(const char* path, const unsigned char* pixels, int width,
                                     int height)
{
    return pngSave(path, pixels, width, height, kRGB);
}

int png_utils_save_buffer_rgba_to_png(const char* path, const unsigned char* pixels, int width,
                                      int height)
{
    return pngSave(path, pixels, width, height, kRGBA);
}

int png_utils_modify_png_alpha(const char* path, float opacity)
{
    if (!(opacity >= 0.0f && opacity <= 1.0f)) {
        return 0;
    }
    AlphaImage image;
    if (!pngReadWithAlpha(path, &image)) {
        return 0;
    }

    const unsigned factor = static_cast<unsigned>(opacity * 255.0f + 0.5f) & 0xFF;
    const int channels = image.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 4;
    const size_t pixelCount = size_t(image.width) * image.height;
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* alpha = image.rows + i * channels + (channels - 1);
        *alpha = static_cast<unsigned char>((*alpha * factor) / 255);
    }

    // Written beside the original and renamed over it only when complete, so a failure cannot
    // lose the old picture.
    QVReplacingFile file(path);
    const int written = file.ok() ? pngWriteRows(file.stream(), image.rows, int(image.width),
                                                 int(image.height), image.colorType, image.rowBytes)
                                  : 0;
    std::free(image.rows);
    return written && file.commit() ? 1 : 0;
}

int png_utils_modify_png_alpha_main(int argc, const char* const* argv)
{
    if (argc != 3 || !argv || !argv[1] || !argv[2]) {
        return 0;
    }
    // The opacity is read as a C-locale number whatever the process locale.
    double opacity;
    {
        QVCLocaleScope cLocale;
        opacity = std::strtod(argv[2], nullptr);
    }
    return png_utils_modify_png_alpha(argv[1], static_cast<float>(opacity));
}
