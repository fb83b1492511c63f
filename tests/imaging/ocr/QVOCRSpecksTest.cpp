// Dust painted out of a page before recognition: lone specks go, points, dots and strokes stay.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "imaging/ocr/QVOCRSpecks.h"

namespace {

// A white grey page of w x h with black rectangles painted on it.
struct Page {
    Page(int w, int h) : pix(pixCreate(w, h, 8)) { pixSetAllArbitrary(pix, 255); }
    ~Page() { pixDestroy(&pix); }
    void ink(int x, int y, int w, int h)
    {
        Box* box = boxCreate(x, y, w, h);
        pixSetInRectArbitrary(pix, box, 0);
        boxDestroy(&box);
    }
    Pix* pix;
};

int grey(Pix* pix, int x, int y)
{
    l_uint32 v = 0;
    pixGetPixel(pix, x, y, &v);
    return static_cast<int>(v);
}

TEST(QVOCRSpecks, LoneSpecksArePaintedOutAndMarksNearInkStay)
{
    // At 300 dpi a speck is at most 6 pixels across and has no ink within 12 pixels.
    Page page(400, 200);
    page.ink(20, 50, 40, 60); // a letter's stroke
    page.ink(64, 104, 5, 5);  // its point, 4 pixels away
    page.ink(30, 40, 4, 4);   // an i's dot, 6 pixels above the stroke
    page.ink(200, 30, 5, 5);  // dust, alone
    page.ink(300, 150, 1, 1); // a single dark pixel, alone
    page.ink(250, 100, 9, 3); // a dash: longer than a speck
    Pix* ink = pixConvertTo1(page.pix, 128);
    Pix* clean = QVOCRPageWithoutSpecks(page.pix, ink, 300);
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(grey(clean, 202, 32), 255);
    EXPECT_EQ(grey(clean, 300, 150), 255);
    EXPECT_EQ(grey(clean, 40, 80), 0);
    EXPECT_EQ(grey(clean, 66, 106), 0);
    EXPECT_EQ(grey(clean, 31, 41), 0);
    EXPECT_EQ(grey(clean, 254, 101), 0);
    // The page given is left as it was.
    EXPECT_EQ(grey(page.pix, 202, 32), 0);
    pixDestroy(&clean);
    pixDestroy(&ink);
}

TEST(QVOCRSpecks, TheSpeckSizeFollowsTheResolution)
{
    // A 5-pixel mark is dust at 300 dpi (0.017 inch) and a mark of its own at 150 (0.033).
    Page page(200, 200);
    page.ink(100, 100, 5, 5);
    Pix* ink = pixConvertTo1(page.pix, 128);
    Pix* at300 = QVOCRPageWithoutSpecks(page.pix, ink, 300);
    ASSERT_NE(at300, nullptr);
    EXPECT_EQ(grey(at300, 102, 102), 255);
    EXPECT_EQ(QVOCRPageWithoutSpecks(page.pix, ink, 150), nullptr);
    pixDestroy(&at300);
    pixDestroy(&ink);
}

TEST(QVOCRSpecks, ColourPagesAreCleanedAndOtherPagesAreLeftAlone)
{
    Page grey8(100, 100);
    grey8.ink(50, 50, 2, 2);
    Pix* ink = pixConvertTo1(grey8.pix, 128);
    Pix* colour = pixConvertTo32(grey8.pix);
    Pix* clean = QVOCRPageWithoutSpecks(colour, ink, 300);
    ASSERT_NE(clean, nullptr);
    l_int32 r = 0, g = 0, b = 0;
    pixGetRGBPixel(clean, 50, 50, &r, &g, &b);
    EXPECT_EQ(r + g + b, 3 * 255);
    pixDestroy(&clean);
    // A blank page, an ink image of another size, a 1-bit page and no resolution: nothing.
    Page blank(100, 100);
    Pix* none = pixConvertTo1(blank.pix, 128);
    EXPECT_EQ(QVOCRPageWithoutSpecks(blank.pix, none, 300), nullptr);
    Pix* small = pixCreate(50, 50, 1);
    EXPECT_EQ(QVOCRPageWithoutSpecks(grey8.pix, small, 300), nullptr);
    EXPECT_EQ(QVOCRPageWithoutSpecks(ink, ink, 300), nullptr);
    EXPECT_EQ(QVOCRPageWithoutSpecks(grey8.pix, ink, 0), nullptr);
    pixDestroy(&small);
    pixDestroy(&none);
    pixDestroy(&colour);
    pixDestroy(&ink);
}

TEST(QVOCRSpecks, APageOfManySpecksIsAStippleAndStays)
{
    // Specks 16 pixels apart over the whole page: more than a page of dust holds.
    Page page(800, 800);
    for (int y = 4; y < 800; y += 16) {
        for (int x = 4; x < 800; x += 16) {
            page.ink(x, y, 2, 2);
        }
    }
    Pix* ink = pixConvertTo1(page.pix, 128);
    EXPECT_EQ(QVOCRPageWithoutSpecks(page.pix, ink, 300), nullptr);
    pixDestroy(&ink);
}

} // namespace
