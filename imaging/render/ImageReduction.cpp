/*
 * Shrinks 8-bit images of one to four interleaved channels with tent filters: ImageReducer by a
 * whole factor per axis, ImageResampler by a factor that may be fractional. Both compute their
 * weights when constructed, then work in two passes. addRow narrows each incoming row at once and
 * keeps the result as bytes in rows_; finish then filters the kept rows down the columns into the
 * caller's buffer. Rows must therefore come in image order and all before finish, since a row not
 * yet added still counts as zeros.
 */
#include "imaging/render/ImageReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Tents whose sums of bytes reach past this many values round through arithmetic rather than a
// table: a factor of about 22.
constexpr unsigned kMaxTableTotal = 1024;

// Rounds an 8.8 fixed-point value to the nearest byte, halves upward: 640 (2.5) gives (640 + 128)
// >> 8 = 3.
unsigned char fixedToByte(uint64_t v)
{
    return static_cast<unsigned char>(std::min<uint64_t>(255, (v + 128) >> 8));
}

} // namespace

// Keeps only the non-zero weights, in doubled units. Factor 2 gives 1, 3, 3, 1 (total 8) and
// factor 3 gives 2, 4, 6, 4, 2 (total 18); an even factor has 2k taps, an odd one 2k - 1, and the
// total is 2 * k * k.
ImageReducer::Tent::Tent(int kA) : k(kA)
{
    for (int t = 0; t < 2 * k; ++t) {
        // In halves, so that every weight stays a whole number.
        const int twice = 2 * k - std::abs(2 * (t - k / 2) + 1 - k);
        if (twice > 0) {
            offsets.push_back(t);
            weights.push_back(unsigned(twice));
            total += unsigned(twice);
        }
    }
    // slowByte reads both total and inverse, so they must be final before the table is filled.
    inverse = 1.0 / total;
    if (total <= kMaxTableTotal) {
        // One entry for every possible sum, from 0 to total * 255 when all samples are 255.
        bytes.resize(size_t(total) * 255 + 1);
        for (size_t sum = 0; sum < bytes.size(); ++sum) {
            bytes[sum] = slowByte(sum);
        }
    }
}

// With total 8, samples 2, 2, 3, 3 sum to 20: (5120 + 4) / 8 = 640, which rounds to 3.
unsigned char ImageReducer::Tent::slowByte(uint64_t sum) const
{
    // (sum * 256 + total / 2) / total, rounded down: the weighted mean in 8.8 fixed point. A
    // product with the inverse is at most one off; one step mends it.
    const uint64_t n = sum * 256 + total / 2;
    uint64_t q = uint64_t(double(n) * inverse);
    if (q * total > n) {
        --q;
    } else if ((q + 1) * total <= n) {
        ++q;
    }
    return fixedToByte(q);
}

// Each factor is held between 1 and the smaller of the image's side and kMaxFactor, so a width of
// 3 turns a factor of 5 into 3; the inner clamp keeps the upper bound at 1 for an empty image. The
// tents are built from the clamped factors, so kx_ and ky_ must be initialized before them.
ImageReducer::ImageReducer(int width, int height, int kx, int ky, int channels)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      kx_(std::clamp(kx, 1, std::clamp(std::min(width_, kMaxFactor), 1, kMaxFactor))),
      ky_(std::clamp(ky, 1, std::clamp(std::min(height_, kMaxFactor), 1, kMaxFactor))),
      channels_(std::clamp(channels, 1, 4)), across_(kx_), down_(ky_)
{
    // An empty image leaves rows_ empty, which makes addRow and finish do nothing.
    if (width_ > 0 && height_ > 0) {
        rows_.assign(size_t(height_) * size_t(outWidth()) * size_t(channels_), 0);
    }
}

