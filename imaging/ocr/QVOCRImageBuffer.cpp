// Conversions between OCR page buffers and leptonica images, row by row so that a buffer's
// padding (bytesPerRow beyond the pixels) is never read as pixels.
#include "imaging/ocr/QVOCRImageBuffer.h"

#include <leptonica/allheaders.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"

namespace {

// One 4-byte pixel as the image library's word (red, green, blue, alpha from the most
// significant byte down), its bytes at R, G, B and A of the pixel; A < 0: alpha 0. With the
// byte positions fixed at compile time a row converts in one tight loop.
template <int R, int G, int B, int A> inline l_uint32 pixWord(const unsigned char* p)
{
    return (l_uint32(p[R]) << 24) | (l_uint32(p[G]) << 16) | (l_uint32(p[B]) << 8) |
           (A >= 0 ? l_uint32(p[A >= 0 ? A : 0]) : 0u);
}

template <int Bpp, int R, int G, int B, int A>
void wordRow(const unsigned char* src, l_uint32* line, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, src += Bpp) {
        line[x] = pixWord<R, G, B, A>(src);
    }
}

// The grey of a row of pixels into an 8-bit image row; false when a pixel of the row has
// colour (red, green and blue not all equal). The image library keeps four pixels to a word,
// the first in the most significant byte; the row is judged whole, so a page with colour
// costs at most one row more than its first coloured pixel.
template <int Bpp, int R, int G, int B>
bool greyRow(const unsigned char* src, l_uint32* line, int32_t width)
{
    unsigned colour = 0;
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        l_uint32 word = 0;
        for (int k = 0; k < 4; ++k, src += Bpp) {
            colour |= unsigned(src[R] ^ src[G]) | unsigned(src[R] ^ src[B]);
            word = (word << 8) | src[R];
        }
        line[x >> 2] = word;
    }
    for (; x < width; ++x, src += Bpp) {
        colour |= unsigned(src[R] ^ src[G]) | unsigned(src[R] ^ src[B]);
        SET_DATA_BYTE(line, x, src[R]);
    }
    return colour == 0;
}

// Every row of the buffer through convert(source row, image row); false as soon as a row
// fails.
template <class Convert> bool eachRow(const QVOCRImageBuffer& buffer, Pix* pix, Convert convert)
{
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < buffer.height; ++y) {
        if (!convert(buffer.pixels + int64_t(y) * buffer.bytesPerRow, data + int64_t(y) * wpl)) {
            return false;
        }
    }
    return true;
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
    Pix* pix = pixCreateNoInit(buffer.width, buffer.height, bpp == 1 ? 8 : 32);
    if (!pix) {
        QV_LOG("Error: Failed to create Pix object.");
        return nullptr;
    }
    const int32_t width = buffer.width;
    eachRow(buffer, pix, [&](const unsigned char* src, l_uint32* line) {
        if (bpp == 1) {
            for (int32_t x = 0; x < width; ++x) {
                SET_DATA_BYTE(line, x, src[x]);
            }
        } else if (bpp == 3) {
            for (int32_t x = 0; x < width; ++x, src += 3) {
                line[x] = pixWord<0, 1, 2, -1>(src) | 0xFFu;
            }
        } else if (buffer.orientation == QVOCRImageOrientationARGB) {
            wordRow<4, 1, 2, 3, 0>(src, line, width);
        } else if (buffer.orientation == QVOCRImageOrientationPixWord) {
            wordRow<4, 3, 2, 1, -1>(src, line, width);
        } else {
            wordRow<4, 0, 1, 2, 3>(src, line, width);
        }
        return true;
    });
    // The bits past the last pixel of a row are the image library's to keep clear.
    pixSetPadBits(pix, 0);
    pixSetResolution(pix, buffer.dpi, buffer.dpi);
    return pix;
}

Pix* PixTakingImageBuffer(QVOCRImageBuffer& buffer)
{
    if (!buffer.pixels || buffer.bytesPerPixel != 4 ||
        buffer.orientation != QVOCRImageOrientationRGBA || buffer.width <= 0 ||
        buffer.height <= 0 || int64_t(buffer.bytesPerRow) != int64_t(buffer.width) * 4) {
        return nullptr;
    }
    // A header without data: the buffer becomes its data once converted.
    Pix* pix = pixCreateHeader(buffer.width, buffer.height, 32);
    if (!pix || pixGetWpl(pix) != buffer.width) {
        pixDestroy(&pix);
        return nullptr;
    }
    // Red, green, blue, alpha in memory read as a little-endian word is the image library's
    // word (red in the most significant byte) with its bytes reversed.
    // (On a big-endian machine the bytes are the word already.)
    if constexpr (std::endian::native == std::endian::little) {
        const int64_t count = int64_t(buffer.width) * buffer.height;
        for (int64_t i = 0; i < count; ++i) {
            l_uint32 w;
            std::memcpy(&w, buffer.pixels + i * 4, 4);
            w = __builtin_bswap32(w);
            std::memcpy(buffer.pixels + i * 4, &w, 4);
        }
    }
    pixSetData(pix, reinterpret_cast<l_uint32*>(buffer.pixels));
    pixSetResolution(pix, buffer.dpi, buffer.dpi);
    buffer.orientation = QVOCRImageOrientationPixWord;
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
    Pix* pix = pixCreateNoInit(buffer.width, buffer.height, 8);
    if (!pix) {
        return nullptr;
    }
    const int32_t width = buffer.width;
    // A colour page usually shows its colour near the top: the first coloured row ends it.
    const bool grey = eachRow(buffer, pix, [&](const unsigned char* src, l_uint32* line) {
        if (bpp == 3) {
            return greyRow<3, 0, 1, 2>(src, line, width);
        }
        switch (buffer.orientation) {
        case QVOCRImageOrientationARGB:
            return greyRow<4, 1, 2, 3>(src, line, width);
        case QVOCRImageOrientationPixWord:
            return greyRow<4, 3, 2, 1>(src, line, width);
        default:
            return greyRow<4, 0, 1, 2>(src, line, width);
        }
    });
    if (!grey) {
        pixDestroy(&pix);
        return nullptr;
    }
    pixSetPadBits(pix, 0);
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
        // Four pixels a word, the first in its most significant byte: a word at a time.
        int64_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const l_uint32 w = line[x >> 2];
            out[x] = static_cast<unsigned char>(w >> 24);
            out[x + 1] = static_cast<unsigned char>(w >> 16);
            out[x + 2] = static_cast<unsigned char>(w >> 8);
            out[x + 3] = static_cast<unsigned char>(w);
        }
        for (; x < width; ++x) {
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
