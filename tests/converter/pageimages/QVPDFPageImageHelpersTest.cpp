#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "tests/converter/pageimages/PageImageTestSupport.h"

using namespace pageimagetest;

namespace {

TEST(PageImageHelpers, RectangleMapsOntoRectangle)
{
    const struct {
        QVPDFRect source;
        QVPDFRect destination;
        double x, y;         // a point of the source
        double wantX, wantY; // where it lands
    } cases[] = {
        {{0, 0, 612, 792}, {0, 0, 612, 792}, 100, 200, 100, 200},
        {{0, 0, 612, 792}, {0, 0, 1275, 1650}, 612, 792, 1275, 1650},
        {{10, 20, 100, 50}, {0, 0, 200, 200}, 10, 20, 0, 0},
        {{10, 20, 100, 50}, {0, 0, 200, 200}, 60, 45, 100, 100},
        {{-50, -50, 100, 100}, {5, 7, 10, 20}, 0, 0, 10, 17},
        // A source turned the other way round flips the axis.
        {{0, 100, 100, -100}, {0, 0, 100, 100}, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        const QVPDFAffineTransform t = CGAffineTransformFromRect(c.source, c.destination);
        EXPECT_DOUBLE_EQ(t.b, 0.0);
        EXPECT_DOUBLE_EQ(t.c, 0.0);
        EXPECT_NEAR(t.a * c.x + t.c * c.y + t.tx, c.wantX, 1e-9);
        EXPECT_NEAR(t.b * c.x + t.d * c.y + t.ty, c.wantY, 1e-9);
    }
}

TEST(PageImageHelpers, PixelSizeFollowsCropBoxRotationAndResolution)
{
    testsupport::TempFolder dir("vc-pageimg");
    const struct {
        const char* name;
        PageSpec page;
        double dpi;
        int width, height;
    } cases[] = {
        {"letter at 300 dpi", {"0 0 612 792", "", 0, ""}, 300, 2550, 3300},
        {"letter at 72 dpi", {"0 0 612 792", "", 0, ""}, 72, 612, 792},
        {"rotated 90 swaps the sides", {"0 0 612 792", "", 90, ""}, 72, 792, 612},
        {"rotated 270 too", {"0 0 612 792", "", 270, ""}, 144, 1584, 1224},
        {"fractional points truncate", {"0 0 595.3 841.9", "", 0, ""}, 72, 595, 841},
        {"the crop box, not the media box",
         {"0 0 612 792", "100 100 300 200", 0, ""},
         72,
         200,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = writePdf(dir.file("p.pdf"), {c.page});
        OpenPage open(pdf, 1);
        ASSERT_NE(open.page(), nullptr);
        int width = -1;
        int height = -1;
        EXPECT_TRUE(QVPDFPageImagePixelSize(open.page(), {c.dpi, c.dpi}, &width, &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    int width = -1;
    int height = -1;
    EXPECT_FALSE(QVPDFPageImagePixelSize(nullptr, {72, 72}, &width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(PageImageHelpers, CaptureIsOpaqueWhiteWhereThePageDrawsNothing)
{
    testsupport::TempFolder dir("vc-pageimg");
    // An empty content stream, and one that only saves and restores the state.
    for (const char* content : {"", "q Q"}) {
        SCOPED_TRACE(content);
        const std::string pdf = writePdf(dir.file("e.pdf"), {{"0 0 40 30", "", 0, content}});
        OpenPage open(pdf, 1);
        QVPDFPageBitmap* image = QVPDFCapturePDFPage(open.page(), {72, 72});
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, 40);
        ASSERT_EQ(image->height, 30);
        for (int i = 0; i < 40 * 30 * 4; ++i) {
            ASSERT_EQ(image->pixels[i], 255) << "byte " << i;
        }
        QVPDFReleasePageBitmap(image);
    }
}

TEST(PageImageHelpers, CaptureDrawsThePageTheRightWayUp)
{
    testsupport::TempFolder dir("vc-pageimg");
    // A black box in the lower left quarter of the page (PDF y grows upwards); on a page turned
    // by 90 degrees clockwise that quarter is the upper left one.
    const struct {
        int rotate;
        int inkX, inkY;     // a pixel inside the box
        int paperX, paperY; // a pixel outside it
    } cases[] = {
        {0, 10, 45, 10, 5},
        {90, 5, 10, 45, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        const std::string pdf =
            writePdf(dir.file("r.pdf"), {{"0 0 100 60", "", c.rotate, "0 0 0 rg 0 0 50 30 re f"}});
        OpenPage open(pdf, 1);
        QVPDFPageBitmap* image = QVPDFCapturePDFPage(open.page(), {72, 72});
        ASSERT_NE(image, nullptr);
        const auto pixel = [&](int x, int y) {
            return image->pixels + size_t(y) * size_t(image->stride) + size_t(x) * 4;
        };
        EXPECT_EQ(pixel(c.inkX, c.inkY)[0], 0);
        EXPECT_EQ(pixel(c.inkX, c.inkY)[3], 255);
        EXPECT_EQ(pixel(c.paperX, c.paperY)[0], 255);
        QVPDFReleasePageBitmap(image);
    }
}

TEST(PageImageHelpers, ExportWritesTheTypeAndReportsRefusals)
{
    testsupport::TempFolder dir("vc-pageimg");
    std::vector<unsigned char> pixels(size_t(8) * 6 * 4, 255);
    pixels[0] = 0; // one red-free pixel at the top left
    QVPDFPageBitmap bitmap{pixels.data(), 8, 6, 32, {}};

    const std::string png = dir.file("a.png");
    EXPECT_TRUE(QVPDFExportCGImageToFileWithDestination_QVLib(&bitmap, png.c_str(), {150, 150},
                                                              QVImageFileType::PNG, 1.0f));
    const testsupport::RunResult kind = testsupport::runProgram({"file", "-b", png});
    EXPECT_NE(kind.out.find("PNG image data, 8 x 6"), std::string::npos) << kind.out;

    const struct {
        const char* name;
        const QVPDFPageBitmap* image;
        std::string path;
        const char* stderrText;
    } failures[] = {
        {"no image", nullptr, dir.file("b.png"), "Couldn't create image destination!\n"},
        {"no folder", &bitmap, dir.file("missing/c.png"), "Couldn't write image to file!\n"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        testing::internal::CaptureStderr();
        const bool written = QVPDFExportCGImageToFileWithDestination_QVLib(
            f.image, f.path.c_str(), {72, 72}, QVImageFileType::PNG, 1.0f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.stderrText);
        EXPECT_FALSE(written);
        EXPECT_EQ(testsupport::readFile(f.path), "");
    }
}

} // namespace
