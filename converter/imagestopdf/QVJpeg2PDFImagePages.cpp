// From an image file's bytes to pages: the file's kind, its pictures through the readers of
// foundation/images/readers, and each picture's samples encoded for the page.
#include "converter/imagestopdf/QVJpeg2PDFImagePages.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "converter/imagestopdf/QVFaxG4Encoder.h"
#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "converter/imagestopdf/QVPngRowFilter.h"
#include "foundation/images/readers/QVBmpReader.h"
#include "foundation/images/readers/QVGifReader.h"
#include "foundation/images/readers/QVJpegDecodeCheck.h"
#include "foundation/images/readers/QVPngReader.h"
#include "foundation/images/readers/QVRasterImage.h"
#include "foundation/images/readers/QVTiffReader.h"

namespace {

enum class Kind { Empty, Unknown, Jpeg, Png, Bmp, Gif, Tiff };

const char* const kNotAnImage = "not a JPEG, PNG, BMP, GIF or TIFF file";
// zlib's default, its own balance of size and time.
constexpr int kFlateLevel = Z_DEFAULT_COMPRESSION;
// Compressed bytes gathered per call of zlib.
constexpr size_t kDeflateChunk = size_t(1) << 16;

Kind kindOf(const unsigned char* data, uint64_t size)
{
    if (data == nullptr || size == 0) {
        return Kind::Empty;
    }
    auto startsWith = [&](const char* magic, size_t n) {
        return size >= n && std::memcmp(data, magic, n) == 0;
    };
    if (startsWith("\xFF\xD8", 2)) {
        return Kind::Jpeg;
    }
    if (startsWith("\x89PNG", 4)) {
        return Kind::Png;
    }
    if (startsWith("BM", 2)) {
        return Kind::Bmp;
    }
    if (startsWith("GIF8", 4)) {
        return Kind::Gif;
    }
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) {
        return Kind::Tiff;
    }
    return Kind::Unknown;
}

bool refuse(std::string* reason, const std::string& why)
{
    if (reason) {
        *reason = why;
    }
    return false;
}

// What every page of one file shares: the document and how its pages are laid out.
struct Placing {
    QVJpeg2PDFDocument* document;
    QVPageOrientation orientation;
    QVScaleMethod scaleMethod;
    bool cropHeight;
    bool cropWidth;
};

// An axis without a stated resolution takes the other axis's, else the default.
double dpiOf(double stated, double other)
{
    return stated > 0 ? stated : other > 0 ? other : kQVJpeg2PDFDefaultDpi;
}

bool addPage(const Placing& p, const QVJpeg2PDFImage& image, std::string* reason)
{
    if (image.width == 0 || image.height == 0) {
        return refuse(reason, "the picture has no size");
    }
    if (image.width > kQVJpeg2PDFMaxDimension || image.height > kQVJpeg2PDFMaxDimension) {
        return refuse(reason, "the picture is larger than 65,535 pixels a side");
    }
    const bool full = p.document->pageCount >= kQVJpeg2PDFMaxPages;
    if (QVJpeg2PDF_AddImage(p.document, image, p.orientation, p.scaleMethod, p.cropHeight,
                            p.cropWidth) == 0) {
        return true;
    }
    // Pages past the document's limit are skipped, as they have always been, with a line on
    // standard error.
    return full || refuse(reason, "the PDF cannot take this picture");
}

// Samples compressed for Flate one row at a time, each row filtered as PNG filters it when
// filtered is set: no second copy of the picture is made on the way.
bool compress(const std::vector<unsigned char>& samples, bool filtered, uint64_t rowBytes,
              uint64_t rows, int bytesPerPixel, std::vector<unsigned char>& out)
{
    out.clear();
    z_stream z{};
    if (deflateInit(&z, kFlateLevel) != Z_OK) {
        return false;
    }
    std::vector<unsigned char> row(filtered ? size_t(rowBytes) + 1 : 0);
    std::vector<unsigned char> chunk(kDeflateChunk);
    // Deflates what stands at next_in; with Z_FINISH until the stream is complete.
    auto pump = [&](int flush) {
        int result = Z_OK;
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR) {
                return false;
            }
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
        return flush != Z_FINISH || result == Z_STREAM_END;
    };
    bool ok = true;
    for (uint64_t y = 0; ok && y < rows; ++y) {
        const unsigned char* in = samples.data() + y * rowBytes;
        if (filtered) {
            QVPngFilterRow(in, y > 0 ? in - rowBytes : nullptr, rowBytes, bytesPerPixel,
                           row.data());
            z.next_in = row.data();
            z.avail_in = uInt(row.size());
        } else {
            z.next_in = const_cast<unsigned char*>(in); // zlib reads it only
            z.avail_in = uInt(rowBytes);
        }
        ok = pump(Z_NO_FLUSH);
    }
    ok = ok && pump(Z_FINISH);
    deflateEnd(&z);
    return ok;
}

