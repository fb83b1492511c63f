// Conversions of every family to gray, RGB and CMYK in 16.16 fixed point.
#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/color/ColorTestSupport.h"

using namespace scantest;

namespace {

struct ConvertCase {
    const char* name;
    const char* space;
    double comps[4];
    GfxGray gray;
    GfxRGB rgb;
    GfxCMYK cmyk;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorConversion : public ::testing::TestWithParam<ConvertCase> { };

const char* const kLab = "[/Lab << /WhitePoint [0.9505 1 1.089] >>]";
const char* const kPalette = "[/Indexed /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]";
const char* const kRedTint = "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] "
                             "/C0 [0] /C1 [1] /N 1 >>]";

} // namespace

TEST_P(ColorConversion, GivesGrayRGBAndCMYK)
{
    const ConvertCase& c = GetParam();
    ErrorCapture errors;
    auto cs = colorSpace(c.space);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(errors.count(), 0u);
    GfxColor col = color(c.comps[0], c.comps[1], c.comps[2], c.comps[3]);
    GfxGray gray;
    GfxRGB rgb;
    GfxCMYK cmyk;
    cs->getGray(&col, &gray);
    cs->getRGB(&col, &rgb);
    cs->getCMYK(&col, &cmyk);
    EXPECT_EQ(gray, c.gray);
    EXPECT_EQ(rgb.r, c.rgb.r);
    EXPECT_EQ(rgb.g, c.rgb.g);
    EXPECT_EQ(rgb.b, c.rgb.b);
    EXPECT_EQ(cmyk.c, c.cmyk.c);
    EXPECT_EQ(cmyk.m, c.cmyk.m);
    EXPECT_EQ(cmyk.y, c.cmyk.y);
    EXPECT_EQ(cmyk.k, c.cmyk.k);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ColorConversion,
    ::testing::Values(
        ConvertCase{"GrayQuarter", "/G", {0.25}, 16384, {16384, 16384, 16384}, {0, 0, 0, 49152}},
        ConvertCase{"GrayAboveOne",
                    "/DeviceGray",
                    {1.5},
                    65536,
                    {65536, 65536, 65536},
                    {0, 0, 0, 0}},
        ConvertCase{"CalGrayLikeDevice",
                    "[/CalGray << /Gamma 2.2 >>]",
                    {0.25},
                    16384,
                    {16384, 16384, 16384},
                    {0, 0, 0, 49152}},
        ConvertCase{"RGBRed", "/DeviceRGB", {1, 0, 0}, 19661, {65536, 0, 0}, {0, 65536, 65536, 0}},
        ConvertCase{"RGBWhite",
                    "/DeviceRGB",
                    {1, 1, 1},
                    65536,
                    {65536, 65536, 65536},
                    {0, 0, 0, 0}},
        ConvertCase{"RGBBlackInk",
                    "/DeviceRGB",
                    {0.25, 0.5, 0.75},
                    29655,
                    {16384, 32768, 49152},
                    {32768, 16384, 0, 16384}},
        ConvertCase{"CalRGBRed",
                    "[/CalRGB << >>]",
                    {1, 0, 0},
                    19595,
                    {65536, 0, 0},
                    {0, 65536, 65536, 0}},
        ConvertCase{"CMYKBlack",
                    "/DeviceCMYK",
                    {0, 0, 0, 1},
                    0,
                    {8998, 7969, 8224},
                    {0, 0, 0, 65536}},
        ConvertCase{"CMYKPaper",
                    "/DeviceCMYK",
                    {0, 0, 0, 0},
                    65536,
                    {65536, 65536, 65536},
                    {0, 0, 0, 0}},
        ConvertCase{"CMYKCyan",
                    "/DeviceCMYK",
                    {1, 0, 0, 0},
                    45875,
                    {0, 44459, 61426},
                    {65536, 0, 0, 0}},
        ConvertCase{"LabWhite", kLab, {100, 0, 0}, 65536, {65536, 65536, 65536}, {0, 0, 0, 0}},
        ConvertCase{"LabBlack", kLab, {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0, 65536}},
        ConvertCase{"IndexRoundsUp", kPalette, {2.6}, 7209, {0, 0, 65536}, {65536, 65536, 0, 0}},
        ConvertCase{"IndexAboveHigh", kPalette, {9}, 7209, {0, 0, 65536}, {65536, 65536, 0, 0}},
        ConvertCase{"IndexBelowZero", kPalette, {-1}, 0, {0, 0, 0}, {0, 0, 0, 65536}},
        ConvertCase{"SeparationFewerOutputs",
                    kRedTint,
                    {0.5},
                    9830,
                    {32768, 0, 0},
                    {0, 32768, 32768, 32768}},
        ConvertCase{"DeviceNThroughIdentity",
                    "[/DeviceN [/A /B] /DeviceRGB /Identity]",
                    {0.25, 0.75},
                    33915,
                    {16384, 49152, 0},
                    {32768, 0, 49152, 16384}},
        ConvertCase{"PatternIsBlack", "/Pattern", {0.7, 0.2, 0.1}, 0, {0, 0, 0}, {0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ColorConversion, DefaultColorsOfTheFamilies)
{
    GfxColor c = color(0.5, 0.5, 0.5, 0.5);
    colorSpace("/DeviceCMYK")->getDefaultColor(&c);
    EXPECT_EQ(c.c[0], 0);
    EXPECT_EQ(c.c[3], 65536);
    colorSpace("[/Lab << /Range [10 20 -30 -5] >>]")->getDefaultColor(&c);
    EXPECT_EQ(c.c[0], 0);
    EXPECT_EQ(c.c[1], 10 * 65536);
    EXPECT_EQ(c.c[2], -5 * 65536);
    colorSpace("[/DeviceN [/A /B /C] /DeviceRGB /Identity]")->getDefaultColor(&c);
    EXPECT_EQ(c.c[2], 65536);
    c.c[0] = 1234;
    colorSpace("/Pattern")->getDefaultColor(&c);
    EXPECT_EQ(c.c[0], 1234);
}

TEST(ColorConversion, DefaultRangesForImages)
{
    double low[32], range[32];
    colorSpace("[/Lab << >>]")->getDefaultRanges(low, range, 255);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(range[0], 100);
    EXPECT_EQ(low[1], -100);
    EXPECT_EQ(range[2], 200);
    colorSpace("[/Indexed /DeviceGray 3 <00112233>]")->getDefaultRanges(low, range, 15);
    EXPECT_EQ(low[0], 0);
    EXPECT_EQ(range[0], 15);
}

TEST(ColorConversion, CopiesAreIndependent)
{
    auto cs = colorSpace(kPalette);
    std::unique_ptr<GfxColorSpace> copy(cs->copy());
    cs.reset();
    GfxColor c = color(1);
    GfxRGB rgb;
    copy->getRGB(&c, &rgb);
    EXPECT_EQ(rgb.r, 65536);
    EXPECT_EQ(rgb.g, 0);
    auto sep = colorSpace(kRedTint);
    std::unique_ptr<GfxColorSpace> sepCopy(sep->copy());
    sep.reset();
    c = color(0.25);
    sepCopy->getRGB(&c, &rgb);
    EXPECT_EQ(rgb.r, 16384);
}
