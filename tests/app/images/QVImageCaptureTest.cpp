/*
 * Checks how a picture file is drawn into a bitmap for a given size, resolution, scaling and
 * alignment. The first test saves its own two-coloured PNG and probes single pixels of each
 * capture to find where the drawing landed. The second uses fixture files to check the white
 * background and the input that must give an empty picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/images/QVBitmapOperations.h"
#include "app/images/QVImageCapture.h"
#include "app/images/QVPictureFiles.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kClear = 0;

struct Probe {
    int x, y;
    uint32_t pixel;
};

// The rows with autoSize pass 0 for width and height, since the size then comes from the picture.
// outWidth and outHeight are the pixels of the whole bitmap, which is larger than the drawing
// unless sizeToFit cuts it or the scaling fills it.
struct CaptureCase {
    const char* name;
    double width, height, dpi;
    int scaling, alignment;
    bool autoSize, sizeToFit;
    int outWidth, outHeight;
    std::vector<Probe> probes;
};

// A 200 x 100 picture, red on its left half and blue on its right, captured at 144 dpi: with
// autoSize its drawing rectangle is 100 x 50 in a bitmap of 200 x 100.
TEST(QVImageCaptureTest, ScalingsAndAlignments)
{
    testsupport::TempFolder folder("capture");
    QVRGBAPicture halves = QVBitmapOperations::CreateARGBBitmapContextSize(200, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            uint8_t* p = &halves.rgba[(size_t(y) * 200 + x) * 4];
            // Byte 0 is red and byte 2 is blue, so one index picks the half's colour; byte 3 makes
            // the pixel opaque.
            p[x < 100 ? 0 : 2] = 255;
            p[3] = 255;
        }
    }
    const std::string path = folder / "halves.png";
    // PNG is lossless, which lets the probes compare exact colours.
    ASSERT_TRUE(QVPictureFiles::saveCGImage(halves, path, 72, 72, "png", 1));

    // At the top left, the 100 x 50 drawing covers x 0 to 99 and its halves meet at x 50, so x 10
    // is red, x 60 is blue and y 60 is already below it. At the bottom right it starts at 100, 50
    // and the halves meet at x 150. The given size of 50 x 25 at the top right starts at x 150, so
    // x 140 is still clear.
    const std::vector<CaptureCase> cases = {
        {"own size, top left",
         0,
         0,
         144,
         2,
         2,
         true,
         false,
         200,
         100,
         {{10, 10, kRed}, {60, 10, kBlue}, {10, 60, kClear}, {150, 80, kClear}}},
        {"own size, bottom right",
         0,
         0,
         144,
         2,
         7,
         true,
         false,
         200,
         100,
         {{110, 60, kRed}, {160, 60, kBlue}, {10, 10, kClear}}},
        {"own size, centre, cut to it",
         0,
         0,
         144,
         2,
         0,
         true,
         true,
         100,
         50,
         {{10, 10, kRed}, {90, 40, kBlue}}},
        {"proportionally",
         0,
         0,
         144,
         0,
         0,
         true,
         false,
         200,
         100,
         {{10, 10, kRed}, {190, 90, kBlue}}},
        {"to fill", 0, 0, 144, 1, 5, true, false, 200, 100, {{10, 10, kRed}, {190, 90, kBlue}}},
        {"a given size, top right",
         50,
         25,
         72,
         2,
         3,
         false,
         false,
         200,
         100,
         {{155, 5, kRed}, {195, 20, kBlue}, {140, 5, kClear}, {155, 30, kClear}}},
        {"a given size, cut to it",
         50,
         25,
         72,
         2,
         2,
         false,
         true,
         50,
         25,
         {{5, 5, kRed}, {45, 20, kBlue}}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QVRGBAPicture out =
            QVImageCapture::captureImageDocument(path, c.width, c.height, c.dpi, c.dpi, c.scaling,
                                                 c.alignment, c.autoSize, c.sizeToFit, false);
        ASSERT_EQ(out.width, c.outWidth);
        ASSERT_EQ(out.height, c.outHeight);
        // The probes lie some pixels away from the edges and from the line between the colours,
        // where scaling could blend neighbours.
        for (const Probe& p : c.probes) {
            EXPECT_EQ(out.pixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
        }
    }
}

TEST(QVImageCaptureTest, BackgroundAndRefusals)
{
    const std::string clear = std::string(VC_FIXTURES_DIR) + "/items/images/alpha-24x12.png";
    // Green at alpha 100, over nothing and over white.
    const QVRGBAPicture bare =
        QVImageCapture::captureImageDocument(clear, 0, 0, 72, 72, 0, 0, true, false, false);
    ASSERT_FALSE(bare.isEmpty());
    EXPECT_EQ(bare.pixel(5, 5) & 0xFF, 100u);
    // Only the last argument differs from the call above: it puts white behind the picture.
    const QVRGBAPicture onWhite =
        QVImageCapture::captureImageDocument(clear, 0, 0, 72, 72, 0, 0, true, false, true);
    const uint32_t p = onWhite.pixel(5, 5);
    // Over white the result is opaque, though the picture itself is not.
    EXPECT_EQ(p & 0xFF, 255u);
    EXPECT_NEAR(int(p >> 24), 155, 2);          // white through 155/255 of it
    EXPECT_NEAR(int((p >> 16) & 0xFF), 205, 2); // 128 x 100/255 + 255 x 155/255

    // 1.0 / 0.0 is infinity. Only the first resolution is varied while the second stays at 72, so
    // one bad value is enough for a refusal.
    for (double dpi : {0.0, -72.0, 1.0 / 0.0}) {
        EXPECT_TRUE(
            QVImageCapture::captureImageDocument(clear, 0, 0, dpi, 72, 0, 0, true, false, false)
                .isEmpty());
    }
    // A PDF is not taken as a picture file, even with valid sizes and resolutions.
    EXPECT_TRUE(
        QVImageCapture::captureImageDocument(std::string(VC_FIXTURES_DIR) + "/items/text-named.pdf",
                                             0, 0, 72, 72, 0, 0, true, false, false)
            .isEmpty());
}

} // namespace
