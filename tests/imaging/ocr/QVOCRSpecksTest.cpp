// Dust painted out of a page before recognition: lone specks go, points, dots and strokes stay.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "imaging/ocr/QVOCRSpecks.h"

namespace {

// A white grey page of w x h with black rectangles painted on it, and its ink.
struct Page {
    Page(int w, int h) : pix(pixCreate(w, h, 8)) { pixSetAllArbitrary(pix, 255); }
    ~Page()
    {
        pixDestroy(&pix);
        pixDestroy(&ink_);
    }
    void ink(int x, int y, int w, int h)
    {
        Box* box = boxCreate(x, y, w, h);
        pixSetInRectArbitrary(pix, box, 0);
        boxDestroy(&box);
    }
    // The page's ink as it was before any painting out.
    Pix* inkOf()
    {
        if (ink_ == nullptr) {
            ink_ = pixConvertTo1(pix, 128);
        }
        return ink_;
    }
    int grey(int x, int y) const
    {
        l_uint32 v = 0;
        pixGetPixel(pix, x, y, &v);
        return static_cast<int>(v);
    }
    Pix* pix;
    Pix* ink_ = nullptr;
};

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
    EXPECT_EQ(QVOCRPaintOutSpecks(page.pix, page.inkOf(), 300), 2);
    EXPECT_EQ(page.grey(202, 32), 255);
    EXPECT_EQ(page.grey(300, 150), 255);
    EXPECT_EQ(page.grey(40, 80), 0);
    EXPECT_EQ(page.grey(66, 106), 0);
    EXPECT_EQ(page.grey(31, 41), 0);
    EXPECT_EQ(page.grey(254, 101), 0);
}

TEST(QVOCRSpecks, TheSpeckSizeFollowsTheResolution)
{
    // A 5-pixel mark is dust at 300 dpi (0.017 inch) and a mark of its own at 150 (0.033).
    Page page(200, 200);
    page.ink(100, 100, 5, 5);
    EXPECT_EQ(QVOCRPaintOutSpecks(page.pix, page.inkOf(), 150), 0);
    EXPECT_EQ(page.grey(102, 102), 0);
    EXPECT_EQ(QVOCRPaintOutSpecks(page.pix, page.inkOf(), 300), 1);
    EXPECT_EQ(page.grey(102, 102), 255);
}

TEST(QVOCRSpecks, ColourPagesAreCleanedAndOtherPagesAreLeftAlone)
{
    Page grey8(100, 100);
    grey8.ink(50, 50, 2, 2);
    Pix* colour = pixConvertTo32(grey8.pix);
    EXPECT_EQ(QVOCRPaintOutSpecks(colour, grey8.inkOf(), 300), 1);
    l_int32 r = 0, g = 0, b = 0;
    pixGetRGBPixel(colour, 50, 50, &r, &g, &b);
    EXPECT_EQ(r + g + b, 3 * 255);
    pixDestroy(&colour);
    // A blank page, an ink image of another size, a 1-bit page and no resolution: nothing.
    Page blank(100, 100);
    EXPECT_EQ(QVOCRPaintOutSpecks(blank.pix, blank.inkOf(), 300), 0);
    Pix* small = pixCreate(50, 50, 1);
    EXPECT_EQ(QVOCRPaintOutSpecks(grey8.pix, small, 300), 0);
    Pix* oneBit = pixCopy(nullptr, grey8.inkOf());
    EXPECT_EQ(QVOCRPaintOutSpecks(oneBit, grey8.inkOf(), 300), 0);
    EXPECT_EQ(QVOCRPaintOutSpecks(grey8.pix, grey8.inkOf(), 0), 0);
    EXPECT_EQ(grey8.grey(50, 50), 0);
    pixDestroy(&oneBit);
    pixDestroy(&small);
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
    EXPECT_EQ(QVOCRPaintOutSpecks(page.pix, page.inkOf(), 300), 0);
    EXPECT_EQ(page.grey(4, 4), 0);
}

} // namespace
