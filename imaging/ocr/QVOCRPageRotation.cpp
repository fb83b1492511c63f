#include "imaging/ocr/QVOCRPageRotation.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/ocr/QVOCRImageBuffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Source positions are stepped along a row in fixed point: 32 fraction bits keep the drift
// over a row of tens of thousands of pixels far below a 256th of a pixel.
constexpr int kPositionBits = 32;
// Interpolation weights in 256ths of a pixel.
constexpr int kWeightBits = 8;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr uint64_t kWhite = 255;

// A pixel of either depth widened for mixing: a grey level, or red, green and blue of a
// colour word spread into 16-bit lanes of 64 bits (blue lowest), so that one multiplication
// weighs all three and no lane overflows into the next.
constexpr uint64_t kLaneMask = 0x000000FF00FF00FFull;

inline uint64_t readSample(const l_uint32* line, int64_t x, bool colour)
{
    if (!colour) {
        return GET_DATA_BYTE(line, x);
    }
    const uint64_t rgb = line[x] >> 8;
    return (rgb & 0xFF) | ((rgb & 0xFF00) << 8) | ((rgb & 0xFF0000) << 16);
}

inline void writeSample(l_uint32* line, int64_t x, uint64_t v, bool colour)
{
    if (!colour) {
        SET_DATA_BYTE(line, x, static_cast<l_uint32>(v));
        return;
    }
    line[x] =
        static_cast<l_uint32>(((v >> 32) << 24) | (((v >> 16) & 0xFF) << 16) | ((v & 0xFF) << 8));
}

// Bilinear mix of the four pixels around a point, fx and fy its offsets from the top-left one
// in 256ths: across first, rounded back to 8 bits a lane, then down, rounded again.
inline uint64_t mix(uint64_t p00, uint64_t p01, uint64_t p10, uint64_t p11, uint64_t fx,
                    uint64_t fy)
{
    constexpr uint64_t half = 0x0000008000800080ull;
    const uint64_t gx = kWeightOne - fx;
    const uint64_t top = ((p00 * gx + p01 * fx + half) >> kWeightBits) & kLaneMask;
    const uint64_t bottom = ((p10 * gx + p11 * fx + half) >> kWeightBits) & kLaneMask;
    return ((top * (kWeightOne - fy) + bottom * fy + half) >> kWeightBits) & kLaneMask;
}

// The image library keeps an 8-bit row four pixels to a word, the first pixel in the word's
// most significant byte: a row as plain bytes and back, a word at a time.
void unpackGreyRow(const l_uint32* words, uint8_t* bytes, int64_t width)
{
    int64_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const l_uint32 w = words[x >> 2];
        bytes[x] = static_cast<uint8_t>(w >> 24);
        bytes[x + 1] = static_cast<uint8_t>(w >> 16);
        bytes[x + 2] = static_cast<uint8_t>(w >> 8);
        bytes[x + 3] = static_cast<uint8_t>(w);
    }
    for (; x < width; ++x) {
        bytes[x] = static_cast<uint8_t>(GET_DATA_BYTE(words, x));
    }
}

void packGreyRow(const uint8_t* bytes, l_uint32* words, int64_t width)
{
    int64_t x = 0;
#if defined(__SSE2__)
    // Sixteen at a time: read as little-endian words, four bytes are a word with its bytes
    // reversed, turned around by shifts.
    if constexpr (std::endian::native == std::endian::little) {
        const __m128i byte1 = _mm_set1_epi32(0xFF00);
        const __m128i byte2 = _mm_set1_epi32(0xFF0000);
        for (; x + 16 <= width; x += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
            const __m128i w =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi32(b, 24), _mm_srli_epi32(b, 24)),
                             _mm_or_si128(_mm_and_si128(_mm_slli_epi32(b, 8), byte2),
                                          _mm_and_si128(_mm_srli_epi32(b, 8), byte1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(words + (x >> 2)), w);
        }
    }
#endif
    for (; x + 4 <= width; x += 4) {
        words[x >> 2] = (l_uint32(bytes[x]) << 24) | (l_uint32(bytes[x + 1]) << 16) |
                        (l_uint32(bytes[x + 2]) << 8) | l_uint32(bytes[x + 3]);
    }
    for (; x < width; ++x) {
        SET_DATA_BYTE(words, x, bytes[x]);
    }
}

