// File types, savers, the mask merge, the rectangle copy and the colour helpers of the agg
// image functions (the loaders are in QVAggImageLoaders.cpp).
#include "foundation/images/QVAggImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/images/CBmp.h"
#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVImagePixels.h"
#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/QVPngUtils.h"
#include "foundation/images/QVTiffUtils.h"

namespace {

struct Signature {
    int type;
    unsigned char bytes[16];
    size_t count;
};

// Tried in this order; the first match wins.
const Signature _aggg_signatures[] = {
    {AGG_FILE_TYPE_PNG, {0x89, 0x50, 0x4E, 0x47}, 4},
    {AGG_FILE_TYPE_JPEG, {0xFF, 0xD8, 0xFF}, 3},
    {AGG_FILE_TYPE_PNG, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 8},
    {AGG_FILE_TYPE_JPEG, {0xFF, 0xD8}, 2},
    {AGG_FILE_TYPE_BMP, {'B', 'M'}, 2},
    {AGG_FILE_TYPE_TIFF, {'I', 'I'}, 2},
    {AGG_FILE_TYPE_TIFF, {'M', 'M'}, 2},
    {AGG_FILE_TYPE_PPM, {'P', '3'}, 2},
    {AGG_FILE_TYPE_PPM, {'P', '6'}, 2},
    {AGG_FILE_TYPE_PDF, {'%', 'P', 'D', 'F'}, 4},
    {AGG_FILE_TYPE_POSTSCRIPT, {'%', '!'}, 2},
    {AGG_FILE_TYPE_HEIC, {0, 0, 0, 0x12, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0}, 16},
    {AGG_FILE_TYPE_HEIC, {0, 0, 0, 0x12, 'f', 't', 'y', 'p', 'm', 'o', 'o', 'v', 0, 0, 0, 0}, 16},
    {AGG_FILE_TYPE_URF, {'U', 'N', 'I', 'R', 'A', 'S', 'T'}, 7},
};

struct Extension {
    const char* name;
    int type;
};

const Extension kExtensions[] = {
    {"png", AGG_FILE_TYPE_PNG}, {"jpg", AGG_FILE_TYPE_JPEG},      {"jpeg", AGG_FILE_TYPE_JPEG},
    {"bmp", AGG_FILE_TYPE_BMP}, {"tiff", AGG_FILE_TYPE_TIFF},     {"tif", AGG_FILE_TYPE_TIFF},
    {"ppm", AGG_FILE_TYPE_PPM}, {"urf", AGG_FILE_TYPE_URF},       {"heic", AGG_FILE_TYPE_HEIC},
    {"pdf", AGG_FILE_TYPE_PDF}, {"ps", AGG_FILE_TYPE_POSTSCRIPT},
};

// The layout code of a packed RGB24 or RGBA32 buffer (2 or 3), or -1 for anything else.
int packedLayout(const agg::rendering_buffer& buffer)
{
    const unsigned width = buffer.width();
    if (!buffer.buf() || width == 0 || buffer.height() == 0 || buffer.stride() <= 0) {
        return -1;
    }
    const unsigned perPixel = unsigned(buffer.stride()) / width;
    const unsigned bytes = perPixel > 3 ? 4 : 3;
    if (uint64_t(width) * bytes != uint64_t(buffer.stride())) {
        return -1;
    }
    return bytes == 4 ? 3 : 2;
}

void freeBuffer(agg::rendering_buffer& buffer)
{
    std::free(buffer.buf());
    buffer.attach(nullptr, 0, 0, 0);
}

} // namespace

int agg_detectFileType(const char* path)
{
    FILE* fp = path ? std::fopen(path, "rb") : nullptr;
    if (!fp) {
        return AGG_FILE_TYPE_UNKNOWN;
    }
    unsigned char head[16];
    const size_t got = std::fread(head, 1, sizeof head, fp);
    std::fclose(fp);
    for (const Signature& s : _aggg_signatures) {
        if (got >= s.count && std::memcmp(head, s.bytes, s.count) == 0) {
            return s.type;
        }
    }
    return AGG_FILE_TYPE_UNKNOWN;
}

