// Reading the JPEG and BMP files the images-to-PDF writer places. JPEG marker layout follows
// ITU T.81 Annex B (a marker is FF followed by its code; every marker but SOI, EOI, RSTn and TEM
// is followed by a 2-byte big-endian length that counts itself); the density comes only from a
// JFIF 1.02 APP0 segment; BMP is the Windows BITMAPFILEHEADER + BITMAPINFOHEADER layout.
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "foundation/images/QVImageLimits.h"

namespace {

// A JPEG or BMP file without a usable resolution is taken at these densities.
constexpr double kJpegDefaultDpi = 300;
constexpr double kBmpDefaultDpi = 72;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

// Size of the BMP file header plus the 40-byte info header.
constexpr uint64_t kBmpHeadersSize = 54;
constexpr uint64_t kBmpInfoHeaderSize = 40;
constexpr uint64_t kBmpPaletteMax = 256;
// The start of a file read for its size alone: room for JFIF, Exif (at most 64 KiB a segment)
// and ICC segments before the frame header.
constexpr uint64_t kHeaderPrefixBytes = uint64_t(1) << 20;

uint32_t be16(const unsigned char* p)
{
    return (uint32_t(p[0]) << 8) | p[1];
}

uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t le32s(const unsigned char* p)
{
    return static_cast<int32_t>(le32(p));
}

// The JFIF densities, when the file's first segment is a JFIF APP0 one.
void readJfifDensity(const unsigned char* data, uint64_t length, double* hdpi, double* vdpi)
{
    *hdpi = kJpegDefaultDpi;
    *vdpi = kJpegDefaultDpi;
    // FF D8, FF E0, length (>= 16), "JFIF\0", version (2), units, Xdensity, Ydensity.
    if (length < 18 || data[2] != 0xFF || data[3] != 0xE0 || be16(data + 4) < 16 ||
        std::memcmp(data + 6, "JFIF", 5) != 0) {
        return;
    }
    const int units = data[13];
    const double x = be16(data + 14);
    const double y = be16(data + 16);
    double factor = 0;
    if (units == 1) {
        factor = 1;
    } else if (units == 2) {
        factor = kCentimetresPerInch;
    } else {
        return;
    }
    // A density of 0 gives no size; the default stands for that axis.
    if (x > 0) {
        *hdpi = x * factor;
    }
    if (y > 0) {
        *vdpi = y * factor;
    }
}

bool isStandaloneMarker(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

bool QVJpeg2PDF_ReadJpegInfo(const unsigned char* data, uint64_t length, QVJpeg2PDFJpegInfo* info)
{
    if (!data || !info || length < 5 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
        return false;
    }
    readJfifDensity(data, length, &info->horizontalDpi, &info->verticalDpi);
    info->adobe = false;
    uint64_t pos = 2;
    while (pos + 2 <= length) {
        if (data[pos] != 0xFF) {
            return false;
        }
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte before a marker (T.81 B.1.1.2)
            ++pos;
            continue;
        }
        if (isStandaloneMarker(marker)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return false; // no frame header before the image data
        }
        if (pos + 4 > length) {
            return false;
        }
        const uint64_t segment = be16(data + pos + 2);
        if (segment < 2 || pos + 2 + segment > length) {
            return false;
        }
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            // Lf, P, Y, X, Nf: the frame header needs 8 bytes of its own.
            if (segment < 8) {
                return false;
            }
            info->precision = data[pos + 4];
            info->height = be16(data + pos + 5);
            info->width = be16(data + pos + 7);
            info->components = data[pos + 9];
            return true;
        }
        if (marker == 0xEE && segment >= 7 && std::memcmp(data + pos + 4, "Adobe", 5) == 0) {
            info->adobe = true;
        }
        pos += 2 + segment;
    }
    return false;
}