// One byte mixed from its four neighbours: p and q point at the top-left and bottom-left
// samples, the right ones lie next bytes on. The sums stay within 16 bits, as the vector lanes
// make them.
inline uint8_t mixBytes(const uint8_t* p, const uint8_t* q, int next, uint16_t fx, uint16_t gx,
                        uint16_t fy, uint16_t gy)
{
    const auto top =
        static_cast<uint16_t>(static_cast<uint16_t>(static_cast<uint16_t>(p[0] * gx) +
                                                    static_cast<uint16_t>(p[next] * fx) + 128) >>
                              kWeightBits);
    const auto bottom =
        static_cast<uint16_t>(static_cast<uint16_t>(static_cast<uint16_t>(q[0] * gx) +
                                                    static_cast<uint16_t>(q[next] * fx) + 128) >>
                              kWeightBits);
    return static_cast<uint8_t>(static_cast<uint16_t>(static_cast<uint16_t>(top * gy) +
                                                      static_cast<uint16_t>(bottom * fy) + 128) >>
                                kWeightBits);
}

// Pixel k of a grey run (greyRun) at source position (u, v).
inline uint8_t greyPixel(const uint8_t* a, const uint8_t* b, int64_t k, uint32_t u, uint32_t v)
{
    constexpr int shift = kPositionBits - kWeightBits;
    const auto fx = static_cast<uint16_t>(u >> shift);
    const auto fy = static_cast<uint16_t>(v >> shift);
    return mixBytes(a + k, b + k, 1, fx, static_cast<uint16_t>(kWeightOne - fx), fy,
                    static_cast<uint16_t>(kWeightOne - fy));
}

#if defined(__SSE2__)
// Eight pixels of a grey run in 16-bit lanes, the sums of greyPixel (none exceeds 65535 as an
// unsigned 16-bit number): a and b point at each pixel's top-left and bottom-left source, the
// positions u and v of the eight in 32-bit lanes, first four and last four.
inline __m128i greyEight(const uint8_t* a, const uint8_t* b, __m128i u0, __m128i u1, __m128i v0,
                         __m128i v1)
{
    constexpr int shift = kPositionBits - kWeightBits;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(kWeightOne);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i fx = _mm_packs_epi32(_mm_srli_epi32(u0, shift), _mm_srli_epi32(u1, shift));
    const __m128i fy = _mm_packs_epi32(_mm_srli_epi32(v0, shift), _mm_srli_epi32(v1, shift));
    const __m128i gx = _mm_sub_epi16(one, fx);
    const __m128i gy = _mm_sub_epi16(one, fy);
    auto widen = [&](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    const __m128i top = _mm_srli_epi16(
        _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(widen(a), gx), _mm_mullo_epi16(widen(a + 1), fx)), half),
        kWeightBits);
    const __m128i bottom = _mm_srli_epi16(
        _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(widen(b), gx), _mm_mullo_epi16(widen(b + 1), fx)), half),
        kWeightBits);
    const __m128i mixed = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, gy), _mm_mullo_epi16(bottom, fy)), half),
        kWeightBits);
    return _mm_packus_epi16(mixed, mixed);
}
#endif