// Filters one row across. Taps is the tent's size when known at compile time; 0 means it is read
// from across_ at run time, and the local arrays then stay unused with length 1.
template <int Channels, int Taps>
void ImageReducer::reduceRow(const unsigned char* in, unsigned char* out) const
{
    // The tent's weights and offsets in registers: the inner loops unroll (a scan at 300 dpi
    // drawn at 100 or 150 dpi has a tent of 5 or 4 samples).
    constexpr int kTaps = Taps > 0 ? Taps : 1;
    const size_t taps = Taps > 0 ? size_t(Taps) : across_.weights.size();
    unsigned weight[kTaps];
    int offset[kTaps];
    for (int t = 0; t < kTaps && Taps > 0; ++t) {
        weight[t] = across_.weights[size_t(t)];
        offset[t] = across_.offsets[size_t(t)];
    }
    const unsigned* weights = Taps > 0 ? weight : across_.weights.data();
    const int* offsets = Taps > 0 ? offset : across_.offsets.data();
    const int w = outWidth();
    // Outputs whose tent lies inside the row: from the first whose first sample is not before
    // the row's to the last whose tent ends within it.
    const int firstInside = std::min(w, (kx_ / 2 + kx_ - 1) / kx_);
    // With width 10 and factor 3 this is (10 - 6 + 1) / 3 = 1. A negative numerator is caught
    // first, because integer division would round it toward zero and report output 0 as inside.
    const int lastInside =
        (width_ - 2 * kx_ + kx_ / 2) >= 0 ? (width_ - 2 * kx_ + kx_ / 2) / kx_ : -1;
    // Near the edges, positions outside the row repeat its first or last pixel, so the weights
    // still add up to the tent's total.
    auto clamped = [&](int o, unsigned char* to) {
        uint32_t sum[Channels] = {};
        const int first = across_.first(o);
        for (size_t t = 0; t < taps; ++t) {
            const unsigned char* p =
                in + size_t(std::clamp(first + offsets[t], 0, width_ - 1)) * Channels;
            for (int c = 0; c < Channels; ++c) {
                sum[c] += weights[t] * p[c];
            }
        }
        for (int c = 0; c < Channels; ++c) {
            to[c] = across_.byte(sum[c]);
        }
    };
    int o = 0;
    for (; o < firstInside; ++o) {
        clamped(o, out + size_t(o) * Channels);
    }
    for (; o <= lastInside && o < w; ++o) {
        const unsigned char* at = in + size_t(across_.first(o)) * Channels;
        uint32_t sum[Channels] = {};
        for (size_t t = 0; t < taps; ++t) {
            const unsigned char* p = at + size_t(offsets[t]) * Channels;
            for (int c = 0; c < Channels; ++c) {
                sum[c] += weights[t] * p[c];
            }
        }
        unsigned char* to = out + size_t(o) * Channels;
        for (int c = 0; c < Channels; ++c) {
            to[c] = across_.byte(sum[c]);
        }
    }
    for (; o < w; ++o) {
        clamped(o, out + size_t(o) * Channels);
    }
}

template <int Channels>
void ImageReducer::reduceRowOf(const unsigned char* in, unsigned char* out) const
{
    // Factors 2, 3 and 4 give 4, 5 and 8 taps; larger factors take the run-time loop.
    switch (across_.weights.size()) {
    case 3:
        reduceRow<Channels, 3>(in, out);
        break;
    case 4:
        reduceRow<Channels, 4>(in, out);
        break;
    case 5:
        reduceRow<Channels, 5>(in, out);
        break;
    case 8:
        reduceRow<Channels, 8>(in, out);
        break;
    default:
        reduceRow<Channels, 0>(in, out);
        break;
    }
}

// Reads width_ * channels_ bytes from row. Rows past height_ are ignored.
void ImageReducer::addRow(const unsigned char* row)
{
    if (rowsTaken_ >= height_ || rows_.empty()) {
        return;
    }
    unsigned char* out = rows_.data() + size_t(rowsTaken_) * size_t(outWidth()) * size_t(channels_);
    ++rowsTaken_;
    if (kx_ == 1) {
        // A tent of one sample is the sample itself.
        std::memcpy(out, row, size_t(width_) * size_t(channels_));
        return;
    }
    switch (channels_) {
    case 1:
        reduceRowOf<1>(row, out);
        break;
    case 2:
        reduceRowOf<2>(row, out);
        break;
    case 3:
        reduceRowOf<3>(row, out);
        break;
    default:
        reduceRowOf<4>(row, out);
        break;
    }
}

// Writes outHeight() tightly packed lines. Rows above the top or below the bottom repeat the edge
// row.
void ImageReducer::finish(unsigned char* out) const
{
    if (rows_.empty()) {
        return;
    }
    const size_t rowBytes = size_t(outWidth()) * size_t(channels_);
    const size_t taps = down_.weights.size();
    std::vector<uint32_t> sums(rowBytes);
    for (int o = 0; o < outHeight(); ++o) {
        std::fill(sums.begin(), sums.end(), 0);
        const int first = down_.first(o);
        for (size_t t = 0; t < taps; ++t) {
            const unsigned weight = down_.weights[t];
            const unsigned char* row =
                rows_.data() +
                size_t(std::clamp(first + down_.offsets[t], 0, height_ - 1)) * rowBytes;
            for (size_t i = 0; i < rowBytes; ++i) {
                sums[i] += weight * row[i];
            }
        }
        unsigned char* line = out + size_t(o) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            line[i] = down_.byte(sums[i]);
        }
    }
}

namespace {

// Weights of the resampler's tents: 14 bits, summing to one.
constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// The span is the length, in output pixels, that all n samples cover. It may exceed outputs, which
// cuts off the far end, but not n, so there is at least one sample per output pixel. NaN and
// infinity are refused.
bool spanUsable(int n, double span, int outputs)
{
    return n > 0 && outputs > 0 && std::isfinite(span) && span >= outputs && span <= n;
}

} // namespace

