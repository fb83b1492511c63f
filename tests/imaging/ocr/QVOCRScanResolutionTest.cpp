// The resolution a page is drawn at for OCR: a scan's own, one sample to one pixel, else the
// one asked for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imaging/ocr/QVOCRScanResolution.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"

namespace {

// An image XObject of width x height samples; its data is never read.
std::string image(int width, int height, bool stencil = false)
{
    const std::string kind = stencil ? "/ImageMask true" : "/ColorSpace /DeviceGray";
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
           std::to_string(height) + " " + kind + " /BitsPerComponent " + (stencil ? "1" : "8") +
           " /Length 1 >>\nstream\n\x80\nendstream";
}

struct ResolutionCase {
    const char* name;
    std::string content;     // the page's contents (612 x 792 points)
    std::string firstImage;  // object 3, shown as /Im1
    std::string secondImage; // object 4, shown as /Im2
    double scan;             // QVOCRScanResolution
    int drawn;               // QVOCRPageResolution with 300 dpi asked for
};

std::ostream& operator<<(std::ostream& os, const ResolutionCase& c)
{
    return os << c.name;
}

const std::string kWholePage = "q 612 0 0 792 0 0 cm /Im1 Do Q";

const ResolutionCase kCases[] = {
    {"scan at 150 dpi filling the page", kWholePage, image(1275, 1650), image(1, 1), 150, 150},
    // Pixels wrapped without a resolution: the page is as large as the pixels at 96 per inch.
    {"scan declared at 96 ppi", kWholePage, image(816, 1056), image(1, 1), 96, 96},
    {"scan finer than asked for", kWholePage, image(5100, 6600), image(1, 1), 600, 300},
    {"scan at the resolution asked for", kWholePage, image(2550, 3300), image(1, 1), 300, 300},
    {"coarse scan drawn no coarser than the engine trusts", kWholePage, image(425, 550),
     image(1, 1), 50, 70},
    {"one-bit scan drawn as a stencil mask", "0 g " + kWholePage, image(1275, 1650, true),
     image(1, 1), 150, 150},
    {"scan lying on its side", "q 0 792 -612 0 612 0 cm /Im1 Do Q", image(2200, 1700), image(1, 1),
     200, 200},
    {"finer of two directions", kWholePage, image(1700, 1100), image(1, 1), 200, 200},
    {"photograph on a text page", "q 300 0 0 400 100 200 cm /Im1 Do Q", image(1250, 1667),
     image(1, 1), 0, 300},
    {"page without images", "0 0 m 612 792 l S BT /F1 12 Tf ET", image(1, 1), image(1, 1), 0, 300},
    {"the largest image decides", "q 200 0 0 200 0 0 cm /Im2 Do Q " + kWholePage, image(1275, 1650),
     image(1667, 1667), 150, 150},
};

class ScanResolutionTable : public testing::TestWithParam<ResolutionCase> { };

TEST_P(ScanResolutionTable, DrawsAScanAtItsOwnResolution)
{
    const ResolutionCase& c = GetParam();
    ScanDocument doc(buildScanPdf({c.content}, "<< /XObject << /Im1 3 0 R /Im2 4 0 R >> >>",
                                  {c.firstImage, c.secondImage}));
    Page* page = doc.page(1);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(QVOCRScanResolution(page), c.scan, 0.01);
    EXPECT_EQ(QVOCRPageResolution(page, 300), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Pages, ScanResolutionTable, testing::ValuesIn(kCases));

TEST(ScanResolution, UnreadablePageKeepsTheResolutionAskedFor)
{
    EXPECT_EQ(QVOCRScanResolution(nullptr), 0);
    EXPECT_EQ(QVOCRPageResolution(nullptr, 300), 300);
    // A page whose image the resources do not hold.
    ScanDocument doc(buildScanPdf({"q 612 0 0 792 0 0 cm /Missing Do Q"}));
    ASSERT_NE(doc.page(1), nullptr);
    EXPECT_EQ(QVOCRPageResolution(doc.page(1), 300), 300);
}

} // namespace
