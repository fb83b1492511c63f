// Straightening rotation: the direction and centre of the turn, white brought in at the
// corners, the page's depth and resolution kept, and pixels within a few levels of the image
// library's own area-mapped rotation of the same page.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "imaging/ocr/QVOCRPageRotation.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A page of text-like strokes: white, with dark bars of a few pixels and grey shades, in the
// given depth (8 or 32; colour pages get a blue tint on the strokes).
Pix* strokePage(int depth)
{
    Pix* pix = pixCreate(301, 203, depth);
    pixSetResolution(pix, 300, 300);
    for (int y = 0; y < 203; ++y) {
        for (int x = 0; x < 301; ++x) {
            const bool stroke = (y / 6) % 3 == 1 && (x / 4 + y / 9) % 4 != 0;
            const int v = stroke ? 30 + (x * 7 + y * 3) % 40 : 255 - (x + y) % 3;
            if (depth == 8) {
                pixSetPixel(pix, x, y, l_uint32(v));
            } else {
                composeRGBPixel(v, v, stroke ? 160 : v, &(pixGetData(pix) + y * pixGetWpl(pix))[x]);
            }
        }
    }
    return pix;
}

// Mean absolute difference per channel between two pages of the same size and depth.
double meanDifference(Pix* a, Pix* b)
{
    const int w = pixGetWidth(a), h = pixGetHeight(a);
    double sum = 0;
    long n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            l_uint32 p = 0, q = 0;
            pixGetPixel(a, x, y, &p);
            pixGetPixel(b, x, y, &q);
            const int shifts[] = {24, 16, 8};
            for (int k = 0; k < (pixGetDepth(a) == 8 ? 1 : 3); ++k) {
                const int s = pixGetDepth(a) == 8 ? 0 : shifts[k];
                sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
                ++n;
            }
        }
    }
    return sum / double(n);
}

struct AngleCase {
    int depth;
    float degrees;
};

class RotationAgainstLibrary : public ::testing::TestWithParam<AngleCase> { };

