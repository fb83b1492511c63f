#include "app/utilities/QVGeometryText.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

void expectRect(const QVDoubleRect& r, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

TEST(ImagePlacementRect, ProportionalInEveryAlignment)
{
    // A 200 x 100 picture in a 100 x 100 target at (10, 20): scaled to 100 x 50, leaving 50
    // spare in height; a 100 x 200 one in the same target leaves 50 spare in width.
    const QVDoubleRect target{{10, 20}, {100, 100}};
    struct Case {
        int alignment;
        double wideX, wideY;
        double tallX, tallY;
    };
    const Case cases[] = {
        {QVImageAlignCenter, 10, 45, 35, 20},
        {QVImageAlignTop, 10, 70, 35, 20},
        {QVImageAlignTopLeft, 10, 70, 10, 20},
        {QVImageAlignTopRight, 10, 70, 60, 20},
        {QVImageAlignLeft, 10, 45, 10, 20},
        {QVImageAlignBottom, 10, 20, 35, 20},
        {QVImageAlignBottomLeft, 10, 20, 10, 20},
        {QVImageAlignBottomRight, 10, 20, 60, 20},
        {QVImageAlignRight, 10, 45, 60, 20},
        {9, 0, 0, 0, 0}, // unknown alignment: origin stays at zero
        {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        expectRect(QVImagePlacementRect({{}, {200, 100}}, target, 0, c.alignment), c.wideX, c.wideY,
                   100, 50);
        expectRect(QVImagePlacementRect({{5, 5}, {100, 200}}, target, 0, c.alignment), c.tallX,
                   c.tallY, 50, 100);
    }
    // The examples at the origin.
    expectRect(QVImagePlacementRect({{}, {200, 100}}, {{}, {100, 100}}, 0, 0), 0, 25, 100, 50);
    expectRect(QVImagePlacementRect({{}, {200, 100}}, {{}, {100, 100}}, 0, 1), 0, 50, 100, 50);
}

TEST(ImagePlacementRect, FillNaturalAndUnknownModes)
{
    const QVDoubleRect target{{10, 20}, {100, 80}};
    // Mode 1 is the target whatever the alignment.
    for (int alignment : {0, 3, 7, 42}) {
        expectRect(QVImagePlacementRect({{}, {5, 7}}, target, 1, alignment), 10, 20, 100, 80);
    }
    // Mode 2 keeps the source's size, even when larger than the target.
    expectRect(QVImagePlacementRect({{}, {40, 30}}, target, 2, 0), 40, 45, 40, 30);
    expectRect(QVImagePlacementRect({{}, {40, 30}}, target, 2, 3), 70, 70, 40, 30);
    expectRect(QVImagePlacementRect({{}, {300, 30}}, target, 2, 6), 10, 20, 300, 30);
    // The proportional factor is held in single precision.
    const float s = static_cast<float>(100.0 / 3.0);
    expectRect(QVImagePlacementRect({{}, {3, 3}}, {{}, {100, 100}}, 0, 6), 0, 0, 3.0 * s, 3.0 * s);
    // An unknown mode leaves the size zero and places the origin with it.
    expectRect(QVImagePlacementRect({{}, {40, 30}}, target, 3, 0), 60, 60, 0, 0);
}

TEST(CIntegerPoint, ScanAndPrint)
{
    struct Case {
        const char* text;
        bool ok;
        ssize_t x, y;
    };
    const Case cases[] = {
        {"3,4", true, 3, 4},
        {" -12 , +7", true, -12, 7},
        {"9223372036854775807,-9223372036854775807", true, 9223372036854775807,
         -9223372036854775807},
        {"3;4", false, 0, 0},
        {"3,", false, 0, 0},
        {",4", false, 0, 0},
        {"", false, 0, 0},
        {"x3,4", false, 0, 0},
        {"99999999999999999999,1", false, 0, 0}, // does not fit a word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            const CIntegerPoint p = QVCIntegerPointFromString(c.text);
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
            EXPECT_EQ(QVCIntegerPointFromString(QVStringFromCIntegerPoint(p)).x, c.x);
        } else {
            try {
                QVCIntegerPointFromString(c.text);
                ADD_FAILURE() << "no exception";
            } catch (const QVScanError& error) {
                EXPECT_STREQ(error.what(), "Could not scan CIntegerPoint");
            }
        }
    }
    EXPECT_EQ(QVStringFromCIntegerPoint({-3, 40}), "-3,40");
}

// The texts are the same whatever the process locale: a decimal comma would make "[1,5, 2,0]"
// of two numbers that reads back as four.
TEST(GeometryText, SameInEveryLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (!std::setlocale(LC_ALL, locale)) {
            continue;
        }
        EXPECT_EQ(QVStringFromRect({{1.5, -2}, {3.25, 4}}),
                  "[1.500000, -2.000000, 3.250000, 4.000000]");
        EXPECT_EQ(QVStringFromPoint({0.5, 1}), "[0.500000, 1.000000]");
        EXPECT_EQ(QVStringFromSize({1024.5, 768}), "[1024.500000, 768.000000]");
        EXPECT_EQ(QVStringFromAffineTransform({1, 0, 0, -1, 0.5, 792}),
                  "[1.000000, 0.000000, 0.000000, -1.000000, 0.500000, 792.000000]");
        EXPECT_EQ(QVStringFromCIntegerPoint({1234567, 2}), "1234567,2");
    }
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
