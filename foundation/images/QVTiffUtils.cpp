#include "foundation/images/QVTiffUtils.h"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVImagePixels.h"

namespace {

enum TiffLayout { kGray = 0, kBGR = 1, kRGB = 2, kRGBA = 3, kNone = 4, kCMYK = 5 };

int tiffDiscardMessage(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: the process-wide handler is not called
}

int tiffSave(const char* path, const unsigned char* pixels, int width, int height, int layout)
{
    const QVUniqueTiff owner(qvTiffOpenQuiet(path, "w"));
    if (!owner) {
        return 0;
    }
    TIFF* tif = owner.get();
    int sourceBytes;
    int samples;
    switch (layout) {
    case kGray:
        sourceBytes = 1;
        samples = 1;
        break;
    case kBGR:
    case kRGB:
        sourceBytes = 3;
        samples = 3;
        break;
    case kRGBA:
        sourceBytes = 4;
        samples = 4;
        break;
    case kCMYK:
        sourceBytes = 4;
        samples = 3;
        break;
    default:
        return 0;
    }
    size_t total;
    if (!pixels || !qvImageBufferSize(width, height, sourceBytes, &total)) {
        return 0;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (samples == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    const size_t sourceStride = size_t(width) * sourceBytes;
    const bool converts = layout == kBGR || layout == kCMYK;
    unsigned char* row = static_cast<unsigned char*>(std::malloc(size_t(width) * samples));
    bool ok = row != nullptr;
    for (int y = 0; ok && y < height; ++y) {
        const unsigned char* source = pixels + size_t(y) * sourceStride;
        if (converts) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* s = source + size_t(x) * sourceBytes;
                unsigned char* d = row + size_t(x) * 3;
                if (layout == kBGR) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                } else {
                    _tiff_utils_cmyk_to_rgb(s[0], s[1], s[2], s[3], &d[0], &d[1], &d[2]);
                }
            }
        } else {
            std::memcpy(row, source, sourceStride);
        }
        ok = TIFFWriteScanline(tif, row, uint32_t(y), 0) >= 0;
    }
    std::free(row);
    // TIFFClose reports nothing, so the last strip and the directory are flushed here first.
    if (ok) {
        ok = TIFFFlush(tif) == 1;
    }
    return ok ? 1 : 0;
}

} // namespace

void QVTiffCloser::operator()(tiff* file) const noexcept
{
    TIFFClose(file);
}

tiff* qvTiffOpenQuiet(const char* path, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffDiscardMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffDiscardMessage, nullptr);
    TIFF* tif = TIFFOpenExt(path, mode, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

void _tiff_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                             unsigned char* r, unsigned char* g, unsigned char* b)
{
    qvCMYKToRGB(c, m, y, k, r, g, b);
}

int tiff_utils_save_buffer_to_tiff(const char* path, const unsigned char* pixels, int width,
                                   int height, int layout)
{
    return tiffSave(path, pixels, width, height, layout);
}

int tiff_utils_save_buffer_gray_to_tiff(const char* path, const unsigned char* pixels, int width,
                                        int height)
{
    return tiffSave(path, pixels, width, height, kGray);
}

int tiff_utils_save_buffer_rgb_to_tiff(const char* path, const unsigned char* pixels, int width,
                                       int height)
{
    return tiffSave(path, pixels, width, height, kRGB);
}

int tiff_utils_save_buffer_rgba_to_tiff(const char* path, const unsigned char* pixels, int width,
                                        int height)
{
    return tiffSave(path, pixels, width, height, kRGBA);
}
