// JPXStream: dequantisation, the inverse 5/3 and 9/7 wavelet transforms, the inverse component
// transforms (RCT, ICT) and the DC level shift of a tile.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "pdf/streams/jpx/JPXStream.h"

namespace {

// Whole-sample symmetric extension of a line of n >= 2 samples: index k of the extended line.
inline int mirror(int k, int n)
{
    int period = 2 * (n - 1);
    k %= period;
    if (k < 0) {
        k += period;
    }
    return k < n ? k : period - k;
}

constexpr int ext = 4;

// One-dimensional synthesis of n interleaved samples in buf[ext .. ext + n), the first at an
// even position of the signal when first is even. buf holds n + 2 * ext values.
template <class T> void extend(T* buf, int n)
{
    for (int k = 1; k <= ext; ++k) {
        buf[ext - k] = buf[ext + mirror(-k, n)];
        buf[ext + n - 1 + k] = buf[ext + mirror(n - 1 + k, n)];
    }
}

void synthesis53(int32_t* buf, int n, bool firstOdd)
{
    if (n == 1) {
        if (firstOdd) {
            buf[ext] >>= 1;
        }
        return;
    }
    extend(buf, n);
    int len = n + 2 * ext;
    // Even signal positions sit at buffer indexes with parity p.
    int p = (ext + (firstOdd ? 1 : 0)) & 1;
    for (int j = 1; j < len - 1; ++j) {
        if ((j & 1) == p) {
            int64_t s = int64_t(buf[j - 1]) + buf[j + 1] + 2;
            buf[j] = static_cast<int32_t>(buf[j] - (s >> 2));
        }
    }
    for (int j = 2; j < len - 2; ++j) {
        if ((j & 1) != p) {
            int64_t s = int64_t(buf[j - 1]) + buf[j + 1];
            buf[j] = static_cast<int32_t>(buf[j] + (s >> 1));
        }
    }
}

void synthesis97(float* buf, int n, bool firstOdd)
{
    if (n == 1) {
        if (firstOdd) {
            buf[ext] *= 0.5f;
        }
        return;
    }
    extend(buf, n);
    int len = n + 2 * ext;
    int p = (ext + (firstOdd ? 1 : 0)) & 1;
    const float k = 1.230174104914001f;
    const float invK = 1.0f / 1.230174104914001f;
    for (int j = 0; j < len; ++j) {
        buf[j] *= ((j & 1) == p) ? k : invK;
    }
    const float delta = 0.443506852043971f, gamma = 0.882911075530934f;
    const float beta = -0.052980118572961f, alpha = -1.586134342059924f;
    for (int j = 1; j < len - 1; ++j) {
        if ((j & 1) == p) {
            buf[j] -= delta * (buf[j - 1] + buf[j + 1]);
        }
    }
    for (int j = 2; j < len - 2; ++j) {
        if ((j & 1) != p) {
            buf[j] -= gamma * (buf[j - 1] + buf[j + 1]);
        }
    }
    for (int j = 3; j < len - 3; ++j) {
        if ((j & 1) == p) {
            buf[j] -= beta * (buf[j - 1] + buf[j + 1]);
        }
    }
    for (int j = 4; j < len - 4; ++j) {
        if ((j & 1) != p) {
            buf[j] -= alpha * (buf[j - 1] + buf[j + 1]);
        }
    }
}

// Interleaves low (nl values at lo, step loStep) and high (at hi) samples into buf by the
// parity of the line's first position, runs the synthesis, and writes the line back.
template <class T, class F>
void transformLine(T* data, size_t step, int n, bool firstOdd, int nLow, std::vector<T>& buf,
                   F synth)
{
    T* line = buf.data() + ext;
    int li = 0, hi = 0;
    for (int k = 0; k < n; ++k) {
        bool even = ((k + (firstOdd ? 1 : 0)) & 1) == 0;
        if (even) {
            line[k] = data[size_t(li++) * step];
        } else {
            line[k] = data[size_t(nLow + hi++) * step];
        }
    }
    synth(buf.data(), n, firstOdd);
    for (int k = 0; k < n; ++k) {
        data[size_t(k) * step] = line[k];
    }
}

} // namespace

void JPXStream::inverseTransform(JPXTileComp* tc)
{
    uint32_t w = tc->x1 - tc->x0;
    uint32_t h = tc->y1 - tc->y0;
    if (w == 0 || h == 0) {
        return;
    }
    if (tc->params.coding.wavelet == 0) {
        // Dequantise band by band into the real-valued array.
        tc->realSamples.assign(tc->samples.size(), 0.0f);
        for (JPXResLevel& res : tc->resolutions) {
            for (JPXSubband& band : res.bands) {
                float scale = band.stepSize * 0.5f;
                for (uint32_t y = band.y0; y < band.y1; ++y) {
                    size_t row = size_t(band.originY + (y - band.y0)) * w + band.originX;
                    for (uint32_t x = 0; x < band.x1 - band.x0; ++x) {
                        tc->realSamples[row + x] = static_cast<float>(tc->samples[row + x]) * scale;
                    }
                }
            }
        }
        std::vector<int32_t>().swap(tc->samples);
    } else {
        // Reversible: drop the fraction bit, rounding toward zero.
        for (int32_t& v : tc->samples) {
            v /= 2;
        }
    }
    for (unsigned r = 1; r < tc->resolutions.size(); ++r) {
        inverseTransformLevel(tc, r);
    }
}

