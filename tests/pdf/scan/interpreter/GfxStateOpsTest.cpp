// Graphics-state and colour operators, checked on the state they leave behind.
#include <gtest/gtest.h>

#include <ostream>

#include <climits>

#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;
using gfxtest::num;

namespace {

std::string lineStyle(GfxState* s)
{
    std::string dash;
    for (int i = 0; i < s->lineDashLength; ++i) {
        dash += (i ? " " : "") + num(s->lineDash[i]);
    }
    return "w " + num(s->lineWidth) + " cap " + std::to_string(s->lineCap) + " join " +
           std::to_string(s->lineJoin) + " miter " + num(s->miterLimit) + " flat " +
           std::to_string(s->flatness) + " dash [" + dash + "] " + num(s->lineDashStart) + " ri " +
           std::to_string(s->renderingIntent);
}

struct StyleCase {
    const char* name;
    const char* content;
    const char* style;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const StyleCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxLineStyleTable : public ::testing::TestWithParam<StyleCase> { };

TEST_P(GfxLineStyleTable, SetsTheState)
{
    GfxHarness h;
    h.run(GetParam().content);
    EXPECT_EQ(lineStyle(h.state()), GetParam().style);
    EXPECT_EQ(h.errors.count(), 0u);
}

const StyleCase kStyleCases[] = {
    {"Start", "", "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1"},
    {"LineOperators", "2.5 w 1 J 2 j 5 M 3.7 i",
     "w 2.5 cap 1 join 2 miter 5 flat 3 dash [] 0 ri 1"},
    {"Dash", "[3 2] 1 d", "w 1 cap 0 join 0 miter 10 flat 1 dash [3 2] 1 ri 1"},
    {"EmptyDashClears", "[3 2] 1 d [] 0 d", "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1"},
    {"DashElementThatIsNotANumber", "[3 /x] 0.5 d",
     "w 1 cap 0 join 0 miter 10 flat 1 dash [3 0] 0.5 ri 1"},
    {"HugeFlatnessStaysAnInt", "3000000000.5 i",
     "w 1 cap 0 join 0 miter 10 flat 2147483647 dash [] 0 ri 1"},
    {"RestoreBringsBackTheSavedStyle", "q 3 w [1] 0 d Q",
     "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1"},
    {"RestoreWithoutSaveKeepsTheState", "4 w Q", "w 4 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1"},
    {"IntentPerceptual", "/Perceptual ri", "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 3"},
    {"IntentSaturation", "/Saturation ri", "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 2"},
    {"IntentAbsolute", "/AbsoluteColorimetric ri",
     "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 0"},
    {"UnknownIntentIsRelative", "/Perceptual ri /Foo ri",
     "w 1 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxLineStyleTable, ::testing::ValuesIn(kStyleCases),
                         [](const ::testing::TestParamInfo<StyleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxStateOps, DashReachesThePaintEvent)
{
    GfxHarness h;
    h.consumer.detail = lineStyle;
    h.run("[4 2] 1 d 0.5 w 0 0 m 5 0 l S [] 0 d 0 0 m 0 5 l S");
    EXPECT_EQ(join(h.consumer.lines),
              "path S clip 1: M 0 0 L 5 0 | w 0.5 cap 0 join 0 miter 10 flat 1 dash [4 2] 1 ri 1"
              " | path S clip 1: M 0 0 L 0 5 | w 0.5 cap 0 join 0 miter 10 flat 1 dash [] 0 ri 1");
}

TEST(GfxStateOps, ConcatMultipliesOntoTheMatrix)
{
    GfxHarness h;
    h.run("2 0 0 3 10 20 cm 1 0 0 1 5 5 cm");
    const double* m = h.state()->ctm;
    EXPECT_EQ(num(m[0]) + " " + num(m[1]) + " " + num(m[2]) + " " + num(m[3]) + " " + num(m[4]) +
                  " " + num(m[5]),
              "2 0 0 3 20 35");
}

TEST(GfxStateOps, PathAndCurrentPointSurviveRestore)
{
    GfxHarness h;
    h.run("0 0 m q 5 5 l Q 6 6 l S");
    EXPECT_EQ(join(h.consumer.lines), "path S clip 1: M 0 0 L 5 5 L 6 6");
}

// Colours as "mode c0 c1 c2 c3" for fill and stroke.
std::string colours(GfxState* s)
{
    auto one = [](GfxColorSpace* cs, GfxColor* c) {
        return std::string(GfxColorSpace::getColorSpaceModeName(cs->getMode())) + " " +
               std::to_string(c->c[0]) + " " + std::to_string(c->c[1]) + " " +
               std::to_string(c->c[2]) + " " + std::to_string(c->c[3]);
    };
    return "fill " + one(s->fillColorSpace, &s->fillColor) + " stroke " +
           one(s->strokeColorSpace, &s->strokeColor);
}

struct ColourCase {
    const char* name;
    const char* content;
    const char* colours;
    const char* messages;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxColourTable : public ::testing::TestWithParam<ColourCase> { };

const char* const kColourResources =
    "<< /ColorSpace << /CS1 [/Pattern /DeviceRGB] /NoInk [/Separation /None /DeviceGray "
    "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >> "
    "/Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
    "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 "
    ">> >> >> >> >>";

TEST_P(GfxColourTable, SetsColoursAndSpaces)
{
    const ColourCase& c = GetParam();
    GfxHarness h(kColourResources);
    h.run(c.content);
    EXPECT_EQ(colours(h.state()), c.colours);
    EXPECT_EQ(join(h.messages()), c.messages);
}

const ColourCase kColourCases[] = {
    {"GrayAboveOne", "1.5 g", "fill DeviceGray 98304 0 0 0 stroke DeviceGray 0 0 0 0", ""},
    {"StrokeGray", "0.5 G", "fill DeviceGray 0 0 0 0 stroke DeviceGray 32768 0 0 0", ""},
    {"GrayKeepsOtherComponents", "0.25 0.5 0.75 rg 1 g",
     "fill DeviceGray 65536 32768 49152 0 stroke DeviceGray 0 0 0 0", ""},
    {"Rgb", "1 0.5 0 rg 0 0 1 RG", "fill DeviceRGB 65536 32768 0 0 stroke DeviceRGB 0 0 65536 0",
     ""},
    {"Cmyk", "0 0 0 1 k 0.5 0 0 0 K", "fill DeviceCMYK 0 0 0 65536 stroke DeviceCMYK 32768 0 0 0",
     ""},
    {"SpaceGivesItsDefaultColour", "0.5 g /DeviceCMYK cs",
     "fill DeviceCMYK 0 0 0 65536 stroke DeviceGray 0 0 0 0", ""},
    {"WrongCountForSc", "/DeviceCMYK cs 1 0 0 sc",
     "fill DeviceCMYK 0 0 0 65536 stroke DeviceGray 0 0 0 0",
     "Incorrect number of arguments in 'sc' command"},
    {"WrongCountForSC", "/DeviceRGB CS 1 SC", "fill DeviceGray 0 0 0 0 stroke DeviceRGB 0 0 0 0",
     "Incorrect number of arguments in 'SC' command"},
    {"ScInRgb", "/DeviceRGB cs 0.5 0.25 1 sc",
     "fill DeviceRGB 32768 16384 65536 0 stroke DeviceGray 0 0 0 0", ""},
    {"ScnNameCountsAsZero", "/DeviceGray cs 0.5 scn /X scn",
     "fill DeviceGray 0 0 0 0 stroke DeviceGray 0 0 0 0", ""},
    {"SeparationFromResources", "/NoInk CS",
     "fill DeviceGray 0 0 0 0 stroke Separation 65536 0 0 0", ""},
    {"UncolouredPatternTakesItsColour", "/CS1 cs 1 0.5 0 /P0 scn",
     "fill Pattern 65536 32768 0 0 stroke DeviceGray 0 0 0 0", ""},
    {"PatternColourOfWrongCount", "/CS1 cs 1 0.5 /P0 scn",
     "fill Pattern 0 0 0 0 stroke DeviceGray 0 0 0 0",
     "Incorrect number of arguments in 'scn' command"},
    {"PatternWithoutUnderlyingSpace", "/Pattern CS 1 /P0 SCN",
     "fill DeviceGray 0 0 0 0 stroke Pattern 0 0 0 0",
     "Incorrect number of arguments in 'SCN' command"},
    {"UnknownPattern", "/Pattern cs /Nope scn", "fill Pattern 0 0 0 0 stroke DeviceGray 0 0 0 0",
     "Unknown pattern 'Nope'"},
    {"GlyphMetricsIgnoreColoursButSC", "0 0 0 0 0 0 d1 0.5 SC 1 g /Perceptual ri",
     "fill DeviceGray 0 0 0 0 stroke DeviceGray 32768 0 0 0",
     "Ignoring color setting in uncolored Type 3 char or tiling pattern | Ignoring rendering "
     "intent setting in uncolored Type 3 char or tiling pattern"},
    {"WidthOnlyGlyphChangesNothing", "0 0 d0 1 g",
     "fill DeviceGray 65536 0 0 0 stroke DeviceGray 0 0 0 0", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxColourTable, ::testing::ValuesIn(kColourCases),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxColourOps, PatternIsSetAndClearedByPlainColours)
{
    GfxHarness h(kColourResources);
    h.run("/CS1 cs 1 0.5 0 /P0 scn");
    ASSERT_NE(h.state()->fillPattern, nullptr);
    EXPECT_STREQ(h.state()->fillPattern->name, "P0");
    h.run("0.5 g");
    EXPECT_EQ(h.state()->fillPattern, nullptr);
}

TEST(GfxColourOps, UnknownSpaceNameKeepsTheOldSpace)
{
    GfxHarness h;
    h.run("0.5 0 0 RG /NoSuchSpace CS");
    EXPECT_EQ(colours(h.state()), "fill DeviceGray 0 0 0 0 stroke DeviceRGB 32768 0 0 0");
    EXPECT_EQ(h.errors.count("Bad color space (stroke)"), 1u);
}

} // namespace
