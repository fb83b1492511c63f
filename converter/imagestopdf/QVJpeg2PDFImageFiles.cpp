// Reading the image files the images-to-PDF writer places. JPEG marker layout follows ITU T.81
// Annex B (a marker is FF followed by its code; every marker but SOI, EOI, RSTn and TEM is
// followed by a 2-byte big-endian length that counts itself); the density comes from a JFIF
// 1.02 APP0 segment or an Exif APP1 segment.
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "converter/imagestopdf/QVJpeg2PDFImagePages.h"
#include "foundation/images/readers/QVExifReader.h"

namespace {

constexpr double kCentimetresPerInch = 2.54;
// The start of a file read for its size alone: room for JFIF, Exif (at most 64 KiB a segment)
// and ICC segments before the frame header.
constexpr uint64_t kHeaderPrefixBytes = uint64_t(1) << 20;
constexpr char kExifName[] = "Exif\0\0";
constexpr uint64_t kExifNameBytes = 6;

uint32_t be16(const unsigned char* p)
{
    return (uint32_t(p[0]) << 8) | p[1];
}

// The JFIF densities, when the file's first segment is a JFIF APP0 one; 0 for an axis it does
// not give.
void readJfifDensity(const unsigned char* data, uint64_t length, double* hdpi, double* vdpi)
{
    *hdpi = 0;
    *vdpi = 0;
    // FF D8, FF E0, length (>= 16), "JFIF\0", version (2), units, Xdensity, Ydensity.
    if (length < 18 || data[2] != 0xFF || data[3] != 0xE0 || be16(data + 4) < 16 ||
        std::memcmp(data + 6, "JFIF", 5) != 0) {
        return;
    }
    const int units = data[13];
    double factor = 0;
    if (units == 1) {
        factor = 1;
    } else if (units == 2) {
        factor = kCentimetresPerInch;
    } else {
        return; // an aspect ratio only
    }
    *hdpi = be16(data + 14) * factor;
    *vdpi = be16(data + 16) * factor;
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
    double jfifX = 0;
    double jfifY = 0;
    readJfifDensity(data, length, &jfifX, &jfifY);
    QVExifFacts exif;
    bool exifSeen = false;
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
            // Each axis from JFIF where it gives one, else from Exif, else the default.
            info->horizontalDpi = jfifX > 0                ? jfifX
                                  : exif.horizontalDpi > 0 ? exif.horizontalDpi
                                                           : kQVJpeg2PDFDefaultDpi;
            info->verticalDpi = jfifY > 0              ? jfifY
                                : exif.verticalDpi > 0 ? exif.verticalDpi
                                                       : kQVJpeg2PDFDefaultDpi;
            info->orientation = exif.orientation;
            return true;
        }
        if (marker == 0xEE && segment >= 7 && std::memcmp(data + pos + 4, "Adobe", 5) == 0) {
            info->adobe = true;
        }
        if (marker == 0xE1 && !exifSeen && segment >= 2 + kExifNameBytes &&
            std::memcmp(data + pos + 4, kExifName, kExifNameBytes) == 0) {
            exifSeen = true;
            QVReadExif(data + pos + 4 + kExifNameBytes, size_t(segment - 2 - kExifNameBytes),
                       &exif);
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

int findImagesMaximumDimension(const char* const* files, int count, bool keepOrientation,
                               double* maxWidth, double* maxHeight, std::string* failure)
{
    *maxWidth = 0;
    *maxHeight = 0;
    std::vector<unsigned char> bytes;
    std::vector<QVJpeg2PDFPageSize> sizes;
    for (int i = 0; i < count; ++i) {
        struct stat st;
        if (!files[i] || stat(files[i], &st) != 0) {
            if (failure) {
                *failure = std::string("The image is not exist: ") + (files[i] ? files[i] : "");
            }
            return 1;
        }
        // A JPEG's frame header nearly always stands in its first segments: its size is read
        // from the start of the file, and the whole file only when the header lies further on.
        bool whole = false;
        std::string reason = "the file cannot be read";
        bool ok = QVJpeg2PDF_ReadPrefix(files[i], kHeaderPrefixBytes, bytes, &whole);
        if (ok && !whole) {
            QVJpeg2PDFJpegInfo jpeg;
            const bool isJpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
            if (!isJpeg || !QVJpeg2PDF_ReadJpegInfo(bytes.data(), bytes.size(), &jpeg)) {
                ok = QVJpeg2PDF_ReadFile(files[i], bytes);
            }
        }
        ok = ok && QVJpeg2PDF_PageSizes(bytes.data(), bytes.size(), &sizes, &reason);
        if (!ok) {
            if (failure) {
                *failure = std::string("Failed to insert image: ") + files[i] + " (" + reason + ")";
            }
            return 1;
        }
        for (QVJpeg2PDFPageSize size : sizes) {
            if (!keepOrientation && size.width > size.height) {
                std::swap(size.width, size.height);
            }
            *maxWidth = std::max(*maxWidth, size.width);
            *maxHeight = std::max(*maxHeight, size.height);
        }
    }
    return 0;
}