int agg_getFileType(const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) {
        return AGG_FILE_TYPE_UNKNOWN;
    }
    // The extension, ASCII-lower-cased and cut to four characters.
    char extension[5] = {};
    for (size_t i = 0; i < 4 && dot[1 + i]; ++i) {
        const char c = dot[1 + i];
        extension[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    for (const Extension& e : kExtensions) {
        if (std::strcmp(extension, e.name) == 0) {
            return e.type;
        }
    }
    return AGG_FILE_TYPE_UNKNOWN;
}

int agg_save_png(const char* path, const agg::rendering_buffer& buffer)
{
    return agg_save_png_level(path, buffer, -1);
}

int agg_save_png_level(const char* path, const agg::rendering_buffer& buffer, int level)
{
    const int layout = packedLayout(buffer);
    if (layout < 0) {
        return 0;
    }
    return png_utils_save_buffer_to_png(path, buffer.buf(), int(buffer.width()),
                                        int(buffer.height()), layout, level);
}

int agg_save_jpeg(const char* path, const agg::rendering_buffer& buffer, int quality)
{
    const int layout = packedLayout(buffer);
    if (layout < 0) {
        return 0;
    }
    return jpeg_utils_save_buffer_to_jpeg(path, buffer.buf(), int(buffer.width()),
                                          int(buffer.height()), quality, layout);
}

int agg_save_tiff(const char* path, const agg::rendering_buffer& buffer)
{
    const int layout = packedLayout(buffer);
    if (layout < 0) {
        return 0;
    }
    return tiff_utils_save_buffer_to_tiff(path, buffer.buf(), int(buffer.width()),
                                          int(buffer.height()), layout);
}

int agg_save_bmp(const char* path, const agg::rendering_buffer& buffer)
{
    const int layout = packedLayout(buffer);
    if (layout < 0) {
        return 0;
    }
    // Flipped so that the picture's top row is stored last, as BMP keeps it.
    CBmp bmp;
    if (!bmp.LoadBuffer(buffer.buf(), int(buffer.width()), int(buffer.height()), buffer.stride(),
                        BMPColorSpace(layout), true)) {
        return 0;
    }
    return bmp.Save(path) ? 1 : 0;
}

int agg_apply_image_mask_buffer_rgba32(const agg::rendering_buffer& image,
                                       const agg::rendering_buffer& mask,
                                       agg::rendering_buffer& output)
{
    for (unsigned y = 0; y < image.height(); ++y) {
        for (unsigned x = 0; x < image.width(); ++x) {
            unsigned char pixel[4] = {0, 0, 0, 0};
            if (image.buf()) {
                std::memcpy(pixel, image.row_ptr(int(y)) + size_t(x) * 4, 4);
            }
            unsigned char maskPixel[4] = {0, 0, 0, 0};
            if (mask.buf() && x < mask.width() && y < mask.height()) {
                std::memcpy(maskPixel, mask.row_ptr(int(y)) + size_t(x) * 4, 4);
            }
            if (!output.buf() || x >= output.width() || y >= output.height()) {
                continue;
            }
            const unsigned char gray = agg_rgbToGray(maskPixel[0], maskPixel[1], maskPixel[2]);
            unsigned char* out = output.row_ptr(int(y)) + size_t(x) * 4;
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out[3] = static_cast<unsigned char>((gray / 255.0) * 255.0 + 0.5);
        }
    }
    return 1;
}

int agg_apply_image_mask(const char* imagePath, const char* maskPath, const char* outputPath,
                         int quality)
{
    const int target = agg_getFileType(outputPath);
    if (target != AGG_FILE_TYPE_PNG && target != AGG_FILE_TYPE_JPEG &&
        target != AGG_FILE_TYPE_BMP) {
        return 0;
    }
    agg::rendering_buffer image;
    if (!agg_load_image_rgba32(imagePath, image, 0)) {
        return 0;
    }
    agg::rendering_buffer mask;
    if (!agg_load_image_rgba32(maskPath, mask, 0)) {
        freeBuffer(image);
        return 0;
    }
    int result = 0;
    const size_t bytes = size_t(image.width()) * 4 * image.height(); // bounded by the loader
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels) {
        std::memset(pixels, 255, bytes);
        agg::rendering_buffer output(pixels, image.width(), image.height(), int(image.width() * 4));
        agg_apply_image_mask_buffer_rgba32(image, mask, output);
        const int width = int(image.width());
        const int height = int(image.height());
        if (target == AGG_FILE_TYPE_BMP) {
            result = agg_save_bmp(outputPath, output);
        } else if (target == AGG_FILE_TYPE_JPEG) {
            result = jpeg_utils_save_buffer_to_jpeg(outputPath, pixels, width, height, quality, 3);
        } else {
            result = png_utils_save_buffer_to_png(outputPath, pixels, width, height, 3);
        }
        std::free(pixels);
    }
    freeBuffer(image);
    freeBuffer(mask);
    return result;
}