int get_jpeg_size(const unsigned char* data, uint64_t length, uint64_t* width, uint64_t* height,
                  int* bits, double* horizontalDpi, double* verticalDpi)
{
    QVJpeg2PDFJpegInfo info;
    if (!QVJpeg2PDF_ReadJpegInfo(data, length, &info)) {
        return 0;
    }
    *width = info.width;
    *height = info.height;
    *bits = 8 * info.components;
    *horizontalDpi = info.horizontalDpi;
    *verticalDpi = info.verticalDpi;
    return 1;
}

uint64_t QVJpeg2PDF_BMP_GetBitsSize(uint64_t width, uint64_t height, int bitsPerPixel)
{
    if (width > kQVJpeg2PDFMaxDimension || height > kQVJpeg2PDFMaxDimension) {
        return 0;
    }
    switch (bitsPerPixel) {
    case 8:
        return width * height;
    case 24:
        return width * height * 3;
    case 1:
    case 4: {
        uint64_t row = (width * uint64_t(bitsPerPixel) + 7) / 8;
        row = (row + 1) / 2 * 2;
        return row * height;
    }
    default:
        return 0;
    }
}

QVJpeg2PDFBmpResult QVJpeg2PDF_ReadBmp(const unsigned char* data, uint64_t length,
                                       QVJpeg2PDFBmpImage* image)
{
    if (!data || length < 2 || data[0] != 'B' || data[1] != 'M') {
        return QVJpeg2PDFBmpResult::NotBmp;
    }
    if (length < kBmpHeadersSize || le32(data + 14) != kBmpInfoHeaderSize) {
        return QVJpeg2PDFBmpResult::Refused;
    }
    const int64_t width = le32s(data + 18);
    const int64_t height = le32s(data + 22);
    const int bitsPerPixel = int(le16(data + 28));
    const uint32_t compression = le32(data + 30);
    // A negative height (rows stored top-down) and compressed rows are not read: refused rather
    // than shown upside down or as noise.
    if (width <= 0 || height <= 0 || uint64_t(width) > kQVJpeg2PDFMaxDimension ||
        uint64_t(height) > kQVJpeg2PDFMaxDimension || (bitsPerPixel != 8 && bitsPerPixel != 24) ||
        compression != 0) {
        return QVJpeg2PDFBmpResult::Refused;
    }
    const uint64_t pixelOffset = le32(data + 10);
    // Rows are padded to 4 bytes in the file.
    const uint64_t stride = (uint64_t(width) * uint64_t(bitsPerPixel) + 31) / 32 * 4;
    if (pixelOffset < kBmpHeadersSize || pixelOffset > length ||
        stride * uint64_t(height) > length - pixelOffset) {
        return QVJpeg2PDFBmpResult::Refused;
    }

    // The palette of an 8-bit file: B, G, R, reserved; indices past it are black.
    unsigned char palette[kBmpPaletteMax][3] = {};
    bool gray = true;
    if (bitsPerPixel == 8) {
        uint64_t entries = le32(data + 46);
        if (entries == 0 || entries > kBmpPaletteMax) {
            entries = kBmpPaletteMax;
        }
        const uint64_t room = (pixelOffset - kBmpHeadersSize) / 4;
        if (entries > room) {
            entries = room;
        }
        for (uint64_t i = 0; i < entries; ++i) {
            const unsigned char* p = data + kBmpHeadersSize + 4 * i;
            palette[i][0] = p[2];
            palette[i][1] = p[1];
            palette[i][2] = p[0];
            gray = gray && p[0] == p[1] && p[1] == p[2];
        }
    }
    const int outComps = bitsPerPixel == 24 || !gray ? 3 : 1;
    size_t bytes = 0;
    if (!qvImageBufferSize(width, height, outComps, &bytes)) {
        return QVJpeg2PDFBmpResult::Refused;
    }

    image->width = uint64_t(width);
    image->height = uint64_t(height);
    image->colour = outComps == 3 ? QVJpeg2PDFColourRGB : QVJpeg2PDFColourGray;
    const int32_t xppm = le32s(data + 38);
    const int32_t yppm = le32s(data + 42);
    image->horizontalDpi = xppm > 0 ? xppm * kMetresPerInch : kBmpDefaultDpi;
    image->verticalDpi = yppm > 0 ? yppm * kMetresPerInch : kBmpDefaultDpi;
    image->samples.resize(bytes);

    // Rows are stored bottom-up; the PDF wants them top-down.
    unsigned char* out = image->samples.data();
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* row = data + pixelOffset + stride * uint64_t(height - 1 - y);
        for (int64_t x = 0; x < width; ++x) {
            if (bitsPerPixel == 24) {
                const unsigned char* p = row + 3 * x;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out += 3;
            } else if (outComps == 3) {
                std::memcpy(out, palette[row[x]], 3);
                out += 3;
            } else {
                *out++ = palette[row[x]][0];
            }
        }
    }
    return QVJpeg2PDFBmpResult::Ok;
}

