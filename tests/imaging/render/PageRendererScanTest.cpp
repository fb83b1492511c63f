// A scan covering the page, shown first, is decoded straight onto the page's pixels: every case
// paints exactly what the same image gives when something was painted before it (a white
// square on the white page, which sends it the long way), messages included. Drawn for OCR, a
// grey one gives grey rows equal to the grey of that colour page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "imaging/ocr/QVOCRImageBuffer.h"
#include "imaging/render/PageRenderer.h"
#include "imaging/render/XPDFImageKit.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/support/ReadFile.h"

using rendertest::MemoryPdf;
using rendertest::onePagePdf;
using rendertest::streamObject;

namespace {

std::string jpeg(const std::string& name)
{
    return testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/dct/" + name);
}

// width x height samples of `components` bytes, each its position's low byte.
std::string ramp(int width, int height, int components)
{
    std::string samples(size_t(width * height * components), '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<char>(i * 37 + 11);
    }
    return samples;
}

struct ScanCase {
    std::string name;
    std::string mediaBox;
    std::string placement; // the cm that places the image
    std::string dict;      // the image's entries beyond /Type and /Subtype
    std::string data;
    std::string after; // content painted after the image
    // A pixel and what it holds ("r g b a"), so that both ways being wrong alike shows.
    int x = 0;
    int y = 0;
    std::string pixel;
    // Drawn for a reader of grey values, the page comes back as grey rows.
    bool greyRows = false;
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kBrokenJpeg("\xff\xd8\xff\xc0\x00\x03", 6);

std::vector<ScanCase> cases()
{
    const std::string rgb = "/ColorSpace /DeviceRGB /BitsPerComponent 8 ";
    const std::string grey = "/ColorSpace /DeviceGray /BitsPerComponent 8 ";
    std::string jpegRgb = jpeg("baseline-420.jpg");
    std::string jpegCut = jpegRgb.substr(0, jpegRgb.size() / 2);
    return {
        {"jpeg_rgb", "0 0 61 45", "61 0 0 45 0 0", rgb + "/Width 61 /Height 45 /Filter /DCTDecode",
         jpegRgb, "", 0, 44, ""},
        {"jpeg_grey", "0 0 61 45", "61 0 0 45 0 0",
         grey + "/Width 61 /Height 45 /Filter /DCTDecode", jpeg("gray.jpg"), "", 0, 0, "", true},
        {"jpeg_progressive", "0 0 61 45", "61 0 0 45 0 0",
         rgb + "/Width 61 /Height 45 /Filter /DCTDecode", jpeg("progressive.jpg"), "", 0, 0, ""},
        // Data ending half way: the rows it does not hold are white.
        {"jpeg_cut_short", "0 0 61 45", "61 0 0 45 0 0",
         rgb + "/Width 61 /Height 45 /Filter /DCTDecode", jpegCut, "", 60, 44, "255 255 255 255"},
        // A dictionary whose size is not the data's: the samples go the long way.
        {"jpeg_other_width", "0 0 60 45", "60 0 0 45 0 0",
         rgb + "/Width 60 /Height 45 /Filter /DCTDecode", jpegRgb, "", 0, 0, ""},
        // A Decode array: the samples are not their own colours.
        {"jpeg_decode_inverted", "0 0 61 45", "61 0 0 45 0 0",
         rgb + "/Width 61 /Height 45 /Filter /DCTDecode /Decode [1 0 1 0 1 0]", jpegRgb, "", 0, 0,
         ""},
        {"raw_rgb", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 8 /Height 6", ramp(8, 6, 3), "", 1, 0,
         "122 159 196 255"},
        {"raw_grey_4_bits", "0 0 8 6", "8 0 0 6 0 0",
         "/ColorSpace /DeviceGray /BitsPerComponent 4 /Width 8 /Height 6", ramp(4, 6, 1), "", 0, 0,
         "0 0 0 255", true},
        // Grey scans of every depth, Decode and palette the grey rows take.
        {"raw_grey_8_bits", "0 0 8 6", "8 0 0 6 0 0", grey + "/Width 8 /Height 6", ramp(8, 6, 1),
         "", 1, 0, "48 48 48 255", true},
        {"raw_grey_1_bit", "0 0 8 6", "8 0 0 6 0 0",
         "/ColorSpace /DeviceGray /BitsPerComponent 1 /Width 8 /Height 6", ramp(1, 6, 1), "", 4, 0,
         "255 255 255 255", true},
        {"raw_grey_decode_inverted", "0 0 8 6", "8 0 0 6 0 0",
         grey + "/Width 8 /Height 6 /Decode [1 0]", ramp(8, 6, 1), "", 0, 0, "244 244 244 255",
         true},
        {"raw_grey_calibrated", "0 0 8 6", "8 0 0 6 0 0",
         "/ColorSpace [/CalGray << /WhitePoint [0.9505 1 1.089] >>] /BitsPerComponent 8 "
         "/Width 8 /Height 6",
         ramp(8, 6, 1), "", 0, 0, "", true},
        {"raw_grey_palette", "0 0 8 6", "8 0 0 6 0 0",
         "/ColorSpace [/Indexed /DeviceGray 3 <00 55 AA FF>] /BitsPerComponent 2 /Width 8 "
         "/Height 6",
         ramp(2, 6, 1), "", 0, 0, "", true},
        {"raw_grey_rows_missing", "0 0 8 6", "8 0 0 6 0 0", grey + "/Width 8 /Height 6",
         ramp(8, 2, 1), "", 3, 5, "255 255 255 255", true},
        {"grey_larger_than_the_page", "0 0 6 4", "8 0 0 6 0 -2", grey + "/Width 8 /Height 6",
         ramp(8, 6, 1), "", 5, 3, "", true},
        // One component with colours: the colour road.
        {"raw_colour_palette", "0 0 8 6", "8 0 0 6 0 0",
         "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] /BitsPerComponent 1 /Width 8 "
         "/Height 6",
         ramp(1, 6, 1), "", 0, 0, ""},
        // A grey scan with a paint after it: the page in colour after all.
        {"grey_painted_over", "0 0 8 6", "8 0 0 6 0 0", grey + "/Width 8 /Height 6", ramp(8, 6, 1),
         "1 0 0 rg 2 2 2 2 re f", 3, 2, "255 0 0 255"},
        {"grey_undecodable", "0 0 61 45", "61 0 0 45 0 0",
         grey + "/Width 61 /Height 45 /Filter /DCTDecode", kBrokenJpeg, "", 0, 0,
         "255 255 255 255"},
        {"raw_rows_missing", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 8 /Height 6", ramp(8, 2, 3),
         "", 3, 5, "255 255 255 255"},
        // Larger than the page from its top-left corner: the rest falls off.
        {"larger_than_the_page", "0 0 6 4", "8 0 0 6 0 -2", rgb + "/Width 8 /Height 6",
         ramp(8, 6, 3), "", 5, 3, ""},
        // Reduced to the page's pixels: by whole factors, resampled, and a JPEG decoded
        // smaller whose reduction passes the page's edges.
        {"reduced_by_two", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 16 /Height 12", ramp(16, 12, 3),
         "", 0, 0, ""},
        {"reduced_grey_by_three", "0 0 8 6", "8 0 0 6 0 0", grey + "/Width 24 /Height 18",
         ramp(24, 18, 1), "", 0, 0, ""},
        {"reduced_resampled", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 12 /Height 9", ramp(12, 9, 3),
         "", 0, 0, ""},
        {"reduced_rows_missing", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 16 /Height 12",
         ramp(16, 4, 3), "", 3, 5, "255 255 255 255"},
        {"jpeg_reduced_past_the_edges", "0 0 30 22", "30.5 0 0 22.5 0 -0.5",
         rgb + "/Width 61 /Height 45 /Filter /DCTDecode", jpegRgb, "", 0, 0, ""},
        // Painted over afterwards.
        {"painted_over", "0 0 8 6", "8 0 0 6 0 0", rgb + "/Width 8 /Height 6", ramp(8, 6, 3),
         "1 0 0 rg 2 2 2 2 re f", 3, 2, "255 0 0 255"},
        // Not covering the page: left for the canvas.
        {"not_covering", "0 0 10 6", "8 0 0 6 0 0", rgb + "/Width 8 /Height 6", ramp(8, 6, 3), "",
         9, 0, "255 255 255 255"},
        {"not_covering_rows_missing", "0 0 10 6", "8 0 0 6 0 0", rgb + "/Width 8 /Height 6",
         ramp(8, 2, 3), "", 3, 5, "255 255 255 255"},
        // Data that gives no row: the page is white and the image named.
        {"undecodable", "0 0 61 45", "61 0 0 45 0 0",
         rgb + "/Width 61 /Height 45 /Filter /DCTDecode", kBrokenJpeg, "0 0 1 rg 0 0 5 5 re f", 0,
         0, "255 255 255 255"},
    };
}

std::string pagePdf(const ScanCase& c, const std::string& before)
{
    const std::string content = before + "q " + c.placement + " cm /Im0 Do Q " + c.after;
    return onePagePdf(content, c.mediaBox, "<< /XObject << /Im0 5 0 R >> >>", "",
                      {streamObject("/Type /XObject /Subtype /Image " + c.dict, c.data)});
}

struct Drawn {
    std::string pixels;
    std::string message;
    bool complete = false;
    std::string at(int width, int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        if (i + 4 > pixels.size()) {
            return "outside";
        }
        return std::to_string(static_cast<unsigned char>(pixels[i])) + " " +
               std::to_string(static_cast<unsigned char>(pixels[i + 1])) + " " +
               std::to_string(static_cast<unsigned char>(pixels[i + 2])) + " " +
               std::to_string(static_cast<unsigned char>(pixels[i + 3]));
    }
};

Drawn draw(const std::string& pdfBytes, int* width)
{
    MemoryPdf pdf(pdfBytes);
    Drawn drawn;
    PageRenderBuffer buffer = PageRenderer::renderToBuffer(pdf.page(), 72, true);
    if (buffer.isEmpty()) {
        return drawn;
    }
    *width = buffer.width();
    drawn.pixels.assign(reinterpret_cast<const char*>(buffer.pixels()),
                        buffer.bytesPerRow() * size_t(buffer.height()));
    drawn.message = buffer.message();
    drawn.complete = buffer.isComplete();
    return drawn;
}

class ScanOntoPage : public BundleConfigTest, public ::testing::WithParamInterface<ScanCase> { };

TEST_P(ScanOntoPage, PaintsWhatTheCanvasWouldPaint)
{
    const ScanCase& c = GetParam();
    ErrorCapture capture;
    int width = 0;
    int referenceWidth = 0;
    const Drawn first = draw(pagePdf(c, ""), &width);
    const Drawn reference = draw(pagePdf(c, "1 g 0 0 1 1 re f "), &referenceWidth);
    ASSERT_FALSE(first.pixels.empty());
    ASSERT_EQ(first.pixels.size(), reference.pixels.size());
    EXPECT_TRUE(first.pixels == reference.pixels);
    EXPECT_EQ(first.message, reference.message);
    EXPECT_EQ(first.complete, reference.complete);
    if (!c.pixel.empty()) {
        EXPECT_EQ(first.at(width, c.x, c.y), c.pixel);
    }
    if (c.name == "undecodable") {
        EXPECT_NE(first.message.find("The image Im0 on page 1 could not be decoded"),
                  std::string::npos)
            << first.message;
        EXPECT_EQ(first.at(width, 2, 42), "0 0 255 255"); // the square painted after it
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ScanOntoPage, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return info.param.name;
                         });

// Drawn for a reader of grey values (OCR), a page that is one grey scan comes back as grey rows
// equal to what the colour page gives through the OCR's grey conversion; every other page comes
// back as the colour page, byte for byte, messages alike.
class ScanForGreyReader : public BundleConfigTest,
                          public ::testing::WithParamInterface<ScanCase> { };

// A page drawn as the OCR reads it, at its own grey or colour.
QVOCRImageBuffer ocrPage(Page* page, bool greyOrColour)
{
    return greyOrColour
               ? XPDFImageKit_RenderPageToGreyOrColourBuffer(page, 72, false, nullptr, nullptr)
               : XPDFImageKit_RenderPageToImageBuffer(page, 72, false, nullptr, nullptr);
}

void expectGreyRoad(const std::string& pdfBytes, bool greyRows)
{
    MemoryPdf pdf(pdfBytes);
    PageRenderBuffer grey = PageRenderer::renderToGreyOrColourBuffer(pdf.page(), 72, false);
    PageRenderBuffer colour = PageRenderer::renderToBuffer(pdf.page(), 72, false);
    ASSERT_FALSE(grey.isEmpty());
    ASSERT_FALSE(colour.isEmpty());
    EXPECT_EQ(grey.message(), colour.message());
    EXPECT_EQ(grey.isComplete(), colour.isComplete());
    ASSERT_EQ(grey.width(), colour.width());
    ASSERT_EQ(grey.height(), colour.height());
    ASSERT_EQ(grey.bytesPerPixel(), greyRows ? 1 : 4);
    const size_t count = size_t(colour.width()) * size_t(colour.height());
    if (!greyRows) {
        EXPECT_EQ(0, std::memcmp(grey.pixels(), colour.pixels(), count * 4));
        return;
    }
    ASSERT_EQ(grey.bytesPerRow(), size_t(grey.width()));
    size_t differ = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = colour.pixels() + 4 * i;
        differ += p[0] != grey.pixels()[i] || p[1] != p[0] || p[2] != p[0] || p[3] != 255;
    }
    EXPECT_EQ(differ, 0u);