// A palette of black and white alone, as a 1-bit picture: true, with *inverted when index 0 is
// white.
bool blackAndWhite(const QVRasterImage& picture, bool* inverted)
{
    if (picture.colour == QVRasterColour::Gray) {
        *inverted = false;
        return picture.bitsPerSample == 1;
    }
    const std::vector<unsigned char>& p = picture.palette;
    if (picture.colour != QVRasterColour::Indexed || picture.bitsPerSample != 1 || p.size() != 6) {
        return false;
    }
    const bool blackFirst =
        p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255 && p[4] == 255 && p[5] == 255;
    const bool whiteFirst =
        p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 0 && p[4] == 0 && p[5] == 0;
    *inverted = whiteFirst;
    return blackFirst || whiteFirst;
}

// The palette as the PDF's lookup string, filled with black up to the largest index the
// samples use, so that no sample points past it.
std::string lookupOf(const QVRasterImage& picture, int largestIndex)
{
    std::string lookup(picture.palette.begin(), picture.palette.end());
    const size_t entries = std::min<size_t>(size_t(1) << picture.bitsPerSample, 256);
    lookup.resize(std::min(std::max(lookup.size(), size_t(largestIndex + 1) * 3), entries * 3),
                  '\0');
    return lookup;
}

// The largest index of a picture's packed samples.
int largestIndexOf(const QVRasterImage& picture, uint64_t rowBytes)
{
    const int bits = picture.bitsPerSample;
    int largest = 0;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const unsigned char* row = picture.samples.data() + y * rowBytes;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint64_t bit = uint64_t(x) * unsigned(bits);
            const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
            largest = index > largest ? index : largest;
        }
    }
    return largest;
}

QVJpeg2PDFColour colourOf(QVRasterColour colour)
{
    switch (colour) {
    case QVRasterColour::Gray:
        return QVJpeg2PDFColourGray;
    case QVRasterColour::RGB:
        return QVJpeg2PDFColourRGB;
    case QVRasterColour::CMYK:
        return QVJpeg2PDFColourCMYK;
    case QVRasterColour::Indexed:
        return QVJpeg2PDFColourIndexed;
    }
    return QVJpeg2PDFColourRGB;
}

// A decoded picture as a page: Group 4 for black and white, Flate otherwise, an SMask for clear
// parts. The picture's samples are given up on the way.
bool addPicture(const Placing& p, QVRasterImage& picture, std::string* reason)
{
    QVJpeg2PDFImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.horizontalDpi = dpiOf(picture.horizontalDpi, picture.verticalDpi);
    image.verticalDpi = dpiOf(picture.verticalDpi, picture.horizontalDpi);
    const uint64_t rowBytes = QVRasterRowBytes(picture);
    if (rowBytes == 0 || picture.samples.size() != rowBytes * picture.height) {
        return refuse(reason, "the picture's samples do not fit its size");
    }
    std::vector<unsigned char> coded;
    bool inverted = false;
    if (blackAndWhite(picture, &inverted)) {
        if (inverted) {
            for (unsigned char& byte : picture.samples) {
                byte = static_cast<unsigned char>(~byte);
            }
        }
        coded =
            QVEncodeFaxG4(picture.samples.data(), picture.width, picture.height, size_t(rowBytes));
        image.encoding = QVJpeg2PDFEncoding::FaxG4;
        image.colour = QVJpeg2PDFColourGray;
        image.bitsPerComponent = 1;
    } else {
        // Whole-byte samples are filtered as PNG filters them first; palettes and packed
        // samples gain nothing from it (ISO/IEC 15948, 12.8).
        const bool filtered =
            picture.bitsPerSample == 8 && picture.colour != QVRasterColour::Indexed;
        if (!compress(picture.samples, filtered, rowBytes, picture.height,
                      QVRasterComponents(picture.colour), coded)) {
            return refuse(reason, "the samples cannot be compressed");
        }
        image.encoding = filtered ? QVJpeg2PDFEncoding::FlatePng : QVJpeg2PDFEncoding::Flate;
        image.colour = colourOf(picture.colour);
        image.bitsPerComponent = picture.bitsPerSample;
        if (picture.colour == QVRasterColour::Indexed) {
            image.palette = lookupOf(picture, largestIndexOf(picture, rowBytes));
        }
    }
    std::vector<unsigned char>().swap(picture.samples);
    std::vector<unsigned char> alpha;
    if (!picture.alpha.empty()) {
        if (!compress(picture.alpha, true, picture.width, picture.height, 1, alpha)) {
            return refuse(reason, "the samples cannot be compressed");
        }
        image.alpha = alpha.data();
        image.alphaSize = alpha.size();
        image.alphaEncoding = QVJpeg2PDFEncoding::FlatePng;
    }
    image.data = coded.data();
    image.dataSize = coded.size();
    return addPage(p, image, reason);
}

