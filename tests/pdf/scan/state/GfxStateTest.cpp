#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/state/GfxState.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/HeapBytes.h"
#include "tests/support/LogCapture.h"

namespace {

GfxState* pageState(int rotate = 0)
{
    PDFRectangle box(0, 0, 612, 792);
    return new GfxState(300, 300, &box, rotate, 1);
}

using testsupport::LogCapture;

void addSquare(GfxState* state, double x, double y)
{
    state->moveTo(x, y);
    state->lineTo(x + 1, y);
    state->lineTo(x + 1, y + 1);
    state->closePath();
}

struct PageCase {
    const char* name;
    PDFRectangle box;
    int rotate;
    double width, height;
};

class GfxStatePage : public testing::TestWithParam<PageCase> { };

TEST_P(GfxStatePage, ExtentIdentityAndClipBox)
{
    const PageCase& c = GetParam();
    PDFRectangle box = c.box;
    GfxState state(150, 50, &box, c.rotate, 1);
    EXPECT_EQ(state.pageWidth, c.width);
    EXPECT_EQ(state.pageHeight, c.height);
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(state.ctm[i], identity[i]) << i;
    }
    EXPECT_EQ(state.clipXMin, 0);
    EXPECT_EQ(state.clipYMin, 0);
    EXPECT_EQ(state.clipXMax, c.width);
    EXPECT_EQ(state.clipYMax, c.height);
    EXPECT_EQ(state.hDPI, 72);
    EXPECT_EQ(state.vDPI, 72);
    EXPECT_EQ(state.rotate, c.rotate);
    EXPECT_EQ(state.fillColorSpace->getMode(), csDeviceGray);
    EXPECT_EQ(state.strokeColorSpace->getMode(), csDeviceGray);
    EXPECT_EQ(state.renderingIntent, 1);
    EXPECT_EQ(state.miterLimit, 10);
    EXPECT_EQ(state.horizScaling, 1);
    EXPECT_EQ(state.formOpacity, 1.0f);
    EXPECT_STREQ(state.formName, "");
    EXPECT_FALSE(state.isCurPt());
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, GfxStatePage,
    testing::Values(PageCase{"r0", {0, 0, 612, 792}, 0, 612, 792},
                    PageCase{"r90", {0, 0, 612, 792}, 90, 792, 612},
                    PageCase{"r180", {0, 0, 612, 792}, 180, 612, 792},
                    PageCase{"r270_offset", {10, 20, 110, 320}, 270, 300, 100},
                    PageCase{"r45_as_unrotated", {10, 20, 110, 320}, 45, 100, 300}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(GfxState, RestoreCarriesPathPointAndOffsetButNotTextMatColoursOrRing)
{
    GfxState* base = pageState();
    base->setTextMat(1, 0, 0, 1, 7, 8);
    base->fillColor.c[0] = 111;
    GfxState* top = base->save();
    EXPECT_EQ(top->saved, base);

    top->setTextMat(2, 0, 0, 2, 70, 80);
    top->fillColor.c[0] = 222;
    addSquare(top, 3, 4);
    top->saveClipPath(clipNormal);
    EXPECT_EQ(top->clipPathCount, 1);
    top->lineTo(9, 9);
    top->textShift(5, 6);

    GfxState* back = top->restore();
    ASSERT_EQ(back, base);
    EXPECT_EQ(back->saved, nullptr);
    ASSERT_EQ(back->path->getNumSubpaths(), 2);
    EXPECT_EQ(back->curX, 9);
    EXPECT_EQ(back->curY, 9);
    EXPECT_EQ(back->lineX, 5);
    EXPECT_EQ(back->lineY, 6);
    EXPECT_EQ(back->textMat[0], 1);
    EXPECT_EQ(back->textMat[4], 7);
    EXPECT_EQ(back->fillColor.c[0], 111);
    EXPECT_EQ(back->clipPathCount, 0);
    EXPECT_EQ(back->clipPathArray[0], nullptr);
    EXPECT_EQ(back->restore(), back); // nothing saved: unchanged
    delete back;
}

TEST(GfxState, SaveDepthGrowsWithSavesAndCarriesIntoCopies)
{
    GfxState* base = pageState();
    EXPECT_EQ(base->saveDepth, 0);
    GfxState* one = base->save();
    GfxState* two = one->save();
    EXPECT_EQ(two->saveDepth, 2);
    // A form's state is a copy: the saves around it still count inside it.
    GfxState* formState = two->copy(1);
    EXPECT_EQ(formState->saveDepth, 2);
    GfxState* inForm = formState->save();
    EXPECT_EQ(inForm->saveDepth, 3);
    EXPECT_EQ(inForm->restore(), formState);
    delete formState;
    EXPECT_EQ(two->restore()->saveDepth, 1);
    GfxState* back = one->restore();
    EXPECT_EQ(back->saveDepth, 0);
    delete back;
}

TEST(GfxState, RestoreLogsTheClipCount)
{
    GfxState* base = pageState();
    addSquare(base, 0, 0);
    base->saveClipPath(clipEO);
    GfxState* top = base->save();
    LogCapture log;
    GfxState* back = top->restore();
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "clipPathArray->cout()=1");
    delete back;
}

TEST(GfxState, SaveClipPathOfTypeNoneStoresNothing)
{
    GfxState* state = pageState();
    addSquare(state, 0, 0);
    LogCapture log;
    state->saveClipPath(clipNone);
    EXPECT_EQ(state->clipPathCount, 0);
    EXPECT_EQ(state->clipPathArray[0], nullptr);
    EXPECT_EQ(state->path->clipType, clipNone);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"saveClipPath()", "The clip type is clipNone."}));
    delete state;
}