// A run of a grey row whose source pixels lie a fixed distance apart along two fixed source
// rows: pixel k mixes a[k], a[k + 1], b[k] and b[k + 1] with weights that change by a fixed
// step, positions counted in 2^-32 of a pixel (the run ends before either fraction wraps). The
// same mix as mix() for one lane, over plain arrays in 16-bit steps (no sum exceeds
// 255 x 256 + 128) so that it runs eight pixels at a time.
void greyRun(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n, uint32_t fracU,
             uint32_t stepFracU, uint32_t fracV, uint32_t stepFracV)
{
    uint32_t u = fracU;
    uint32_t v = fracV;
    int64_t k = 0;
#if defined(__SSE2__)
    // Eight at a time; the last few of a run (runs are short at a small turn: the source row
    // changes every 1 / sin pixels) go through the same eight lanes over copies of their
    // sources, so that nothing past the run is read or written.
    const auto lanes = [](uint32_t start, uint32_t step, __m128i* low, __m128i* high) {
        *low = _mm_set_epi32(int32_t(start + 3 * step), int32_t(start + 2 * step),
                             int32_t(start + step), int32_t(start));
        *high = _mm_add_epi32(*low, _mm_set1_epi32(int32_t(4 * step)));
    };
    __m128i u0, u1, v0, v1;
    lanes(u, stepFracU, &u0, &u1);
    lanes(v, stepFracV, &v0, &v1);
    const __m128i du = _mm_set1_epi32(int32_t(8 * stepFracU));
    const __m128i dv = _mm_set1_epi32(int32_t(8 * stepFracV));
    for (; k + 8 <= n; k += 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k),
                         greyEight(a + k, b + k, u0, u1, v0, v1));
        u0 = _mm_add_epi32(u0, du);
        u1 = _mm_add_epi32(u1, du);
        v0 = _mm_add_epi32(v0, dv);
        v1 = _mm_add_epi32(v1, dv);
    }
    if (k < n) {
        const int64_t rest = n - k;
        uint8_t top[16] = {}, bottom[16] = {}, mixed[16];
        std::memcpy(top, a + k, size_t(rest + 1));
        std::memcpy(bottom, b + k, size_t(rest + 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed), greyEight(top, bottom, u0, u1, v0, v1));
        std::memcpy(out + k, mixed, size_t(rest));
    }
#else
    for (; k < n; ++k, u += stepFracU, v += stepFracV) {
        out[k] = greyPixel(a, b, k, u, v);
    }
#endif
}

// The same run over colour words read as bytes: red, green and blue each mixed as greyRun mixes
// a grey level (the same sums as mix() makes in its lanes), the unused alpha byte cleared as
// writeSample clears it. Byte 0 of a word in memory is its least significant on a
// little-endian machine, its most significant otherwise.
constexpr int kAlphaByte = std::endian::native == std::endian::little ? 0 : 3;

void colourRun(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n, uint32_t fracU,
               uint32_t stepFracU, uint32_t fracV, uint32_t stepFracV)
{
    constexpr int shift = kPositionBits - kWeightBits;
    uint32_t u = fracU;
    uint32_t v = fracV;
    int64_t k = 0;
#if defined(__SSE2__)
    // Two pixels at a time, their four bytes each widened to 16-bit lanes: the sums are those
    // of the bytes one by one (none exceeds 255 x 256 + 128), the alpha lanes mixed and then
    // cleared.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colourOnly = _mm_set1_epi32(int32_t(~(0xFFu << (8 * kAlphaByte))));
    auto pair = [&](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    // The two pixels at p and q's, weighed by fx and fy (each pixel's weight in its four lanes).
    auto mixTwo = [&](const uint8_t* p, const uint8_t* q, __m128i fx, __m128i fy) {
        const __m128i gx = _mm_sub_epi16(_mm_set1_epi16(kWeightOne), fx);
        const __m128i gy = _mm_sub_epi16(_mm_set1_epi16(kWeightOne), fy);
        const __m128i top =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pair(p), gx),
                                                       _mm_mullo_epi16(pair(p + 4), fx)),
                                         half),
                           kWeightBits);
        const __m128i bottom =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(pair(q), gx),
                                                       _mm_mullo_epi16(pair(q + 4), fx)),
                                         half),
                           kWeightBits);
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(top, gy), _mm_mullo_epi16(bottom, fy)),
                          half),
            kWeightBits);
    };
    // Four at a time, the positions of the four in 32-bit lanes: each weight spread to the four
    // lanes of its pixel, the first two pixels' and the last two's.
    auto spread = [](__m128i positions, __m128i* first, __m128i* last) {
        const __m128i w = _mm_srli_epi32(positions, shift);
        const __m128i twice = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
        *first = _mm_unpacklo_epi32(twice, twice);
        *last = _mm_unpackhi_epi32(twice, twice);
    };
    __m128i uq = _mm_set_epi32(int32_t(u + 3 * stepFracU), int32_t(u + 2 * stepFracU),
                               int32_t(u + stepFracU), int32_t(u));
    __m128i vq = _mm_set_epi32(int32_t(v + 3 * stepFracV), int32_t(v + 2 * stepFracV),
                               int32_t(v + stepFracV), int32_t(v));
    const __m128i du = _mm_set1_epi32(int32_t(4 * stepFracU));
    const __m128i dv = _mm_set1_epi32(int32_t(4 * stepFracV));
    for (; k + 4 <= n; k += 4) {
        __m128i fx01, fx23, fy01, fy23;
        spread(uq, &fx01, &fx23);
        spread(vq, &fy01, &fy23);
        const __m128i mixed01 = mixTwo(a + 4 * k, b + 4 * k, fx01, fy01);
        const __m128i mixed23 = mixTwo(a + 4 * k + 8, b + 4 * k + 8, fx23, fy23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k),
                         _mm_and_si128(_mm_packus_epi16(mixed01, mixed23), colourOnly));
        uq = _mm_add_epi32(uq, du);
        vq = _mm_add_epi32(vq, dv);
    }
    u = fracU + static_cast<uint32_t>(k) * stepFracU;
    v = fracV + static_cast<uint32_t>(k) * stepFracV;
    for (; k + 2 <= n; k += 2) {
        const auto fx0 = static_cast<int16_t>(u >> shift);
        const auto fy0 = static_cast<int16_t>(v >> shift);
        u += stepFracU;
        v += stepFracV;
        const auto fx1 = static_cast<int16_t>(u >> shift);
        const auto fy1 = static_cast<int16_t>(v >> shift);
        u += stepFracU;
        v += stepFracV;
        const __m128i mixed =
            mixTwo(a + 4 * k, b + 4 * k, _mm_set_epi16(fx1, fx1, fx1, fx1, fx0, fx0, fx0, fx0),
                   _mm_set_epi16(fy1, fy1, fy1, fy1, fy0, fy0, fy0, fy0));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * k),
                         _mm_and_si128(_mm_packus_epi16(mixed, mixed), colourOnly));
    }
