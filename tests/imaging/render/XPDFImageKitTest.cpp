// The OCR page input: buffer sizes from the crop box, the rotation and the resolution, the
// white page, the empty buffer with or without a message, cancelled and oversized renders, and
// the renderer's aliased output.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "imaging/render/XPDFImageKit.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

using rendertest::MemoryPdf;
using rendertest::onePagePdf;
using rendertest::Rendered;

namespace {

struct SizeCase {
    const char* name;
    const char* mediaBox;
    const char* pageEntries;
    int dpi;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class BufferSizeTable : public ::testing::TestWithParam<SizeCase> { };

TEST_P(BufferSizeTable, FillsTheTurnedCropBoxExactly)
{
    const SizeCase& c = GetParam();
    MemoryPdf pdf(onePagePdf("", c.mediaBox, "<< >>", c.pageEntries));
    ASSERT_NE(pdf.page(), nullptr);
    Rendered r(pdf.page(), c.dpi, false);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.buffer.width, c.width);
    EXPECT_EQ(r.buffer.height, c.height);
    EXPECT_EQ(r.buffer.bytesPerPixel, 4);
    EXPECT_EQ(r.buffer.bytesPerRow, c.width * 4);
    EXPECT_EQ(r.buffer.dpi, c.dpi);
    EXPECT_EQ(r.buffer.orientation, QVOCRImageOrientationRGBA);
    // Nothing is painted: every corner is opaque white.
    EXPECT_EQ(r.at(0, 0), "255 255 255 255");
    EXPECT_EQ(r.at(c.width - 1, c.height - 1), "255 255 255 255");
}

const SizeCase kSizeCases[] = {
    {"LetterAt300", "0 0 612 792", "", 300, 2550, 3300},
    {"LetterAt72", "0 0 612 792", "", 72, 612, 792},
    {"Rotate90At144SwapsSides", "0 0 612 792", "/Rotate 90", 144, 1584, 1224},
    {"Rotate270", "0 0 612 792", "/Rotate -90", 72, 792, 612},
    {"CropBoxInsideMediaBox", "0 0 612 792", "/CropBox [100 200 300 350]", 72, 200, 150},
    {"FractionalWidthTruncates", "0 0 595.3 841.9", "", 72, 595, 841},
};

INSTANTIATE_TEST_SUITE_P(Pages, BufferSizeTable, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XPDFImageKitTest, ZeroSizeGivesTheEmptyBufferWithoutMessage)
{
    MemoryPdf pdf(onePagePdf("", "0 0 0.5 100"));
    ASSERT_NE(pdf.page(), nullptr);
    testsupport::LogCapture capture;
    const QVOCRImageBuffer buffer = XPDFImageKit_ExportPageToImageBuffer(pdf.page(), 72);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.width, 0);
    EXPECT_EQ(buffer.orientation, QVOCRImageOrientationRGBA);
    EXPECT_EQ(capture.log(), "");
}

TEST(XPDFImageKitTest, NullPageIsRefusedWithItsMessage)
{
    testsupport::LogCapture capture;
    const QVOCRImageBuffer buffer = XPDFImageKit_ExportPageToImageBuffer(nullptr, 72);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(capture.log(), "Error: Invalid or null Page\n");
}

TEST(XPDFImageKitTest, PageOverTheBufferLimitIsRefusedBeforeAllocating)
{
    // 2000 x 2000 points at 1200 dpi would take 4.4 GB (the table of RenderLimitTest says
    // which sizes every page picture admits).
    MemoryPdf big(onePagePdf("", "0 0 2000 2000"));
    testsupport::LogCapture capture;
    const QVOCRImageBuffer buffer = XPDFImageKit_ExportPageToImageBuffer(big.page(), 1200);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(capture.log(),
              "Error: Page 1 is too large to render at 1200 dpi (33333 x 33333 pixels)\n");
}

TEST(XPDFImageKitTest, CancelledRenderGivesTheEmptyBuffer)
{
    MemoryPdf pdf(onePagePdf("0 g 0 0 50 50 re f"));
    const QVOCRImageBuffer buffer = XPDFImageKit_RenderPageToImageBuffer(
        pdf.page(), 72, true, [](void*) { return 1; }, nullptr);
    EXPECT_EQ(buffer.pixels, nullptr);
}

TEST(XPDFImageKitTest, AliasedVectorArtIsOnlyBlackAndWhite)
{
    // Curves, a thin diagonal and a half-pixel edge: anti-aliased they give grays.
    const char* content = "0 g 10.3 10.3 m 40 45 60 5 90.7 40.2 c 80 8 l h f "
                          "0 G 0.3 w 5 45 m 95 3 l S 50.5 20.5 20 20 re f";
    MemoryPdf pdf(onePagePdf(content));
    for (bool antiAlias : {false, true}) {
        Rendered r(pdf.page(), 150, antiAlias);
        ASSERT_FALSE(r.empty());
        std::set<int> values;
        for (int i = 0; i < r.buffer.width * r.buffer.height * 4; ++i) {
            values.insert(r.buffer.pixels[i]);
        }
        if (antiAlias) {
            EXPECT_GT(values.size(), 2u);
        } else {
            EXPECT_EQ(values, (std::set<int>{0, 255}));
        }
    }
}

TEST(XPDFImageKitTest, ContentIsPlacedByCropBoxAndRotation)
{
    // A red square at the crop box's lower left corner, a blue one at its upper right.
    const char* content = "1 0 0 rg 100 200 10 10 re f 0 0 1 rg 290 340 10 10 re f";
    MemoryPdf plain(onePagePdf(content, "0 0 612 792", "<< >>", "/CropBox [100 200 300 350]"));
    Rendered r(plain.page(), 72, false);
    ASSERT_EQ(r.buffer.width, 200);
    EXPECT_EQ(r.at(5, 145), "255 0 0 255");
    EXPECT_EQ(r.at(195, 5), "0 0 255 255");
    // Turned a quarter clockwise, the lower left corner goes to the upper left.
    MemoryPdf turned(
        onePagePdf(content, "0 0 612 792", "<< >>", "/CropBox [100 200 300 350] /Rotate 90"));
    Rendered t(turned.page(), 72, false);
    ASSERT_EQ(t.buffer.width, 150);
    EXPECT_EQ(t.at(5, 5), "255 0 0 255");
    EXPECT_EQ(t.at(145, 195), "0 0 255 255");
}

TEST(XPDFImageKitTest, ImageDataShorterThanItsDictionaryPaintsWhatExists)
{
    // Four rows announced, two delivered: the top half is black, the rest stays white.
    const std::string image = rendertest::streamObject(
        "/Type /XObject /Subtype /Image /Width 2 /Height 4 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        std::string(4, '\0'));
    MemoryPdf pdf(onePagePdf("q 100 0 0 100 0 0 cm /Im Do Q", "0 0 100 100",
                             "<< /XObject << /Im 5 0 R >> >>", "", {image}));
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.at(50, 10), "0 0 0 255");
    EXPECT_EQ(r.at(50, 90), "255 255 255 255");
}

} // namespace