TEST(GfxState, SaveClipPathOfEmptyPathReportsAndStoresNothing)
{
    GfxState* state = pageState();
    state->moveTo(1, 1); // a pending move is not a subpath
    ErrorCapture errors;
    LogCapture log;
    state->saveClipPath(clipNormal);
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.all()[0].text, "clip path is empty.");
    EXPECT_EQ(errors.all()[0].category, errSyntaxError);
    EXPECT_EQ(errors.all()[0].pos, -1);
    EXPECT_EQ(state->clipPathCount, 0);
    EXPECT_EQ(state->clipPathArray[0], nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"saveClipPath()", "Error, clip path is empty.",
                                                     "clipPathArray->cout()=0"}));
    delete state;
}

TEST(GfxState, SaveClipPathTagsCopyWithTypeAndCTM)
{
    GfxState* state = pageState();
    state->concatCTM(2, 0, 0, 3, 10, 20);
    addSquare(state, 1, 2);
    LogCapture log;
    state->saveClipPath(clipEO);
    ASSERT_EQ(state->clipPathCount, 1);
    GfxPath* saved = state->clipPathArray[0];
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved, state->path);
    EXPECT_EQ(saved->clipType, clipEO);
    EXPECT_EQ(saved->getSubpath(0)->clipType, clipEO);
    EXPECT_EQ(saved->getSubpath(0)->clipCTM[3], 3);
    EXPECT_EQ(saved->clipCTM[5], 20);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"saveClipPath()",
                                                     "clipPath->getLastPoint=(2.000000, 3.000000)",
                                                     "clipPathArray->cout()=1"}));
    delete state;
}

TEST(GfxState, ClipRingWrapsAfterThirtyTwo)
{
    GfxState* state = pageState();
    for (int i = 0; i < 32; ++i) {
        state->clearPath();
        addSquare(state, i, 0);
        state->saveClipPath(clipNormal);
    }
    EXPECT_EQ(state->clipPathCount, 32);
    EXPECT_EQ(state->clipPathArray[31]->getSubpath(0)->getX(0), 31);

    state->clearPath();
    addSquare(state, 100, 0);
    state->saveClipPath(clipNormal);
    EXPECT_EQ(state->clipPathCount, 1);
    EXPECT_EQ(state->clipPathArray[0]->getSubpath(0)->getX(0), 100);
    EXPECT_EQ(state->clipPathArray[1]->getSubpath(0)->getX(0), 1); // older slots kept

    state->clearPath();
    addSquare(state, 200, 0);
    state->saveClipPath(clipNormal);
    EXPECT_EQ(state->clipPathCount, 2);
    EXPECT_EQ(state->clipPathArray[1]->getSubpath(0)->getX(0), 200);
    delete state;
}