agg::rendering_buffer agg_copy_rendering_buffer_rect(const agg::rendering_buffer& source,
                                                     const agg::rect_i& rect, int bottomUp)
{
    agg::rendering_buffer result;
    const int64_t sourceWidth = source.width();
    const int64_t sourceHeight = source.height();
    const int64_t left = std::max<int64_t>(std::min(rect.x1, rect.x2), 0);
    const int64_t top = std::max<int64_t>(std::min(rect.y1, rect.y2), 0);
    const int64_t right = std::min<int64_t>(std::max(rect.x1, rect.x2), sourceWidth);
    const int64_t bottom = std::min<int64_t>(std::max(rect.y1, rect.y2), sourceHeight);
    if (right <= left || bottom <= top) {
        return result;
    }
    const size_t width = size_t(right - left);
    const size_t height = size_t(bottom - top);
    size_t bytes;
    if (!qvImageBufferSize(int64_t(width), int64_t(height), 4, &bytes)) {
        return result;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        return result;
    }
    std::memset(pixels, 255, bytes);
    result.attach(pixels, unsigned(width), unsigned(height), int(width * 4));
    if (source.buf()) {
        for (size_t i = 0; i < height; ++i) {
            const unsigned char* from = source.row_ptr(int(top + int64_t(i))) + size_t(left) * 4;
            unsigned char* to = result.row_ptr(int(bottomUp ? height - 1 - i : i));
            std::memcpy(to, from, width * 4);
        }
    }
    return result;
}

void agg_rgba_to_rgb_bg(unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                        unsigned char bgR, unsigned char bgG, unsigned char bgB,
                        unsigned char* outR, unsigned char* outG, unsigned char* outB)
{
    const double alpha = a / 255.0;
    *outR = static_cast<unsigned char>(bgR * (1.0 - alpha) + r * alpha);
    *outG = static_cast<unsigned char>(bgG * (1.0 - alpha) + g * alpha);
    *outB = static_cast<unsigned char>(bgB * (1.0 - alpha) + b * alpha);
}

void agg_rgba_to_rgb(unsigned char r, unsigned char g, unsigned char b, unsigned char /*a*/,
                     unsigned char* outR, unsigned char* outG, unsigned char* outB)
{
    *outR = r;
    *outG = g;
    *outB = b;
}

void agg_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                     unsigned char* r, unsigned char* g, unsigned char* b)
{
    qvCMYKToRGB(c, m, y, k, r, g, b);
}

unsigned char agg_rgbToGray(unsigned char r, unsigned char g, unsigned char b)
{
    const unsigned value = static_cast<unsigned>(r * 0.299 + g * 0.587 + b * 0.114);
    return static_cast<unsigned char>(value & 0xFF);
}