// Ten samples over a span of 4 give f = 2.5 and stride 7. Output 0 is centred at 1.25 and starts
// at sample -1, with raw weights 0.75, 1.75, 2.25, 1.25, 0.25 and two zeros.
ImageResampler::Taps::Taps(int n, double span, int outputs)
{
    if (!spanUsable(n, span, outputs)) {
        return;
    }
    // Samples per output, and so the tent's half-width in samples.
    const double f = n / span;
    stride = int(std::ceil(2 * f)) + 2;
    samples.assign(size_t(outputs) * size_t(stride), 0);
    weights.assign(size_t(outputs) * size_t(stride), 0);
    std::vector<double> raw(static_cast<size_t>(stride));
    for (int o = 0; o < outputs; ++o) {
        const double centre = (o + 0.5) * f;
        // The first sample whose centre lies strictly inside the tent's left end.
        const int first = int(std::floor(centre - f - 0.5)) + 1;
        double total = 0;
        for (int t = 0; t < stride; ++t) {
            const double weight = f - std::fabs(first + t + 0.5 - centre);
            raw[size_t(t)] = weight > 0 ? weight : 0;
            total += raw[size_t(t)];
        }
        int* at = samples.data() + size_t(o) * size_t(stride);
        uint32_t* w = weights.data() + size_t(o) * size_t(stride);
        // Each weight is the step of the rounded running sum, so that they sum to one exactly.
        double running = 0;
        uint32_t before = 0;
        for (int t = 0; t < stride; ++t) {
            at[t] = std::clamp(first + t, 0, n - 1);
            running += raw[size_t(t)];
            // For raw weights 0.75 and 1.75 of a total 6.25, the running sums round to 1966 and
            // 6554, so the weights are 1966 and 4588. The last sum equals total, so it lands on
            // kWeightOne.
            const uint32_t upTo = uint32_t(std::lround(running / total * kWeightOne));
            w[t] = upTo - std::min(upTo, before);
            before = std::max(before, upTo);
        }
    }
}

ImageResampler::ImageResampler(int width, int height, double spanX, double spanY, int outWidth,
                               int outHeight, int channels)
    : width_(width), height_(height), channels_(std::clamp(channels, 1, 4)),
      across_(width, spanX, outWidth), down_(height, spanY, outHeight)
{
    // If either axis is refused, rows_ stays empty and finish leaves the caller's buffer
    // untouched.
    if (across_.stride == 0 || down_.stride == 0) {
        return;
    }
    outWidth_ = outWidth;
    outHeight_ = outHeight;
    rows_.assign(size_t(height_) * size_t(outWidth_) * size_t(channels_), 0);
}

template <int Channels>
void ImageResampler::resampleRow(const unsigned char* in, unsigned char* out) const
{
    const int stride = across_.stride;
    const int* at = across_.samples.data();
    const uint32_t* w = across_.weights.data();
    for (int o = 0; o < outWidth_; ++o, at += stride, w += stride, out += Channels) {
        uint32_t sum[Channels] = {};
        for (int t = 0; t < stride; ++t) {
            const unsigned char* p = in + size_t(at[t]) * Channels;
            for (int c = 0; c < Channels; ++c) {
                sum[c] += w[t] * p[c];
            }
        }
        for (int c = 0; c < Channels; ++c) {
            // No clamp is needed: the weights sum to kWeightOne, so all samples at 255 give
            // exactly 255, and the sum fits easily in 32 bits.
            out[c] = static_cast<unsigned char>((sum[c] + kWeightOne / 2) >> kWeightBits);
        }
    }
}

void ImageResampler::addRow(const unsigned char* row)
{
    if (rowsTaken_ >= height_ || rows_.empty()) {
        return;
    }
    unsigned char* out = rows_.data() + size_t(rowsTaken_) * size_t(outWidth_) * size_t(channels_);
    ++rowsTaken_;
    switch (channels_) {
    case 1:
        resampleRow<1>(row, out);
        break;
    case 2:
        resampleRow<2>(row, out);
        break;
    case 3:
        resampleRow<3>(row, out);
        break;
    default:
        resampleRow<4>(row, out);
        break;
    }
}

void ImageResampler::finish(unsigned char* out) const
{
    if (rows_.empty()) {
        return;
    }
    const size_t rowBytes = size_t(outWidth_) * size_t(channels_);
    const int stride = down_.stride;
    std::vector<uint32_t> sums(rowBytes);
    for (int o = 0; o < outHeight_; ++o) {
        std::fill(sums.begin(), sums.end(), 0);
        const int* at = down_.samples.data() + size_t(o) * size_t(stride);
        const uint32_t* w = down_.weights.data() + size_t(o) * size_t(stride);
        for (int t = 0; t < stride; ++t) {
            // The stride has room to spare, so padding taps of zero weight are common; skipping
            // them saves a pass over a whole row.
            if (w[t] == 0) {
                continue;
            }
            const unsigned char* row = rows_.data() + size_t(at[t]) * rowBytes;
            for (size_t i = 0; i < rowBytes; ++i) {
                sums[i] += w[t] * row[i];
            }
        }
        unsigned char* line = out + size_t(o) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            line[i] = static_cast<unsigned char>((sums[i] + kWeightOne / 2) >> kWeightBits);
        }
    }
}