TEST_P(RotationAgainstLibrary, StaysWithinAFewLevelsOfAreaMapping)
{
    const AngleCase c = GetParam();
    Pix* page = strokePage(c.depth);
    const float radians = c.degrees * kPi / 180.0f;
    Pix* ours = QVOCRRotatePage(page, radians);
    Pix* library = pixRotate(page, radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(pixGetDepth(ours), c.depth);
    EXPECT_EQ(pixGetWidth(ours), 301);
    EXPECT_EQ(pixGetHeight(ours), 203);
    EXPECT_EQ(pixGetXRes(ours), 300);
    // A turned the wrong way, or about another point, differs by tens of levels on strokes.
    EXPECT_LT(meanDifference(ours, library), 2.5) << c.depth << " " << c.degrees;
    pixDestroy(&ours);
    pixDestroy(&library);
    pixDestroy(&page);
}

INSTANTIATE_TEST_SUITE_P(Angles, RotationAgainstLibrary,
                         ::testing::Values(AngleCase{8, 1.5f}, AngleCase{8, -0.8f},
                                           AngleCase{8, 7.0f}, AngleCase{32, 1.5f},
                                           AngleCase{32, -3.0f}));

// A grey page goes through runs of plain bytes, a colour page through runs of its words' bytes:
// the same page in both depths turns to the same levels, at angles whose runs are long, short
// or one pixel.
TEST(QVOCRRotatePage, GreyAndColourPagesTurnAlike)
{
    Pix* grey = strokePage(8);
    Pix* colour = pixConvert8To32(grey);
    for (const float degrees : {0.3f, -1.5f, 12.0f, -45.0f, 90.0f}) {
        Pix* a = QVOCRRotatePage(grey, degrees * kPi / 180.0f);
        Pix* b = QVOCRRotatePage(colour, degrees * kPi / 180.0f);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        long differing = 0;
        for (int y = 0; y < 203; ++y) {
            for (int x = 0; x < 301; ++x) {
                l_uint32 g = 0, c = 0;
                pixGetPixel(a, x, y, &g);
                pixGetPixel(b, x, y, &c);
                differing += g != (c >> 24) || g != ((c >> 8) & 0xFF);
            }
        }
        EXPECT_EQ(differing, 0) << degrees;
        pixDestroy(&a);
        pixDestroy(&b);
    }
    pixDestroy(&colour);
    pixDestroy(&grey);
}

// Each channel of a colour page turns as a grey page of that channel would: red, green and blue
// stay apart (three different patterns), and the unused alpha byte comes out clear.
TEST(QVOCRRotatePage, EachColourChannelTurnsAsItsGreyPageWould)
{
    Pix* red = strokePage(8);
    Pix* green = pixCreate(301, 203, 8);
    Pix* blue = pixCreate(301, 203, 8);
    for (int y = 0; y < 203; ++y) {
        for (int x = 0; x < 301; ++x) {
            pixSetPixel(green, x, y, l_uint32((x * 5 + y * 11) % 256));
            pixSetPixel(blue, x, y, l_uint32((x / 3) % 2 ? 250 : (y * 13) % 200));
        }
    }
    Pix* colour = pixCreateRGBImage(red, green, blue);
    ASSERT_NE(colour, nullptr);
    for (const float degrees : {0.3f, -1.5f, 12.0f, -45.0f}) {
        const float radians = degrees * kPi / 180.0f;
        Pix* turned = QVOCRRotatePage(colour, radians);
        ASSERT_NE(turned, nullptr);
        Pix* channels[] = {QVOCRRotatePage(red, radians), QVOCRRotatePage(green, radians),
                           QVOCRRotatePage(blue, radians)};
        long differing = 0, alpha = 0;
        for (int y = 0; y < 203; ++y) {
            for (int x = 0; x < 301; ++x) {
                l_uint32 c = 0, r = 0, g = 0, b = 0;
                pixGetPixel(turned, x, y, &c);
                pixGetPixel(channels[0], x, y, &r);
                pixGetPixel(channels[1], x, y, &g);
                pixGetPixel(channels[2], x, y, &b);
                differing += (c >> 24) != r || ((c >> 16) & 0xFF) != g || ((c >> 8) & 0xFF) != b;
                alpha += (c & 0xFF) != 0;
            }
        }
        EXPECT_EQ(differing, 0) << degrees;
        EXPECT_EQ(alpha, 0) << degrees;
        for (Pix*& p : channels) {
            pixDestroy(&p);
        }
        pixDestroy(&turned);
    }
    pixDestroy(&colour);
    pixDestroy(&blue);
    pixDestroy(&green);
    pixDestroy(&red);
}

TEST(QVOCRRotatePage, NoTurnKeepsEveryPixel)
{
    for (const int depth : {8, 32}) {
        Pix* page = strokePage(depth);
        Pix* same = QVOCRRotatePage(page, 0.0f);
        ASSERT_NE(same, nullptr);
        Pix* withoutAlpha = depth == 32 ? pixCopy(nullptr, page) : pixClone(page);
        if (depth == 32) {
            pixSetComponentArbitrary(withoutAlpha, L_ALPHA_CHANNEL, 0);
        }
        l_int32 equal = 0;
        pixEqual(same, withoutAlpha, &equal);
        EXPECT_TRUE(equal) << depth;
        pixDestroy(&withoutAlpha);
        pixDestroy(&same);
        pixDestroy(&page);
    }
}

// A quarter turn clockwise (y down) takes a dot right of the centre to below it; the corners
// of a turned page come from outside it and are white.
TEST(QVOCRRotatePage, TurnsClockwiseAboutTheCentreAndBringsInWhite)
{
    Pix* page = pixCreate(101, 101, 8);
    pixSetAllArbitrary(page, 255);
    // The centre is (50.5, 50.5): pixel 50 holds it.
    pixSetPixel(page, 70, 50, 0);
    Pix* turned = QVOCRRotatePage(page, kPi / 2.0f);
    ASSERT_NE(turned, nullptr);
    l_uint32 v = 0;
    pixGetPixel(turned, 50, 70, &v);
    EXPECT_LT(v, 10u);
    pixGetPixel(turned, 70, 50, &v);
    EXPECT_EQ(v, 255u);
    pixDestroy(&turned);

    pixSetAllArbitrary(page, 0);
    Pix* tilted = QVOCRRotatePage(page, 10.0f * kPi / 180.0f);
    ASSERT_NE(tilted, nullptr);
    for (const auto& corner : {std::pair{0, 0}, std::pair{100, 0}, std::pair{0, 100}}) {
        pixGetPixel(tilted, corner.first, corner.second, &v);
        EXPECT_EQ(v, 255u) << corner.first << "," << corner.second;
    }
    pixGetPixel(tilted, 50, 50, &v);
    EXPECT_EQ(v, 0u);
    pixDestroy(&tilted);
    pixDestroy(&page);
}

TEST(QVOCRRotatePage, RefusesWhatItCannotTurn)
{
    EXPECT_EQ(QVOCRRotatePage(nullptr, 0.1f), nullptr);
    Pix* ink = pixCreate(10, 10, 1);
    EXPECT_EQ(QVOCRRotatePage(ink, 0.1f), nullptr);
    pixDestroy(&ink);
    Pix* indexed = pixCreate(10, 10, 8);
    pixSetColormap(indexed, pixcmapCreate(8));
    EXPECT_EQ(QVOCRRotatePage(indexed, 0.1f), nullptr);
    pixDestroy(&indexed);
    Pix* grey = pixCreate(10, 10, 8);
    EXPECT_EQ(QVOCRRotatePage(grey, std::nanf("")), nullptr);
    pixDestroy(&grey);
}

// A grey page turned where it lies gives the pixels of a turned copy, both as the page's own
// words and as the plain rows handed back, on widths that fill their last word or not, at
// angles whose runs are long, short or one pixel; the resolution stays.
TEST(QVOCRRotateGreyPageInPlace, TurnsThePageItselfAsACopyWouldTurn)
{
    for (const int width : {301, 300, 7}) {
        Pix* original = pixCreate(width, 203, 8);
        pixSetResolution(original, 300, 300);
        for (int y = 0; y < 203; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool stroke = (y / 6) % 3 == 1 && (x / 4 + y / 9) % 4 != 0;
                pixSetPixel(original, x, y, l_uint32(stroke ? 30 + (x * 7 + y * 3) % 40 : 250));
            }
        }
        for (const float degrees : {0.4f, -1.5f, 12.0f, -45.0f, 90.0f}) {
            const float radians = degrees * kPi / 180.0f;
            Pix* expected = QVOCRRotatePage(original, radians);
            Pix* page = pixCopy(nullptr, original);
            std::vector<uint8_t> rows(size_t(width) * 203, 0xAB);
            ASSERT_TRUE(QVOCRRotateGreyPageInPlace(page, radians, rows.data()));
            l_int32 equal = 0;
            pixEqual(page, expected, &equal);
            EXPECT_TRUE(equal) << width << " " << degrees;
            long differing = 0;
            for (int y = 0; y < 203; ++y) {
                for (int x = 0; x < width; ++x) {
                    l_uint32 v = 0;
                    pixGetPixel(expected, x, y, &v);
                    differing += rows[size_t(y) * width + x] != v;
                }
            }
            EXPECT_EQ(differing, 0) << width << " " << degrees;
            // The bits past a row's last pixel stay clear, as the image library keeps them.
            const l_uint32* last = pixGetData(page) + pixGetWpl(page) - 1;
            if (width % 4 != 0) {
                EXPECT_EQ(*last & ((1u << (8 * (4 - width % 4))) - 1), 0u) << width;
            }
            EXPECT_EQ(pixGetXRes(page), 300);
            pixDestroy(&page);
            pixDestroy(&expected);
        }
        pixDestroy(&original);
    }
}

TEST(QVOCRRotateGreyPageInPlace, RefusesWhatItCannotTurnAndLeavesItAsItWas)
{
    uint8_t rows[100] = {};
    EXPECT_FALSE(QVOCRRotateGreyPageInPlace(nullptr, 0.1f, rows));
    Pix* grey = pixCreate(10, 10, 8);
    pixSetPixel(grey, 3, 4, 17);
    EXPECT_FALSE(QVOCRRotateGreyPageInPlace(grey, 0.1f, nullptr));
    EXPECT_FALSE(QVOCRRotateGreyPageInPlace(grey, std::nanf(""), rows));
    l_uint32 v = 0;
    pixGetPixel(grey, 3, 4, &v);
    EXPECT_EQ(v, 17u);
    pixDestroy(&grey);
    Pix* colour = pixCreate(10, 10, 32);
    EXPECT_FALSE(QVOCRRotateGreyPageInPlace(colour, 0.1f, rows));
    pixDestroy(&colour);
    Pix* indexed = pixCreate(10, 10, 8);
    pixSetColormap(indexed, pixcmapCreate(8));
    EXPECT_FALSE(QVOCRRotateGreyPageInPlace(indexed, 0.1f, rows));
    pixDestroy(&indexed);
}

} // namespace