    // The OCR's own images of both: the grey conversion of the colour page, and the grey rows.
    QVOCRImageBuffer rows = ocrPage(pdf.page(), true);
    QVOCRImageBuffer rgba = ocrPage(pdf.page(), false);
    ASSERT_EQ(rows.bytesPerPixel, 1);
    Pix* fromRows = PixForImageBuffer(rows);
    Pix* converted = PixGreyForColourlessBuffer(rgba);
    ASSERT_NE(fromRows, nullptr);
    ASSERT_NE(converted, nullptr);
    l_int32 same = 0;
    pixEqual(fromRows, converted, &same);
    EXPECT_TRUE(same);
    EXPECT_EQ(pixGetXRes(fromRows), pixGetXRes(converted));
    pixDestroy(&fromRows);
    pixDestroy(&converted);
    std::free(rows.pixels);
    std::free(rgba.pixels);
}

TEST_P(ScanForGreyReader, GivesTheGreyOfTheColourPage)
{
    const ScanCase& c = GetParam();
    ErrorCapture capture;
    expectGreyRoad(pagePdf(c, ""), c.greyRows);
    // Anything painted first, or a clip, sends the scan the colour road.
    expectGreyRoad(pagePdf(c, "1 g 0 0 1 1 re f "), false);
    expectGreyRoad(pagePdf(c, "0 0 4 4 re W n "), false);
}

INSTANTIATE_TEST_SUITE_P(Pages, ScanForGreyReader, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             return info.param.name;
                         });

// The same image shown twice over the page: the second showing paints over the first as the
// canvas does (the first decoded onto the page, the second through the canvas).
class ScanShownTwice : public BundleConfigTest { };

TEST_F(ScanShownTwice, PaintsAsOnce)
{
    ScanCase c = cases()[6]; // raw_rgb
    c.after = "q " + c.placement + " cm /Im0 Do Q";
    int width = 0;
    const Drawn twice = draw(pagePdf(c, ""), &width);
    c.after.clear();
    const Drawn once = draw(pagePdf(c, "1 g 0 0 1 1 re f "), &width);
    ASSERT_FALSE(twice.pixels.empty());
    EXPECT_TRUE(twice.pixels == once.pixels);
}

} // namespace
