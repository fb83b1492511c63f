// Evaluation of sampled, exponential and stitching functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "pdf/scan/functions/Function.h"
#include "pdf/scan/functions/StitchingFunction.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

using namespace scantest;

namespace {

std::unique_ptr<Function> streamFunction(const std::string& dict, const std::string& data)
{
    ScopedObject obj;
    makeStream(dict, data, obj.get());
    return std::unique_ptr<Function>(Function::parse(obj.get()));
}

std::unique_ptr<Function> dictFunction(const std::string& dict)
{
    ScopedObject obj;
    parseObj(dict, obj.get());
    return std::unique_ptr<Function>(Function::parse(obj.get()));
}

double eval1(Function* f, double x, int output = 0)
{
    double in[32] = {x}, out[32] = {};
    f->transform(in, out);
    return out[output];
}

// Samples 0, 128, 255 over the domain 0 to 1.
const std::string kRamp = "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] "
                          "/BitsPerSample 8 >>";
const std::string kRampData("\x00\x80\xff", 3);

} // namespace

TEST(SampledFunction, InterpolatesBetweenSamples)
{
    auto f = streamFunction(kRamp, kRampData);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), 0);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0), 0);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.25), 64.0 / 255);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.75), (128.0 / 255 + 1) / 2);
}

TEST(SampledFunction, DomainMaximumUsesTheLastCellsUpperCorner)
{
    auto f = streamFunction(kRamp, kRampData);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 1);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 7), 1); // clipped to the last sample
}

TEST(SampledFunction, NotANumberIsEncodedAsZero)
{
    auto f = streamFunction(kRamp, kRampData);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5), 128.0 / 255);
    EXPECT_DOUBLE_EQ(eval1(f.get(), std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(SampledFunction, SizeOneDimensionUsesItsSingleSample)
{
    // Two inputs, the second of size 1: samples 0 and 255 along the first input.
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 1] "
                            "/BitsPerSample 8 >>",
                            std::string("\x00\xff", 2));
    ASSERT_NE(f, nullptr);
    for (double y : {0.0, 0.3, 1.0}) {
        double in[32] = {1, y}, out[32] = {};
        f->transform(in, out);
        EXPECT_DOUBLE_EQ(out[0], 1) << y;
        in[0] = 0.5;
        f->transform(in, out);
        EXPECT_DOUBLE_EQ(out[0], 0.5) << y;
    }
}

TEST(SampledFunction, EqualInputsGiveIdenticalOutputsAlsoInACopy)
{
    auto f = streamFunction(kRamp, kRampData);
    ASSERT_NE(f, nullptr);
    double first = eval1(f.get(), 0.3);
    EXPECT_EQ(eval1(f.get(), 0.3), first);
    std::unique_ptr<Function> copy(f->copy());
    EXPECT_EQ(eval1(copy.get(), 0.3), first);
    EXPECT_EQ(eval1(copy.get(), 0.0), 0); // the primed cache of the domain minimum
    f.reset();
    EXPECT_DOUBLE_EQ(eval1(copy.get(), 1), 1); // the copy owns its own table
}

TEST(SampledFunction, WrongDecodeLengthUsesRangeAndWrongEncodeLengthUsesSize)
{
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1] /Range [0 2] /Size [3] "
                            "/BitsPerSample 8 /Decode [0 1 0 1] /Encode [0] >>",
                            kRampData);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 2);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5), 2 * 128.0 / 255);
}

TEST(SampledFunction, OutputsAreClippedToTheRange)
{
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1] /Range [0.2 0.6] /Size [3] "
                            "/BitsPerSample 8 /Decode [0 1] >>",
                            kRampData);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0), 0.2);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 0.6);
}

struct DepthCase {
    const char* name;
    int bits;
    std::string data;
    double last; // the value of the second sample
};

