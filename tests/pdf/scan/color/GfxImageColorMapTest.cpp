// Image colour maps: Decode arrays, palettes, tints and sample depths, down to the bytes of a
// converted row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/streams/ImageStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/color/ColorTestSupport.h"

using namespace scantest;

namespace {

std::unique_ptr<GfxImageColorMap> imageMap(int bits, const std::string& decode,
                                           const std::string& space)
{
    ScopedObject dec;
    parseObj(decode, dec.get());
    ScopedObject csObj;
    parseObj(space, csObj.get());
    GfxColorSpace* cs = GfxColorSpace::parse(csObj.get());
    EXPECT_NE(cs, nullptr) << space;
    return std::make_unique<GfxImageColorMap>(bits, dec.get(), cs);
}

GfxGray grayOf(GfxImageColorMap* map, std::vector<unsigned char> pixel)
{
    GfxGray g;
    map->getGray(pixel.data(), &g);
    return g;
}

GfxRGB rgbOf(GfxImageColorMap* map, std::vector<unsigned char> pixel)
{
    GfxRGB rgb;
    map->getRGB(pixel.data(), &rgb);
    return rgb;
}

const char* const kPalette = "[/Indexed /DeviceRGB 3 <000000 FF0000 00FF00 0000FF>]";

} // namespace

TEST(GfxImageColorMap, InvertingDecodeOfGray)
{
    auto map = imageMap(8, "[1 0]", "/DeviceGray");
    ASSERT_TRUE(map->isOk());
    EXPECT_EQ(grayOf(map.get(), {0}), 65536);
    EXPECT_EQ(grayOf(map.get(), {255}), 0);
    unsigned char in[3] = {0, 128, 255}, out[3];
    map->getGrayByteLine(in, out, 3);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 0);
}

TEST(GfxImageColorMap, DecodeOfFourNumbersForRGBIsNotOk)
{
    ErrorCapture errors;
    auto map = imageMap(8, "[0 1 0 1]", "/DeviceRGB");
    EXPECT_FALSE(map->isOk());
    EXPECT_EQ(errors.count(), 0u);
}

TEST(GfxImageColorMap, DecodeOfEightNumbersForRGBWarnsAndUsesSix)
{
    ErrorCapture errors;
    auto map = imageMap(8, "[0 1 1 0 0 1 0 1]", "/DeviceRGB");
    ASSERT_TRUE(map->isOk());
    EXPECT_EQ(map->getNumPixelComps(), 3);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.all()[0].text, "Too many elements in Decode array");
    EXPECT_EQ(errors.all()[0].category, errSyntaxWarning);
    GfxRGB rgb = rgbOf(map.get(), {255, 255, 0});
    EXPECT_EQ(rgb.r, 65536);
    EXPECT_EQ(rgb.g, 0);
    EXPECT_EQ(rgb.b, 0);
}

TEST(GfxImageColorMap, BadDecodeAndDepthsMakeAMapThatIsNotOk)
{
    ErrorCapture errors;
    EXPECT_FALSE(imageMap(8, "[0 /x]", "/DeviceGray")->isOk());
    EXPECT_FALSE(imageMap(8, "5", "/DeviceGray")->isOk());
    EXPECT_FALSE(imageMap(0, "null", "/DeviceGray")->isOk());
    EXPECT_FALSE(imageMap(17, "null", "/DeviceGray")->isOk());
    EXPECT_FALSE(imageMap(-8, "null", "/DeviceGray")->isOk());
    // A space without components cannot colour a pixel.
    EXPECT_FALSE(imageMap(8, "null", "/Pattern")->isOk());
    EXPECT_EQ(errors.count(), 0u);
}

TEST(GfxImageColorMap, IndexedSamplesPastIndexHighUseTheLastEntry)
{
    auto map = imageMap(8, "null", kPalette);
    ASSERT_TRUE(map->isOk());
    EXPECT_EQ(rgbOf(map.get(), {1}).r, 65536);
    EXPECT_EQ(rgbOf(map.get(), {2}).g, 65536);
    for (int s : {3, 4, 200, 255}) {
        GfxRGB rgb = rgbOf(map.get(), {static_cast<unsigned char>(s)});
        EXPECT_EQ(rgb.r, 0) << s;
        EXPECT_EQ(rgb.b, 65536) << s;
    }
    unsigned char in[2] = {1, 250}, out[6];
    map->getRGBByteLine(in, out, 2);
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{255, 0, 0, 0, 0, 255}));
}

TEST(GfxImageColorMap, OneBitIndexedWithDecodeZeroThree)
{
    auto map = imageMap(1, "[0 3]", kPalette);
    ASSERT_TRUE(map->isOk());
    GfxRGB zero = rgbOf(map.get(), {0});
    GfxRGB one = rgbOf(map.get(), {1});
    EXPECT_EQ(zero.r + zero.g + zero.b, 0);
    EXPECT_EQ(one.b, 65536);
    EXPECT_EQ(one.r, 0);
}

TEST(GfxImageColorMap, SeparationGoesThroughItsTint)
{
    // Tint 1 is full ink: the gray alternate goes from white to black.
    auto map = imageMap(8, "null",
                        "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] "
                        "/C0 [1] /C1 [0] /N 1 >>]");
    ASSERT_TRUE(map->isOk());
    EXPECT_EQ(grayOf(map.get(), {0}), 65536);
    EXPECT_EQ(grayOf(map.get(), {255}), 0);
    EXPECT_EQ(grayOf(map.get(), {51}), 52428); // 1 - 0.2
    unsigned char in[2] = {0, 255}, out[8];
    map->getCMYKByteLine(in, out, 2);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 255}));
    std::unique_ptr<GfxImageColorMap> copy(map->copy());
    map.reset();
    EXPECT_EQ(grayOf(copy.get(), {255}), 0);
}

TEST(GfxImageColorMap, CMYKPixelsAndColors)
{
    auto map = imageMap(8, "null", "/DeviceCMYK");
    ASSERT_TRUE(map->isOk());
    GfxRGB rgb = rgbOf(map.get(), {0, 0, 0, 255});
    EXPECT_EQ(rgb.r, 8998);
    GfxColor c;
    unsigned char px[4] = {255, 0, 51, 0};
    map->getColor(px, &c);
    EXPECT_EQ(c.c[0], 65536);
    EXPECT_EQ(c.c[2], 13107);
}

TEST(GfxImageColorMap, SixteenBitGrayRampKeepsItsLevels)
{
    // Four 16-bit samples: 0, 0x4000, 0x8000, 0xffff. ImageStream hands over their high bytes.
    std::string data("\x00\x00\x40\x00\x80\x00\xff\xff", 8);
    ScopedObject str;
    makeStream("<< >>", data, str.get());
    ImageStream image(str->getStream(), 4, 1, 16);
    image.reset();
    unsigned char* line = image.getLine();
    ASSERT_NE(line, nullptr);
    auto map = imageMap(16, "null", "/DeviceGray");
    ASSERT_TRUE(map->isOk());
    unsigned char out[4];
    map->getGrayByteLine(line, out, 4);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 64, 128, 255}));
    GfxColor c;
    map->getColor(line + 3, &c);
    EXPECT_EQ(c.c[0], 65536);
}

TEST(GfxImageColorMap, TwelveBitDecodeSpansTheWholeRange)
{
    auto map = imageMap(12, "[1 0]", "/DeviceGray");
    ASSERT_TRUE(map->isOk());
    EXPECT_EQ(grayOf(map.get(), {0}), 65536);
    EXPECT_EQ(grayOf(map.get(), {255}), 0);
}