bool addJpeg(const Placing& p, const unsigned char* data, uint64_t size, std::string* reason)
{
    QVJpeg2PDFJpegInfo info;
    std::string why;
    if (!QVJpeg2PDF_ReadJpegInfo(data, size, &info)) {
        // libjpeg's words for the fault, where it finds one.
        return refuse(reason, QVJpegDecodes(data, size_t(size), &why)
                                  ? "a kind of JPEG coding PDF readers do not show"
                                  : why);
    }
    if (info.precision != 8) {
        return refuse(reason, "JPEG samples of more than 8 bits are not placed");
    }
    QVJpeg2PDFImage image;
    switch (info.components) {
    case 1:
        image.colour = QVJpeg2PDFColourGray;
        break;
    case 3:
        image.colour = QVJpeg2PDFColourRGB;
        break;
    case 4:
        image.colour = info.adobe ? QVJpeg2PDFColourCMYKInverted : QVJpeg2PDFColourCMYK;
        break;
    default:
        return refuse(reason,
                      "a JPEG of " + std::to_string(info.components) + " colour components");
    }
    if (!QVJpegDecodes(data, size_t(size), &why)) {
        return refuse(reason, why);
    }
    image.width = info.width;
    image.height = info.height;
    image.encoding = QVJpeg2PDFEncoding::DCT;
    image.data = data;
    image.dataSize = size;
    image.horizontalDpi = info.horizontalDpi;
    image.verticalDpi = info.verticalDpi;
    image.exifOrientation = info.orientation;
    return addPage(p, image, reason);
}

bool addPng(const Placing& p, const unsigned char* data, uint64_t size, std::string* reason)
{
    QVPngFile png;
    if (!QVReadPng(data, size_t(size), QVPngRead::Header, &png, reason)) {
        return false;
    }
    bool inverted = false;
    const bool bilevel = blackAndWhite(png.image, &inverted);
    if (bilevel || png.transparency || png.interlaced || png.bitDepth > 8) {
        return QVReadPng(data, size_t(size), QVPngRead::Pixels, &png, reason) &&
               addPicture(p, png.image, reason);
    }
    // The image data as it is: every row is still decoded once, to know that it decodes.
    if (!QVReadPng(data, size_t(size), QVPngRead::Check, &png, reason)) {
        return false;
    }
    const QVRasterImage& picture = png.image;
    QVJpeg2PDFImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.horizontalDpi = dpiOf(picture.horizontalDpi, picture.verticalDpi);
    image.verticalDpi = dpiOf(picture.verticalDpi, picture.horizontalDpi);
    image.encoding = QVJpeg2PDFEncoding::FlatePng;
    image.colour = colourOf(picture.colour);
    image.bitsPerComponent = png.bitDepth;
    if (picture.colour == QVRasterColour::Indexed) {
        if (picture.palette.empty()) {
            return refuse(reason, "the palette is missing");
        }
        image.palette = lookupOf(picture, png.largestIndex);
    }
    image.data = png.compressedRows.data();
    image.dataSize = png.compressedRows.size();
    return addPage(p, image, reason);
}