void PrintTo(const DepthCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampledDepth : public ::testing::TestWithParam<DepthCase> { };

TEST_P(SampledDepth, ReadsSamplesMostSignificantFirst)
{
    const DepthCase& c = GetParam();
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] "
                            "/BitsPerSample " +
                                std::to_string(c.bits) + " >>",
                            c.data);
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, SampledDepth,
    ::testing::Values(DepthCase{"Bits1", 1, "\x40", 1}, DepthCase{"Bits2", 2, "\x30", 1},
                      DepthCase{"Bits4", 4, "\x05", 5.0 / 15},
                      DepthCase{"Bits12", 12, std::string("\x00\x08\x00", 3), 2048.0 / 4095},
                      DepthCase{"Bits16", 16, std::string("\x00\x00\x80\x00", 4), 32768.0 / 65535},
                      DepthCase{"Bits24", 24, std::string("\x00\x00\x00\xff\xff\xff", 6), 1},
                      DepthCase{"Bits32", 32, std::string("\x00\x00\x00\x00\x80\x00\x00\x00", 8),
                                2147483648.0 / 4294967295.0}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(SampledFunction, SamplesPastTheEndOfTheDataAreZero)
{
    // Only the first of four samples is present.
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] "
                            "/BitsPerSample 8 >>",
                            "\xff");
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0), 1);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 0);
}

TEST(SampledFunction, HugeGridOverShortDataCostsOnlyTheData)
{
    // 2,147,352,577 grid points: accepted (it fits an int), but only the 2 samples present are
    // held; every other grid point reads as 0.
    auto f = streamFunction("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] "
                            "/Size [65535 32767] /BitsPerSample 8 >>",
                            "\xff\xff");
    ASSERT_NE(f, nullptr);
    double in[32] = {0, 0}, out[32] = {};
    f->transform(in, out);
    EXPECT_DOUBLE_EQ(out[0], 1);
    in[0] = 1;
    in[1] = 1;
    f->transform(in, out);
    EXPECT_DOUBLE_EQ(out[0], 0);
}

TEST(ExponentialFunction, DefaultsGoFromZeroToOne)
{
    auto f = dictFunction("<< /FunctionType 2 /Domain [0 1] /N 2 >>");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), 2);
    EXPECT_EQ(f->getOutputSize(), 1);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0), 0);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5), 0.25);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 1);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 3), 1); // the input is clipped to the domain
}

TEST(ExponentialFunction, InterpolatesEveryOutputAndClipsToRange)
{
    auto f = dictFunction("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0.5] /C1 [0 1 2] /N 1 "
                          "/Range [0 1 0 1 0 1] >>");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getOutputSize(), 3);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.25, 0), 0.75);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.25, 1), 0.25);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5, 2), 1); // 1.25 clipped
}

namespace {

const std::string kLow = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const std::string kHigh = "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [11] /N 1 >>";

} // namespace

TEST(StitchingFunction, BoundGoesToTheSecondPieceAndMaximumToTheLast)
{
    auto f = dictFunction("<< /FunctionType 3 /Domain [0 1] /Functions [" + kLow + kHigh +
                          "] /Bounds [0.5] /Encode [0 1 0 1] >>");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), 3);
    // No Range: 0 outputs reported, though the pieces write theirs.
    EXPECT_EQ(f->getOutputSize(), 0);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.25), 0.5);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5), 10);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.75), 10.5);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 1), 11);
    EXPECT_DOUBLE_EQ(eval1(f.get(), -4), 0);
}

TEST(StitchingFunction, EqualBoundsGiveThePieceAConstantInput)
{
    auto f = dictFunction("<< /FunctionType 3 /Domain [0 1] /Functions [" + kLow + kLow + kHigh +
                          "] /Bounds [0.5 0.5] /Encode [0 1 0.3 0.9 0 1] >>");
    ASSERT_NE(f, nullptr);
    auto* s = static_cast<StitchingFunction*>(f.get());
    EXPECT_EQ(s->getScale()[1], 0);
    EXPECT_DOUBLE_EQ(s->getScale()[0], 2);
    EXPECT_DOUBLE_EQ(eval1(f.get(), 0.5), 10);
    std::unique_ptr<Function> copy(f->copy());
    f.reset();
    EXPECT_DOUBLE_EQ(eval1(copy.get(), 0.25), 0.5);
}