#endif
    for (; k < n; ++k, u += stepFracU, v += stepFracV) {
        const auto fx = static_cast<uint16_t>(u >> shift);
        const auto fy = static_cast<uint16_t>(v >> shift);
        const auto gx = static_cast<uint16_t>(kWeightOne - fx);
        const auto gy = static_cast<uint16_t>(kWeightOne - fy);
        uint8_t* pixel = out + 4 * k;
        for (int c = 0; c < 4; ++c) {
            pixel[c] =
                c == kAlphaByte ? 0 : mixBytes(a + 4 * k + c, b + 4 * k + c, 4, fx, gx, fy, gy);
        }
    }
}

// Steps a fraction f (of 2^32) may take by step before it leaves [0, 2^32), at least 1.
int64_t stepsWithin(uint32_t f, int64_t step)
{
    if (step == 0) {
        return INT64_MAX;
    }
    if (step > 0) {
        return int64_t((uint64_t{0xFFFFFFFFu} - f) / uint64_t(step)) + 1;
    }
    return int64_t(uint64_t(f) / uint64_t(-step)) + 1;
}

// The turn's walk over the result: for each row, the pixels whose source lies along or beyond
// the page's edge go to edge(x, u, v), the run between them to runs(x, n, ui, vi, fracU, fracV)
// of fixed source rows and a fixed distance between a pixel and its source, then rowEnd(y).
// Positions (u, v) are in 2^-32 of a source pixel; a run's steps are stepU and stepV.
template <class Edge, class Run, class RowEnd>
void walkTurn(int64_t width, int64_t height, double radians, Edge edge, Run run, RowEnd rowEnd)
{
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    const double cx = static_cast<double>(width) / 2.0;
    const double cy = static_cast<double>(height) / 2.0;
    const double one = std::ldexp(1.0, kPositionBits);
    // One step right in the result is (cos, -sin) in the source.
    const int64_t stepU = std::llround(cosA * one);
    const int64_t stepV = std::llround(-sinA * one);
    // Whether the four pixels around source position (u, v) all lie on the page. Arithmetic
    // shifts: positions left of or above the page floor to negative pixels.
    auto inside = [&](int64_t u, int64_t v) {
        const int64_t ui = u >> kPositionBits;
        const int64_t vi = v >> kPositionBits;
        return ui >= 0 && vi >= 0 && ui + 1 < width && vi + 1 < height;
    };
    for (int64_t y = 0; y < height; ++y) {
        // The centre of the row's first pixel, relative to the page's centre, taken back by the
        // turn to the source, where pixel i has its centre at i.
        const double xd = 0.5 - cx;
        const double yd = static_cast<double>(y) + 0.5 - cy;
        const int64_t u0 = std::llround((cosA * xd + sinA * yd + cx - 0.5) * one);
        const int64_t v0 = std::llround((-sinA * xd + cosA * yd + cy - 0.5) * one);
        // Source positions move in a straight line along the row, so the pixels whose four
        // sources are all on the page form one run: the edges are found first, the run then
        // needs no test.
        int64_t first = 0;
        while (first < width && !inside(u0 + first * stepU, v0 + first * stepV)) {
            edge(y, first, u0 + first * stepU, v0 + first * stepV);
            ++first;
        }
        int64_t end = width;
        while (end > first && !inside(u0 + (end - 1) * stepU, v0 + (end - 1) * stepV)) {
            --end;
            edge(y, end, u0 + end * stepU, v0 + end * stepV);
        }
        int64_t u = u0 + first * stepU;
        int64_t v = v0 + first * stepV;
        for (int64_t x = first; x < end;) {
            const int64_t ui = u >> kPositionBits;
            const int64_t vi = v >> kPositionBits;
            const auto fracU = static_cast<uint32_t>(u);
            const auto fracV = static_cast<uint32_t>(v);
            // Along a run the source column moves by one pixel less the drift stepU leaves
            // below a whole pixel; the run ends where either fraction would wrap.
            const int64_t n = std::min({stepsWithin(fracU, stepU - (int64_t{1} << 32)),
                                        stepsWithin(fracV, stepV), end - x});
            run(y, x, n, ui, vi, fracU, fracV, static_cast<uint32_t>(stepU),
                static_cast<uint32_t>(stepV));
            x += n;
            u += n * stepU;
            v += n * stepV;
        }
        rowEnd(y);
    }
}

