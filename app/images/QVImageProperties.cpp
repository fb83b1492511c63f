#include "app/images/QVImageProperties.h"

#include <cstring>
#include <vector>

#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFImageFiles.h"
#include "foundation/images/readers/QVBmpReader.h"
#include "foundation/images/readers/QVGifReader.h"
#include "foundation/images/readers/QVPngReader.h"
#include "foundation/images/readers/QVTiffReader.h"

namespace {

const char* modelOf(QVRasterColour colour)
{
    switch (colour) {
    case QVRasterColour::Gray:
        return "Gray";
    case QVRasterColour::CMYK:
        return "CMYK";
    default:
        return "RGB";
    }
}

double dpiOr(double stated)
{
    return stated > 0 ? stated : kQVJpeg2PDFDefaultDpi;
}

QVImageProperties fromRaster(const QVRasterImage& picture)
{
    QVImageProperties properties;
    properties.pixelWidth = picture.width;
    properties.pixelHeight = picture.height;
    properties.dpiWidth =
        dpiOr(picture.horizontalDpi > 0 ? picture.horizontalDpi : picture.verticalDpi);
    properties.dpiHeight =
        dpiOr(picture.verticalDpi > 0 ? picture.verticalDpi : picture.horizontalDpi);
    properties.depth = picture.bitsPerSample;
    properties.colorModel = modelOf(picture.colour);
    properties.hasAlpha = !picture.alpha.empty();
    return properties;
}

bool startsWith(const std::vector<unsigned char>& data, const char* magic, size_t n)
{
    return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
}

} // namespace

std::optional<QVImageProperties> QVImagePropertiesAtPath(const std::string& path)
{
    std::vector<unsigned char> data;
    if (path.empty() || !QVJpeg2PDF_ReadFile(path.c_str(), data) || data.empty()) {
        return std::nullopt;
    }
    std::optional<QVImageProperties> found;
    // The first picture only: the reader is stopped once it has been seen.
    const QVRasterPageSink first = [&](QVRasterImage& picture) {
        found = fromRaster(picture);
        return false;
    };
    if (startsWith(data, "\xFF\xD8", 2)) {
        QVJpeg2PDFJpegInfo info;
        if (!QVJpeg2PDF_ReadJpegInfo(data.data(), data.size(), &info) || info.width == 0 ||
            info.height == 0) {
            return std::nullopt;
        }
        QVImageProperties properties;
        properties.pixelWidth = info.width;
        properties.pixelHeight = info.height;
        properties.dpiWidth = info.horizontalDpi;
        properties.dpiHeight = info.verticalDpi;
        properties.depth = info.precision;
        properties.colorModel = info.components == 1   ? "Gray"
                                : info.components == 4 ? "CMYK"
                                                       : "RGB";
        properties.orientation = info.orientation;
        return properties;
    }
    if (startsWith(data, "\x89PNG", 4)) {
        QVPngFile png;
        if (!QVReadPng(data.data(), data.size(), QVPngRead::Header, &png, nullptr)) {
            return std::nullopt;
        }
        QVImageProperties properties = fromRaster(png.image);
        properties.depth = png.bitDepth;
        properties.hasAlpha = png.transparency;
        return properties;
    }
    if (startsWith(data, "BM", 2)) {
        // Whether a BMP has clear parts shows only in its pixels.
        QVRasterImage picture;
        if (!QVReadBmp(data.data(), data.size(), true, &picture, nullptr)) {
            return std::nullopt;
        }
        return fromRaster(picture);
    }
    if (startsWith(data, "GIF8", 4)) {
        QVReadGif(data.data(), data.size(), true, first, nullptr);
        return found;
    }
    if (startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4)) {
        QVReadTiff(data.data(), data.size(), true, first, nullptr);
        return found;
    }
    return std::nullopt;
}
