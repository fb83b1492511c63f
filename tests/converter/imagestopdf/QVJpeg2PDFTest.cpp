// The images-to-PDF writer: exact objects and cross-reference table, page geometry, what the
// JPEG and BMP readers take from a file, hostile files, metadata escaping and the output's
// temporary file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVJpeg2PDF.h"
#include "converter/imagestopdf/QVJpeg2PDFText.h"
#include "tests/converter/imagestopdf/ImagesToPdfTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

using namespace imgpdftest;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Builds a document of one page per image through the writer's own steps and answers the PDF.
struct PageSpec {
    std::string file;
    QVPageOrientation orientation = 1;
    QVScaleMethod scale = 0;
    bool cropHeight = false;
    bool cropWidth = false;
};

std::string buildPdf(double width, double height, double margin, const std::vector<PageSpec>& pages,
                     int* insertResult = nullptr)
{
    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(width, height, margin);
    for (const PageSpec& page : pages) {
        const int r = QVJpeg2PDF_insertImageData(
            reinterpret_cast<const unsigned char*>(page.file.data()), page.file.size(), document,
            page.orientation, page.scale, page.cropHeight, page.cropWidth);
        if (insertResult) {
            *insertResult = r;
        }
    }
    QVJpeg2PDF_EndDocument(document, "2024-01-02T03:04:05+08:00", "", "me", "", "s", "c");
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    EXPECT_EQ(QVJpeg2PDF_GetFinalDocumentAndCleanup(document, memory), 0);
    fclose(memory);
    std::string pdf(buffer, size);
    free(buffer);
    return pdf;
}

} // namespace