inline uint64_t weightOf(int64_t position)
{
    return static_cast<uint64_t>((position >> (kPositionBits - kWeightBits)) & 0xFF);
}

// A colour page turned into out, mixed over the bytes of its words.
void rotateColour(Pix* page, Pix* out, double radians)
{
    const int64_t width = pixGetWidth(page);
    const int64_t height = pixGetHeight(page);
    const l_uint32* src = pixGetData(page);
    const int64_t srcWpl = pixGetWpl(page);
    l_uint32* dst = pixGetData(out);
    const int64_t dstWpl = pixGetWpl(out);
    auto at = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return kLaneMask;
        }
        return readSample(src + y * srcWpl, x, true);
    };
    walkTurn(
        width, height, radians,
        [&](int64_t y, int64_t x, int64_t u, int64_t v) {
            const int64_t ui = u >> kPositionBits;
            const int64_t vi = v >> kPositionBits;
            writeSample(dst + y * dstWpl, x,
                        mix(at(ui, vi), at(ui + 1, vi), at(ui, vi + 1), at(ui + 1, vi + 1),
                            weightOf(u), weightOf(v)),
                        true);
        },
        [&](int64_t y, int64_t x, int64_t n, int64_t ui, int64_t vi, uint32_t fracU, uint32_t fracV,
            uint32_t stepU, uint32_t stepV) {
            const auto* row0 = reinterpret_cast<const uint8_t*>(src + vi * srcWpl + ui);
            colourRun(row0, row0 + srcWpl * 4, reinterpret_cast<uint8_t*>(dst + y * dstWpl + x), n,
                      fracU, stepU, fracV, stepV);
        },
        [](int64_t) {});
}

// A grey page held as plain rows of bytes (srcStride apart) turned into plain rows: row y of the
// result is written to target(y), then handed to rowEnd(y). The source is only read.
template <class Target, class RowEnd>
void rotateGreyRows(const uint8_t* src, int64_t srcStride, int64_t width, int64_t height,
                    double radians, Target target, RowEnd rowEnd)
{
    auto at = [&](int64_t x, int64_t y) -> uint64_t {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return kWhite;
        }
        return src[y * srcStride + x];
    };
    walkTurn(
        width, height, radians,
        [&](int64_t y, int64_t x, int64_t u, int64_t v) {
            const int64_t ui = u >> kPositionBits;
            const int64_t vi = v >> kPositionBits;
            target(y)[x] = static_cast<uint8_t>(mix(at(ui, vi), at(ui + 1, vi), at(ui, vi + 1),
                                                    at(ui + 1, vi + 1), weightOf(u), weightOf(v)));
        },
        [&](int64_t y, int64_t x, int64_t n, int64_t ui, int64_t vi, uint32_t fracU, uint32_t fracV,
            uint32_t stepU, uint32_t stepV) {
            const uint8_t* row0 = src + vi * srcStride + ui;
            greyRun(row0, row0 + srcStride, target(y) + x, n, fracU, stepU, fracV, stepV);
        },
        rowEnd);
}

