#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/render/ImageReduction.h"

namespace {

struct Size {
    int width;
    int height;
    int channels;
};

// Feeds every row of `image` (width x height x channels bytes) and returns the result.
template <class Shrinker>
std::vector<unsigned char> run(Shrinker& shrinker, const std::vector<unsigned char>& image,
                               int width, int rows, int channels, size_t outBytes)
{
    const size_t rowBytes = size_t(width) * size_t(channels);
    for (int y = 0; y < rows; ++y) {
        shrinker.addRow(image.data() + size_t(y) * rowBytes);
    }
    std::vector<unsigned char> out(outBytes, 0xAB);
    shrinker.finish(out.data());
    return out;
}

struct ReduceCase {
    std::string name;
    int width;
    int height;
    int kx;
    int ky;
    int channels;
};

class ReducerTable : public ::testing::TestWithParam<ReduceCase> { };

// A flat image stays flat whatever the factors, the channels and the edges the tent clamps
// at (sides that are not multiples of the factors included): every weight is counted once.
TEST_P(ReducerTable, FlatImageStaysFlat)
{
    const ReduceCase& c = GetParam();
    std::vector<unsigned char> image(size_t(c.width) * size_t(c.height) * size_t(c.channels));
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<unsigned char>(37 + 50 * (i % size_t(c.channels)));
    }
    ImageReducer reducer(c.width, c.height, c.kx, c.ky, c.channels);
    ASSERT_EQ(reducer.outWidth(), c.width / c.kx);
    ASSERT_EQ(reducer.outHeight(), c.height / c.ky);
    const std::vector<unsigned char> out =
        run(reducer, image, c.width, c.height, c.channels,
            size_t(reducer.outWidth()) * size_t(reducer.outHeight()) * size_t(c.channels));
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 37 + 50 * (i % size_t(c.channels))) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ReducerTable,
    ::testing::Values(ReduceCase{"grey_by_2", 16, 12, 2, 2, 1},
                      ReduceCase{"grey_by_3_uneven", 17, 13, 3, 3, 1},
                      ReduceCase{"rgb_by_4_and_1", 21, 9, 4, 1, 3},
                      ReduceCase{"rgba_by_5", 26, 26, 5, 5, 4},
                      ReduceCase{"rgba_by_1_and_3", 7, 20, 1, 3, 4},
                      // A tent wider than any table: the sums round by arithmetic.
                      ReduceCase{"grey_by_40", 90, 85, 40, 40, 1}),
    [](const auto& info) { return info.param.name; });

// An edge between two samples of one output: the tent of a factor of 2 weighs the four
// samples around an output 1, 3, 3, 1, so the outputs beside the edge take 1/8 and 7/8 of it.
TEST(ImageReducer, EdgeSoftensOverOneOutput)
{
    const std::vector<unsigned char> row = {0, 0, 0, 0, 255, 255, 255, 255};
    ImageReducer reducer(8, 1, 2, 1, 1);
    const std::vector<unsigned char> out = run(reducer, row, 8, 1, 1, 4);
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 32, 223, 255}));
}

// Rows the data does not hold count as zeros: a half-delivered image of 255 reduces to 255
// above and 0 below, with the row between blended.
TEST(ImageReducer, MissingRowsAreZeros)
{
    const std::vector<unsigned char> image(4 * 8, 255);
    ImageReducer reducer(4, 8, 2, 2, 1);
    const std::vector<unsigned char> out = run(reducer, image, 4, 4, 1, 2 * 4);
    EXPECT_EQ(reducer.rowsTaken(), 4);
    EXPECT_EQ(out, (std::vector<unsigned char>{255, 255, 223, 223, 32, 32, 0, 0}));
}

TEST(ImageReducer, EmptyImageWritesNothing)
{
    ImageReducer reducer(0, 5, 2, 2, 1);
    unsigned char out = 7;
    reducer.addRow(&out);
    reducer.finish(&out);
    EXPECT_EQ(reducer.rowsTaken(), 0);
    EXPECT_EQ(out, 7);
}

// Every output's weights sum to one, whatever the factor, and none is negative.
TEST(ImageResampler, TapsSumToOne)
{
    for (const auto& [n, span, outputs] :
         {std::tuple{300, 200.0, 200}, std::tuple{2550, 816.0, 816}, std::tuple{10, 3.3, 3},
          std::tuple{5000, 2.0, 2}, std::tuple{7, 7.0, 7}}) {
        const ImageResampler::Taps taps(n, span, outputs);
        ASSERT_GT(taps.stride, 0);
        for (int o = 0; o < outputs; ++o) {
            uint64_t sum = 0;
            for (int t = 0; t < taps.stride; ++t) {
                const size_t i = size_t(o) * size_t(taps.stride) + size_t(t);
                sum += taps.weights[i];
                ASSERT_GE(taps.samples[i], 0);
                ASSERT_LT(taps.samples[i], n);
            }
            ASSERT_EQ(sum, 1u << 14) << n << " over " << span << ", output " << o;
        }
    }
}

TEST(ImageResampler, SpanOutsideItsBoundsResamplesNothing)
{
    // More outputs than the span, a span past the samples, no samples.
    for (const auto& [n, span, outputs] :
         {std::tuple{10, 4.5, 5}, std::tuple{10, 11.0, 10}, std::tuple{0, 1.0, 1}}) {
        ImageResampler resampler(n, 4, span, 2.0, outputs, 2, 1);
        EXPECT_EQ(resampler.outWidth(), 0);
    }
}

// A factor of 1.5 across: an edge on a sample boundary blends over the output it falls in,
// a flat image stays flat, and a span equal to the samples gives them back.
TEST(ImageResampler, ResamplesByFactorsThatAreNotWhole)
{
    const std::vector<unsigned char> row = {0, 0, 0, 255, 255, 255};
    ImageResampler across(6, 1, 4.0, 1.0, 4, 1, 1);
    const std::vector<unsigned char> edge = run(across, row, 6, 1, 1, 4);
    EXPECT_EQ(edge[0], 0);
    EXPECT_GT(edge[1], 0);
    EXPECT_LT(edge[1], 128);
    EXPECT_GT(edge[2], 128);
    EXPECT_LT(edge[2], 255);
    EXPECT_EQ(edge[3], 255);
    EXPECT_EQ(int(edge[1]) + int(edge[2]), 255);

    const std::vector<unsigned char> flat(30 * 20 * 3, 90);
    ImageResampler shrink(30, 20, 19.0, 7.5, 19, 7, 3);
    for (unsigned char v : run(shrink, flat, 30, 20, 3, 19 * 7 * 3)) {
        ASSERT_EQ(v, 90);
    }

    std::vector<unsigned char> ramp(9 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<unsigned char>(7 * i);
    }
    ImageResampler same(9, 4, 9.0, 4.0, 9, 4, 1);
    EXPECT_EQ(run(same, ramp, 9, 4, 1, ramp.size()), ramp);
}

// Only the outputs asked for are made: a page cuts an image that runs past its edge.
TEST(ImageResampler, MakesTheFirstOutputsOfTheSpan)
{
    std::vector<unsigned char> ramp(12);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<unsigned char>(20 * i);
    }
    ImageResampler whole(12, 1, 8.0, 1.0, 8, 1, 1);
    ImageResampler part(12, 1, 8.0, 1.0, 5, 1, 1);
    const std::vector<unsigned char> all = run(whole, ramp, 12, 1, 1, 8);
    const std::vector<unsigned char> first = run(part, ramp, 12, 1, 1, 5);
    EXPECT_EQ(first, std::vector<unsigned char>(all.begin(), all.begin() + 5));
}

} // namespace
