// Conversions between OCR page buffers and leptonica images, row by row so that a buffer's
// padding (bytesPerRow beyond the pixels) is never read as pixels.
#include "imaging/ocr/QVOCRImageBuffer.h"

#include <leptonica/allheaders.h>

#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"

namespace {

// Bytes of red, green, blue and alpha inside a 4-byte pixel of the given orientation.
struct ByteOrder {
    int r, g, b, a;
    bool hasAlpha;
};

ByteOrder byteOrderOf(QVOCRImageOrientation orientation)
{
    switch (orientation) {
    case QVOCRImageOrientationARGB:
        return {1, 2, 3, 0, true};
    case QVOCRImageOrientationPixWord:
        return {3, 2, 1, 0, false};
    default:
        return {0, 1, 2, 3, true};
    }
}

} // namespace

Pix* PixForImageBuffer(const QVOCRImageBuffer& buffer)
{
    if (!buffer.pixels) {
        return nullptr;
    }
    QV_LOG("PixForImageBuffer, bpp: %d", buffer.bytesPerPixel * 8);
    const int bpp = buffer.bytesPerPixel;
    if (bpp != 1 && bpp != 3 && bpp != 4) {
        QV_LOG("Error: Cannot convert image to Pix with bpp = %d", bpp * 8);
        return nullptr;
    }
    // A row shorter than its pixels would be read past its end (and past the block at the
    // last row).
    if (buffer.width <= 0 || buffer.height <= 0 ||
        int64_t(buffer.bytesPerRow) < int64_t(buffer.width) * bpp) {
        QV_LOG("Error: Failed to create Pix object.");
        return nullptr;
    }
    Pix* pix = pixCreate(buffer.width, buffer.height, bpp == 1 ? 8 : 32);
    if (!pix) {
        QV_LOG("Error: Failed to create Pix object.");
        return nullptr;
    }
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    const ByteOrder order = byteOrderOf(buffer.orientation);
    for (int32_t y = 0; y < buffer.height; ++y) {
        const unsigned char* src = buffer.pixels + int64_t(y) * buffer.bytesPerRow;
        l_uint32* line = data + int64_t(y) * wpl;
        if (bpp == 1) {
            for (int32_t x = 0; x < buffer.width; ++x) {
                SET_DATA_BYTE(line, x, src[x]);
            }
        } else if (bpp == 3) {
            for (int32_t x = 0; x < buffer.width; ++x, src += 3) {
                line[x] = (l_uint32(src[0]) << 24) | (l_uint32(src[1]) << 16) |
                          (l_uint32(src[2]) << 8) | 0xFFu;
            }
        } else {
            for (int32_t x = 0; x < buffer.width; ++x, src += 4) {
                const l_uint32 alpha = order.hasAlpha ? src[order.a] : 0u;
                line[x] = (l_uint32(src[order.r]) << 24) | (l_uint32(src[order.g]) << 16) |
                          (l_uint32(src[order.b]) << 8) | alpha;
            }
        }
    }
    pixSetResolution(pix, buffer.dpi, buffer.dpi);
    return pix;
}

QVOCRImageBuffer imageBufferFromPix(Pix* image)
{
    QVOCRImageBuffer buffer;
    if (!image) {
        return buffer;
    }
    buffer.width = pixGetWidth(image);
    buffer.height = pixGetHeight(image);
    buffer.dpi = pixGetXRes(image);
    Pix* words = pixGetDepth(image) == 32 ? pixClone(image) : pixConvertTo32(image);
    if (!words) {
        return buffer;
    }
    const int64_t width = pixGetWidth(words);
    const int64_t height = pixGetHeight(words);
    const int64_t rowBytes = width * 4;
    const int wpl = pixGetWpl(words);
    // Sizes in 64 bits: a row must fit the record's 32-bit field, and the block the heap.
    if (width > 0 && height > 0 && rowBytes <= INT32_MAX && wpl >= width) {
        auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(rowBytes * height)));
        if (pixels) {
            const l_uint32* data = pixGetData(words);
            for (int64_t y = 0; y < height; ++y) {
                std::memcpy(pixels + y * rowBytes, data + y * wpl, size_t(rowBytes));
            }
            buffer.pixels = pixels;
            buffer.bytesPerPixel = 4;
            buffer.bytesPerRow = int32_t(rowBytes);
            buffer.orientation = QVOCRImageOrientationPixWord;
        }
    }
    pixDestroy(&words);
    return buffer;
}

Pix* PixGreyForColourlessBuffer(const QVOCRImageBuffer& buffer)
{
    const int bpp = buffer.bytesPerPixel;
    if (!buffer.pixels || (bpp != 3 && bpp != 4) || buffer.width <= 0 || buffer.height <= 0 ||
        int64_t(buffer.bytesPerRow) < int64_t(buffer.width) * bpp) {
        return nullptr;
    }
    Pix* pix = pixCreate(buffer.width, buffer.height, 8);
    if (!pix) {
        return nullptr;
    }
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    const ByteOrder order =
        bpp == 3 ? ByteOrder{0, 1, 2, 0, false} : byteOrderOf(buffer.orientation);
    // One pass that gives up at the first coloured pixel: a colour page usually shows its
    // colour near the top.
    for (int32_t y = 0; y < buffer.height; ++y) {
        const unsigned char* src = buffer.pixels + int64_t(y) * buffer.bytesPerRow;
        l_uint32* line = data + int64_t(y) * wpl;
        for (int32_t x = 0; x < buffer.width; ++x, src += bpp) {
            const unsigned char red = src[order.r];
            if (src[order.g] != red || src[order.b] != red) {
                pixDestroy(&pix);
                return nullptr;
            }
            SET_DATA_BYTE(line, x, red);
        }
    }
    pixSetResolution(pix, buffer.dpi, buffer.dpi);
    return pix;
}

QVOCRImageBuffer greyImageBufferFromPix(Pix* image)
{
    QVOCRImageBuffer buffer;
    if (!image || pixGetDepth(image) != 8 || pixGetColormap(image) != nullptr) {
        return buffer;
    }
    const int64_t width = pixGetWidth(image);
    const int64_t height = pixGetHeight(image);
    if (width <= 0 || height <= 0 || width > INT32_MAX) {
        return buffer;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(width * height)));
    if (!pixels) {
        return buffer;
    }
    const l_uint32* data = pixGetData(image);
    const int wpl = pixGetWpl(image);
    for (int64_t y = 0; y < height; ++y) {
        const l_uint32* line = data + y * wpl;
        unsigned char* out = pixels + y * width;
        for (int64_t x = 0; x < width; ++x) {
            out[x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
        }
    }
    buffer.pixels = pixels;
    buffer.width = int32_t(width);
    buffer.height = int32_t(height);
    buffer.bytesPerPixel = 1;
    buffer.bytesPerRow = int32_t(width);
    buffer.dpi = pixGetXRes(image);
    return buffer;
}