TEST(GfxState, ClipSavedAfterSaveIsGoneAfterRestore)
{
    GfxState* base = pageState();
    addSquare(base, 0, 0);
    base->saveClipPath(clipNormal);
    GfxState* top = base->save();
    top->saveClipPath(clipNormal);
    top->saveClipPath(clipEO);
    EXPECT_EQ(top->clipPathCount, 3);
    GfxState* back = top->restore();
    EXPECT_EQ(back->clipPathCount, 1);
    EXPECT_EQ(back->clipPathArray[1], nullptr);
    delete back;
}

// Adds `rects` unit squares side by side to the current path of state.
void addRects(GfxState* state, int rects)
{
    for (int i = 0; i < rects; ++i) {
        state->moveTo(i, 0);
        state->lineTo(i + 1, 0);
        state->lineTo(i + 1, 1);
        state->lineTo(i, 1);
        state->closePath();
    }
}

TEST(GfxState, NestedClipsAreKeptOnceAndCountedOnce)
{
    GfxStateMemory memory;
    GfxState* state = pageState();
    state->countMemoryIn(&memory);
    const long long alone = memory.bytes;
    EXPECT_GT(alone, static_cast<long long>(sizeof(GfxState)));

    const long long heapBefore = testsupport::heapBytes();
    constexpr int kLevels = 100;
    for (int level = 0; level < kLevels; ++level) {
        state = state->save();
        addRects(state, 8);
        state->saveClipPath(clipNormal);
        state->clearPath();
    }
    const long long heapGrowth = testsupport::heapBytes() - heapBefore;
    const long long counted = memory.bytes - alone;

    // The top holds the last 32 clip paths (the ring wrapped after 96): the one it made
    // itself, the others shared with the level below.
    EXPECT_EQ(state->clipPathCount, kLevels % gfxClipPathRingSize);
    GfxState* below = state->saved;
    for (int i = 0; i < gfxClipPathRingSize; ++i) {
        ASSERT_NE(state->clipPathArray[i], nullptr);
        const bool madeOnTop = i == state->clipPathCount - 1;
        EXPECT_EQ(state->clipPathArray[i] == below->clipPathArray[i], !madeOnTop) << i;
    }
    EXPECT_EQ(state->clipPathArray[state->clipPathCount - 1]->getShares(), 1);
    EXPECT_EQ(state->clipPathArray[state->clipPathCount - 2]->getShares(), 2);

    // What the budget counts is what the heap holds: a level's state and its one clip path.
    EXPECT_GT(counted, heapGrowth * 3 / 4);
    EXPECT_LT(counted, heapGrowth * 4 / 3);

    for (int level = 0; level < kLevels; ++level) {
        state = state->restore();
    }
    EXPECT_EQ(memory.bytes, alone);
    delete state;
    EXPECT_EQ(memory.bytes, 0);
}

TEST(GfxState, OverwrittenClipPathsGiveTheirBytesBack)
{
    GfxStateMemory memory;
    GfxState* state = pageState();
    state->countMemoryIn(&memory);
    addRects(state, 1);
    state->saveClipPath(clipNormal);
    const long long oneClip = memory.bytes;
    for (int i = 0; i < 10 * gfxClipPathRingSize; ++i) {
        state->saveClipPath(clipNormal);
    }
    // The ring holds 32 paths; the ones it let go of are gone, the current path stays.
    const long long perClip = state->clipPathArray[0]->byteSize();
    EXPECT_EQ(memory.bytes, oneClip + (gfxClipPathRingSize - 1) * perClip);
    delete state;
    EXPECT_EQ(memory.bytes, 0);
}

TEST(GfxState, MatricesAreClamped)
{
    GfxState* state = pageState();
    state->concatCTM(1e12, 0, 0, 1e12, 0, 0);
    EXPECT_EQ(state->ctm[0], 1e10);
    EXPECT_EQ(state->ctm[3], 1e10);
    EXPECT_EQ(state->ctm[1], 0);
    state->setCTM(-1e300, 1, 1, 1, 1e11, 5);
    EXPECT_EQ(state->ctm[0], -1e10);
    EXPECT_EQ(state->ctm[4], 1e10);
    EXPECT_EQ(state->ctm[5], 5);
    state->concatTextMat(1, 0, 0, 1, 3e10, -3e10);
    EXPECT_EQ(state->textMat[4], 1e10);
    EXPECT_EQ(state->textMat[5], -1e10);
    delete state;
}