TEST(QVJpeg2PDF, WorkedExampleIsExactInEveryObjectAndOffset)
{
    TempFolder dir;
    const std::string image = dir / "photo.jpg";
    ASSERT_TRUE(writeFile(image, jpegHeader(800, 600, 3, jfif(1, 72, 72))));
    const std::string output = dir / "out.pdf";
    const char* files[] = {image.c_str()};
    char error[1024] = {};
    const int64_t cancel = 0;
    ASSERT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), false, 8.27, 11.69, 0, 1, 0, false, false,
                                nullptr, nullptr, nullptr, nullptr, nullptr, &cancel, error),
              1)
        << error;
    const std::string pdf = readFile(output);

    // Header of 35 bytes; the image object's line end at 35 and its number at 36.
    EXPECT_EQ(pdf.substr(0, 35), "%PDF-1.4\n%\xFFSnapfolio by Quenbrook\xFF\n");
    EXPECT_EQ(pdf.substr(35, 8), "\n2 0 obj");
    EXPECT_NE(pdf.find("<</Type/XObject/Subtype/Image/Name/Im0/Filter/DCTDecode/BitsPerComponent "
                       "8/ColorSpace/DeviceRGB/Width 800/Height 600/Length "),
              std::string::npos);
    EXPECT_NE(pdf.find("3 0 obj\n<</Type/Page/Parent 1 0 R/MediaBox[0 0 595.00 841.00]/Contents 4 "
                       "0 R/Resources 6 0 R>>\nendobj\n"),
              std::string::npos);
    const std::string content = "q\n1 0 0 1 0.00 197.38 cm\n595.00 0 0 446.25 0 0 cm\n/Im0 Do\nQ\n";
    EXPECT_EQ(content.size(), 60u);
    EXPECT_NE(pdf.find("4 0 obj\n<</Length 5 0 R>>stream\n" + content + "endstream\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("5 0 obj\n60\nendobj\n"), std::string::npos);
    EXPECT_NE(pdf.find("6 0 obj\n<</ProcSet[/PDF/ImageC]/XObject<</Im0 2 0 R>>>>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("7 0 obj\n<</Type/Metadata /Subtype/XML /Length "), std::string::npos);
    EXPECT_NE(pdf.find("8 0 obj\n<<\n/Title ()\n"), std::string::npos);
    EXPECT_NE(pdf.find("9 0 obj\n<</Type/Catalog /Pages 1 0 R /Metadata 7 0 R>>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("1 0 obj\n<</Type/Pages /Kids [3 0 R] /Count 1>>\nendobj\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("trailer\n<</Root 9 0 R /Info 8 0 R /Size 10>>\nstartxref\n"),
              std::string::npos);
    EXPECT_EQ(checkCrossReferences(pdf), 10);
}

TEST(QVJpeg2PDF, PlacesEachImageByOrientationScaleAndCrop)
{
    struct Case {
        const char* what;
        int width, height, dpi;
        double margin;
        PageSpec spec;
        const char* mediaBox;
        const char* placement;
    };
    const Case cases[] = {
        {"automatic turns a wide image",
         800,
         600,
         72,
         0,
         {"", 0, 0},
         "[0 0 841.00 595.00]",
         "1 0 0 1 23.83 0.00 cm\n793.33 0 0 595.00 0 0 cm"},
        {"none keeps a large image at its size",
         1000,
         2000,
         72,
         0,
         {"", 1, 6},
         "[0 0 595.00 841.00]",
         "1 0 0 1 -202.50 -579.50 cm\n1000.00 0 0 2000.00 0 0 cm"},
        {"automatic with none keeps a fitting image as given",
         100,
         50,
         72,
         0,
         {"", 0, 6},
         "[0 0 595.00 841.00]",
         "1 0 0 1 247.50 395.50 cm\n100.00 0 0 50.00 0 0 cm"},
        {"reduce leaves a small image alone",
         100,
         50,
         72,
         0,
         {"", 1, 3},
         "[0 0 595.00 841.00]",
         "1 0 0 1 247.50 395.50 cm\n100.00 0 0 50.00 0 0 cm"},
        {"fit width",
         100,
         50,
         72,
         0,
         {"", 1, 1},
         "[0 0 595.00 841.00]",
         "1 0 0 1 0.00 271.75 cm\n595.00 0 0 297.50 0 0 cm"},
        {"fit height",
         100,
         50,
         72,
         0,
         {"", 1, 2},
         "[0 0 595.00 841.00]",
         "1 0 0 1 -543.50 0.00 cm\n1682.00 0 0 841.00 0 0 cm"},
        {"crop keeps the margin on both sides",
         800,
         600,
         72,
         0.5,
         {"", 1, 0, true, true},
         "[0 0 595.00 464.25]",
         "1 0 0 1 36.00 36.00 cm\n523.00 0 0 392.25 0 0 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageSpec spec = c.spec;
        spec.file = jpegHeader(c.width, c.height, 3, jfif(1, c.dpi, c.dpi));
        const std::string pdf = buildPdf(8.27, 11.69, c.margin, {spec});
        EXPECT_NE(pdf.find(std::string("/MediaBox") + c.mediaBox), std::string::npos) << pdf;
        EXPECT_NE(pdf.find(c.placement), std::string::npos) << pdf;
        EXPECT_EQ(checkCrossReferences(pdf), 10);
    }
}

TEST(QVJpeg2PDF, ReadsResolutionAndColoursFromTheFile)
{
    struct Case {
        const char* what;
        std::string file;
        const char* expected;
    };
    const Case cases[] = {
        {"Exif JPEG counts as 300 dpi", jpegHeader(800, 600, 3, exif()),
         "192.00 0 0 144.00 0 0 cm"},
        {"JFIF density 0 counts as 300 dpi", jpegHeader(800, 600, 3, jfif(1, 0, 0)),
         "192.00 0 0 144.00 0 0 cm"},
        {"JFIF aspect-only units count as 300 dpi", jpegHeader(800, 600, 3, jfif(0, 1, 1)),
         "192.00 0 0 144.00 0 0 cm"},
        {"JFIF dots per centimetre", jpegHeader(800, 600, 3, jfif(2, 28, 28)),
         "809.90 0 0 607.42 0 0 cm"},
        {"gray JPEG", jpegHeader(8, 8, 1, jfif(1, 72, 72)),
         "/ColorSpace/DeviceGray/Width 8/Height 8"},
        {"gray pages use the gray procedure set", jpegHeader(8, 8, 1, jfif(1, 72, 72)),
         "<</ProcSet[/PDF/ImageB]"},
        {"CMYK JPEG", jpegHeader(8, 8, 4, jfif(1, 72, 72)), "/ColorSpace/DeviceCMYK/Width 8"},
        {"inverted CMYK JPEG", jpegHeader(8, 8, 4, jfif(1, 72, 72) + adobe()),
         "/ColorSpace/DeviceCMYK/Decode[1 0 1 0 1 0 1 0]/Width 8"},
        {"24-bit BMP at its own resolution", bmp24(3, 2, 2835, {}),
         "/Width 3\n/Height 2\n/Length 18>>"},
        {"BMP without resolution counts as 72 dpi", bmp24(3, 2, 0, {}), "3.00 0 0 2.00 0 0 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = buildPdf(8.27, 11.69, 0, {{c.file, 1, 6}});
        EXPECT_NE(pdf.find(c.expected), std::string::npos) << pdf;
    }
}

TEST(QVJpeg2PDF, BmpRowsAreTurnedTopDownAndPalettesApplied)
{
    // Top row first: pixels 1..9 on the top row, 10..18 on the bottom one (R, G, B).
    std::vector<unsigned char> rgb;
    for (int i = 1; i <= 18; ++i) {
        rgb.push_back(static_cast<unsigned char>(i));
    }
    const std::string file = bmp24(3, 2, 2835, rgb);
    // Rows of 9 bytes padded to 12 in the file, bottom row first, blue first.
    EXPECT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(static_cast<unsigned char>(file[54]), 12);
    std::string pdf = buildPdf(8.27, 11.69, 0, {{file, 1, 6}});
    EXPECT_NE(pdf.find("/ColorSpace /DeviceRGB\n/Width 3\n/Height 2\n/Length 18>>\nstream\n" +
                       std::string(rgb.begin(), rgb.end()) + "\nendstream"),
              std::string::npos);

    // An 8-bit file with a colour palette: red and blue through indices 1 and 0.
    pdf = buildPdf(8.27, 11.69, 0, {{bmp8(2, 1, {{0, 0, 255}, {255, 0, 0}}, {1, 0}), 1, 6}});
    EXPECT_NE(pdf.find("/ColorSpace /DeviceRGB\n/Width 2\n/Height 1\n/Length 6>>\nstream\n" +
                       std::string("\xFF\x00\x00\x00\x00\xFF", 6)),
              std::string::npos);
    // A gray palette that inverts: gray samples, through the palette.
    pdf = buildPdf(8.27, 11.69, 0, {{bmp8(2, 1, {{255, 255, 255}, {0, 0, 0}}, {1, 0}), 1, 6}});
    EXPECT_NE(pdf.find("/ColorSpace /DeviceGray\n/Width 2\n/Height 1\n/Length 2>>\nstream\n" +
                       std::string("\x00\xFF", 2)),
              std::string::npos);
}

TEST(QVJpeg2PDF, HostileFilesFailTheConversionWithTheirName)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string header = "\xFF\xD8";
    std::string rowsPastEnd = bmp24(4, 100, 0, {});
    rowsPastEnd.resize(54 + 16);
    std::string offsetPastEnd = bmp24(2, 2, 0, {});
    offsetPastEnd[10] = '\xFF';
    offsetPastEnd[11] = '\xFF';
    std::string thirtyTwoBits = bmp24(2, 2, 0, {});
    thirtyTwoBits[28] = 32;
    std::string compressed = bmp24(2, 2, 0, {});
    compressed[30] = 1;
    std::string shortInfo = bmp24(2, 2, 0, {});
    shortInfo[14] = 12;
    const Case cases[] = {
        {"truncated JPEG", header + "\xFF\xE0\x00\x10JF"},
        {"segment length past the end", header + "\xFF\xE1\xFF\xFF\x00\x01"},
        {"segment length below two", header + std::string("\xFF\xE1\x00\x00\xFF\xC0", 6)},
        {"frame header cut short", header + std::string("\xFF\xC0\x00\x11\x08\x00", 6)},
        {"no frame header before the scan", header + std::string("\xFF\xDA\x00\x02", 4)},
        {"twelve-bit JPEG", jpegHeader(8, 8, 3, "", 12)},
        {"two-component JPEG", jpegHeader(8, 8, 2, "")},
        {"zero-height JPEG", jpegHeader(8, 0, 3, "")},
        {"huge BMP width", bmpHeader(70000, 2, 24)},
        {"huge BMP height", bmpHeader(2, 70000, 24)},
        {"BMP rows past the end", rowsPastEnd},
        {"BMP pixel offset past the end", offsetPastEnd},
        {"negative BMP height", bmpHeader(2, -2, 24)},
        {"32-bit BMP", thirtyTwoBits},
        {"compressed BMP", compressed},
        {"BMP with a short info header", shortInfo},
        {"BMP header cut short", std::string("BM\x10\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string image = dir / "bad.jpg";
        ASSERT_TRUE(writeFile(image, c.bytes));
        const std::string output = dir / "out.pdf";
        const char* files[] = {image.c_str()};
        char error[1024] = {};
        const int64_t cancel = 0;
        EXPECT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), false, 8.27, 11.69, 0, 1, 0, false,
                                    false, nullptr, nullptr, nullptr, nullptr, nullptr, &cancel,
                                    error),
                  0);
        EXPECT_EQ(std::string(error), "Failed to insert image: " + image);
        EXPECT_FALSE(fileExists(output));
        EXPECT_EQ(folderEntries(dir.path()), 1u) << "no temporary file stays behind";
    }
}

TEST(QVJpeg2PDF, ConversionFailuresGiveTheirTextAndKeepAnEarlierOutput)
{
    TempFolder dir;
    const std::string good = dir / "good.jpg";
    ASSERT_TRUE(writeFile(good, jpegHeader(8, 8, 3, jfif(1, 72, 72))));
    const std::string missing = dir / "missing.jpg";
    const std::string output = dir / "out.pdf";
    const std::string unwritable = dir / "no-such-folder/out.pdf";
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* output;
        int64_t cancel;
        std::string message;
    };
    const Case cases[] = {
        {"empty list", {}, output.c_str(), 0, "error, no input file"},
        {"no output", {good.c_str()}, nullptr, 0, "error, no output file"},
        {"cancel already set",
         {good.c_str(), good.c_str()},
         output.c_str(),
         1,
         "Error, We need cancel (0 / 2)...."},
        {"missing file",
         {good.c_str(), missing.c_str()},
         output.c_str(),
         0,
         "The image is not exist: " + missing},
        {"folder missing",
         {good.c_str()},
         unwritable.c_str(),
         0,
         "Can't create file '" + unwritable + "'. Aborted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(output, "earlier output"));
        char error[1024] = {};
        EXPECT_EQ(QVJpeg2PDFConvert(c.files.empty() ? nullptr : c.files.data(),
                                    static_cast<int>(c.files.size()), c.output, false, 8.27, 11.69,
                                    0, 1, 0, false, false, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &c.cancel, error),
                  0);
        EXPECT_EQ(std::string(error), c.message);
        EXPECT_EQ(readFile(output), "earlier output");
        EXPECT_EQ(folderEntries(dir.path()), 2u) << "no temporary file stays behind";
    }
}

TEST(QVJpeg2PDF, SkippedFilesLeaveAnEmptyPageTreeAndSucceed)
{
    TempFolder dir;
    const std::string png = dir / "really-a-png.jpg";
    ASSERT_TRUE(writeFile(png, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    const std::string output = dir / "out.pdf";
    const char* files[] = {png.c_str()};
    char error[1024] = {};
    const int64_t cancel = 0;
    ASSERT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), false, 8.27, 11.69, 0, 1, 0, false, false,
                                nullptr, nullptr, nullptr, nullptr, nullptr, &cancel, error),
              1);
    EXPECT_EQ(std::string(error), "");
    const std::string pdf = readFile(output);
    EXPECT_NE(pdf.find("1 0 obj\n<</Type/Pages /Kids [] /Count 0>>"), std::string::npos);
    EXPECT_EQ(checkCrossReferences(pdf), 5);
}

TEST(QVJpeg2PDF, StopsAddingPagesAtTheDocumentLimit)
{
    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.27, 11.69, 0);
    const unsigned char data[4] = {1, 2, 3, 4};
    for (uint64_t i = 0; i < kQVJpeg2PDFMaxPages; ++i) {
        ASSERT_EQ(QVJpeg2PDF_AddJpeg(document, 8, 8, sizeof data, data, QVJpeg2PDFColourRGB, 72, 72,
                                     1, 0, false, false),
                  0);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(QVJpeg2PDF_AddJpeg(document, 8, 8, sizeof data, data, QVJpeg2PDFColourRGB, 72, 72, 1,
                                 0, false, false),
              1);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Add JPEG into PDF Skipped. Reason: Reached Max Page Number (15256) in single PDF.\n");
    EXPECT_EQ(document->pageCount, kQVJpeg2PDFMaxPages);
    QVJpeg2PDF_FreeDocument(document);
}

TEST(QVJpeg2PDF, MetadataIsEscapedForTheDictionaryAndTheXmp)
{
    TempFolder dir;
    const std::string image = dir / "a.jpg";
    ASSERT_TRUE(writeFile(image, jpegHeader(8, 8, 3, jfif(1, 72, 72))));
    const std::string output = dir / "out.pdf";
    const char* files[] = {image.c_str()};
    char error[1024] = {};
    const int64_t cancel = 0;
    ASSERT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), false, 8.27, 11.69, 0, 1, 0, false, false,
                                "a(b)\\c", "Zo\xC3\xAB", "x & <y>", nullptr, nullptr, &cancel,
                                error),
              1);
    const std::string pdf = readFile(output);
    EXPECT_NE(pdf.find("/Title (a\\(b\\)\\\\c)\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Author <FEFF005A006F00EB>\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Subject (Generated from images)\n"), std::string::npos);
    EXPECT_NE(pdf.find("/Creator (Snapfolio by Quenbrook)\n"), std::string::npos);
    EXPECT_NE(pdf.find("<pdf:Keywords>x &amp; &lt;y&gt;</pdf:Keywords>\n"), std::string::npos);
    EXPECT_NE(pdf.find("<dc:title>a(b)\\c</dc:title>\n"), std::string::npos);
    EXPECT_NE(pdf.find("<pdf:PDFVersion>1.4</pdf:PDFVersion>\n"), std::string::npos);
    EXPECT_NE(pdf.find("<?xpacket end=\"r\"?>\nendstream"), std::string::npos);
    EXPECT_EQ(checkCrossReferences(pdf), 10);
}

TEST(QVJpeg2PDF, DatesTakeThePdfForm)
{
    EXPECT_EQ(QVJpeg2PDFDateForPDF("2024-01-02T03:04:05+08:00"), "20240102030405+08'00'");
    EXPECT_EQ(QVJpeg2PDFDateForPDF("2024-01-02T03:04:05-05:30"), "20240102030405-05'30'");
    std::string now;
    ASSERT_TRUE(QVJpeg2PDFCurrentDate(&now));
    ASSERT_EQ(now.size(), 25u) << now;
    EXPECT_EQ(now[22], ':');
    EXPECT_EQ(QVJpeg2PDFDateForPDF(now).size(), 21u);
}
