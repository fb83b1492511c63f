// Parsing of colour space objects: what each family accepts and the messages of what it
// refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/scan/color/spaces/GfxDeviceNColorSpace.h"
#include "pdf/scan/color/spaces/GfxICCBasedColorSpace.h"
#include "pdf/scan/color/spaces/GfxIndexedColorSpace.h"
#include "pdf/scan/color/spaces/GfxPatternColorSpace.h"
#include "pdf/scan/color/spaces/GfxSeparationColorSpace.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/color/ColorTestSupport.h"

using namespace scantest;

namespace {

struct RefusalCase {
    const char* name;
    const char* text;
    std::vector<std::string> messages; // in order
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColorSpaceRefusal : public ::testing::TestWithParam<RefusalCase> { };

std::vector<std::string> texts(const ErrorCapture& errors)
{
    std::vector<std::string> out;
    for (const CapturedError& e : errors.all()) {
        EXPECT_EQ(e.category, errSyntaxError);
        EXPECT_EQ(e.pos, -1);
        out.push_back(e.text);
    }
    return out;
}

} // namespace

TEST_P(ColorSpaceRefusal, IsRefusedWithItsMessages)
{
    const RefusalCase& c = GetParam();
    ErrorCapture errors;
    EXPECT_EQ(colorSpace(c.text), nullptr);
    EXPECT_EQ(texts(errors), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, ColorSpaceRefusal,
    ::testing::Values(
        RefusalCase{"UnknownName", "/Foo", {"Bad color space 'Foo'"}},
        RefusalCase{"FirstElementNotName", "[1 2]", {"Bad color space"}},
        RefusalCase{"UnknownFamily", "[/Foo]", {"Bad color space"}},
        RefusalCase{"EmptyArray", "[]", {"Bad color space - expected name or array"}},
        RefusalCase{"Number", "3", {"Bad color space - expected name or array"}},
        RefusalCase{"CalGrayWithoutDict", "[/CalGray]", {"Bad CalGray color space"}},
        RefusalCase{"CalRGBWithoutDict", "[/CalRGB 1]", {"Bad CalRGB color space"}},
        RefusalCase{"LabWithoutDict", "[/Lab]", {"Bad Lab color space"}},
        RefusalCase{"ICCBasedWithoutStream", "[/ICCBased]", {"Bad ICCBased color space"}},
        RefusalCase{"ICCBasedDict",
                    "[/ICCBased << /N 3 >>]",
                    {"Bad ICCBased color space (stream)"}},
        RefusalCase{"IndexedThreeElements", "[/Indexed /DeviceRGB 1]", {"Bad Indexed color space"}},
        RefusalCase{"IndexedBadBase",
                    "[/Indexed /Foo 1 <00>]",
                    {"Bad color space 'Foo'", "Bad Indexed color space (base color space)"}},
        RefusalCase{"IndexedRealHival",
                    "[/Indexed /DeviceGray 1.5 <0000>]",
                    {"Bad Indexed color space (hival)"}},
        RefusalCase{"IndexedHival256",
                    "[/Indexed /DeviceGray 256 <00>]",
                    {"Bad Indexed color space (invalid indexHigh value)"}},
        RefusalCase{"IndexedNegativeHival",
                    "[/Indexed /DeviceGray -1 <00>]",
                    {"Bad Indexed color space (invalid indexHigh value)"}},
        RefusalCase{"IndexedNumberLookup",
                    "[/Indexed /DeviceGray 1 5]",
                    {"Bad Indexed color space (lookup table)"}},
        RefusalCase{"SeparationThreeElements",
                    "[/Separation /Spot /DeviceGray]",
                    {"Bad Separation color space"}},
        RefusalCase{"SeparationStringName",
                    "[/Separation (Spot) /DeviceGray /Identity]",
                    {"Bad Separation color space (name)"}},
        RefusalCase{
            "SeparationBadAlternate",
            "[/Separation /Spot /Foo /Identity]",
            {"Bad color space 'Foo'", "Bad Separation color space (alternate color space)"}},
        RefusalCase{"SeparationBadFunction",
                    "[/Separation /Spot /DeviceGray /Foo]",
                    {"Expected function dictionary or stream"}},
        RefusalCase{"DeviceNTwoElements", "[/DeviceN [/A]]", {"Bad DeviceN color space"}},
        RefusalCase{"DeviceNNamesNotArray",
                    "[/DeviceN /A /DeviceGray /Identity]",
                    {"Bad DeviceN color space (names)"}},
        RefusalCase{"DeviceNNumberName",
                    "[/DeviceN [/A 1] /DeviceGray /Identity]",
                    {"Bad DeviceN color space (names)"}},
        RefusalCase{"DeviceNBadAlternate",
                    "[/DeviceN [/A] /Foo /Identity]",
                    {"Bad color space 'Foo'", "Bad DeviceN color space (alternate color space)"}},
        RefusalCase{"PatternThreeElements", "[/Pattern /DeviceRGB 1]", {"Bad Pattern color space"}},
        RefusalCase{"PatternBadUnder",
                    "[/Pattern /Foo]",
                    {"Bad color space 'Foo'", "Bad Pattern color space (underlying color space)"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(ColorSpaceParse, NamesAndShortNames)
{
    EXPECT_EQ(colorSpace("/G")->getMode(), csDeviceGray);
    EXPECT_EQ(colorSpace("/DeviceGray")->getMode(), csDeviceGray);
    EXPECT_EQ(colorSpace("/RGB")->getMode(), csDeviceRGB);
    EXPECT_EQ(colorSpace("/CMYK")->getMode(), csDeviceCMYK);
    EXPECT_EQ(colorSpace("[/DeviceCMYK 1 2 3]")->getMode(), csDeviceCMYK);
    auto pattern = colorSpace("/Pattern");
    EXPECT_EQ(pattern->getMode(), csPattern);
    EXPECT_EQ(static_cast<GfxPatternColorSpace*>(pattern.get())->getUnder(), nullptr);
    EXPECT_EQ(colorSpace("[/CalGray << /Gamma 2.2 >>]")->getMode(), csCalGray);
    EXPECT_EQ(colorSpace("[/CalRGB << /Matrix [1 2] >>]")->getMode(), csCalRGB);
    EXPECT_EQ(GfxColorSpace::getNumColorSpaceModes(), 11);
    EXPECT_STREQ(GfxColorSpace::getColorSpaceModeName(csDeviceN), "DeviceN");
    EXPECT_STREQ(GfxColorSpace::getColorSpaceModeName(11), "");
}

TEST(ColorSpaceParse, IndexedShortNameWithItsPalette)
{
    ErrorCapture errors;
    auto cs = colorSpace("[/I /DeviceRGB 1 <FF0000 00FF00>]");
    ASSERT_NE(cs, nullptr);
    auto* indexed = static_cast<GfxIndexedColorSpace*>(cs.get());
    EXPECT_EQ(indexed->getIndexHigh(), 1);
    EXPECT_EQ(indexed->getBase()->getMode(), csDeviceRGB);
    EXPECT_EQ(indexed->getLookup()[4], 0xff);
    EXPECT_EQ(errors.count(), 0u);
}

TEST(ColorSpaceParse, ShortLookupStringCutsIndexHigh)
{
    ErrorCapture errors;
    auto cs = colorSpace("[/Indexed /DeviceRGB 3 <01020304050607>]");
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(static_cast<GfxIndexedColorSpace*>(cs.get())->getIndexHigh(), 1);
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.count("Bad Indexed color space (lookup table string too short)"), 1u);
}

TEST(ColorSpaceParse, LookupShorterThanOneEntryKeepsOneBlackEntry)
{
    ErrorCapture errors;
    auto cs = colorSpace("[/Indexed /DeviceRGB 3 <FFFF>]");
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(errors.count("Bad Indexed color space (lookup table string too short)"), 1u);
    EXPECT_EQ(static_cast<GfxIndexedColorSpace*>(cs.get())->getIndexHigh(), 0);
    GfxColor c = color(2);
    GfxRGB rgb;
    cs->getRGB(&c, &rgb);
    EXPECT_EQ(rgb.r, 0);
    EXPECT_EQ(rgb.g, 0);
    EXPECT_EQ(rgb.b, 0);
}

TEST(ColorSpaceParse, ShortLookupStreamStopsAtTheMissingEntry)
{
    ScopedObject arr;
    Object elem;
    arr->initArray(nullptr);
    arr->arrayAdd(elem.initName("Indexed"));
    arr->arrayAdd(elem.initName("DeviceRGB"));
    arr->arrayAdd(elem.initInt(3));
    makeStream("<< >>", std::string("\x10\x20\x30\x40\x50\x60\x70", 7), &elem);
    arr->arrayAdd(&elem);
    ErrorCapture errors;
    std::unique_ptr<GfxColorSpace> cs(GfxColorSpace::parse(arr.get()));
    ASSERT_NE(cs, nullptr);
    auto* indexed = static_cast<GfxIndexedColorSpace*>(cs.get());
    EXPECT_EQ(indexed->getIndexHigh(), 1);
    EXPECT_EQ(indexed->getLookup()[5], 0x60);
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_EQ(errors.count("Bad Indexed color space (lookup table stream too short)"), 2u);
}

TEST(ColorSpaceParse, NineNestedLevelsAreALoop)
{
    std::string text = "/DeviceGray";
    for (int i = 0; i < 8; ++i) {
        text = "[/Indexed " + text + " 0 <00>]";
    }
    ErrorCapture errors;
    EXPECT_NE(colorSpace(text), nullptr); // eight levels below the top are fine
    EXPECT_EQ(errors.count(), 0u);
    text = "[/Indexed " + text + " 0 <00>]";
    EXPECT_EQ(colorSpace(text), nullptr);
    ASSERT_EQ(errors.count(), 10u);
    EXPECT_EQ(errors.all()[0].text, "Loop detected in color space objects");
    EXPECT_EQ(errors.count("Bad Indexed color space (base color space)"), 9u);
}

TEST(ColorSpaceParse, ICCBasedWithoutAlternateFollowsN)
{
    ErrorCapture errors;
    auto rgb = iccSpace("<< /N 3 >>");
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->getNComps(), 3);
    auto* icc = static_cast<GfxICCBasedColorSpace*>(rgb.get());
    EXPECT_EQ(icc->getAlt()->getMode(), csDeviceRGB);
    EXPECT_EQ(icc->getICCProfileStreamRef().num, 0);
    GfxColor c = color(1, 0.5, 0);
    GfxRGB out;
    rgb->getRGB(&c, &out);
    EXPECT_EQ(out.r, 65536);
    EXPECT_EQ(out.g, 32768);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(errors.count(), 0u);

    EXPECT_EQ(iccSpace("<< /N 2 >>"), nullptr);
    EXPECT_EQ(errors.count("Bad ICCBased color space - invalid N"), 1u);
}

TEST(ColorSpaceParse, ICCBasedComponentCountBelowOneIsRefused)
{
    ErrorCapture errors;
    EXPECT_EQ(iccSpace("<< /N 0 /Alternate /DeviceGray >>"), nullptr);
    EXPECT_EQ(iccSpace("<< /N -3 /Alternate /DeviceGray >>"), nullptr);
    EXPECT_EQ(iccSpace("<< /N 3.0 >>"), nullptr);
    EXPECT_EQ(errors.count(), 3u);
    EXPECT_EQ(errors.count("Bad ICCBased color space (N)"), 3u);
}

TEST(ColorSpaceParse, ICCBasedCutsNToFourAndKeepsItsAlternateAndRange)
{
    ErrorCapture errors;
    auto cs = iccSpace("<< /N 7 >>");
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->getNComps(), 4);
    EXPECT_EQ(errors.count("ICCBased color space with too many (7 > 4) components"), 1u);

    auto lab = iccSpace("<< /N 3 /Alternate [/Lab << /Range [-50 50 -60 60] >>] "
                        "/Range [0 100 5 7 -9 -2] >>");
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(static_cast<GfxICCBasedColorSpace*>(lab.get())->getAlt()->getMode(), csLab);
    GfxColor def;
    lab->getDefaultColor(&def);
    EXPECT_EQ(def.c[0], 0);
    EXPECT_EQ(def.c[1], 5 * 65536);
    EXPECT_EQ(def.c[2], -2 * 65536);
    double low[32], range[32];
    lab->getDefaultRanges(low, range, 255);
    EXPECT_EQ(low[1], -50);
    EXPECT_EQ(range[2], 120);
}

TEST(ColorSpaceParse, DeviceNOverprintMasksAndNone)
{
    auto spot = colorSpace("[/DeviceN [/Cyan /PANTONE#20123] /DeviceGray /Identity]");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getOverprintMask(), 0x0fu);
    auto ck = colorSpace("[/DeviceN [/Cyan /Black] /DeviceGray /Identity]");
    ASSERT_NE(ck, nullptr);
    EXPECT_EQ(ck->getOverprintMask(), 0x09u);
    EXPECT_FALSE(ck->isNonMarking());
    auto none = colorSpace("[/DeviceN [/None /None] /DeviceGray /Identity]");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isNonMarking());
    auto empty = colorSpace("[/DeviceN [] /DeviceGray /Identity]");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isNonMarking());
    EXPECT_EQ(empty->getNComps(), 0);
    std::unique_ptr<GfxColorSpace> copy(ck->copy());
    ck.reset();
    EXPECT_EQ(copy->getOverprintMask(), 0x09u);
    EXPECT_EQ(static_cast<GfxDeviceNColorSpace*>(copy.get())->getColorantName(1)->cmp("Black"), 0);
}

