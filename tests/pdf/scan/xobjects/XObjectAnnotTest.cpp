// Annotation appearances drawn by the interpreter: the appearance fitted into the rectangle
// under the annotation's name, and the border of link annotations.
#include <gtest/gtest.h>

#include <cstring>

#include "pdf/document/AnnotBorderStyle.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"

using xobjtest::ctmOf;
using xobjtest::join;
using xobjtest::XObjectHarness;

namespace {

const char* kImage = "<< /Subtype /Image /Width 1 /Height 1 /BPC 8 /CS /DeviceGray >>";

AnnotBorderStyle* border(AnnotBorderType type, double width, std::vector<double> dash = {})
{
    double* d = nullptr;
    if (!dash.empty()) {
        d = static_cast<double*>(gmallocn(static_cast<int>(dash.size()), sizeof(double)));
        std::memcpy(d, dash.data(), dash.size() * sizeof(double));
    }
    return new AnnotBorderStyle(type, width, d, static_cast<int>(dash.size()), 0, 0, 1);
}

std::string strokeOf(GfxState* s)
{
    std::string line = "w " + gfxtest::num(s->lineWidth) + " dash";
    for (int i = 0; i < s->lineDashLength; ++i) {
        line += " " + gfxtest::num(s->lineDash[i]);
    }
    GfxRGB rgb;
    s->strokeColorSpace->getRGB(&s->strokeColor, &rgb);
    return line + " rgb " + std::to_string(xobjtest::byteOf(rgb.r)) + "," +
           std::to_string(xobjtest::byteOf(rgb.g)) + "," + std::to_string(xobjtest::byteOf(rgb.b));
}

TEST(XObjectAnnot, AppearanceIsFittedIntoTheRectangleUnderItsName)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.images.detail = [](GfxState* s) {
        return ctmOf(s) + " depth " + std::to_string(s->formDepth) + " form " + s->formName;
    };
    h.gfx()->setConsumer(&h.images);
    scantest::ScopedObject ap;
    scantest::makeStream("<< /BBox [0 0 10 20] /Matrix [1 0 0 1 5 5] >>", "/Im1 Do", ap.get());
    char name[] = "Annot3";
    h.gfx()->drawAnnot(ap.get(), nullptr, 100, 100, 200, 150, name);
    EXPECT_EQ(
        join(h.images.lines),
        "image 1x1 Depth1_Annot3_Im1 bits 8 comps 1 | 10 0 0 2.5 100 100 depth 1 form Annot3");
    EXPECT_EQ(h.state()->formDepth, 0);
    EXPECT_STREQ(h.state()->formName, "");
}

struct AnnotCase {
    const char* name;
    const char* appearanceDict; // empty: no appearance stream
    AnnotBorderType type;
    double width;
    std::vector<double> dash;
    double rect[4];
    const char* expected;
    const char* message;
};

void PrintTo(const AnnotCase& c, std::ostream* os)
{
    *os << c.name;
}

const AnnotCase kAnnotCases[] = {
    {"SolidBorder",
     "",
     annotBorderSolid,
     2,
     {},
     {10, 20, 30, 40},
     "path S clip 0: M 10 20 L 30 20 L 30 40 L 10 40 Z | w 2 dash rgb 0,0,255",
     ""},
    {"UnderlineBorder",
     "",
     annotBorderUnderlined,
     1,
     {},
     {10, 20, 30, 40},
     "path S clip 0: M 10 20 L 30 20 | w 1 dash rgb 0,0,255",
     ""},
    {"DashedBorder",
     "",
     annotBorderDashed,
     1,
     {3, 1},
     {10, 20, 30, 40},
     "path S clip 0: M 10 20 L 30 20 L 30 40 L 10 40 Z | w 1 dash 3 1 rgb 0,0,255",
     ""},
    {"SolidBorderIgnoresDash",
     "",
     annotBorderSolid,
     1,
     {3, 1},
     {10, 20, 30, 40},
     "path S clip 0: M 10 20 L 30 20 L 30 40 L 10 40 Z | w 1 dash rgb 0,0,255",
     ""},
    {"WidthZeroHasNoBorder", "", annotBorderSolid, 0, {}, {10, 20, 30, 40}, "", ""},
    {"ZeroWidthRectangle",
     "<< /BBox [0 0 1 1] >>",
     annotBorderSolid,
     1,
     {},
     {10, 20, 10, 40},
     "",
     ""},
    {"ZeroHeightRectangle",
     "<< /BBox [0 0 1 1] >>",
     annotBorderSolid,
     1,
     {},
     {10, 20, 30, 20},
     "",
     ""},
    {"AppearanceWithoutBBox",
     "<< >>",
     annotBorderSolid,
     1,
     {},
     {10, 20, 30, 40},
     "",
     "Bad form bounding box"},
    {"AppearanceThenBorder",
     "<< /BBox [0 0 1 1] >>",
     annotBorderSolid,
     1,
     {},
     {0, 0, 5, 5},
     "image 1x1 Depth1_Annot0_Im1 bits 8 comps 1 | w 1 dash rgb 0,0,0 | "
     "path S clip 0: M 0 0 L 5 0 L 5 5 L 0 5 Z | w 1 dash rgb 0,0,255",
     ""},
};

class XObjectAnnotTable : public ::testing::TestWithParam<AnnotCase> { };

TEST_P(XObjectAnnotTable, DrawsAppearanceAndBorder)
{
    const AnnotCase& c = GetParam();
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.images.detail = strokeOf;
    h.gfx()->setConsumer(&h.images);
    scantest::ScopedObject ap;
    if (*c.appearanceDict) {
        scantest::makeStream(c.appearanceDict, "/Im1 Do", ap.get());
    } else {
        ap->initNull();
    }
    AnnotBorderStyle* style = border(c.type, c.width, c.dash);
    char name[] = "Annot0";
    h.gfx()->drawAnnot(ap.get(), style, c.rect[0], c.rect[1], c.rect[2], c.rect[3], name);
    delete style;
    EXPECT_EQ(join(h.images.lines), c.expected);
    EXPECT_EQ(join(h.messages()), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectAnnotTable, ::testing::ValuesIn(kAnnotCases),
                         [](const ::testing::TestParamInfo<AnnotCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectAnnot, AppearanceDrawingItselfEndsAtOnce)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "F", "<< /Subtype /Form /BBox [0 0 1 1] >>", "/Im1 Do /F Do");
    h.gfx()->setConsumer(&h.images);
    scantest::ScopedObject ap;
    scantest::makeStream("<< /BBox [0 0 1 1] >>", "/F Do /F Do", ap.get());
    char name[] = "Annot0";
    h.gfx()->drawAnnot(ap.get(), nullptr, 0, 0, 1, 1, name);
    EXPECT_EQ(join(h.images.lines),
              "image 1x1 Depth2_F_Im1 bits 8 comps 1 | image 1x1 Depth2_F_Im1 bits 8 comps 1");
}

} // namespace
