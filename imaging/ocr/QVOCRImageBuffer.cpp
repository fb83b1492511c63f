// Conversions between OCR page buffers and leptonica images, row by row so that a buffer's
// padding (bytesPerRow beyond the pixels) is never read as pixels.
#include "imaging/ocr/QVOCRImageBuffer.h"

#include <leptonica/allheaders.h>

#include <sys/mman.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
    // The renderer's red, green, blue, alpha, sixteen pixels at a time: each pixel read as a
    // little-endian word holds red in its lowest byte, green and blue above it.
    if constexpr (Bpp == 4 && R == 0 && G == 1 && B == 2 &&
                  std::endian::native == std::endian::little) {
        const __m128i low = _mm_set1_epi32(0xFF);
        const __m128i byte1 = _mm_set1_epi32(0xFF00);
        const __m128i byte2 = _mm_set1_epi32(0xFF0000);
        __m128i differ = _mm_setzero_si128();
        for (; x + 16 <= width; x += 16, src += 64) {
            __m128i red[4];
            for (int k = 0; k < 4; ++k) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * k));
                differ =
                    _mm_or_si128(differ, _mm_or_si128(_mm_xor_si128(p, _mm_srli_epi32(p, 8)),
                                                      _mm_xor_si128(p, _mm_srli_epi32(p, 16))));
                red[k] = _mm_and_si128(p, low);
            }
            // Sixteen grey bytes in pixel order, then each word's four reversed: the first
            // pixel of a word goes to its most significant byte.
            const __m128i bytes =
                _mm_packus_epi16(_mm_packs_epi32(red[0], red[1]), _mm_packs_epi32(red[2], red[3]));
            const __m128i words =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi32(bytes, 24), _mm_srli_epi32(bytes, 24)),
                             _mm_or_si128(_mm_and_si128(_mm_slli_epi32(bytes, 8), byte2),
                                          _mm_and_si128(_mm_srli_epi32(bytes, 8), byte1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + (x >> 2)), words);
        }
        colour |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(differ, low),
                                                             _mm_setzero_si128())) != 0xFFFF);
    }
#endif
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

// The system's large page, and the smallest block worth placing on its boundaries: below it
// the alignment would cost more than the faults it spares.
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargePageBlock = 2 * kLargePage;

} // namespace

void* QVOCRAllocatePagePixels(size_t bytes)
{
    if (bytes == 0) {
        return nullptr;
    }
    if (bytes < kLargePageBlock) {
        return std::malloc(bytes);
    }
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, bytes) != 0) {
        return nullptr;
    }
    // Advice only: a system without large pages keeps the small ones.
    madvise(block, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
    return block;
}

Pix* QVOCRCreatePagePix(int32_t width, int32_t height, int32_t depth, int32_t dpi)
{
    Pix* pix = pixCreateHeader(width, height, depth);
    if (!pix) {
        return nullptr;
    }
    void* data = QVOCRAllocatePagePixels(size_t(int64_t(pixGetWpl(pix)) * 4 * height));
    if (!data) {
        pixDestroy(&pix);
        return nullptr;
    }
    pixSetData(pix, static_cast<l_uint32*>(data));
    pixSetPadBits(pix, 0);
    pixSetResolution(pix, dpi, dpi);
    return pix;
}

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
    // A grey page (the renderer's grey rows) takes the page allocator's block: its rows are
    // all written below.
    Pix* pix = bpp == 1 ? QVOCRCreatePagePix(buffer.width, buffer.height, 8, buffer.dpi)
                        : pixCreateNoInit(buffer.width, buffer.height, 32);
    if (!pix) {
        QV_LOG("Error: Failed to create Pix object.");
        return nullptr;
    }
    const int32_t width = buffer.width;
    eachRow(buffer, pix, [&](const unsigned char* src, l_uint32* line) {
        if (bpp == 1) {
            // Four pixels a word, the first in its most significant byte.
            int32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                l_uint32 word;
                std::memcpy(&word, src + x, 4);
                if constexpr (std::endian::native == std::endian::little) {
                    word = __builtin_bswap32(word);
                }
                line[x >> 2] = word;
            }
            for (; x < width; ++x) {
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
        int64_t i = 0;
#if defined(__SSE2__)
        // Four pixels at a time, each word turned around by shifts.
        const __m128i byte1 = _mm_set1_epi32(0xFF00);
        const __m128i byte2 = _mm_set1_epi32(0xFF0000);
        for (; i + 4 <= count; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(buffer.pixels + i * 4);
            const __m128i p = _mm_loadu_si128(at);
            _mm_storeu_si128(
                at, _mm_or_si128(_mm_or_si128(_mm_slli_epi32(p, 24), _mm_srli_epi32(p, 24)),
                                 _mm_or_si128(_mm_and_si128(_mm_slli_epi32(p, 8), byte2),
                                              _mm_and_si128(_mm_srli_epi32(p, 8), byte1))));
        }
#endif
        for (; i < count; ++i) {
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
    // The grey rows are left untouched until written (the image library's own creation clears
    // every row's padding first): a colour page usually shows its colour near the top, and
    // the first coloured row ends the conversion, so it touches little of their memory.
    Pix* pix = pixCreateHeader(buffer.width, buffer.height, 8);
    if (!pix) {
        return nullptr;
    }
    void* data = QVOCRAllocatePagePixels(size_t(int64_t(pixGetWpl(pix)) * 4 * buffer.height));
    if (!data) {
        pixDestroy(&pix);
        return nullptr;
    }
    pixSetData(pix, static_cast<l_uint32*>(data));
    const int32_t width = buffer.width;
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
