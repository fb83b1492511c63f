// Form XObjects: names and depths in the state, forms drawing themselves, the depth limit,
// the form's matrix, clip and opacity, and bad form dictionaries.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"

using xobjtest::ctmOf;
using xobjtest::join;
using xobjtest::XObjectHarness;

namespace {

const char* kImage = "<< /Subtype /Image /Width 1 /Height 1 /BPC 8 /CS /DeviceGray >>";

std::string formDict(const std::string& extra = "")
{
    return "<< /Subtype /Form /BBox [0 0 100 100] " + extra + " >>";
}

// "name depth N form F" at each image.
std::string formFields(GfxState* s)
{
    return "depth " + std::to_string(s->formDepth) + " form '" + s->formName + "'";
}

TEST(XObjectForm, NestedFormsNameTheirContentAndTheEnclosingNameComesBack)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "G", formDict(), "/Im1 Do");
    h.addStream({"XObject"}, "F", formDict(), "/Im1 Do /G Do /Im1 Do");
    h.images.detail = formFields;
    EXPECT_EQ(join(h.runContent("/F Do /Im1 Do")),
              "image 1x1 Depth1_F_Im1 bits 8 comps 1 | depth 1 form 'F' | "
              "image 1x1 Depth2_G_Im1 bits 8 comps 1 | depth 2 form 'G' | "
              "image 1x1 Depth1_F_Im1 bits 8 comps 1 | depth 1 form 'F' | "
              "image 1x1 Im1 bits 8 comps 1 | depth 0 form ''");
    EXPECT_EQ(h.state()->formDepth, 0);
    EXPECT_STREQ(h.state()->formName, "");
}

struct CycleCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> forms; // name, content
    const char* content;
    int images;
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

const CycleCase kCycleCases[] = {
    {"SelfDrawing", {{"F", "/Im1 Do /F Do /F Do"}}, "/F Do", 1},
    {"TwoDrawingEachOther", {{"F", "/Im1 Do /G Do"}, {"G", "/Im1 Do /F Do /F Do"}}, "/F Do", 2},
    {"DrawnTwiceInARow", {{"F", "/Im1 Do"}}, "/F Do /F Do", 2},
    {"SharedByTwoForms",
     {{"S", "/Im1 Do"}, {"F", "/S Do /S Do"}, {"G", "/S Do"}},
     "/F Do /G Do",
     3},
};

class XObjectFormCycleTable : public ::testing::TestWithParam<CycleCase> { };

TEST_P(XObjectFormCycleTable, DrawsEachOpenFormOnce)
{
    const CycleCase& c = GetParam();
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    for (const auto& form : c.forms) {
        h.addStream({"XObject"}, form.first, formDict(), form.second);
    }
    EXPECT_EQ(static_cast<int>(h.runContent(c.content).size()), c.images);
    EXPECT_EQ(h.state()->formDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectFormCycleTable, ::testing::ValuesIn(kCycleCases),
                         [](const ::testing::TestParamInfo<CycleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectForm, NestingStopsAfterAHundredOpenForms)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    const int chain = 110;
    for (int i = 0; i < chain; ++i) {
        h.addStream({"XObject"}, "F" + std::to_string(i), formDict(),
                    "/Im1 Do /F" + std::to_string(i + 1) + " Do");
    }
    h.images.detail = formFields;
    std::vector<std::string> lines = h.runContent("/F0 Do");
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_NE(lines.back().find("depth 101 form 'F100'"), std::string::npos) << lines.back();
}

TEST(XObjectForm, MatrixAndBoxApplyInsideAndAreUndoneAfter)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "F", formDict("/Matrix [2 0 0 2 10 20]"), "/Im1 Do");
    h.images.detail = [](GfxState* s) {
        double x0, y0, x1, y1;
        s->getClipBBox(&x0, &y0, &x1, &y1);
        return ctmOf(s) + " clips " + std::to_string(s->clipPathCount) + " box " +
               gfxtest::num(x0) + " " + gfxtest::num(y0) + " " + gfxtest::num(x1) + " " +
               gfxtest::num(y1);
    };
    EXPECT_EQ(join(h.runContent("1 0 0 1 5 5 cm /F Do /Im1 Do")),
              "image 1x1 Depth1_F_Im1 bits 8 comps 1 | 2 0 0 2 15 25 clips 1 box 15 25 215 225 | "
              "image 1x1 Im1 bits 8 comps 1 | 1 0 0 1 5 5 clips 0 box 0 0 612 792");
}

