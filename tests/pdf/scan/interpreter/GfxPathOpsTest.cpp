// Path construction, painting and clipping as the interpreter reports them.
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;

namespace {

// A shading pattern and the colour spaces the painting cases use.
const char* const kResources =
    "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
    "/Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 "
    ">> >> >> >> "
    "/ColorSpace << /NoInk [/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] "
    "/C0 [1] /C1 [0] /N 1 >>] >> >>";

struct PaintCase {
    const char* name;
    const char* content;
    const char* events;
    const char* messages;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const PaintCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxPaintTable : public ::testing::TestWithParam<PaintCase> { };

TEST_P(GfxPaintTable, ReportsPaintedPaths)
{
    const PaintCase& c = GetParam();
    GfxHarness h(kResources);
    h.run(c.content);
    EXPECT_EQ(join(h.consumer.lines), c.events);
    EXPECT_EQ(join(h.messages()), c.messages);
}

const PaintCase kPaintCases[] = {
    {"Stroke", "10 10 m 20 20 l S", "path S clip 1: M 10 10 L 20 20", ""},
    {"CloseStroke", "0 0 m 10 0 l 10 10 l s", "path S clip 1: M 0 0 L 10 0 L 10 10 Z", ""},
    {"Fill", "0 0 10 20 re f", "path F clip 1: M 0 0 L 10 0 L 10 20 L 0 20 Z", ""},
    {"FillOldName", "0 0 10 20 re F", "path F clip 1: M 0 0 L 10 0 L 10 20 L 0 20 Z", ""},
    {"EvenOddFill", "0 0 10 20 re f*", "path FE clip 2: M 0 0 L 10 0 L 10 20 L 0 20 Z", ""},
    {"FillStroke", "0 0 m 4 0 l 4 4 l B", "path SF clip 1: M 0 0 L 4 0 L 4 4", ""},
    {"EvenOddFillStroke", "0 0 m 4 0 l 4 4 l B*", "path SFE clip 2: M 0 0 L 4 0 L 4 4", ""},
    {"CloseFillStroke", "0 0 m 4 0 l 4 4 l b", "path SF clip 1: M 0 0 L 4 0 L 4 4 Z", ""},
    {"CloseEvenOddFillStroke", "0 0 m 4 0 l 4 4 l b*", "path SFE clip 2: M 0 0 L 4 0 L 4 4 Z", ""},
    {"Curve", "0 0 m 1 2 3 4 5 6 c S", "path S clip 1: M 0 0 C 1 2 3 4 5 6", ""},
    {"CurveFromCurrentPoint", "7 8 m 3 4 5 6 v S", "path S clip 1: M 7 8 C 7 8 3 4 5 6", ""},
    {"CurveToEndPoint", "0 0 m 1 2 5 6 y S", "path S clip 1: M 0 0 C 1 2 5 6 5 6", ""},
    {"LineAfterCloseStartsASubpath", "0 0 m 10 0 l 10 10 l h 20 20 l S",
     "path S clip 1: M 0 0 L 10 0 L 10 10 Z M 10 10 L 20 20", ""},
    {"SegmentAfterRectangleStartsAtItsLastPoint", "0 0 10 10 re 20 20 l S",
     "path S clip 1: M 0 0 L 10 0 L 10 10 L 0 10 Z M 0 10 L 20 20", ""},
    {"PendingMoveOnlyEndsThePath", "5 5 m S 1 1 m 2 2 l S", "path S clip 1: M 1 1 L 2 2", ""},
    {"NoCurrentPointPaintsNothing", "S f B b* n", "", ""},
    {"TwoPathsInOrder", "0 0 m 1 1 l S 2 2 m 3 3 l f",
     "path S clip 1: M 0 0 L 1 1 | path F clip 1: M 2 2 L 3 3", ""},
    {"SegmentsNeedACurrentPoint", "1 1 l 1 2 3 4 5 6 c 1 2 3 4 v 1 2 3 4 y h", "",
     "No current point in lineto | No current point in curveto | No current point in curveto1 "
     "| No current point in curveto2 | No current point in closepath"},
    {"PatternFillWithPlainStroke", "/Pattern cs /P0 scn 0 0 4 4 re B",
     "path S clip 1: M 0 0 L 4 0 L 4 4 L 0 4 Z | pattern F Pattern: M 0 0 L 4 0 L 4 4 L 0 4 Z", ""},
    {"PatternStrokeWithPlainFill", "/Pattern CS /P0 SCN 0 0 4 4 re b*",
     "path FE clip 2: M 0 0 L 4 0 L 4 4 L 0 4 Z | pattern SE Pattern: M 0 0 L 4 0 L 4 4 L 0 4 Z",
     ""},
    {"PatternFillAndStroke", "/Pattern cs /P0 scn /Pattern CS /P0 SCN 0 0 m 4 4 l B",
     "pattern SF Pattern: M 0 0 L 4 4", ""},
    // The interpreter reports a stroke whatever its fill space; the scanner judges the ink.
    {"StrokeWithNoInkFillSpace", "/NoInk cs 0 0 m 9 0 l S", "path S clip 1: M 0 0 L 9 0", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxPaintTable, ::testing::ValuesIn(kPaintCases),
                         [](const ::testing::TestParamInfo<PaintCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxPaint, PatternFillIsNamedAfterTheResource)
{
    GfxHarness h(kResources);
    h.consumer.detail = [](GfxState* s) {
        return std::string(s->fillPattern ? s->fillPattern->name : "none");
    };
    h.run("/Pattern cs /P0 scn 0 0 1 1 re f");
    EXPECT_EQ(join(h.consumer.lines), "pattern F Pattern: M 0 0 L 1 0 L 1 1 L 0 1 Z | P0");
}

TEST(GfxPaint, NoInkSpaceIsTheFillSpaceAtTheEvent)
{
    GfxHarness h(kResources);
    h.consumer.detail = [](GfxState* s) {
        return std::string(s->fillColorSpace->isNonMarking() ? "fill none" : "fill ink") +
               (s->strokeColorSpace->isNonMarking() ? " stroke none" : " stroke ink");
    };
    h.run("/NoInk cs 0 0 m 9 0 l S");
    EXPECT_EQ(join(h.consumer.lines), "path S clip 1: M 0 0 L 9 0 | fill none stroke ink");
}

struct ClipCase {
    const char* name;
    const char* content;
    int ringCount;
    // Clip type of ring slot 0 when the ring is not empty.
    int firstType;
    double xMin, yMin, xMax, yMax;
    const char* events;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxClipTable : public ::testing::TestWithParam<ClipCase> { };

TEST_P(GfxClipTable, ClipsShrinkTheBoxAndOnlyEndPathEntersTheRing)
{
    const ClipCase& c = GetParam();
    GfxHarness h;
    h.run(c.content);
    GfxState* s = h.state();
    EXPECT_EQ(s->clipPathCount, c.ringCount);
    if (c.ringCount > 0) {
        EXPECT_EQ(s->clipPathArray[0]->clipType, c.firstType);
    }
    EXPECT_DOUBLE_EQ(s->clipXMin, c.xMin);
    EXPECT_DOUBLE_EQ(s->clipYMin, c.yMin);
    EXPECT_DOUBLE_EQ(s->clipXMax, c.xMax);
    EXPECT_DOUBLE_EQ(s->clipYMax, c.yMax);
    EXPECT_EQ(join(h.consumer.lines), c.events);
    EXPECT_FALSE(s->isCurPt());
}

const ClipCase kClipCases[] = {
    {"ClipEndedByEndPath", "10 20 30 40 re W n", 1, 1, 10, 20, 40, 60, ""},
    {"EvenOddClipEndedByEndPath", "10 20 30 40 re W* n", 1, 2, 10, 20, 40, 60, ""},
    {"ClipEndedByFill", "10 20 30 40 re W* f", 0, 0, 10, 20, 40, 60,
     "path F clip 1: M 10 20 L 40 20 L 40 60 L 10 60 Z"},
    {"EndPathWithoutClip", "10 20 30 40 re n", 0, 0, 0, 0, 612, 792, ""},
    {"PendingClipWaitsForAPath", "W S 0 0 5 5 re n", 1, 1, 0, 0, 5, 5, ""},
    {"ClipGoneAfterRestore", "q 0 0 5 5 re W n Q", 0, 0, 0, 0, 612, 792, ""},
    {"ClipUnderScaledMatrix", "2 0 0 2 0 0 cm 0 0 5 5 re W n", 1, 1, 0, 0, 10, 10, ""},
    {"ClipsIntersect", "0 0 50 50 re W n 25 25 100 100 re W n", 2, 1, 25, 25, 50, 50, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxClipTable, ::testing::ValuesIn(kClipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxClip, RingPathKeepsTheMatrixOfItsTime)
{
    GfxHarness h;
    h.run("2 0 0 3 0 0 cm 0 0 5 5 re W n 1 0 0 1 7 0 cm");
    GfxPath* clip = h.state()->clipPathArray[0];
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clipCTM[0], 2);
    EXPECT_EQ(clip->clipCTM[3], 3);
    EXPECT_EQ(clip->clipCTM[4], 0);
    EXPECT_EQ(gfxtest::describePath(clip), "M 0 0 L 5 0 L 5 5 L 0 5 Z");
}

} // namespace