void JPXStream::inverseTransformLevel(JPXTileComp* tc, unsigned r)
{
    const JPXResLevel& res = tc->resolutions[r];
    const JPXResLevel& low = tc->resolutions[r - 1];
    size_t stride = tc->x1 - tc->x0;
    int rw = static_cast<int>(res.x1 - res.x0);
    int rh = static_cast<int>(res.y1 - res.y0);
    int lw = static_cast<int>(low.x1 - low.x0);
    int lh = static_cast<int>(low.y1 - low.y0);
    if (rw == 0 || rh == 0) {
        return;
    }
    bool oddX = res.x0 & 1;
    bool oddY = res.y0 & 1;
    size_t bufLen = size_t(std::max(rw, rh)) + 2 * ext;
    if (tc->params.coding.wavelet == 0) {
        std::vector<float> buf(bufLen);
        float* d = tc->realSamples.data();
        for (int y = 0; y < rh; ++y) {
            transformLine(d + size_t(y) * stride, 1, rw, oddX, lw, buf, synthesis97);
        }
        for (int x = 0; x < rw; ++x) {
            transformLine(d + x, stride, rh, oddY, lh, buf, synthesis97);
        }
    } else {
        std::vector<int32_t> buf(bufLen);
        int32_t* d = tc->samples.data();
        for (int y = 0; y < rh; ++y) {
            transformLine(d + size_t(y) * stride, 1, rw, oddX, lw, buf, synthesis53);
        }
        for (int x = 0; x < rw; ++x) {
            transformLine(d + x, stride, rh, oddY, lh, buf, synthesis53);
        }
    }
}

bool JPXStream::inverseMultiCompAndDC(JPXTile* tile)
{
    std::vector<JPXTileComp>& comps = tile->components;
    if (tile->multiComponentTransform == 1) {
        if (comps.size() < 3 || comps[0].params.xSeparation != comps[1].params.xSeparation ||
            comps[0].params.xSeparation != comps[2].params.xSeparation ||
            comps[0].params.ySeparation != comps[1].params.ySeparation ||
            comps[0].params.ySeparation != comps[2].params.ySeparation ||
            comps[0].params.coding.wavelet != comps[1].params.coding.wavelet ||
            comps[0].params.coding.wavelet != comps[2].params.coding.wavelet) {
            return false;
        }
        if (comps[0].params.coding.wavelet != 0) {
            int32_t* y0 = comps[0].samples.data();
            int32_t* y1 = comps[1].samples.data();
            int32_t* y2 = comps[2].samples.data();
            size_t n = comps[0].samples.size();
            for (size_t i = 0; i < n; ++i) {
                int64_t g = int64_t(y0[i]) - ((int64_t(y2[i]) + y1[i]) >> 2);
                int64_t rr = y2[i] + g;
                int64_t bb = y1[i] + g;
                auto clamp32 = [](int64_t v) {
                    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
                };
                y0[i] = clamp32(rr);
                y1[i] = clamp32(g);
                y2[i] = clamp32(bb);
            }
        } else {
            float* y = comps[0].realSamples.data();
            float* cb = comps[1].realSamples.data();
            float* cr = comps[2].realSamples.data();
            size_t n = comps[0].realSamples.size();
            for (size_t i = 0; i < n; ++i) {
                float yy = y[i], u = cb[i], v = cr[i];
                y[i] = yy + 1.402f * v;
                cb[i] = yy - 0.34413f * u - 0.71414f * v;
                cr[i] = yy + 1.772f * u;
            }
        }
    }
    for (JPXTileComp& tc : comps) {
        int64_t lo, hi, shift;
        unsigned prec = tc.params.precision;
        if (tc.params.isSigned) {
            lo = -(int64_t(1) << (prec - 1));
            hi = (int64_t(1) << (prec - 1)) - 1;
            shift = 0;
        } else {
            lo = 0;
            hi = (int64_t(1) << prec) - 1;
            shift = int64_t(1) << (prec - 1);
        }
        if (tc.params.coding.wavelet == 0) {
            tc.samples.resize(tc.realSamples.size());
            for (size_t i = 0; i < tc.realSamples.size(); ++i) {
                float f = tc.realSamples[i];
                // Beyond any sample range: clipped before the conversion.
                f = std::clamp(f, -2147483520.0f, 2147483520.0f);
                int64_t v = std::lrint(f) + shift;
                tc.samples[i] = static_cast<int32_t>(std::clamp(v, lo, hi));
            }
            std::vector<float>().swap(tc.realSamples);
        } else {
            for (int32_t& s : tc.samples) {
                s = static_cast<int32_t>(std::clamp(int64_t(s) + shift, lo, hi));
            }
        }
    }
    return true;
}
