/*
 * Shows small custom widgets, grabs what they paint and compares single pixels with colours worked
 * out by hand from the blending or gradient arithmetic. Input is simulated at two levels: events
 * sent straight to a widget test its own reaction, while clicks sent to the window also test which
 * widget Qt picks under the point. Widgets are configured before they are shown, and a new grab is
 * taken after each change of state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "app/qt/controls/JwQtHideView.h"
#include "app/qt/controls/QVQtColorView.h"
#include "app/qt/controls/QVQtImageViewTap.h"
#include "app/qt/controls/QVQtTitleBar.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Drawn pixels are compared within a few levels: gradients and blending round.
testing::AssertionResult near(const QImage& image, QPoint at, Rgb want, int tolerance = 3)
{
    const QColor got = image.pixelColor(at);
    if (std::abs(got.red() - want.r) <= tolerance && std::abs(got.green() - want.g) <= tolerance &&
        std::abs(got.blue() - want.b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "pixel (" << at.x() << ", " << at.y() << ") is (" << got.red() << ", " << got.green()
           << ", " << got.blue() << "), want (" << want.r << ", " << want.g << ", " << want.b
           << ")";
}

// Grabbing makes the widget paint itself into a pixmap, so no screen content is involved. RGB32
// has no alpha, which leaves plain opaque colours to compare.
QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sends the enter event directly, so the hover state does not depend on where the real pointer is.
void hover(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent enter(at, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &enter);
}

QPalette windowPalette(const QColor& window)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    return palette;
}

TEST(QVQtImageViewTapTest, WashShowsHoverAndPressInsideTheRoundedCorners)
{
    QVQtImageViewTap tap;
    tap.resize(60, 40);
    QPixmap red(60, 40);
    red.fill(Qt::red);
    tap.setImage(red);
    tap.show();

    const QPoint centre(30, 20), corner(0, 0);
    // The picture without a wash, as the base for the two blends below. The washed areas must
    // differ from this; the corner must not.
    EXPECT_TRUE(near(grabbed(tap), centre, {255, 0, 0}));

    hover(tap);
    QImage image = grabbed(tap);
    EXPECT_TRUE(near(image, centre, {255, 64, 64})); // white at 0.25
    EXPECT_TRUE(near(image, corner, {255, 0, 0}));   // outside the rounded wash

    // The press wash replaces the hover wash and is not laid over it: black at 0.25 leaves 255 x
    // 0.75 = 191 of red and no green or blue. Over the hover colour, green would still be about
    // 48.
    QTest::mousePress(&tap, Qt::LeftButton, Qt::NoModifier, centre);
    image = grabbed(tap);
    EXPECT_TRUE(near(image, centre, {191, 0, 0})); // black at 0.25
    EXPECT_TRUE(near(image, corner, {255, 0, 0}));
}

TEST(QVQtImageViewTapTest, ReleaseInsideActsOnceOutsideNever)
{
    QVQtImageViewTap tap;
    tap.resize(60, 40);
    tap.show();
    int actions = 0;
    tap.setAction([&] { ++actions; });

    QTest::mousePress(&tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(actions, 1);

    QTest::mousePress(&tap, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // x = 300 is far outside the 60 pixel wide widget, yet the release still goes to it, just as
    // Qt sends a release to the widget that took the press.
    QTest::mouseRelease(&tap, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(tap.state().mouseDown);
    EXPECT_FALSE(tap.state().mouseInside); // and so no wash is left behind

    // Another button's press and release do nothing.
    QTest::mousePress(&tap, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&tap, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(actions, 1);
}

TEST(QVQtTitleBarTest, BandRunsFromAmberToBrownWithTheTitleInWhite)
{
    QVQtTitleBar bar;
    // Set before show(), because changing a window flag hides a widget that is already visible.
    bar.setWindowFlag(Qt::FramelessWindowHint);
    bar.resize(200, 60);
    bar.show();
    // A frameless window has no title bar to measure: the usual height.
    ASSERT_EQ(bar.bandHeight(), 22);
    const QImage image = grabbed(bar);

    // Upper gradient (222, 157, 10) -> (200, 130, 10) over rows 0..10, lower one on to
    // (174, 100, 10) over rows 11..21; pixel rows are sampled at their middle.
    EXPECT_TRUE(near(image, QPoint(10, 0), {221, 156, 10}));
    // Row 11 starts the lower gradient, and its middle is 0.5/11 of the way down: 200 - 26 x 0.045
    // = 199 and 130 - 30 x 0.045 = 129.
    EXPECT_TRUE(near(image, QPoint(10, 11), {199, 129, 10}));
    EXPECT_TRUE(near(image, QPoint(10, 21), {175, 101, 10}));
    // Rounded top corner and the rows below the band are not band.
    EXPECT_GT(image.pixelColor(0, 0).blue(), 100);
    // The band's blue stays at 10 throughout, so a blue above 100 can't be band colour.
    EXPECT_GT(image.pixelColor(10, 30).blue(), 100);

    // The title is drawn in white in the band's middle, nowhere near its ends.
    int white = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 240 && c.blue() > 240) {
                ++white;
                EXPECT_GT(x, 40);
                EXPECT_LT(x, 160);
            }
        }
    }
    // Without this the position checks in the loop would pass on a band with no title at all.
    EXPECT_GT(white, 10);
}

TEST(JwQtHideViewTest, CoverTintsLightOrDarkByTheWindowColour)
{
    struct Case {
        const char* name;
        QColor window;
        Rgb over;
    };
    const Case cases[] = {
        {"light", QColor(240, 240, 240), {255, 230, 230}}, // white at 0.9 over red
        {"dark", QColor(40, 40, 40), {46, 0, 0}},          // black at 0.82 over red
        {"mid grey is light", QColor(128, 128, 128), {255, 230, 230}},
        {"just below mid grey is dark", QColor(127, 127, 127), {46, 0, 0}},
    };
    // A red pane lies behind the cover, so the cover's opacity can be read from the colour: white
    // at 0.9 lifts green to 255 x 0.9 = 230, and black at 0.82 leaves 255 x 0.18 = 46 of red.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget pane;
        pane.resize(80, 60);
        pane.setAutoFillBackground(true);
        pane.setPalette(windowPalette(Qt::red));
        // Made before pane.show(), since a child added to a visible parent stays hidden until it
        // is shown itself.
        JwQtHideView cover(&pane);
        cover.setGeometry(10, 10, 40, 40);
        // The cover gets a palette of its own; otherwise it would inherit the pane's red window
        // colour and choose its tint by that.
        cover.setPalette(windowPalette(c.window));
        pane.show();
        const QImage image = grabbed(pane);
        EXPECT_TRUE(near(image, QPoint(30, 30), c.over));
        EXPECT_TRUE(near(image, QPoint(5, 5), {255, 0, 0}));
    }
}

// Counts presses that reach the pane. Qt passes a mouse event on to the parent when a child
// ignores it, so a cover that merely ignored clicks would show up here.
class PressCountingPane : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(JwQtHideViewTest, CoverSwallowsAClickMeantForTheButtonUnderIt)
{
    PressCountingPane pane;
    pane.resize(200, 100);
    QPushButton button(QStringLiteral("Go"), &pane);
    button.setGeometry(10, 10, 80, 30);
    // Created after the button, which places it above the button in the stacking order.
    JwQtHideView cover(&pane);
    cover.setGeometry(pane.rect());
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QWindow* window = pane.windowHandle();
    ASSERT_TRUE(window);

    // Through the window, as a real click arrives: the widget under the point gets it.
    const QPoint onButton = button.geometry().center();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onButton);
    // A double click arrives as an event type of its own, so swallowing plain presses would not be
    // enough.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(pane.presses, 0);

    // Without the cover the same click reaches the button.
    cover.hide();
    // The delay of 1000 ms keeps this click from being joined with the earlier ones into a double
    // click.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onButton, 1000);
    EXPECT_EQ(clicks, 1);
}

TEST(QVQtColorViewTest, FillsAGradientAtItsAngleOrFlat)
{
    const QColor grey(128, 128, 128);
    struct Case {
        const char* name;
        QColor starting, ending;
        int angle;
        Rgb top, bottom, left, right; // at the middles of the edges
    };
    // At angle 0 the colours run from left to right, and at 90 from bottom to top. An invalid
    // ending colour gives a flat fill of the starting colour, whatever the angle.
    const Case cases[] = {
        {"defaults: top to bottom",
         QColor(),
         QColor(),
         0,
         {242, 242, 242},
         {219, 219, 219},
         {230, 230, 230},
         {230, 230, 230}},
        {"left to right",
         Qt::black,
         Qt::white,
         0,
         {128, 128, 128},
         {128, 128, 128},
         {0, 0, 0},
         {255, 255, 255}},
        {"bottom to top",
         Qt::black,
         Qt::white,
         90,
         {255, 255, 255},
         {0, 0, 0},
         {128, 128, 128},
         {128, 128, 128}},
        {"equal colours",
         grey,
         grey,
         0,
         {128, 128, 128},
         {128, 128, 128},
         {128, 128, 128},
         {128, 128, 128}},
        {"no ending colour",
         Qt::blue,
         QColor(),
         90,
         {0, 0, 255},
         {0, 0, 255},
         {0, 0, 255},
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVQtColorView view;
        view.resize(100, 100);
        // The first case leaves the view untouched to see its built-in look, which runs from top
        // to bottom; the angle in that row is not used.
        if (c.starting.isValid()) {
            view.setStartingColor(c.starting);
            view.setEndingColor(c.ending);
            view.setAngle(c.angle);
        }
        view.show();
        const QImage image = grabbed(view);
        // The outermost pixels lie half a pixel inside the gradient: over 100 pixels from 0 to 255
        // that is a shift of about 1, within the tolerance of 3.
        EXPECT_TRUE(near(image, QPoint(50, 0), c.top));
        EXPECT_TRUE(near(image, QPoint(50, 99), c.bottom));
        EXPECT_TRUE(near(image, QPoint(0, 50), c.left));
        EXPECT_TRUE(near(image, QPoint(99, 50), c.right));
    }
}

} // namespace
