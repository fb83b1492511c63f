// TIFF pages through libtiff, opened on the bytes in memory. A page of a layout kept as it is
// is read row by row; any other page through libtiff's RGBA reader.
#include "foundation/images/readers/QVTiffReader.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVTiffUtils.h"

namespace {

constexpr double kCentimetresPerInch = 2.54;
// Above this a stated resolution is not a picture's: the page it gives would be a speck.
constexpr double kHighestDpi = 1e6;

// The bytes libtiff reads, and the first error it reports.
struct Memory {
    const unsigned char* data;
    toff_t size;
    toff_t at;
    char message[200];
};

tmsize_t readProc(thandle_t handle, void* out, tmsize_t count)
{
    auto* m = static_cast<Memory*>(handle);
    if (count <= 0 || m->at >= m->size) {
        return 0;
    }
    const toff_t left = m->size - m->at;
    const toff_t n = toff_t(count) < left ? toff_t(count) : left;
    std::memcpy(out, m->data + m->at, size_t(n));
    m->at += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<Memory*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) {
        base = m->at;
    } else if (whence == SEEK_END) {
        base = m->size;
    }
    if (offset > UINT64_MAX - base) {
        return toff_t(-1);
    }
    m->at = base + offset;
    return m->at;
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<Memory*>(handle)->size;
}

int mapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* m = static_cast<Memory*>(handle);
    *base = const_cast<unsigned char*>(m->data);
    *size = m->size;
    return 1;
}

void unmapProc(thandle_t, void*, toff_t)
{ }

int onError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* m = static_cast<Memory*>(user);
    if (m->message[0] == '\0') {
        vsnprintf(m->message, sizeof m->message, format, args);
    }
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

double dpiOf(float value, uint16_t unit)
{
    double dpi = 0;
    if (unit == RESUNIT_INCH) {
        dpi = value;
    } else if (unit == RESUNIT_CENTIMETER) {
        dpi = double(value) * kCentimetresPerInch;
    }
    return dpi > 0 && dpi <= kHighestDpi ? dpi : 0;
}

// What one page is and how it is read.
struct Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = 0;
    bool kept = false;    // read row by row in its own layout
    int alphaSample = -1; // the sample that is alpha, or -1
    bool premultiplied = false;
};

void describe(TIFF* tif, Page& page, QVRasterImage& image)
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t inkSet = INKSET_CMYK;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric) != 1) {
        // Readers take a page without one as gray, white being zero for bilevel fax pages.
        page.photometric = PHOTOMETRIC_MINISWHITE;
    }
    image.width = page.width;
    image.height = page.height;
    float x = 0;
    float y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 &&
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1) {
        image.horizontalDpi = dpiOf(x, unit);
        image.verticalDpi = dpiOf(y, unit);
    }

    const bool gray =
        page.photometric == PHOTOMETRIC_MINISWHITE || page.photometric == PHOTOMETRIC_MINISBLACK;
    int base = 0;
    if (gray || page.photometric == PHOTOMETRIC_PALETTE) {
        base = 1;
    } else if (page.photometric == PHOTOMETRIC_RGB) {
        base = 3;
    } else if (page.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK) {
        base = 4;
    }
    if (base > 0 && page.samples > base && extraCount > 0 && extraTypes != nullptr &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        page.alphaSample = base;
        page.premultiplied = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    const bool palette = page.photometric == PHOTOMETRIC_PALETTE;
    const bool lowDepth = page.bits == 1 || page.bits == 2 || page.bits == 4;
    const bool wide = page.bits == 8 || page.bits == 16;
    const bool plain = base > 0 && page.samples >= base && planar == PLANARCONFIG_CONTIG &&
                       format == SAMPLEFORMAT_UINT && !TIFFIsTiled(tif);
    // Rows copied as they are: one gray or palette sample of up to 8 bits.
    const bool copied = page.samples == 1 && (gray || palette) && (lowDepth || page.bits == 8);
    // Rows taken sample by sample: gray, RGB or CMYK of 8 or 16 bits, gray and RGB with alpha.
    const bool sampled = wide && !palette && !(base == 4 && page.alphaSample >= 0);
    page.kept = plain && (copied || sampled);
    if (!page.kept) {
        image.colour = QVRasterColour::RGB;
        image.bitsPerSample = 8;
    } else if (palette) {
        image.colour = QVRasterColour::Indexed;
        image.bitsPerSample = page.bits;
    } else if (gray) {
        image.colour = QVRasterColour::Gray;
        image.bitsPerSample = copied ? page.bits : 8;
    } else {
        image.colour = base == 4 ? QVRasterColour::CMYK : QVRasterColour::RGB;
        image.bitsPerSample = 8;
    }
}

// Sample s of pixel x of a row of 8 or 16-bit samples, as 8 bits.
unsigned char wideSample(const unsigned char* row, const Page& page, uint32_t x, int s)
{
    const size_t index = size_t(x) * page.samples + size_t(s);
    if (page.bits == 8) {
        return row[index];
    }
    uint16_t v;
    std::memcpy(&v, row + index * 2, 2); // libtiff hands samples over in host order
    return static_cast<unsigned char>(v >> 8);
}

