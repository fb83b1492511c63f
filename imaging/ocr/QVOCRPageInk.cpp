// A page's ink a row at a time: sixteen pixels compared at once in vector registers where the
// machine has them, the rest of a row pixel by pixel with the same arithmetic.
#include "imaging/ocr/QVOCRPageInk.h"

#include <leptonica/allheaders.h>

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// BT.601 luminance of a 32-bit word (red in the most significant byte) in 256ths, rounded.
inline l_uint32 luminance(l_uint32 p)
{
    return 77 * (p >> 24) + 150 * ((p >> 16) & 0xFF) + 29 * ((p >> 8) & 0xFF) + 128;
}

#if defined(__SSE2__)
// The bits of a byte in reverse order.
constexpr std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b) {
            r |= ((i >> b) & 1) << (7 - b);
        }
        table[size_t(i)] = uint8_t(r);
    }
    return table;
}();

// Sixteen colour pixels (sixteen words from p) as sixteen bits of ink, the first pixel in the
// most significant, as the image library keeps bits.
inline l_uint32 colourInk16(const l_uint32* p, int level)
{
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i wr = _mm_set1_epi16(77), wg = _mm_set1_epi16(150), wb = _mm_set1_epi16(29);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i limit = _mm_set1_epi16(int16_t(level));
    __m128i ink[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * h));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * h + 4));
        // Red, green and blue of eight pixels in 16-bit lanes; every sum stays below 2^16.
        const __m128i r = _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24));
        const __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), byteMask),
                                          _mm_and_si128(_mm_srli_epi32(b, 16), byteMask));
        const __m128i bl = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), byteMask),
                                           _mm_and_si128(_mm_srli_epi32(b, 8), byteMask));
        const __m128i lum =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, wr), _mm_mullo_epi16(g, wg)),
                          _mm_add_epi16(_mm_mullo_epi16(bl, wb), half));
        // Below level x 256 exactly when its top byte is below level.
        ink[h] = _mm_cmplt_epi16(_mm_srli_epi16(lum, 8), limit);
    }
    // Bit k of the mask is pixel k: reversed, pixel 0 is the highest bit.
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(ink[0], ink[1])));
    return (l_uint32(kReversed[mask & 0xFF]) << 8) | kReversed[mask >> 8];
}

// Sixteen grey pixels (four words from p, four pixels each, the first in the most significant
// byte) as sixteen bits of ink in the same order. level is 1..256.
inline l_uint32 greyInk16(const l_uint32* p, int level)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // v < level exactly when min(v, level - 1) == v.
    const __m128i below = _mm_set1_epi8(char(uint8_t(level - 1)));
    const unsigned memory = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v)));
    // In memory a word's bytes run from its last pixel to its first, so each nibble of the mask
    // is a word with its first pixel already in the nibble's highest bit: only the words' order
    // turns round.
    return ((memory & 0xF) << 12) | ((memory & 0xF0) << 4) | ((memory >> 4) & 0xF0) |
           (memory >> 12);
}
#endif

} // namespace

Pix* QVOCRInkOfPage(Pix* page, int level)
{
    if (page == nullptr) {
        return nullptr;
    }
    const l_int32 depth = pixGetDepth(page);
    if ((depth != 8 && depth != 32) || pixGetColormap(page) != nullptr || level < 1 ||
        level > 256) {
        return pixConvertTo1(page, level);
    }
    const l_int32 width = pixGetWidth(page);
    const l_int32 height = pixGetHeight(page);
    Pix* ink = pixCreate(width, height, 1);
    if (ink == nullptr) {
        return nullptr;
    }
    pixCopyResolution(ink, page);
    const l_uint32* src = pixGetData(page);
    const l_int32 srcWpl = pixGetWpl(page);
    l_uint32* dst = pixGetData(ink);
    const l_int32 dstWpl = pixGetWpl(ink);
    const l_uint32 dark = l_uint32(level) << 8;
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* line = src + int64_t(y) * srcWpl;
        l_uint32* bits = dst + int64_t(y) * dstWpl;
        l_int32 x0 = 0;
#if defined(__SSE2__)
        for (; x0 + 32 <= width; x0 += 32) {
            const l_uint32 first =
                depth == 32 ? colourInk16(line + x0, level) : greyInk16(line + x0 / 4, level);
            const l_uint32 second = depth == 32 ? colourInk16(line + x0 + 16, level)
                                                : greyInk16(line + x0 / 4 + 4, level);
            bits[x0 >> 5] = (first << 16) | second;
        }
#endif
        for (; x0 < width; x0 += 32) {
            const l_int32 n = width - x0 < 32 ? width - x0 : 32;
            l_uint32 word = 0;
            for (l_int32 k = 0; k < n; ++k) {
                const bool isInk = depth == 32 ? luminance(line[x0 + k]) < dark
                                               : l_int32(GET_DATA_BYTE(line, x0 + k)) < level;
                word |= l_uint32(isInk) << (31 - k);
            }
            bits[x0 >> 5] = word;
        }
    }
    return ink;
}