TEST(GfxState, ConcatMultipliesInRowVectorOrder)
{
    GfxState* state = pageState();
    state->setCTM(1, 0, 0, 1, 10, 20);
    state->concatCTM(2, 0, 0, 3, 1, 1); // scale in the new user space, then the old translation
    double x, y;
    state->transform(1, 1, &x, &y);
    EXPECT_EQ(x, 2 + 1 + 10);
    EXPECT_EQ(y, 3 + 1 + 20);
    state->transformDelta(1, 1, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    delete state;
}

TEST(GfxState, ClipToStrokePathWidensByLineWidth)
{
    GfxState* state = pageState();
    state->setCTM(0, 2, 3, 0, 0, 0);
    state->lineWidth = 2;
    state->moveTo(10, 10);
    state->lineTo(20, 20);
    // Points map to (30, 20) and (60, 40); x widening 3, y widening 2.
    state->clipXMin = state->clipYMin = -1000;
    state->clipXMax = state->clipYMax = 1000;
    state->clipToStrokePath();
    EXPECT_EQ(state->clipXMin, 27);
    EXPECT_EQ(state->clipXMax, 63);
    EXPECT_EQ(state->clipYMin, 18);
    EXPECT_EQ(state->clipYMax, 42);
    delete state;
}

TEST(GfxState, ClipAndClipToRectIntersectBoundingBoxes)
{
    GfxState* state = pageState();
    state->setCTM(2, 0, 0, 2, 0, 0);
    state->moveTo(10, 10);
    state->curveTo(500, 20, 30, 30, 40, 40); // control points count
    state->clip();
    EXPECT_EQ(state->clipXMin, 20);
    EXPECT_EQ(state->clipYMin, 20);
    EXPECT_EQ(state->clipXMax, 612); // page width is the smaller bound
    EXPECT_EQ(state->clipYMax, 80);
    state->clipToRect(15, 0, 0, 25); // corners in any order
    EXPECT_EQ(state->clipXMin, 20);
    EXPECT_EQ(state->clipXMax, 30);
    EXPECT_EQ(state->clipYMax, 50);

    double x0, y0, x1, y1;
    state->getUserClipBBox(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 10);
    EXPECT_EQ(x1, 15);
    EXPECT_EQ(y1, 25);

    state->shiftCTM(5, 6);
    EXPECT_EQ(state->clipXMin, 25);
    EXPECT_EQ(state->clipYMax, 56);
    EXPECT_EQ(state->ctm[4], 5);
    delete state;
}

TEST(GfxState, EmptyPathClipBoxIsTheOrigin)
{
    GfxState* state = pageState();
    state->clip();
    EXPECT_EQ(state->clipXMin, 0);
    EXPECT_EQ(state->clipXMax, 0);
    EXPECT_EQ(state->clipYMax, 0);
    delete state;
}

TEST(GfxState, DerivedSizes)
{
    GfxState* state = pageState();
    state->setCTM(2, 0, 0, 2, 0, 0);
    EXPECT_DOUBLE_EQ(state->transformWidth(3), 6);
    state->fontSize = 10;
    state->setTextMat(1, 0, 0, 1.5, 0, 0);
    EXPECT_DOUBLE_EQ(state->getTransformedFontSize(), 30);
    double m11, m12, m21, m22;
    state->getFontTransMat(&m11, &m12, &m21, &m22);
    EXPECT_EQ(m11, 20);
    EXPECT_EQ(m12, 0);
    EXPECT_EQ(m21, 0);
    EXPECT_EQ(m22, 30);
    delete state;
}

TEST(GfxState, CloseLeavesCurrentPointAtLastPointDrawn)
{
    GfxState* state = pageState();
    state->moveTo(0, 0);
    state->lineTo(10, 0);
    state->curveTo(10, 5, 12, 7, 10, 10);
    state->closePath();
    EXPECT_EQ(state->curX, 10);
    EXPECT_EQ(state->curY, 10);
    delete state;
}

class CountingPattern : public GfxPattern {
public:
    explicit CountingPattern(int* liveA) : GfxPattern(1, "Counting"), live(liveA) { ++*live; }
    ~CountingPattern() override { --*live; }
    GfxPattern* copy() override { return new CountingPattern(live); }
    int* live;
};

TEST(GfxState, CopyOwnsIndependentObjectsAndSharesClipPaths)
{
    int live = 0;
    GfxState* state = pageState();
    state->setFillPattern(new CountingPattern(&live));
    double* dash = static_cast<double*>(gmallocn(2, sizeof(double)));
    dash[0] = 3;
    dash[1] = 4;
    state->setLineDash(dash, 2, 1);
    addSquare(state, 0, 0);
    state->saveClipPath(clipNormal);

    GfxState* copy = state->copy(1);
    EXPECT_EQ(live, 2);
    EXPECT_NE(copy->fillPattern, state->fillPattern);
    EXPECT_NE(copy->fillColorSpace, state->fillColorSpace);
    EXPECT_NE(copy->lineDash, state->lineDash);
    EXPECT_EQ(copy->lineDash[1], 4);
    EXPECT_NE(copy->path, state->path);
    EXPECT_EQ(copy->clipPathArray[0], state->clipPathArray[0]);
    EXPECT_EQ(copy->clipPathArray[0]->getShares(), 2);
    EXPECT_EQ(copy->clipPathCount, 1);
    EXPECT_EQ(copy->saved, nullptr);
    delete state;
    EXPECT_EQ(copy->lineDash[0], 3);
    // The clip path outlives the state that made it.
    EXPECT_EQ(copy->clipPathArray[0]->getShares(), 1);
    EXPECT_EQ(copy->clipPathArray[0]->getSubpath(0)->getX(1), 1);
    copy->setFillPattern(nullptr);
    EXPECT_EQ(live, 0);
    delete copy;
}

TEST(GfxState, LineDashOfLengthZeroIsNull)
{
    GfxState* state = pageState();
    state->setLineDash(static_cast<double*>(gmallocn(1, sizeof(double))), 0, 2);
    EXPECT_EQ(state->lineDash, nullptr);
    EXPECT_EQ(state->lineDashLength, 0);
    EXPECT_EQ(state->lineDashStart, 2);
    delete state;
}

struct BlendCase {
    const char* name;
    std::vector<const char*> names; // one name alone, or the names of an array
    bool isArray;
    bool leadingNumber;
    int result;
    GfxBlendMode mode;
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxStateBlend : public testing::TestWithParam<BlendCase> { };

TEST_P(GfxStateBlend, Parses)
{
    const BlendCase& c = GetParam();
    Object obj;
    if (c.isArray) {
        obj.initArray(nullptr);
        if (c.leadingNumber) {
            Object n;
            obj.arrayAdd(n.initInt(1));
        }
        for (const char* name : c.names) {
            Object elem;
            obj.arrayAdd(elem.initName(name));
        }
    } else if (c.names.empty()) {
        obj.initInt(3);
    } else {
        obj.initName(c.names[0]);
    }
    GfxBlendMode mode = 99;
    EXPECT_EQ(GfxState::parseBlendMode(&obj, &mode), c.result);
    EXPECT_EQ(mode, c.mode);
    obj.free();
}

INSTANTIATE_TEST_SUITE_P(
    Names, GfxStateBlend,
    testing::Values(BlendCase{"Compatible", {"Compatible"}, false, false, 1, 0},
                    BlendCase{"Luminosity", {"Luminosity"}, false, false, 1, 15},
                    BlendCase{"UnknownName", {"Bogus"}, false, false, 0, 99},
                    BlendCase{"NotAName", {}, false, false, 0, 99},
                    BlendCase{"ArrayUnknownThenScreen", {"Bogus", "Screen"}, true, false, 1, 2},
                    BlendCase{"ArrayOnlyUnknown", {"Bogus"}, true, false, 1, 0},
                    BlendCase{"EmptyArray", {}, true, false, 1, 0},
                    BlendCase{"ArrayNumberFirst", {"Screen"}, true, true, 0, 99}),
    [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

} // namespace