TEST(ColorSpaceParse, DeviceNCutsTo32Names)
{
    std::string names;
    for (int i = 0; i < 40; ++i) {
        names += " /N" + std::to_string(i);
    }
    ErrorCapture errors;
    auto cs = colorSpace("[/DeviceN [" + names + "] /DeviceGray /Identity]");
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->getNComps(), 32);
    EXPECT_EQ(errors.count("DeviceN color space with too many (40 > 32) components"), 1u);
}

TEST(ColorSpaceParse, SeparationColorantsAndNone)
{
    auto cyan = colorSpace("[/Separation /Cyan /DeviceCMYK /Identity]");
    ASSERT_NE(cyan, nullptr);
    EXPECT_EQ(cyan->getOverprintMask(), 0x01u);
    EXPECT_EQ(colorSpace("[/Separation /Black /DeviceCMYK /Identity]")->getOverprintMask(), 0x08u);
    EXPECT_EQ(colorSpace("[/Separation /Gold /DeviceCMYK /Identity]")->getOverprintMask(), 0x0fu);
    EXPECT_TRUE(colorSpace("[/Separation /None /DeviceGray /Identity]")->isNonMarking());
    EXPECT_FALSE(cyan->isNonMarking());
    GfxColor def;
    cyan->getDefaultColor(&def);
    EXPECT_EQ(def.c[0], 65536);
    auto indexed = colorSpace("[/Indexed [/Separation /Magenta /DeviceCMYK /Identity] 0 <00>]");
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->getOverprintMask(), 0x02u);
}

TEST(ColorSpaceParse, ICCBasedAlternateWithMoreComponentsSeesZeros)
{
    // N 1 over a CMYK alternate: the three further inks are 0, whatever the colour array held.
    auto cs = iccSpace("<< /N 1 /Alternate /DeviceCMYK >>");
    ASSERT_NE(cs, nullptr);
    GfxColor c = color(0, 1, 1, 1);
    GfxRGB rgb;
    cs->getRGB(&c, &rgb);
    EXPECT_EQ(rgb.r, 65536);
    EXPECT_EQ(rgb.g, 65536);
    EXPECT_EQ(rgb.b, 65536);
}
