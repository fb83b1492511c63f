#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/parsers/QVGraphicsEvents.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/state/GfxState.h"
#include "tests/imaging/pictures/PictureTestSupport.h"

namespace {

using namespace picturetest;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The next float above the limit (floats are 2 apart there).
constexpr double kPastLimit = 16777218.0;

// A page state whose CTM is m.
std::unique_ptr<GfxState> stateWithCTM(QVTransform m)
{
    PDFRectangle box(0, 0, 100, 100);
    auto state = std::make_unique<GfxState>(72, 72, &box, 0, 1);
    state->setCTM(m.a, m.b, m.c, m.d, m.tx, m.ty);
    return state;
}

// --- Usable geometry ---

struct NumberCase {
    double value;
    bool usable;
};

TEST(GraphicsUsableGeometry, NumbersUpToTwoToTheTwentyFourAreUsable)
{
    const NumberCase cases[] = {{0, true},           {16777216.0, true},   {-16777216.0, true},
                                {kPastLimit, false}, {-kPastLimit, false}, {kInf, false},
                                {-kInf, false},      {kNaN, false}};
    for (const NumberCase& c : cases) {
        EXPECT_EQ(QVGraphicsIsUsableNumber(c.value), c.usable) << c.value;
    }
}

TEST(GraphicsUsableGeometry, RectsTransformsAndPathsNeedEveryCoordinateUsable)
{
    // A rectangle is judged by its corners, not by its size alone.
    EXPECT_TRUE(QVGraphicsIsUsableRect(QVRectMake(-16777216.0f, 0, 33554432.0f, 10)));
    EXPECT_FALSE(QVGraphicsIsUsableRect(QVRectMake(16777200.0f, 0, 100, 10)));
    EXPECT_FALSE(QVGraphicsIsUsableRect(QVRectMake(0, NAN, 10, 10)));

    EXPECT_TRUE(QVGraphicsIsUsableTransform(QVTransformMake(1, 0, 0, -1, 0, 16777216.0f)));
    EXPECT_FALSE(QVGraphicsIsUsableTransform(QVTransformMake(1, 0, 0, 1, 0, 16777218.0f)));
    EXPECT_FALSE(QVGraphicsIsUsableTransform(QVTransformMake(1, NAN, 0, 1, 0, 0)));
    EXPECT_FALSE(QVGraphicsIsUsableTransform(QVTransformMake(1, 0, INFINITY, 1, 0, 0)));

    EXPECT_FALSE(QVGraphicsIsUsablePath(nullptr));
    QVPath line;
    line.moveTo(0, 0);
    line.lineTo(16777216.0f, -16777216.0f);
    EXPECT_TRUE(QVGraphicsIsUsablePath(&line));
    // A control point counts, though the curve's ends are on the page.
    QVPath curve;
    curve.moveTo(0, 0);
    curve.curveTo(10, 16777218.0f, 20, 0, 30, 0);
    EXPECT_FALSE(QVGraphicsIsUsablePath(&curve));
}

// --- Dash ---

struct DashCase {
    const char* name;
    std::vector<double> values;
    double phase;
    QVTransform userToDisplay;
    int maxCount;
    std::vector<double> lengths; // empty: solid
    double expectedPhase;
};

void PrintTo(const DashCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsDash : public ::testing::TestWithParam<DashCase> { };

TEST_P(GraphicsDash, ScalesByTheRootOfTheDeterminantOrDrawsSolid)
{
    const DashCase& c = GetParam();
    auto state = stateWithCTM(QVTransformIdentity);
    auto* values =
        static_cast<double*>(gmallocn(static_cast<int>(c.values.size()), sizeof(double)));
    for (size_t i = 0; i < c.values.size(); ++i) {
        values[i] = c.values[i];
    }
    state->setLineDash(values, static_cast<int>(c.values.size()), c.phase);
    const QVGraphicsDash dash = QVGraphicsDashOf(state.get(), c.userToDisplay, c.maxCount);
    ASSERT_EQ(dash.lengths.size(), c.lengths.size());
    for (size_t i = 0; i < c.lengths.size(); ++i) {
        EXPECT_NEAR(dash.lengths[i], c.lengths[i], 1e-9) << i;
    }
    EXPECT_NEAR(dash.phase, c.expectedPhase, 1e-9);
}

const QVTransform kId = QVTransformIdentity;

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsDash,
    ::testing::Values(
        DashCase{"identity", {3, 2}, 1, kId, 20, {3, 2}, 1},
        DashCase{"scale2", {3, 2}, 1, QVTransformMakeScale(2, 2), 20, {6, 4}, 2},
        // a + c of a quarter turn is 0; the determinant keeps the lengths.
        DashCase{"quarterTurn", {3, 2}, 1, QVTransformMake(0, 1, -1, 0, 5, 5), 20, {3, 2}, 1},
        DashCase{"mirror", {3, 2}, 1, QVTransformMake(1, 0, 0, -1, 0, 100), 20, {3, 2}, 1},
        DashCase{"mirroredScale3", {1, 2}, 0, QVTransformMake(-3, 0, 0, 3, 0, 0), 20, {3, 6}, 0},
        DashCase{"unevenScaleOfAreaOne", {3, 2}, 0, QVTransformMakeScale(2, 0.5f), 20, {3, 2}, 0},
        DashCase{"negativeValueCountsAsZero", {3, -1}, 0, kId, 20, {3, 0}, 0},
        DashCase{"firstMaxCountValues", {1, 2, 3}, 0, kId, 2, {1, 2}, 0},
        DashCase{"allZeroIsSolid", {0, 0}, 4, kId, 20, {}, 0},
        DashCase{"allNegativeIsSolid", {-1, -2}, 0, kId, 20, {}, 0},
        DashCase{"valueOverflowingIsSolid",
                 {1e308, 2},
                 0,
                 QVTransformMakeScale(1e10f, 1e10f),
                 20,
                 {},
                 0},
        DashCase{"notANumberIsSolid", {3, kNaN}, 0, kId, 20, {}, 0},
        DashCase{"infinitePhaseIsSolid", {3, 2}, kInf, kId, 20, {}, 0},
        DashCase{"unusableTransformIsSolid",
                 {3, 2},
                 0,
                 QVTransformMake(NAN, 0, 0, 1, 0, 0),
                 20,
                 {},
                 0}),
    [](const testing::TestParamInfo<DashCase>& info) { return std::string(info.param.name); });

// --- Clip paths and pictures ---

TEST(GraphicsClipPaths, NoneGivesNullAndEachClipKeepsTheCTMItWasSetUnder)
{
    auto state = stateWithCTM(QVTransformIdentity);
    EXPECT_EQ(QVGraphicsClipPathsOf(state.get()), nullptr);
    state->moveTo(0, 0);
    state->lineTo(10, 0);
    state->lineTo(10, 10);
    state->closePath();
    state->setCTM(2, 0, 0, 2, 5, 7);
    state->saveClipPath(clipNormal);
    QVArray* clips = QVGraphicsClipPathsOf(state.get());
    ASSERT_NE(clips, nullptr);
    ASSERT_EQ(clips->count(), 1);
    const QVTransform t = clips->objectAtIndexAs<QVPath>(0)->transform;
    EXPECT_EQ(rectText(QVRectApplyAffineTransform(QVRectMake(0, 0, 1, 1), t)), "(5, 7, 2, 2)");
    clips->release();
}

// A page whose height is not whole: the kit's canvas is the ceiled page, bottom up.
const QVSize kOddPage = {100, 100.4f};
const QVTransform kRender = QVTransformMakeScale(kQVGraphicsRenderScale, kQVGraphicsRenderScale);

// A state drawing in display space (identity CTM and page transform) with the rectangle r as
// its current path.
std::unique_ptr<GfxState> stateWithRect(QVRect r)
{
    auto state = stateWithCTM(QVTransformIdentity);
    state->moveTo(r.origin.x, r.origin.y);
    state->lineTo(r.origin.x + r.size.width, r.origin.y);
    state->lineTo(r.origin.x + r.size.width, r.origin.y + r.size.height);
    state->lineTo(r.origin.x, r.origin.y + r.size.height);
    state->closePath();
    return state;
}

// Where the painted rows (alpha above half) of the picture's middle column begin and end in
// display space, the picture shown over rect: the kit rounds the rectangle outwards, so the
// paint, not the rectangle, tells whether the content sits where it was drawn.
std::pair<double, double> paintedSpan(QVString* file, QVRect rect)
{
    const Picture picture = load(file->UTF8String());
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height; ++y) {
        if (pixel(picture, picture.width / 2, y).a > 127) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    const double perPoint = static_cast<double>(picture.height) / rect.size.height;
    return {rect.origin.y + first / perPoint, rect.origin.y + (last + 1) / perPoint};
}

class GraphicsPictures : public PictureTest { };

TEST_F(GraphicsPictures, AClippedShadingLandsWhereItsClipIsOnAPageOfUnevenHeight)
{
    auto state = stateWithRect(QVRectMake(10, 20, 50, 40));
    state->saveClipPath(clipNormal);
    std::unique_ptr<GfxShading> shading(shadingFrom(axialText(0, 100, "[1 0 0]", "[0 0 1]")));
    QVRect out = kUntouchedRect;
    QVSize pixels = kUntouchedSize;
    QVString* file = QVGraphicsRenderShading(state.get(), shading.get(), kOddPage, kId, kRender,
                                             folder(), &out, &pixels);
    ASSERT_NE(file, nullptr);
    // Rounded outwards to whole points; the paint between 20 and 60, as drawn (turned upside
    // down about the uneven height instead, it would sit 0.6 lower).
    EXPECT_EQ(rectText(out), "(10, 19, 50, 41)");
    EXPECT_EQ(sizeText(pixels), "208 x 171");
    const auto [top, bottom] = paintedSpan(file, out);
    EXPECT_NEAR(top, 20.0, 0.3);
    EXPECT_NEAR(bottom, 60.0, 0.3);
}

TEST_F(GraphicsPictures, APatternPathLandsOnItsPathAndItsFileCarriesTheGivenName)
{
    auto state = stateWithRect(QVRectMake(10, 20, 50, 40));
    std::unique_ptr<GfxPattern> pattern(patternFrom(
        "<< /PatternType 2 /Shading " + axialText(0, 100, "[1 0 0]", "[0 0 1]") + " >>", "P1"));
    state->fillPattern = pattern.get();
    QVRect out = kUntouchedRect;
    QVSize pixels = kUntouchedSize;
    QVString* named = QVGraphicsRenderPatternPath(state.get(), false, true, kOddPage, kId, kRender,
                                                  "Fill/1", folder(), &out, &pixels);
    QVString* unnamed = QVGraphicsRenderPatternPath(state.get(), false, true, kOddPage, kId,
                                                    kRender, nullptr, folder(), nullptr, nullptr);
    state->fillPattern = nullptr;
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(rectText(out), "(10, 19, 50, 41)");
    const auto [top, bottom] = paintedSpan(named, out);
    EXPECT_NEAR(top, 20.0, 0.3);
    EXPECT_NEAR(bottom, 60.0, 0.3);
    EXPECT_TRUE(std::regex_match(file(named), std::regex("IMG_Fill_1_P1_[A-Z0-9]{16}\\.PNG")))
        << file(named);
    EXPECT_TRUE(std::regex_match(file(unnamed), std::regex("IMG_Pattern_P1_[A-Z0-9]{16}\\.PNG")))
        << file(unnamed);
}

// A page that paints itself over and over: the first paints at the scale asked for, then at
// 72 dpi, then none, whatever the count of paints.
TEST(GraphicsPaintBudget, PaintsAtFullScaleThenAtSeventyTwoDpiThenNone)
{
    const QVSize letter = {612, 792};
    const QVTransform render = QVTransformMakeScale(300.0f / 72.0f, 300.0f / 72.0f);
    const uint64_t fullPixels = 2550ull * 3300ull;
    const uint64_t reducedPixels = 612ull * 792ull;
    QVGraphicsPaintBudget budget;
    int full = 0;
    int reduced = 0;
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        QVTransform scale = render;
        if (!budget.take(letter, &scale)) {
            ++refused;
        } else if (scale.a == render.a) {
            EXPECT_EQ(reduced, 0) << "a full-scale paint after a reduced one";
            ++full;
        } else {
            EXPECT_EQ(scale.a, 1.0f);
            ++reduced;
        }
    }
    EXPECT_EQ(uint64_t(full), kQVGraphicsPaintFullPixels / fullPixels);
    EXPECT_EQ(uint64_t(reduced), kQVGraphicsPaintReducedPixels / reducedPixels);
    EXPECT_EQ(refused, 1000 - full - reduced);
    // A page as large as a page model gets, too large for even one paint at full scale, starts
    // at 72 dpi.
    QVGraphicsPaintBudget poster;
    QVTransform scale = render;
    EXPECT_TRUE(poster.take({1583, 1583}, &scale));
    EXPECT_EQ(scale.a, 1.0f);
}

} // namespace
