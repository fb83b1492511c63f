// Render modes: every mode is reported (3, invisible, too); text filled with a pattern is
// reported as clip-mode text followed by one fill of the area the string covers.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/pdf/scan/text/TextTestSupport.h"

using namespace texttest;

namespace {

const char* kPatterns =
    "/Pattern << /Axial << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
    "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] "
    "/N 1 >> >> >> /Tiles 5 0 R >>";

std::vector<std::string> patternObjects()
{
    return {streamObject("0 0 5 5 re f", "/PatternType 1 /PaintType 1 /TilingType 1 "
                                         "/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>")};
}

struct RenderCase {
    int mode;
    // The fill colour: "" plain, else the pattern's name.
    const char* pattern;
    // The render mode the runs carry, and the events after the font.
    int reported;
    const char* events;
};

void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << " " << c.pattern;
}

class TextRenderTable : public TextTest, public ::testing::WithParamInterface<RenderCase> { };

TEST_P(TextRenderTable, ReportsTheRunsAndAnyPatternFill)
{
    const RenderCase& c = GetParam();
    std::string content = std::string(*c.pattern ? "/Pattern cs /" : "") + c.pattern +
                          (*c.pattern ? " scn " : "") + "BT /FA 10 Tf " + std::to_string(c.mode) +
                          " Tr 1 0 0 1 100 200 Tm (AA) Tj ET";
    TextPage page(content, resources(kPatterns), patternObjects());
    page.run();
    ASSERT_EQ(page.runs().size(), 2u);
    EXPECT_EQ(page.runs()[0].render, c.reported);
    EXPECT_EQ(page.runs()[1].render, c.reported);
    std::vector<std::string> events(page.recorder.events.begin() + 1, page.recorder.events.end());
    EXPECT_EQ(join(events), c.events);
    // The pattern fill works on a saved state: the caller's mode, clip and advance stand.
    EXPECT_EQ(page.state()->render, c.mode);
    double x0, y0, x1, y1;
    page.state()->getClipBBox(&x0, &y0, &x1, &y1);
    EXPECT_EQ(num(x0) + " " + num(y0) + " " + num(x1) + " " + num(y1), "0 0 612 792");
    EXPECT_EQ(page.state()->lineX, 10);
    EXPECT_EQ(join(page.messages()), "");
}

// The clip of pattern text spans the string on its line, widened by twice the size.
constexpr const char* kFilled = "text A | text A | shading 80 180 130 220";
constexpr const char* kRuns = "text A | text A";

const RenderCase kRenderCases[] = {
    {0, "", 0, kRuns},        {1, "", 1, kRuns},        {2, "", 2, kRuns},
    {3, "", 3, kRuns},        {4, "", 4, kRuns},        {5, "", 5, kRuns},
    {6, "", 6, kRuns},        {7, "", 7, kRuns},        {0, "Axial", 7, kFilled},
    {1, "Axial", 1, kRuns},   {2, "Axial", 5, kFilled}, {3, "Axial", 3, kRuns},
    {4, "Axial", 7, kFilled}, {5, "Axial", 5, kRuns},   {6, "Axial", 5, kFilled},
    {7, "Axial", 7, kRuns},   {0, "Tiles", 7, kRuns},   {2, "Tiles", 5, kRuns},
};

INSTANTIATE_TEST_SUITE_P(Text, TextRenderTable, ::testing::ValuesIn(kRenderCases),
                         [](const auto& info) {
                             return "Mode" + std::to_string(info.param.mode) +
                                    (*info.param.pattern ? std::string(info.param.pattern) : "");
                         });

TEST_F(TextTest, PatternTextIsClippedAroundItsOwnLineNotThePathPoint)
{
    // A path point left far away must not move the clip; rise and a rotated matrix do.
    TextPage page("100 100 m /Pattern cs /Axial scn BT /FA 10 Tf 2 Ts 0 1 -1 0 300 100 Tm "
                  "(AA) Tj ET",
                  resources(kPatterns), patternObjects());
    page.run();
    EXPECT_EQ(join(page.recorder.events), "font FA 10 | text A | text A | shading 278 80 318 130");
}

TEST_F(TextTest, EachPatternStringGetsItsOwnFill)
{
    TextPage page("/Pattern cs /Axial scn BT /FA 10 Tf 1 0 0 1 100 200 Tm [(A) 1000 (A)] TJ ET",
                  resources(kPatterns), patternObjects());
    page.run();
    // The second string starts where the adjustment put it: 5 - 10 = -5 on the line.
    EXPECT_EQ(join(page.recorder.events),
              "font FA 10 | text A | shading 80 180 125 220 | text A | shading 75 180 120 220");
}

} // namespace