// The page's rows in its own layout. Empty when read; null when libtiff failed (its message
// says why); otherwise why the page cannot be read.
const char* readKept(TIFF* tif, const Page& page, uint64_t fileSize, QVRasterImage& image)
{
    const uint64_t outRow = QVRasterRowBytes(image);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    const uint64_t inBits = uint64_t(page.width) * page.samples * page.bits;
    size_t bytes = 0;
    if (lineSize <= 0 || uint64_t(lineSize) < (inBits + 7) / 8 ||
        !qvImageBufferSize(int64_t(outRow), page.height, 1, &bytes)) {
        return "the picture is too large";
    }
    if (!QVRasterFitsFile(bytes, fileSize)) {
        return "the picture is larger than its file can hold";
    }
    std::vector<unsigned char> line(static_cast<size_t>(lineSize));
    image.samples.resize(bytes);
    if (page.alphaSample >= 0) {
        image.alpha.resize(size_t(page.width) * page.height);
    }
    const int components = QVRasterComponents(image.colour);
    const bool invert = page.photometric == PHOTOMETRIC_MINISWHITE;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            return nullptr; // libtiff's message says why
        }
        unsigned char* out = image.samples.data() + size_t(y) * outRow;
        if (page.samples == 1 && page.bits <= 8) {
            std::memcpy(out, line.data(), size_t(outRow));
            for (uint64_t i = 0; invert && i < outRow; ++i) {
                out[i] = static_cast<unsigned char>(~out[i]);
            }
            continue;
        }
        for (uint32_t x = 0; x < page.width; ++x) {
            unsigned char a = 255;
            if (page.alphaSample >= 0) {
                a = wideSample(line.data(), page, x, page.alphaSample);
                image.alpha[size_t(y) * page.width + x] = a;
            }
            for (int c = 0; c < components; ++c) {
                unsigned v = wideSample(line.data(), page, x, c);
                // Colour stored already multiplied by its alpha is taken back to its own value.
                if (page.premultiplied) {
                    v = a == 0 ? 0 : (v * 255 + a / 2) / a;
                    v = v > 255 ? 255 : v;
                }
                *out++ = static_cast<unsigned char>(invert ? 255 - v : v);
            }
        }
    }
    if (page.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green ||
            !blue) {
            return "the palette is missing";
        }
        const size_t entries = size_t(1) << page.bits;
        for (size_t i = 0; i < entries; ++i) {
            image.palette.insert(image.palette.end(), {static_cast<unsigned char>(red[i] >> 8),
                                                       static_cast<unsigned char>(green[i] >> 8),
                                                       static_cast<unsigned char>(blue[i] >> 8)});
        }
    }
    return "";
}

// The page as libtiff's RGBA reader shows it; answers as readKept does.
const char* readThroughRgba(TIFF* tif, const Page& page, uint64_t fileSize, QVRasterImage& image)
{
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why)) {
        return "a kind of TIFF page that cannot be read";
    }
    size_t bytes = 0;
    if (!qvImageBufferSize(page.width, page.height, 4, &bytes)) {
        return "the picture is too large";
    }
    if (!QVRasterFitsFile(bytes, fileSize)) {
        return "the picture is larger than its file can hold";
    }
    std::vector<uint32_t> raster(size_t(page.width) * page.height);
    if (!TIFFReadRGBAImageOriented(tif, page.width, page.height, raster.data(), ORIENTATION_TOPLEFT,
                                   0)) {
        return nullptr;
    }
    const size_t pixels = raster.size();
    image.samples.resize(pixels * 3);
    image.alpha.resize(pixels);
    bool opaque = true;
    for (size_t i = 0; i < pixels; ++i) {
        image.samples[i * 3] = static_cast<unsigned char>(TIFFGetR(raster[i]));
        image.samples[i * 3 + 1] = static_cast<unsigned char>(TIFFGetG(raster[i]));
        image.samples[i * 3 + 2] = static_cast<unsigned char>(TIFFGetB(raster[i]));
        image.alpha[i] = static_cast<unsigned char>(TIFFGetA(raster[i]));
        opaque = opaque && image.alpha[i] == 255;
    }
    if (opaque) {
        std::vector<unsigned char>().swap(image.alpha);
    }
    return "";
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

} // namespace

bool QVReadTiff(const unsigned char* data, size_t size, bool pixels, const QVRasterPageSink& sink,
                std::string* reason)
{
    auto fail = [&](const char* why) { return QVImageReadRefused(reason, why); };
    if (data == nullptr || size == 0) {
        return fail("the file is empty");
    }
    if (size < 4 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) {
        return fail("not a TIFF file");
    }
    Memory memory{data, toff_t(size), 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        return fail("out of memory");
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kQVImageMaxBufferBytes));
    const QVUniqueTiff owner(TIFFClientOpenExt("image", "r", &memory, readProc, writeProc, seekProc,
                                               closeProc, sizeProc, mapProc, unmapProc, options));
    TIFFOpenOptionsFree(options);
    TIFF* tif = owner.get();
    auto failed = [&](const char* why) {
        return fail(why != nullptr && *why != '\0' ? why
                    : memory.message[0] != '\0'    ? memory.message
                                                   : "damaged TIFF data");
    };
    if (tif == nullptr) {
        return failed(nullptr);
    }
    for (;;) {
        QVRasterImage image;
        Page page;
        describe(tif, page, image);
        if (page.width == 0 || page.height == 0) {
            return failed("a page has no size");
        }
        if (pixels) {
            const char* result = page.kept ? readKept(tif, page, size, image)
                                           : readThroughRgba(tif, page, size, image);
            if (result == nullptr || *result != '\0') {
                return failed(result);
            }
            dropOpaqueAlpha(image);
        }
        if (!sink(image)) {
            return false;
        }
        if (TIFFLastDirectory(tif)) {
            return true;
        }
        // A next page that cannot be read fails the file rather than ending it quietly.
        memory.message[0] = '\0';
        if (TIFFReadDirectory(tif) != 1) {
            return failed(nullptr);
        }
    }
}