bool QVJpeg2PDF_ReadPrefix(const char* path, uint64_t limit, std::vector<unsigned char>& bytes,
                           bool* whole)
{
    bytes.clear();
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) {
        return false;
    }
    struct stat st;
    bool ok = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
    if (ok) {
        const uint64_t size = std::min<uint64_t>(uint64_t(st.st_size), limit);
        bytes.resize(size_t(size));
        ok = bytes.empty() || fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        *whole = size == uint64_t(st.st_size);
    }
    fclose(file);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

bool QVJpeg2PDF_ReadFile(const char* path, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) {
        return false;
    }
    struct stat st;
    bool ok = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              uint64_t(st.st_size) <= kQVJpeg2PDFMaxFileBytes;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        ok = bytes.empty() || fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    fclose(file);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

int getImageDimension(const char* path, int64_t, double* widthInches, double* heightInches)
{
    // A JPEG's frame header nearly always stands in its first segments: the size is read from
    // the start of the file, and the whole file only when the header lies further on.
    std::vector<unsigned char> bytes;
    bool whole = false;
    if (!QVJpeg2PDF_ReadPrefix(path, kHeaderPrefixBytes, bytes, &whole)) {
        return 1;
    }
    QVJpeg2PDFJpegInfo jpeg;
    const bool isJpeg =
        bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (isJpeg && !whole && !QVJpeg2PDF_ReadJpegInfo(bytes.data(), bytes.size(), &jpeg)) {
        whole = true;
        if (!QVJpeg2PDF_ReadFile(path, bytes)) {
            return 1;
        }
    } else if (!isJpeg && !whole) {
        if (!QVJpeg2PDF_ReadFile(path, bytes)) {
            return 1;
        }
    }
    if (isJpeg) {
        if (!QVJpeg2PDF_ReadJpegInfo(bytes.data(), bytes.size(), &jpeg) || jpeg.width == 0 ||
            jpeg.height == 0) {
            return 1;
        }
        *widthInches = double(jpeg.width) / jpeg.horizontalDpi;
        *heightInches = double(jpeg.height) / jpeg.verticalDpi;
        return 0;
    }
    QVJpeg2PDFBmpImage bmp;
    switch (QVJpeg2PDF_ReadBmp(bytes.data(), bytes.size(), &bmp)) {
    case QVJpeg2PDFBmpResult::NotBmp:
        return 0;
    case QVJpeg2PDFBmpResult::Refused:
        return 1;
    case QVJpeg2PDFBmpResult::Ok:
        break;
    }
    *widthInches = double(bmp.width) / bmp.horizontalDpi;
    *heightInches = double(bmp.height) / bmp.verticalDpi;
    return 0;
}

int findImagesMaximumDimension(const char* const* files, int count, bool keepOrientation,
                               double* maxWidth, double* maxHeight)
{
    *maxWidth = 0;
    *maxHeight = 0;
    for (int i = 0; i < count; ++i) {
        struct stat st;
        if (!files[i] || stat(files[i], &st) != 0) {
            return 1;
        }
        double w = 0, h = 0;
        if (getImageDimension(files[i], st.st_size, &w, &h) != 0) {
            return 1;
        }
        if (!keepOrientation && w > h) {
            std::swap(w, h);
        }
        *maxWidth = std::max(*maxWidth, w);
        *maxHeight = std::max(*maxHeight, h);
    }
    return 0;
}