bool addFile(const Placing& p, const unsigned char* data, uint64_t size, std::string* reason)
{
    const QVRasterPageSink sink = [&](QVRasterImage& picture) {
        return addPicture(p, picture, reason);
    };
    switch (kindOf(data, size)) {
    case Kind::Empty:
        return refuse(reason, "the file is empty");
    case Kind::Unknown:
        return refuse(reason, kNotAnImage);
    case Kind::Jpeg:
        return addJpeg(p, data, size, reason);
    case Kind::Png:
        return addPng(p, data, size, reason);
    case Kind::Bmp: {
        QVRasterImage picture;
        return QVReadBmp(data, size_t(size), true, &picture, reason) &&
               addPicture(p, picture, reason);
    }
    case Kind::Gif:
        return QVReadGif(data, size_t(size), true, sink, reason);
    case Kind::Tiff:
        return QVReadTiff(data, size_t(size), true, sink, reason);
    }
    return refuse(reason, kNotAnImage);
}

} // namespace

bool QVJpeg2PDF_PageSizes(const unsigned char* data, uint64_t size,
                          std::vector<QVJpeg2PDFPageSize>* sizes, std::string* reason)
{
    sizes->clear();
    auto add = [&](double width, double height, double xDpi, double yDpi) {
        sizes->push_back({width / dpiOf(xDpi, yDpi), height / dpiOf(yDpi, xDpi)});
    };
    const QVRasterPageSink sink = [&](QVRasterImage& picture) {
        add(picture.width, picture.height, picture.horizontalDpi, picture.verticalDpi);
        return true;
    };
    switch (kindOf(data, size)) {
    case Kind::Empty:
        return refuse(reason, "the file is empty");
    case Kind::Unknown:
        return refuse(reason, kNotAnImage);
    case Kind::Jpeg: {
        QVJpeg2PDFJpegInfo info;
        if (!QVJpeg2PDF_ReadJpegInfo(data, size, &info) || info.width == 0 || info.height == 0) {
            std::string why;
            return refuse(reason, QVJpegDecodes(data, size_t(size), &why)
                                      ? "a kind of JPEG coding PDF readers do not show"
                                      : why);
        }
        const bool across = info.orientation >= 5;
        add(double(across ? info.height : info.width), double(across ? info.width : info.height),
            across ? info.verticalDpi : info.horizontalDpi,
            across ? info.horizontalDpi : info.verticalDpi);
        return true;
    }
    case Kind::Png: {
        QVPngFile png;
        return QVReadPng(data, size_t(size), QVPngRead::Header, &png, reason) && sink(png.image);
    }
    case Kind::Bmp: {
        QVRasterImage picture;
        return QVReadBmp(data, size_t(size), false, &picture, reason) && sink(picture);
    }
    case Kind::Gif:
        return QVReadGif(data, size_t(size), false, sink, reason);
    case Kind::Tiff:
        return QVReadTiff(data, size_t(size), false, sink, reason);
    }
    return refuse(reason, kNotAnImage);
}

bool QVJpeg2PDF_AddImageFile(const unsigned char* data, uint64_t size, QVJpeg2PDFDocument* document,
                             QVPageOrientation orientation, QVScaleMethod scaleMethod,
                             bool cropHeight, bool cropWidth, std::string* reason)
{
    if (document == nullptr || (data == nullptr && size != 0)) {
        return refuse(reason, "no document");
    }
    if (!(document->availableWidth > 0) || !(document->availableHeight > 0)) {
        return refuse(reason, "the page has no room inside its margins");
    }
    const Placing placing{document, orientation, scaleMethod, cropHeight, cropWidth};
    return addFile(placing, data, size, reason);
}

int QVJpeg2PDF_insertImageData(const unsigned char* data, uint64_t size,
                               QVJpeg2PDFDocument* document, QVPageOrientation orientation,
                               QVScaleMethod scaleMethod, bool cropHeight, bool cropWidth)
{
    return QVJpeg2PDF_AddImageFile(data, size, document, orientation, scaleMethod, cropHeight,
                                   cropWidth, nullptr)
               ? 0
               : 1;
}

int QVJpeg2PDF_insertImageFile(const char* path, int64_t, QVJpeg2PDFDocument* document,
                               QVPageOrientation orientation, QVScaleMethod scaleMethod,
                               bool cropHeight, bool cropWidth)
{
    std::vector<unsigned char> bytes;
    if (!document || !QVJpeg2PDF_ReadFile(path, bytes)) {
        return 1;
    }
    return QVJpeg2PDF_insertImageData(bytes.data(), bytes.size(), document, orientation,
                                      scaleMethod, cropHeight, cropWidth);
}
