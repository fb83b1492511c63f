// DCTStream: from coefficients to samples: de-quantisation, the inverse DCT, upsampling and the
// colour transform.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/streams/dct/DCTStream.h"

namespace {

// 12-bit fixed-point constants of the inverse DCT (Loeffler, Ligtenberg and Moschytz).
constexpr int dctCos1 = 4017;    // cos(pi/16)
constexpr int dctSin1 = 799;     // sin(pi/16)
constexpr int dctCos3 = 3406;    // cos(3*pi/16)
constexpr int dctSin3 = 2276;    // sin(3*pi/16)
constexpr int dctCos6 = 1567;    // cos(6*pi/16)
constexpr int dctSin6 = 3784;    // sin(6*pi/16)
constexpr int dctSqrt2 = 5793;   // sqrt(2)
constexpr int dctSqrt1d2 = 2896; // sqrt(2) / 2

// De-quantised coefficients of valid 8-bit data stay within +-2048; clamping bad data to twice
// that keeps every product of both passes inside 32 bits.
constexpr int idctInputLimit = 4095;

inline unsigned char clampSample(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Stages 3 and 2 of the butterfly, alike for one row (int) and four columns (Lanes); stage 3's
// rotation takes the pass's own rounding and scaling.
template <typename V>
inline void idctMiddleStages(V& v0, V& v1, V& v2, V& v3, V& v4, V& v5, V& v6, V& v7, int round,
                             int shift)
{
    // stage 3
    V t = (v0 - v1 + 1) >> 1;
    v0 = (v0 + v1 + 1) >> 1;
    v1 = t;
    t = (v2 * dctSin6 + v3 * dctCos6 + round) >> shift;
    v2 = (v2 * dctCos6 - v3 * dctSin6 + round) >> shift;
    v3 = t;
    t = (v4 - v6 + 1) >> 1;
    v4 = (v4 + v6 + 1) >> 1;
    v6 = t;
    t = (v7 + v5 + 1) >> 1;
    v5 = (v7 - v5 + 1) >> 1;
    v7 = t;
    // stage 2
    t = (v0 - v3 + 1) >> 1;
    v0 = (v0 + v3 + 1) >> 1;
    v3 = t;
    t = (v1 - v2 + 1) >> 1;
    v1 = (v1 + v2 + 1) >> 1;
    v2 = t;
    t = (v4 * dctSin3 + v7 * dctCos3 + 2048) >> 12;
    v4 = (v4 * dctCos3 - v7 * dctSin3 + 2048) >> 12;
    v7 = t;
    t = (v5 * dctSin1 + v6 * dctCos1 + 2048) >> 12;
    v5 = (v5 * dctCos1 - v6 * dctSin1 + 2048) >> 12;
    v6 = t;
}

// The row pass over eight values; idctColumns is the column pass, which differs only in its
// rounding and scaling.
inline void idctRow(int* p)
{
    int p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4], p5 = p[5], p6 = p[6], p7 = p[7];
    if (!(p1 | p2 | p3 | p4 | p5 | p6 | p7)) {
        std::fill(p, p + 8, (dctSqrt2 * p0 + 512) >> 10);
        return;
    }
    constexpr int round = 128;
    constexpr int shift = 8;
    // stage 4
    int v0 = (dctSqrt2 * p0 + round) >> shift;
    int v1 = (dctSqrt2 * p4 + round) >> shift;
    int v2 = p2;
    int v3 = p6;
    int v4 = (dctSqrt1d2 * (p1 - p7) + round) >> shift;
    int v7 = (dctSqrt1d2 * (p1 + p7) + round) >> shift;
    int v5 = p3 << 4;
    int v6 = p5 << 4;
    idctMiddleStages(v0, v1, v2, v3, v4, v5, v6, v7, round, shift);
    // stage 1
    p[0] = v0 + v7;
    p[7] = v0 - v7;
    p[1] = v1 + v6;
    p[6] = v1 - v6;
    p[2] = v2 + v5;
    p[5] = v2 - v5;
    p[3] = v3 + v4;
    p[4] = v3 - v4;
}

// The column pass over four columns at once (tmp is the first column's top value, rows 8
// apart): idctRow's steps with the columns' rounding and scaling, each lane a column, a column
// whose AC values are all 0 taking the short path. GCC's vector type keeps the four in one SIMD
// register.
typedef int Lanes __attribute__((vector_size(16)));

inline Lanes loadRow(const int* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeRow(int* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

void idctColumns(int* tmp)
{
    const Lanes p0 = loadRow(tmp), p1 = loadRow(tmp + 8), p2 = loadRow(tmp + 16),
                p3 = loadRow(tmp + 24), p4 = loadRow(tmp + 32), p5 = loadRow(tmp + 40),
                p6 = loadRow(tmp + 48), p7 = loadRow(tmp + 56);
    const Lanes flat = (p1 | p2 | p3 | p4 | p5 | p6 | p7) == 0;
    const Lanes dcOnly = (dctSqrt2 * p0 + 8192) >> 14;
    // stage 4
    Lanes v0 = (dctSqrt2 * p0 + 2048) >> 12;
    Lanes v1 = (dctSqrt2 * p4 + 2048) >> 12;
    Lanes v2 = p2;
    Lanes v3 = p6;
    Lanes v4 = (dctSqrt1d2 * (p1 - p7) + 2048) >> 12;
    Lanes v7 = (dctSqrt1d2 * (p1 + p7) + 2048) >> 12;
    Lanes v5 = p3;
    Lanes v6 = p5;
    idctMiddleStages(v0, v1, v2, v3, v4, v5, v6, v7, 2048, 12);
    // stage 1; flat lanes (all bits set in `flat`) take the short path's value.
    auto pick = [&](Lanes full) { return (dcOnly & flat) | (full & ~flat); };
    storeRow(tmp, pick(v0 + v7));
    storeRow(tmp + 56, pick(v0 - v7));
    storeRow(tmp + 8, pick(v1 + v6));
    storeRow(tmp + 48, pick(v1 - v6));
    storeRow(tmp + 16, pick(v2 + v5));
    storeRow(tmp + 40, pick(v2 - v5));
    storeRow(tmp + 24, pick(v3 + v4));
    storeRow(tmp + 32, pick(v3 - v4));
}

// The inverse DCT of T.81 A.3.3 evaluated with the n x n lowest frequencies at the centres of
// n x n cells of the block (n = 4, 2 or 1): (C(u) / 2) cos((2x + 1) u pi / 2n), by output
// position and frequency. With n = 8 it is the whole transform; the cell centres of a smaller n
// fall where 8 / n full-size samples average.
struct ReducedBasis {
    float at[4][4][4] = {}; // [log2 n][x][u]
    ReducedBasis()
    {
        for (int shift = 0; shift < 3; ++shift) {
            const int n = 1 << shift;
            for (int x = 0; x < n; ++x) {
                for (int u = 0; u < n; ++u) {
                    const double c = u == 0 ? 1 / std::sqrt(2.0) : 1.0;
                    at[shift][x][u] = float(c / 2 * std::cos((2 * x + 1) * u * M_PI / (2 * n)));
                }
            }
        }
    }
};

const ReducedBasis& reducedBasis()
{
    static const ReducedBasis basis;
    return basis;
}

// The n x n samples (n = 4, 2 or 1, log2 n = shift) of a data unit from its lowest
// frequencies; data and quant in natural order.
void reducedTransform(const int16_t* data, const unsigned short* quant, int shift,
                      unsigned char* out)
{
    const int n = 1 << shift;
    // Flat cells (paper) when the frequencies used hold no AC: the DC value of the whole
    // transform, the same whatever the size.
    int ac = 0;
    for (int v = 0; v < n; ++v) {
        for (int u = 0; u < n; ++u) {
            ac |= (u | v) ? data[v * 8 + u] : 0;
        }
    }
    if (!ac) {
        int dc = data[0] * quant[0];
        dc = dc < -idctInputLimit ? -idctInputLimit : dc > idctInputLimit ? idctInputLimit : dc;
        int t = (dctSqrt2 * dc + 512) >> 10;
        t = (dctSqrt2 * t + 8192) >> 14;
        std::memset(out, clampSample(128 + ((t + 8) >> 4)), size_t(n) * size_t(n));
        return;
    }
    const float(*basis)[4] = reducedBasis().at[shift];
    float coefficient[4][4];
    for (int v = 0; v < n; ++v) {
        for (int u = 0; u < n; ++u) {
            int c = data[v * 8 + u] * quant[v * 8 + u];
            c = c < -idctInputLimit ? -idctInputLimit : c > idctInputLimit ? idctInputLimit : c;
            coefficient[v][u] = float(c);
        }
    }
    // Across (u to x) for each frequency row, then down (v to y).
    float rows[4][4];
    for (int v = 0; v < n; ++v) {
        for (int x = 0; x < n; ++x) {
            float sum = 0;
            for (int u = 0; u < n; ++u) {
                sum += basis[x][u] * coefficient[v][u];
            }
            rows[v][x] = sum;
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float sum = 0;
            for (int v = 0; v < n; ++v) {
                sum += basis[y][v] * rows[v][x];
            }
            out[y * n + x] = clampSample(128 + int(std::floor(sum + 0.5f)));
        }
    }
}

// Each of the n x n samples as a 2 x 2 square of the rows at base. Inlined with n = 8, the
// common case, its loops have a fixed length.
inline void upsample2x2(unsigned char* base, const unsigned char* samples, int n, int stride)
{
    for (int r = 0; r < n; ++r) {
        unsigned char* dst0 = base + 2 * r * stride;
        unsigned char* dst1 = dst0 + stride;
        for (int c = 0; c < n; ++c) {
            unsigned char s = samples[r * n + c];
            dst0[2 * c] = dst0[2 * c + 1] = dst1[2 * c] = dst1[2 * c + 1] = s;
        }
    }
}

} // namespace

void DCTStream::transformDataUnit(const int16_t* data, const unsigned short* quant,
                                  unsigned char* out)
{
    if (blockSize < 8) {
        reducedTransform(data, quant, 3 - reduction, out);
        return;
    }
    // Blocks of flat colour (paper, sky) have only a DC coefficient: one value for all 64.
    int ac = 0;
    for (int i = 1; i < 64; ++i) {
        ac |= data[i];
    }
    if (!ac) {
        int v = data[0] * quant[0];
        v = v < -idctInputLimit ? -idctInputLimit : v > idctInputLimit ? idctInputLimit : v;
        int t = (dctSqrt2 * v + 512) >> 10;
        t = (dctSqrt2 * t + 8192) >> 14;
        std::memset(out, clampSample(128 + ((t + 8) >> 4)), 64);
        return;
    }
    int tmp[64];
    for (int i = 0; i < 64; ++i) {
        int v = data[i] * quant[i];
        tmp[i] = v < -idctInputLimit ? -idctInputLimit : v > idctInputLimit ? idctInputLimit : v;
    }
    for (int row = 0; row < 8; ++row) {
        idctRow(tmp + row * 8);
    }
    idctColumns(tmp);
    idctColumns(tmp + 4);
    for (int i = 0; i < 64; ++i) {
        out[i] = clampSample(128 + ((tmp[i] + 8) >> 4));
    }
}

void DCTStream::storeDataUnit(int cc, const unsigned char* samples, int bx, int by)
{
    // Each sample covers sx x sy pixels of the row (nearest neighbour).
    const int n = blockSize;
    int sx = mcuWidth / 8 / compInfo[cc].hSample;
    int sy = mcuHeight / 8 / compInfo[cc].vSample;
    unsigned char* base = rowBuf[cc] + static_cast<int64_t>(by) * n * sy * rowWidth + bx * n * sx;
    if (sx == 1 && sy == 1) {
        // A whole-size block row by row in eight-byte moves rather than a library call each.
        if (n == 8) {
            for (int r = 0; r < 8; ++r) {
                std::memcpy(base + r * rowWidth, samples + r * 8, 8);
            }
            return;
        }
        for (int r = 0; r < n; ++r) {
            std::memcpy(base + r * rowWidth, samples + r * n, size_t(n));
        }
        return;
    }
    if (sx == 2 && sy == 2) {
        if (n == 8) {
            upsample2x2(base, samples, 8, rowWidth);
        } else {
            upsample2x2(base, samples, n, rowWidth);
        }
        return;
    }
    for (int r = 0; r < n; ++r) {
        for (int ry = 0; ry < sy; ++ry) {
            unsigned char* dst = base + (r * sy + ry) * rowWidth;
            for (int c = 0; c < n; ++c) {
                unsigned char s = samples[r * n + c];
                for (int rx = 0; rx < sx; ++rx) {
                    dst[c * sx + rx] = s;
                }
            }
        }
    }
}

void DCTStream::colorTransformRow()
{
    if (colorXform == 0 || (numComps != 3 && numComps != 4)) {
        return;
    }
    // YCbCr to RGB in 16.16 fixed point; plain arithmetic that the compiler vectorises.
    const int invert = numComps == 4 ? 255 : 0; // YCCK: the first three become CMY, K stays
    // In locals and restrict pointers: the sample stores could otherwise alias the members,
    // and the loop would not be vectorised.
    const int rows = rowsPerMCU, stride = rowWidth, samples = outWidth;
    for (int r = 0; r < rows; ++r) {
        unsigned char* __restrict p0 = rowBuf[0] + r * stride;
        unsigned char* __restrict p1 = rowBuf[1] + r * stride;
        unsigned char* __restrict p2 = rowBuf[2] + r * stride;
        for (int i = 0; i < samples; ++i) {
            int luma = (p0[i] << 16) + 32768, cb = p1[i] - 128, cr = p2[i] - 128;
            int red = (luma + 91881 * cr) >> 16;
            int green = (luma - 22553 * cb - 46802 * cr) >> 16;
            int blue = (luma + 116130 * cb) >> 16;
            red = red < 0 ? 0 : red > 255 ? 255 : red;
            green = green < 0 ? 0 : green > 255 ? 255 : green;
            blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
            p0[i] = static_cast<unsigned char>(red ^ invert);
            p1[i] = static_cast<unsigned char>(green ^ invert);
            p2[i] = static_cast<unsigned char>(blue ^ invert);
        }
    }
}

void DCTStream::transformFrameRow(int mcuRow)
{
    unsigned char samples[64];
    for (int cc = 0; cc < numComps; ++cc) {
        int v = compInfo[cc].vSample;
        for (int y2 = 0; y2 < v; ++y2) {
            int64_t by = static_cast<int64_t>(mcuRow) * v + y2;
            const int16_t* data = frameBuf[cc] + by * frameBlocksW[cc] * 64;
            for (int bx = 0; bx < frameBlocksW[cc]; ++bx, data += 64) {
                transformDataUnit(data, quantTables[compInfo[cc].quantTable], samples);
                storeDataUnit(cc, samples, bx, y2);
            }
        }
    }
    colorTransformRow();
}
