// A scan drawn for OCR at its own resolution keeps its samples: each lands on its own pixel,
// in its row and column, through the clip, whether the image is upright, upside down or
// shown at a resolution other than the page's points.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pdf/document/config/BundleConfigTest.h"

using rendertest::onePagePdf;
using rendertest::Rendered;
using rendertest::streamObject;

namespace {

constexpr int kSamplesWide = 4;
constexpr int kSamplesHigh = 3;

// Every sample a colour of its own, so that a sample drawn one pixel off shows.
std::string sample(int x, int y)
{
    return std::to_string(40 * x + 10) + " " + std::to_string(60 * y + 20) + " " +
           std::to_string(100 + 7 * x + 30 * y) + " 255";
}

std::string imageObject()
{
    std::string data;
    for (int y = 0; y < kSamplesHigh; ++y) {
        for (int x = 0; x < kSamplesWide; ++x) {
            data += char(40 * x + 10);
            data += char(60 * y + 20);
            data += char(100 + 7 * x + 30 * y);
        }
    }
    return streamObject("/Type /XObject /Subtype /Image /Width 4 /Height 3 /ColorSpace /DeviceRGB "
                        "/BitsPerComponent 8",
                        data);
}

struct AlignedCase {
    const char* name;
    const char* content; // on a page of 12 x 9 points
    int dpi;
    int left, top;   // the device pixel of the image's first sample
    bool upsideDown; // its first row at the bottom
    int clipRight;   // columns from here on are left white by a clip
};

void PrintTo(const AlignedCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlignedScanTable : public BundleConfigTest,
                         public ::testing::WithParamInterface<AlignedCase> { };

TEST_P(AlignedScanTable, EverySampleLandsOnItsOwnPixel)
{
    const AlignedCase& c = GetParam();
    rendertest::MemoryPdf pdf(
        onePagePdf(c.content, "0 0 12 9", "<< /XObject << /I 5 0 R >> >>", "", {imageObject()}));
    ASSERT_NE(pdf.page(), nullptr);
    // The OCR render: no anti-aliasing.
    Rendered r(pdf.page(), c.dpi, false);
    ASSERT_FALSE(r.empty());
    ASSERT_EQ(r.buffer.width, 12 * c.dpi / 72);
    for (int y = 0; y < r.buffer.height; ++y) {
        for (int x = 0; x < r.buffer.width; ++x) {
            const int column = x - c.left;
            const int row = c.upsideDown ? kSamplesHigh - 1 - (y - c.top) : y - c.top;
            const bool inside = column >= 0 && column < kSamplesWide && y >= c.top &&
                                y < c.top + kSamplesHigh && x < c.clipRight;
            EXPECT_EQ(r.at(x, y), inside ? sample(column, row) : "255 255 255 255")
                << x << "," << y;
        }
    }
}

const AlignedCase kAlignedCases[] = {
    {"AtThePagesResolution", "q 4 0 0 3 2 5 cm /I Do Q", 72, 2, 1, false, 1000},
    // Samples of half a point at 144 dpi: still one sample to one pixel.
    {"AtTwiceThePagesResolution", "q 2 0 0 1.5 2 5 cm /I Do Q", 144, 4, 5, false, 1000},
    {"UpsideDown", "q 4 0 0 -3 2 8 cm /I Do Q", 72, 2, 1, true, 1000},
    {"ThroughAClip", "q 0 0 4 9 re W n 4 0 0 3 2 5 cm /I Do Q", 72, 2, 1, false, 4},
    {"AtTheEdgeOfThePage", "q 4 0 0 3 0 6 cm /I Do Q", 72, 0, 0, false, 1000},
};

INSTANTIATE_TEST_SUITE_P(Pages, AlignedScanTable, ::testing::ValuesIn(kAlignedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
