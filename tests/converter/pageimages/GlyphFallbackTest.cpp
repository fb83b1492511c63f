// What the page images show when a font's program cannot serve: a refused program falls back to
// the standard font, a font found nowhere takes a stand-in stretched to the PDF's widths, and a
// Type 3 glyph that shows itself stops nesting instead of exhausting the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "tests/converter/pageimages/PageImageTestSupport.h"

using namespace pageimagetest;

namespace {

const std::string& fallbackFixtures()
{
    static testsupport::TempFolder folder("vc-pageimg-fallback");
    static const bool made = [] {
        const testsupport::RunResult r = testsupport::runProgram(
            {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/pageimages/make_fixtures.py",
             folder.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0;
    }();
    (void)made;
    return folder.path();
}

// The page rendered at 72 dpi as R,G,B,A rows.
struct Rendered {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    bool ok = false;
};

Rendered render(const std::string& name)
{
    Rendered r;
    OpenPage open(fallbackFixtures() + "/" + name + ".pdf", 1);
    if (open.page() == nullptr) {
        return r;
    }
    QVPDFPageBitmap* image = QVPDFCapturePDFPage(open.page(), {72, 72});
    if (image == nullptr) {
        return r;
    }
    r.width = image->width;
    r.height = image->height;
    r.pixels.assign(image->pixels, image->pixels + size_t(image->stride) * image->height);
    r.ok = true;
    QVPDFReleasePageBitmap(image);
    return r;
}

// Left and right ends of the columns that hold ink (-1, -1 when none).
std::pair<int, int> inkColumns(const Rendered& r)
{
    int left = -1;
    int right = -1;
    for (int x = 0; x < r.width; ++x) {
        for (int y = 0; y < r.height; ++y) {
            if (r.pixels[(size_t(y) * r.width + x) * 4] < 128) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

TEST(GlyphFallback, ARefusedProgramDrawsAsTheStandardFontOfItsName)
{
    const Rendered broken = render("broken");
    const Rendered reference = render("broken-reference");
    ASSERT_TRUE(broken.ok);
    ASSERT_TRUE(reference.ok);
    EXPECT_NE(inkColumns(reference).first, -1);
    EXPECT_EQ(broken.pixels, reference.pixels);
}

TEST(GlyphFallback, AStandInIsStretchedToThePdfWidths)
{
    const Rendered wide = render("wide");
    const Rendered reference = render("wide-reference");
    ASSERT_TRUE(wide.ok);
    ASSERT_TRUE(reference.ok);
    const auto [wideLeft, wideRight] = inkColumns(wide);
    const auto [refLeft, refRight] = inkColumns(reference);
    ASSERT_GE(refLeft, 0);
    ASSERT_GE(wideLeft, 0);
    // Twice the widths: twice the advances and glyphs twice as wide.
    const double ratio = double(wideRight - wideLeft) / double(refRight - refLeft);
    EXPECT_NEAR(ratio, 2.0, 0.15);
}

TEST(GlyphFallback, AType3GlyphShowingItselfStopsNesting)
{
    const Rendered self = render("selftype3");
    ASSERT_TRUE(self.ok);
    // The outer glyph's square (40 points, from 20, 30 up) is drawn.
    const size_t inside = (size_t(self.height - 1 - 40) * self.width + 30) * 4;
    EXPECT_EQ(self.pixels[inside], 0);
}

} // namespace
