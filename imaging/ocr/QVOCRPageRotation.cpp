#include "imaging/ocr/QVOCRPageRotation.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdint>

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

template <bool Colour> void rotate(Pix* page, Pix* out, double radians)
{
    const int64_t width = pixGetWidth(page);
    const int64_t height = pixGetHeight(page);
    const l_uint32* src = pixGetData(page);
    const int64_t srcWpl = pixGetWpl(page);
    l_uint32* dst = pixGetData(out);
    const int64_t dstWpl = pixGetWpl(out);
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    const double cx = static_cast<double>(width) / 2.0;
    const double cy = static_cast<double>(height) / 2.0;
    const double one = std::ldexp(1.0, kPositionBits);
    // One step right in the result is (cos, -sin) in the source.
    const int64_t stepU = std::llround(cosA * one);
    const int64_t stepV = std::llround(-sinA * one);
    const uint64_t paper = Colour ? kLaneMask : kWhite;
    auto at = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return paper;
        }
        return readSample(src + y * srcWpl, x, Colour);
    };
    auto weight = [](int64_t position) {
        return static_cast<uint64_t>((position >> (kPositionBits - kWeightBits)) & 0xFF);
    };
    // Whether the four pixels around source position (u, v) all lie on the page. Arithmetic
    // shifts: positions left of or above the page floor to negative pixels.
    auto inside = [&](int64_t u, int64_t v) {
        const int64_t ui = u >> kPositionBits;
        const int64_t vi = v >> kPositionBits;
        return ui >= 0 && vi >= 0 && ui + 1 < width && vi + 1 < height;
    };
    // A pixel whose source lies along or beyond the page's edge: outside is white paper.
    auto edge = [&](l_uint32* line, int64_t x, int64_t u, int64_t v) {
        const int64_t ui = u >> kPositionBits;
        const int64_t vi = v >> kPositionBits;
        writeSample(line, x,
                    mix(at(ui, vi), at(ui + 1, vi), at(ui, vi + 1), at(ui + 1, vi + 1), weight(u),
                        weight(v)),
                    Colour);
    };

    for (int64_t y = 0; y < height; ++y) {
        // The centre of the row's first pixel, relative to the page's centre, taken back by the
        // turn to the source, where pixel i has its centre at i.
        const double xd = 0.5 - cx;
        const double yd = static_cast<double>(y) + 0.5 - cy;
        const int64_t u0 = std::llround((cosA * xd + sinA * yd + cx - 0.5) * one);
        const int64_t v0 = std::llround((-sinA * xd + cosA * yd + cy - 0.5) * one);
        l_uint32* line = dst + y * dstWpl;
        // Source positions move in a straight line along the row, so the pixels whose four
        // sources are all on the page form one run: the edges are found first, the run then
        // needs no test.
        int64_t first = 0;
        while (first < width && !inside(u0 + first * stepU, v0 + first * stepV)) {
            edge(line, first, u0 + first * stepU, v0 + first * stepV);
            ++first;
        }
        int64_t end = width;
        while (end > first && !inside(u0 + (end - 1) * stepU, v0 + (end - 1) * stepV)) {
            --end;
            edge(line, end, u0 + end * stepU, v0 + end * stepV);
        }
        int64_t u = u0 + first * stepU;
        int64_t v = v0 + first * stepV;
        for (int64_t x = first; x < end; ++x, u += stepU, v += stepV) {
            const int64_t ui = u >> kPositionBits;
            const l_uint32* row0 = src + (v >> kPositionBits) * srcWpl;
            const l_uint32* row1 = row0 + srcWpl;
            writeSample(line, x,
                        mix(readSample(row0, ui, Colour), readSample(row0, ui + 1, Colour),
                            readSample(row1, ui, Colour), readSample(row1, ui + 1, Colour),
                            weight(u), weight(v)),
                        Colour);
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
    Pix* out = pixCreateTemplateNoInit(page);
    if (out == nullptr) {
        return nullptr;
    }
    if (depth == 8) {
        rotate<false>(page, out, radians);
        // Bytes past a row's last pixel belong to no pixel: kept clear.
        pixSetPadBits(out, 0);
    } else {
        rotate<true>(page, out, radians);
    }
    return out;
}
