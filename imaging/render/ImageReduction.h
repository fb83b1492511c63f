#pragma once
// Reduction of an image's samples by whole factors, for images drawn at half their size or
// less: each output is a weighted mean of the samples around its centre (a tent of 2k samples,
// weighed by how near they lie to it), across each row first, rounded to bytes, then down. An
// edge softens over one output pixel, as viewers draw it, at a fraction of the cost of
// resampling every sample on the canvas.
//
// Samples are bytes, `channels` per pixel (1 to 4), each channel reduced on its own: a grey
// image is reduced as one channel and widened once, at the reduced size.
//
// Rows arrive one at a time, in order, as a decoder delivers them; only the rows reduced across
// are held (a k-th of the image). Used by one thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReducer {
public:
    // Largest factor on each axis, which keeps the weighted sums of a tent (255 x about 2k^2)
    // within 32 bits; an image shown smaller still is reduced by this and resampled by the
    // canvas for the rest.
    static constexpr int kMaxFactor = 1024;

    // Reduces width x height pixels by kx across and ky down into width / kx x height / ky.
    // Factors are clamped to 1 .. min(side, kMaxFactor) and channels to 1 .. 4; sides below 1
    // give an empty reduction (no rows taken, nothing written).
    ImageReducer(int width, int height, int kx, int ky, int channels);

    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    int kx() const { return kx_; }
    int ky() const { return ky_; }
    int outWidth() const { return width_ / kx_; }
    int outHeight() const { return height_ / ky_; }

    // Takes the next row of the image: width x channels bytes. Rows past the last are ignored.
    void addRow(const unsigned char* row);
    // Rows taken so far.
    int rowsTaken() const { return rowsTaken_; }
    // Writes outWidth x outHeight pixels of `channels` bytes, rows packed, into out. Rows that
    // were not taken count as rows of zeros.
    void finish(unsigned char* out) const;

    // The tent of a reduction by k: weights by offset from an output's first sample, their sum,
    // and the byte each weighted sum rounds to.
    struct Tent {
        explicit Tent(int k);
        // The first sample of output o's tent (may lie before the first sample; samples are
        // clamped to the ends).
        int first(int o) const { return o * k - k / 2; }
        // The weighted mean of a sum of weighted bytes, rounded to a byte as 8.8 fixed point is.
        unsigned char byte(uint64_t sum) const
        {
            return sum < bytes.size() ? bytes[size_t(sum)] : slowByte(sum);
        }
        unsigned char slowByte(uint64_t sum) const;

        int k;
        std::vector<int> offsets;
        std::vector<unsigned> weights;
        unsigned total = 0;
        double inverse = 0;
        // byte() for every sum a tent of bytes can make, when the table is small.
        std::vector<unsigned char> bytes;
    };

private:
    // One row across; Taps is the tent's number of weights, or 0 for any.
    template <int Channels, int Taps>
    void reduceRow(const unsigned char* in, unsigned char* out) const;
    template <int Channels> void reduceRowOf(const unsigned char* in, unsigned char* out) const;

    int width_;
    int height_;
    int kx_;
    int ky_;
    int channels_;
    Tent across_;
    Tent down_;
    int rowsTaken_ = 0;
    // Every row reduced across: height x outWidth x channels bytes.
    std::vector<unsigned char> rows_;
};

// Resampling of an image's samples by a factor that is not whole, for an image drawn upright
// over whole device pixels at less than its size: the same tent as ImageReducer's, as wide as
// one output pixel on each side of its centre, over samples wherever their centres fall, with
// weights of 14 bits summing to one. Across each row first, rounded to bytes, then down; rows
// arrive in order and only the rows resampled across are held.
class ImageResampler {
public:
    // Resamples width x height pixels of `channels` bytes (1 to 4) spanning spanX x spanY
    // output pixels (each at least the outputs asked for, at most the samples) into outWidth x
    // outHeight: the first outputs of the span, those the page shows. Sizes below 1, or spans
    // out of those bounds, give an empty resampling (no rows taken, nothing written).
    ImageResampler(int width, int height, double spanX, double spanY, int outWidth, int outHeight,
                   int channels);

    int channels() const { return channels_; }
    int outWidth() const { return outWidth_; }
    int outHeight() const { return outHeight_; }
    void addRow(const unsigned char* row);
    int rowsTaken() const { return rowsTaken_; }
    // Writes outWidth x outHeight pixels of `channels` bytes, rows packed. Rows that were not
    // taken count as rows of zeros.
    void finish(unsigned char* out) const;

    // For each of `outputs` outputs of a span of n samples over `span` outputs: the samples it
    // weighs (clamped to the ends) and their weights, `stride` of each per output (unused
    // ones weigh 0).
    struct Taps {
        Taps(int n, double span, int outputs);
        int stride = 0;
        std::vector<int> samples;
        std::vector<uint32_t> weights;
    };

private:
    template <int Channels> void resampleRow(const unsigned char* in, unsigned char* out) const;

    int width_;
    int height_;
    int outWidth_ = 0;
    int outHeight_ = 0;
    int channels_;
    Taps across_;
    Taps down_;
    int rowsTaken_ = 0;
    std::vector<unsigned char> rows_;
};
