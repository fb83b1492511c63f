// A page's ink: the grey levels and colour luminances below the level, every pixel of rows whose
// width is not a multiple of the 32 pixels a word of ink holds, resolution kept, pad bits clear.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <cstdint>
#include <string>

#include "imaging/ocr/QVOCRPageInk.h"

namespace {

// Widths below, at and past a word of 32 pixels and of the sixteen a vector step reads.
constexpr int kWidths[] = {1, 15, 16, 31, 32, 33, 47, 64, 101};
constexpr int kHeight = 5;

// Every level from 0 to 255 in turn, with a different start per row.
l_uint32 levelAt(int x, int y)
{
    return l_uint32((x * 37 + y * 101 + 13) & 0xFF);
}

// Whole pad bits: the words of each row past the last pixel hold no ink.
bool padBitsClear(Pix* ink)
{
    const int width = pixGetWidth(ink);
    const int wpl = pixGetWpl(ink);
    const l_uint32* data = pixGetData(ink);
    if (width % 32 == 0) {
        return true;
    }
    const l_uint32 pad = 0xFFFFFFFFu >> (width % 32);
    for (int y = 0; y < pixGetHeight(ink); ++y) {
        if ((data[y * wpl + wpl - 1] & pad) != 0) {
            return false;
        }
    }
    return true;
}

TEST(QVOCRInkOfPage, AGreyPageIsInkBelowTheLevelAsTheImageLibrarySetsIt)
{
    for (const int width : kWidths) {
        Pix* page = pixCreate(width, kHeight, 8);
        pixSetResolution(page, 300, 300);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                pixSetPixel(page, x, y, levelAt(x, y));
            }
        }
        for (const int level : {1, 130, 255, 256}) {
            SCOPED_TRACE("width " + std::to_string(width) + " level " + std::to_string(level));
            Pix* ink = QVOCRInkOfPage(page, level);
            Pix* expected = pixConvertTo1(page, level);
            ASSERT_NE(ink, nullptr);
            ASSERT_NE(expected, nullptr);
            int same = 0;
            pixEqual(ink, expected, &same);
            EXPECT_EQ(same, 1);
            EXPECT_EQ(pixGetXRes(ink), 300);
            EXPECT_TRUE(padBitsClear(ink));
            pixDestroy(&expected);
            pixDestroy(&ink);
        }
        pixDestroy(&page);
    }
}

TEST(QVOCRInkOfPage, AColourPageIsInkWhereItsLuminanceIsBelowTheLevel)
{
    for (const int width : kWidths) {
        Pix* page = pixCreate(width, kHeight, 32);
        pixSetResolution(page, 150, 150);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                // Channels apart, so that a weight on the wrong channel shows; the fourth byte
                // is not a colour.
                const l_uint32 r = levelAt(x, y), g = levelAt(x + 7, y + 3),
                               b = levelAt(x * 3, y + 1);
                pixSetPixel(page, x, y, (r << 24) | (g << 16) | (b << 8) | 0x5A);
            }
        }
        const int level = 130;
        Pix* ink = QVOCRInkOfPage(page, level);
        ASSERT_NE(ink, nullptr);
        long wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                l_uint32 p = 0, bit = 0;
                pixGetPixel(page, x, y, &p);
                pixGetPixel(ink, x, y, &bit);
                // ITU-R BT.601 weights in 256ths, rounded.
                const l_uint32 luminance =
                    (77 * (p >> 24) + 150 * ((p >> 16) & 0xFF) + 29 * ((p >> 8) & 0xFF) + 128) >> 8;
                wrong += bit != (luminance < l_uint32(level) ? 1u : 0u);
            }
        }
        EXPECT_EQ(wrong, 0) << "width " << width;
        EXPECT_EQ(pixGetDepth(ink), 1);
        EXPECT_EQ(pixGetXRes(ink), 150);
        EXPECT_TRUE(padBitsClear(ink)) << "width " << width;
        pixDestroy(&ink);
        pixDestroy(&page);
    }
}

TEST(QVOCRInkOfPage, OtherDepthsGoThroughTheImageLibrary)
{
    Pix* page = pixCreate(40, 3, 4);
    pixSetPixel(page, 3, 1, 2);
    pixSetPixel(page, 5, 1, 15);
    Pix* ink = QVOCRInkOfPage(page, 128);
    Pix* expected = pixConvertTo1(page, 128);
    ASSERT_NE(ink, nullptr);
    int same = 0;
    pixEqual(ink, expected, &same);
    EXPECT_EQ(same, 1);
    pixDestroy(&expected);
    pixDestroy(&ink);
    pixDestroy(&page);
    EXPECT_EQ(QVOCRInkOfPage(nullptr, 130), nullptr);
}

} // namespace
