#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/list/QVColorViewLook.h"
#include "app/list/QVImageViewTapLook.h"
#include "app/list/QVTitleBarLook.h"

namespace {

// A mouse sequence over the clickable image: 'e' enters, 'x' leaves, 'p'/'P' press inside /
// outside, 'r'/'R' release inside / outside.
int runTap(QVImageViewTapState& state, const std::string& events)
{
    int sent = 0;
    for (char event : events) {
        switch (event) {
        case 'e':
            state.mouseInside = true;
            break;
        case 'x':
            state.mouseInside = false;
            break;
        case 'p':
        case 'P':
            QVImageViewTapLook::press(state, event == 'p');
            break;
        case 'r':
        case 'R':
            sent += QVImageViewTapLook::release(state, event == 'r');
            break;
        }
    }
    return sent;
}

TEST(QVImageViewTapLookTest, OnlyAPressReleasedInsideSendsTheAction)
{
    struct Case {
        const char* events;
        int sent;
        bool inside;
    };
    const Case cases[] = {
        {"epr", 1, true},  {"eprpr", 2, true},
        {"epR", 0, false}, {"epxer", 1, true}, // dragged out and back in before the release
        {"er", 0, true},                       // a release whose press went elsewhere
        {"eprr", 1, true},                     // a stray second release
        {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        QVImageViewTapState state;
        EXPECT_EQ(runTap(state, c.events), c.sent);
        EXPECT_FALSE(state.mouseDown);
        EXPECT_EQ(state.mouseInside, c.inside);
    }
}

TEST(QVImageViewTapLookTest, WashIsWhiteWhenHoveredBlackWhenPressedNoneOutside)
{
    struct Case {
        bool inside, down;
        std::optional<QVControlColor> wash;
    };
    const Case cases[] = {
        {false, false, std::nullopt},
        {false, true, std::nullopt},
        {true, false, QVControlColor{1, 1, 1, 0.25}},
        {true, true, QVControlColor{0, 0, 0, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inside " << c.inside << " down " << c.down);
        EXPECT_EQ(QVImageViewTapLook::wash({c.inside, c.down}), c.wash);
    }
}

TEST(QVTitleBarLookTest, BandFollowsTheWindowsTitleBarWithinTheView)
{
    struct Case {
        int titleBar, view, band, split;
    };
    const Case cases[] = {
        {28, 400, 28, 14},                  // the window's own title bar
        {23, 400, 23, 11},                  // an odd height splits below the middle row
        {0, 400, 22, 11},                   // no frame to measure
        {-4, 400, 22, 11}, {28, 10, 10, 5}, // a view shorter than the band
        {28, 0, 0, 0},     {28, -3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.titleBar << " in " << c.view);
        const int band = QVTitleBarLook::bandHeight(c.titleBar, c.view);
        EXPECT_EQ(band, c.band);
        EXPECT_EQ(QVTitleBarLook::split(band), c.split);
    }
}

TEST(QVTitleBarLookTest, GradientsMeetInOneColour)
{
    // The lower gradient goes on from where the upper one ends: no seam in the band.
    EXPECT_EQ(QVTitleBarLook::kUpper.bottom, QVTitleBarLook::kLower.top);
}

TEST(QVColorViewLookTest, FlatWithoutADistinctEndingColour)
{
    const QVControlColor grey = QVControlColor::white(0.5, 1);
    struct Case {
        const char* name;
        std::optional<QVControlColor> ending;
        bool flat;
    };
    const Case cases[] = {
        {"no ending colour", std::nullopt, true},
        {"same colour", grey, true},
        {"other alpha", QVControlColor::white(0.5, 0.5), false},
        {"other colour", QVControlColor{0.5, 0.5, 0.6, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVColorViewLook::fillsFlat(grey, c.ending), c.flat);
    }
    EXPECT_FALSE(QVColorViewLook::fillsFlat(QVColorViewLook::kDefaultStartingColor,
                                            QVColorViewLook::kDefaultEndingColor));
}

TEST(QVColorViewLookTest, GradientLineRunsAtTheAngleAcrossTheWholeRectangle)
{
    const QVRectD rect{10, 20, 100, 50}; // centre (60, 45), y down
    struct Case {
        double angle;
        QVGradientLine line;
    };
    const double h = (100 + 50) * std::sqrt(0.5) / 2; // half the diagonal ramp at 45°
    const Case cases[] = {
        {0, {10, 45, 110, 45}},   // left to right
        {90, {60, 70, 60, 20}},   // bottom to top
        {180, {110, 45, 10, 45}}, // right to left
        {270, {60, 20, 60, 70}},  // top to bottom
        {-90, {60, 20, 60, 70}},  // the same turn written negative
        {450, {60, 70, 60, 20}},  // and past a whole turn
        {45,
         {60 - h * std::sqrt(0.5), 45 + h * std::sqrt(0.5), 60 + h * std::sqrt(0.5),
          45 - h * std::sqrt(0.5)}}, // bottom left to top right, corners reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const QVGradientLine line = QVColorViewLook::gradientLine(rect, c.angle);
        EXPECT_NEAR(line.x0, c.line.x0, 1e-9);
        EXPECT_NEAR(line.y0, c.line.y0, 1e-9);
        EXPECT_NEAR(line.x1, c.line.x1, 1e-9);
        EXPECT_NEAR(line.y1, c.line.y1, 1e-9);
    }
}

} // namespace