TEST(XObjectForm, TransparencyGroupDrawsWithReducedOpacity)
{
    XObjectHarness h("<< /XObject << >> /ExtGState << /Half << /ca 0.5 >> >> >>");
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "T", formDict("/Group << /S /Transparency /CS /DeviceRGB >>"),
                "/Im1 Do");
    h.addStream({"XObject"}, "P", formDict("/Group << /S /Other >>"), "/Im1 Do");
    std::vector<float> opacities;
    h.images.detail = [&](GfxState* s) {
        opacities.push_back(s->formOpacity);
        return std::string();
    };
    h.runContent("/Half gs /T Do /P Do /Im1 Do");
    ASSERT_EQ(opacities.size(), 3u);
    EXPECT_EQ(opacities[0], 0.4f);
    EXPECT_EQ(opacities[1], 0.5f);
    EXPECT_EQ(opacities[2], 1.0f);
}

struct BadFormCase {
    const char* name;
    const char* dict;
    int images;
    const char* message;
};

void PrintTo(const BadFormCase& c, std::ostream* os)
{
    *os << c.name;
}

const BadFormCase kBadFormCases[] = {
    {"NoBBox", "<< /Subtype /Form >>", 0, "Bad form bounding box"},
    {"ShortBBox", "<< /Subtype /Form /BBox [0 0 1] >>", 0, "Bad form bounding box"},
    {"BBoxWithName", "<< /Subtype /Form /BBox [0 0 1 /x] >>", 0, "Bad form bounding box"},
    {"FormTypeTwo", "<< /Subtype /Form /FormType 2 /BBox [0 0 1 1] >>", 1, "Unknown form type"},
    {"BadMatrixIsIdentity", "<< /Subtype /Form /BBox [0 0 1 1] /Matrix [1 2] >>", 1, ""},
    {"ResourcesNotADictionary", "<< /Subtype /Form /BBox [0 0 1 1] /Resources 7 >>", 1, ""},
};

class XObjectBadFormTable : public ::testing::TestWithParam<BadFormCase> { };

TEST_P(XObjectBadFormTable, ReportsAndLeavesTheStateAsItWas)
{
    const BadFormCase& c = GetParam();
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "F", c.dict, "/Im1 Do");
    std::vector<std::string> lines = h.runContent("/F Do");
    EXPECT_EQ(static_cast<int>(lines.size()), c.images);
    EXPECT_EQ(join(h.messages()), c.message);
    EXPECT_EQ(h.state()->formDepth, 0);
    EXPECT_EQ(ctmOf(h.state()), "1 0 0 1 0 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectBadFormTable, ::testing::ValuesIn(kBadFormCases),
                         [](const ::testing::TestParamInfo<BadFormCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectForm, FormWithItsOwnResourcesStillFindsThePages)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", kImage, "x");
    h.addStream({"XObject"}, "F", formDict("/Resources << /ColorSpace << /CS0 /DeviceCMYK >> >>"),
                "/Im1 Do 0 0 m 1 1 l S");
    h.images.detail = [](GfxState* s) { return ctmOf(s); };
    std::vector<std::string> lines = h.runContent("/F Do 0 0 m 2 2 l S");
    EXPECT_EQ(join(lines), "image 1x1 Depth1_F_Im1 bits 8 comps 1 | 1 0 0 1 0 0 | "
                           "path S clip 1: M 0 0 L 1 1 | 1 0 0 1 0 0 | "
                           "path S clip 1: M 0 0 L 2 2 | 1 0 0 1 0 0");
}

} // namespace