// The image library keeps an 8-bit row four pixels to a word, the first pixel in the word's
// most significant byte: read as bytes on a little-endian machine, each word's four are
// reversed. Swapping them in place makes the page's rows plain bytes, 4 x wpl apart; swapping
// again restores the words.
void swapGreyWords(Pix* page)
{
    if constexpr (std::endian::native == std::endian::little) {
        l_uint32* data = pixGetData(page);
        const int64_t words = int64_t(pixGetWpl(page)) * pixGetHeight(page);
        for (int64_t i = 0; i < words; ++i) {
            data[i] = __builtin_bswap32(data[i]);
        }
    }
}

} // namespace

Pix* QVOCRRotatePage(Pix* page, float radians)
{
    if (page == nullptr || pixGetColormap(page) != nullptr || !std::isfinite(radians)) {
        return nullptr;
    }
    const l_int32 depth = pixGetDepth(page);
    if (depth != 8 && depth != 32) {
        return nullptr;
    }
    // Fresh memory in large pages: each of the turned page's pixels is written once.
    Pix* out = QVOCRCreatePagePix(pixGetWidth(page), pixGetHeight(page), depth, 0);
    if (out == nullptr) {
        return nullptr;
    }
    pixCopyResolution(out, page);
    pixCopySpp(out, page);
    pixCopyInputFormat(out, page);
    pixCopyText(out, page);
    if (depth == 8) {
        // The grey page's plain copy is the one allocation here: without it, no turn.
        try {
            const int64_t width = pixGetWidth(page);
            const int64_t height = pixGetHeight(page);
            const l_uint32* src = pixGetData(page);
            const int64_t srcWpl = pixGetWpl(page);
            l_uint32* dst = pixGetData(out);
            const int64_t dstWpl = pixGetWpl(out);
            // Left unset: every byte is written before it is read (a row wholly, by its edges
            // and runs), so the memory is not cleared first.
            std::unique_ptr<uint8_t[]> plain(new uint8_t[size_t(width * height)]);
            std::unique_ptr<uint8_t[]> row(new uint8_t[size_t(width)]);
            for (int64_t y = 0; y < height; ++y) {
                unpackGreyRow(src + y * srcWpl, plain.get() + y * width, width);
            }
            rotateGreyRows(
                plain.get(), width, width, height, radians, [&](int64_t) { return row.get(); },
                [&](int64_t y) { packGreyRow(row.get(), dst + y * dstWpl, width); });
        } catch (const std::bad_alloc&) {
            pixDestroy(&out);
            return nullptr;
        }
        // Bytes past a row's last pixel belong to no pixel: kept clear.
        pixSetPadBits(out, 0);
    } else {
        rotateColour(page, out, radians);
    }
    return out;
}

bool QVOCRRotateGreyPageInPlace(Pix* page, float radians, uint8_t* rows)
{
    if (page == nullptr || rows == nullptr || pixGetDepth(page) != 8 ||
        pixGetColormap(page) != nullptr || !std::isfinite(radians)) {
        return false;
    }
    const int64_t width = pixGetWidth(page);
    const int64_t height = pixGetHeight(page);
    const int64_t wpl = pixGetWpl(page);
    swapGreyWords(page);
    rotateGreyRows(
        reinterpret_cast<const uint8_t*>(pixGetData(page)), wpl * 4, width, height, radians,
        [&](int64_t y) { return rows + y * width; }, [](int64_t) {});
    // The page's own words now take the turned rows.
    l_uint32* data = pixGetData(page);
    for (int64_t y = 0; y < height; ++y) {
        packGreyRow(rows + y * width, data + y * wpl, width);
    }
    pixSetPadBits(page, 0);
    return true;
}
