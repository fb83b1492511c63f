// "sh" and pattern fills of image masks and text: one shading fill with the clip, CTM and
// colour space it is painted with, and the caller's state unchanged afterwards.
#include <gtest/gtest.h>

#include "pdf/scan/color/GfxColorSpace.h"
#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"

using xobjtest::byteOf;
using xobjtest::ctmOf;
using xobjtest::join;
using xobjtest::XObjectHarness;

namespace {

const char* kAxial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                     "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>";

std::string resources()
{
    return std::string("<< /XObject << >> /Shading << /Sh1 ") + kAxial + " >> /Boxed " + kAxial +
           " /BBox [10 20 50 60] >> >> /Pattern << /P1 << /PatternType 2 "
           "/Matrix [1 0 0 1 100 100] /Shading " +
           kAxial +
           " /Background [1 0 0] >> >> >> "
           "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
}

std::string clipOf(GfxState* s)
{
    double x0, y0, x1, y1;
    s->getClipBBox(&x0, &y0, &x1, &y1);
    return "clips " + std::to_string(s->clipPathCount) + " box " + gfxtest::num(x0) + " " +
           gfxtest::num(y0) + " " + gfxtest::num(x1) + " " + gfxtest::num(y1);
}

std::string fillOf(GfxState* s)
{
    GfxRGB rgb = {0, 0, 0};
    s->fillColorSpace->getRGB(&s->fillColor, &rgb);
    return std::string(GfxColorSpace::getColorSpaceModeName(s->fillColorSpace->getMode())) + " " +
           std::to_string(byteOf(rgb.r)) + "," + std::to_string(byteOf(rgb.g)) + "," +
           std::to_string(byteOf(rgb.b));
}

struct ShadingCase {
    const char* name;
    const char* content;
    const char* expected;
    const char* message;
};

void PrintTo(const ShadingCase& c, std::ostream* os)
{
    *os << c.name;
}

const ShadingCase kShadingCases[] = {
    {"ShadingOperator", "/Sh1 sh 0 0 m 1 1 l S",
     "shading Sh1 | clips 0 box 0 0 612 792 | "
     "path S clip 1: M 0 0 L 1 1 | clips 0 box 0 0 612 792",
     ""},
    {"ShadingWithBoxClipsTheCopyOnly", "/Boxed sh 0 0 m 1 1 l S",
     "shading Boxed | clips 1 box 10 20 50 60 | "
     "path S clip 1: M 0 0 L 1 1 | clips 0 box 0 0 612 792",
     ""},
    {"UnknownShading", "/Nope sh", "", "Unknown shading 'Nope'"},
    {"InsideAForm", "/F Do", "shading Depth1_F_ShadingFill_Sh1 | clips 1 box 0 0 100 100", ""},
    {"ImageMaskWithShadingPattern", "/Pattern cs /P1 scn 10 0 0 20 30 40 cm /M Do",
     "shading  | clips 0 box 30 40 40 60", ""},
    {"ImageMaskWithTilingPattern", "/Pattern cs /T1 scn /M Do", "", ""},
    {"PathAfterPatternMaskIsItsOwn", "/Pattern cs /P1 scn /M Do 0 0 m 5 5 l S",
     "shading  | clips 0 box 0 0 1 1 | path S clip 1: M 0 0 L 5 5 | clips 0 box 0 0 612 792", ""},
    {"SingularMatrixFillsNothing", "/Pattern cs /P1 scn 0 0 0 0 0 0 cm /M Do", "", ""},
};

class XObjectShadingTable : public ::testing::TestWithParam<ShadingCase> { };

TEST_P(XObjectShadingTable, SendsOneFillWithItsClip)
{
    const ShadingCase& c = GetParam();
    XObjectHarness h(resources());
    h.addStream({"XObject"}, "F", "<< /Subtype /Form /BBox [0 0 100 100] >>", "/Sh1 sh");
    h.addStream({"XObject"}, "M", "<< /Subtype /Image /Width 8 /Height 1 /ImageMask true >>", "x");
    h.addStream({"Pattern"}, "T1",
                "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 "
                "/YStep 1 /Resources << >> >>",
                "0 0 1 1 re f");
    h.images.detail = clipOf;
    EXPECT_EQ(join(h.runContent(c.content)), c.expected);
    EXPECT_EQ(join(h.messages()), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectShadingTable, ::testing::ValuesIn(kShadingCases),
                         [](const ::testing::TestParamInfo<ShadingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectShading, FillCarriesTheShadingSpaceAndBackground)
{
    XObjectHarness h(resources());
    h.addStream({"XObject"}, "M", "<< /Subtype /Image /Width 8 /Height 1 /ImageMask true >>", "x");
    h.images.detail = fillOf;
    EXPECT_EQ(join(h.runContent("0 1 0 rg /Sh1 sh /Pattern cs /P1 scn /M Do 0 0 m 1 1 l f")),
              "shading Sh1 | DeviceRGB 0,255,0 | shading  | DeviceRGB 255,0,0 | "
              "pattern F Pattern: M 0 0 L 1 1 | Pattern 0,0,0");
}

TEST(XObjectShading, PatternSpaceIsThatOfThePageOrFormThatBegan)
{
    XObjectHarness h(resources());
    h.addStream({"XObject"}, "M", "<< /Subtype /Image /Width 8 /Height 1 /ImageMask true >>", "x");
    h.addStream({"XObject"}, "F", "<< /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 0 0] >>",
                "3 0 0 3 0 0 cm /Pattern cs /P1 scn /M Do");
    h.images.detail = ctmOf;
    EXPECT_EQ(join(h.runContent("5 0 0 5 0 0 cm /Pattern cs /P1 scn /M Do /F Do")),
              "shading  | 1 0 0 1 100 100 | shading Depth1_F_ShadingFill_ | 10 0 0 10 1000 1000");
}

TEST(XObjectShading, PatternTextIsClippedAroundTheString)
{
    XObjectHarness h(resources());
    double box[4] = {0, 0, 0, 0};
    h.images.detail = [&](GfxState* s) {
        s->getClipBBox(&box[0], &box[1], &box[2], &box[3]);
        return std::string();
    };
    // The current point is far from the text: the clip follows the string, 2 font sizes wide
    // around its origin and end.
    std::vector<std::string> lines =
        h.runContent("500 500 m BT /F1 10 Tf 1 0 0 1 100 200 Tm /Pattern cs /P1 scn (A) Tj ET n");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "shading  | ");
    EXPECT_EQ(box[0], 80);
    EXPECT_EQ(box[1], 180);
    EXPECT_GT(box[2], 120);
    EXPECT_LT(box[2], 130);
    EXPECT_EQ(box[3], 220);
}

} // namespace
