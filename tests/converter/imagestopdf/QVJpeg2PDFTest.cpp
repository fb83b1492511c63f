// The images-to-PDF writer: exact objects and cross-reference table, the image dictionary of
// each encoding, page geometry and orientation, what the writer takes from a file's header,
// hostile files, metadata escaping and the output's temporary file.
#include <atomic>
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
    const std::string jpeg = jpegFile(800, 600, 3, jfif(1, 72, 72));
    ASSERT_TRUE(writeFile(image, jpeg));
    const std::string output = dir / "out.pdf";
    const char* files[] = {image.c_str()};
    char error[1024] = {};
    const std::atomic<bool> cancel{false};
    ASSERT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), false, 8.27, 11.69, 0, 1, 0, false, false,
                                nullptr, nullptr, nullptr, nullptr, nullptr, &cancel, error),
              1)
        << error;
    const std::string pdf = readFile(output);
    // The file as it is.
    EXPECT_NE(pdf.find("stream\n" + jpeg + "\nendstream"), std::string::npos);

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
        spec.file = jpegFile(c.width, c.height, 3, jfif(1, c.dpi, c.dpi));
        const std::string pdf = buildPdf(8.27, 11.69, c.margin, {spec});
        EXPECT_NE(pdf.find(std::string("/MediaBox") + c.mediaBox), std::string::npos) << pdf;
        EXPECT_NE(pdf.find(c.placement), std::string::npos) << pdf;
        EXPECT_EQ(checkCrossReferences(pdf), 10);
    }
}

TEST(QVJpeg2PDF, ReadsResolutionOrientationAndColoursFromTheFile)
{
    struct Case {
        const char* what;
        std::string file;
        const char* expected;
    };
    const Case cases[] = {
        {"no resolution counts as 96 dpi", jpegFile(96, 48, 3, ""), "72.00 0 0 36.00 0 0 cm"},
        {"Exif resolution", jpegFile(96, 48, 3, exifSegment(0, 48)), "144.00 0 0 72.00 0 0 cm"},
        {"JFIF before Exif", jpegFile(96, 48, 3, jfif(1, 72, 72) + exifSegment(0, 48)),
         "96.00 0 0 48.00 0 0 cm"},
        {"JFIF density 0 gives way to Exif",
         jpegFile(96, 48, 3, jfif(1, 0, 0) + exifSegment(0, 48)), "144.00 0 0 72.00 0 0 cm"},
        {"JFIF aspect-only units count as 96 dpi", jpegFile(96, 48, 3, jfif(0, 1, 1)),
         "72.00 0 0 36.00 0 0 cm"},
        {"JFIF dots per centimetre", jpegFile(80, 60, 3, jfif(2, 28, 28)),
         "80.99 0 0 60.74 0 0 cm"},
        {"Exif orientation 6 turns the picture", jpegFile(96, 48, 3, exifSegment(6)),
         "0 -72.00 36.00 0 0 72.00 cm"},
        {"gray JPEG", jpegFile(8, 8, 1, jfif(1, 72, 72)),
         "/ColorSpace/DeviceGray/Width 8/Height 8"},
        {"gray pages use the gray procedure set", jpegFile(8, 8, 1, jfif(1, 72, 72)),
         "<</ProcSet[/PDF/ImageB]"},
        {"CMYK JPEG", jpegFile(8, 8, 4, jfif(1, 72, 72)), "/ColorSpace/DeviceCMYK/Width 8"},
        {"inverted CMYK JPEG", jpegFile(8, 8, 4, jfif(1, 72, 72) + adobe()),
         "/ColorSpace/DeviceCMYK/Decode[1 0 1 0 1 0 1 0]/Width 8"},
        {"24-bit BMP at its own resolution", bmp24(3, 2, 2835, {}), "3.00 0 0 2.00 0 0 cm"},
        {"BMP without resolution counts as 96 dpi", bmp24(4, 2, 0, {}), "3.00 0 0 1.50 0 0 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = buildPdf(8.27, 11.69, 0, {{c.file, 1, 6}});
        EXPECT_NE(pdf.find(c.expected), std::string::npos) << pdf;
    }
}

TEST(QVJpeg2PDF, EachExifOrientationDrawsThePictureUpright)
{
    // A picture of 40 x 20 points as stored; turned a quarter, 20 x 40 on the page.
    const char* matrices[] = {
        "40.00 0 0 20.00 0 0",           "-40.00 0 0 20.00 40.00 0",
        "-40.00 0 0 -20.00 40.00 20.00", "40.00 0 0 -20.00 0 20.00",
        "0 -40.00 -20.00 0 20.00 40.00", "0 -40.00 20.00 0 0 40.00",
        "0 40.00 20.00 0 0 0",           "0 40.00 -20.00 0 20.00 0",
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.27, 11.69, 0);
        const unsigned char data[4] = {1, 2, 3, 4};
        QVJpeg2PDFImage image;
        image.width = 40;
        image.height = 20;
        image.encoding = QVJpeg2PDFEncoding::DCT;
        image.data = data;
        image.dataSize = sizeof data;
        image.horizontalDpi = image.verticalDpi = 72;
        image.exifOrientation = orientation;
        ASSERT_EQ(QVJpeg2PDF_AddImage(document, image, 1, 6, true, true), 0);
        const std::string tail = document->lastPage->tail;
        const bool across = orientation >= 5;
        EXPECT_NE(tail.find(across ? "/MediaBox[0 0 20.00 40.00]" : "/MediaBox[0 0 40.00 20.00]"),
                  std::string::npos)
            << tail;
        EXPECT_NE(tail.find(std::string("1 0 0 1 0.00 0.00 cm\n") + matrices[orientation - 1] +
                            " cm\n/Im0 Do"),
                  std::string::npos)
            << tail;
        QVJpeg2PDF_FreeDocument(document);
    }
}

TEST(QVJpeg2PDF, EachEncodingWritesItsImageDictionary)
{
    const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
    const unsigned char alpha[3] = {7, 8, 9};
    struct Case {
        const char* what;
        QVJpeg2PDFEncoding encoding;
        QVJpeg2PDFColour colour;
        int bits;
        std::string palette;
        bool masked;
        std::string head;
        std::string tail;
    };
    const Case cases[] = {
        {"Flate with a palette", QVJpeg2PDFEncoding::Flate, QVJpeg2PDFColourIndexed, 2,
         std::string("\x00\x10\xFF\xAB\xCD\xEF", 6), false,
         "/Filter/FlateDecode/BitsPerComponent 2/ColorSpace[/Indexed/DeviceRGB "
         "1<0010FFABCDEF>]/Width 3/Height 2/Length 6>>\nstream\n",
         "<</ProcSet[/PDF/ImageI]"},
        {"filtered rows with an SMask", QVJpeg2PDFEncoding::FlatePng, QVJpeg2PDFColourRGB, 8, "",
         true,
         "/Filter/FlateDecode/DecodeParms<</Predictor 15/Colors 3/BitsPerComponent 8/Columns "
         "3>>/BitsPerComponent 8/ColorSpace/DeviceRGB/Width 3/Height 2/SMask 7 0 R/Length 6>>",
         "7 0 obj\n<</Type/XObject/Subtype/Image/Filter/FlateDecode/DecodeParms<</Predictor "
         "15/Colors 1/BitsPerComponent 8/Columns 3>>/Width 3/Height 2/ColorSpace/DeviceGray/"
         "BitsPerComponent 8/Length 3>>\nstream\n\x07\x08\x09\nendstream\nendobj\n"},
        {"Group 4", QVJpeg2PDFEncoding::FaxG4, QVJpeg2PDFColourGray, 1, "", false,
         "/Filter/CCITTFaxDecode/DecodeParms<</K -1/Columns 3/Rows 2>>/BitsPerComponent "
         "1/ColorSpace/DeviceGray/Width 3/Height 2/Length 6>>",
         "<</ProcSet[/PDF/ImageB]"},
        {"filtered CMYK", QVJpeg2PDFEncoding::FlatePng, QVJpeg2PDFColourCMYK, 8, "", false,
         "/DecodeParms<</Predictor 15/Colors 4/BitsPerComponent 8/Columns 3>>", "ImageC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.27, 11.69, 0);
        QVJpeg2PDFImage image;
        image.width = 3;
        image.height = 2;
        image.colour = c.colour;
        image.bitsPerComponent = c.bits;
        image.palette = c.palette;
        image.encoding = c.encoding;
        image.data = data;
        image.dataSize = sizeof data;
        if (c.masked) {
            image.alpha = alpha;
            image.alphaSize = sizeof alpha;
            image.alphaEncoding = QVJpeg2PDFEncoding::FlatePng;
        }
        image.horizontalDpi = image.verticalDpi = 72;
        ASSERT_EQ(QVJpeg2PDF_AddImage(document, image, 1, 6, false, false), 0);
        EXPECT_EQ(document->nextObjectNumber, c.masked ? 8 : 7);
        QVJpeg2PDF_EndDocument(document, "2024-01-02T03:04:05+08:00", "", "", "", "", "");
        char* buffer = nullptr;
        size_t size = 0;
        FILE* memory = open_memstream(&buffer, &size);
        EXPECT_EQ(QVJpeg2PDF_GetFinalDocumentAndCleanup(document, memory), 0);
        fclose(memory);
        const std::string pdf(buffer, size);
        free(buffer);
        EXPECT_NE(pdf.find(c.head), std::string::npos) << pdf;
        EXPECT_NE(pdf.find(c.tail), std::string::npos) << pdf;
        EXPECT_EQ(checkCrossReferences(pdf), c.masked ? 11 : 10);
    }

    // Descriptions that do not hold together are refused.
    QVJpeg2PDFDocument* document = QVJpeg2PDF_BeginDocument(8.27, 11.69, 0);
    QVJpeg2PDFImage image;
    image.width = 3;
    image.height = 2;
    image.data = data;
    image.dataSize = sizeof data;
    image.horizontalDpi = image.verticalDpi = 72;
    image.bitsPerComponent = 4; // RGB of 4 bits
    EXPECT_EQ(QVJpeg2PDF_AddImage(document, image, 1, 6, false, false), 1);
    image.bitsPerComponent = 1;
    image.colour = QVJpeg2PDFColourIndexed;
    image.palette = std::string(9, '\0'); // three entries for a 1-bit index
    EXPECT_EQ(QVJpeg2PDF_AddImage(document, image, 1, 6, false, false), 1);
    image.palette = std::string(6, '\0');
    image.exifOrientation = 9;
    EXPECT_EQ(QVJpeg2PDF_AddImage(document, image, 1, 6, false, false), 1);
    EXPECT_EQ(document->pageCount, 0u);
    QVJpeg2PDF_FreeDocument(document);
}

TEST(QVJpeg2PDF, HostileFilesFailTheConversionWithTheirNameAndTheReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    const std::string header = "\xFF\xD8";
    const std::string good = jpegFile(16, 16, 3, jfif(1, 72, 72));
    std::string rowsPastEnd = bmp24(4, 100, 0, {});
    rowsPastEnd.resize(54 + 16);
    std::string offsetPastEnd = bmp24(2, 2, 0, {});
    offsetPastEnd[10] = '\xFF';
    offsetPastEnd[11] = '\xFF';
    std::string compressed = bmp24(2, 2, 0, {});
    compressed[30] = 1;
    std::string shortInfo = bmp24(2, 2, 0, {});
    shortInfo[14] = 12;
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"no image at all", "\x98\xBF\xAF\x16 garbage", "not a JPEG, PNG, BMP, GIF or TIFF file"},
        {"truncated JPEG header", header + "\xFF\xE0\x00\x10JF", "Premature end of JPEG file"},
        {"JPEG cut in half", good.substr(0, good.size() / 2), "Premature end of JPEG file"},
        {"JPEG header without a scan", jpegHeader(8, 8, 3, ""),
         "Invalid JPEG file structure: missing SOS marker"},
        {"segment length past the end", header + "\xFF\xE1\xFF\xFF\x00\x01",
         "Premature end of JPEG file"},
        {"twelve-bit JPEG", jpegHeader(8, 8, 3, "", 12),
         "JPEG samples of more than 8 bits are not placed"},
        {"two-component JPEG", jpegHeader(8, 8, 2, ""), "a JPEG of 2 colour components"},
        {"PNG header alone", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "the file ends early"},
        {"huge BMP width", bmpHeader(70000, 2, 24), "the rows run past the end of the file"},
        {"BMP rows past the end", rowsPastEnd, "the rows run past the end of the file"},
        {"BMP pixel offset past the end", offsetPastEnd, "the rows run past the end of the file"},
        {"compressed BMP", compressed, "compressed BMP files are not read"},
        {"BMP with a short OS/2 header", shortInfo, "the picture has no size"},
        {"BMP header cut short", std::string("BM\x10\x00", 4), "the file ends inside its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string image = dir / "bad.jpg";
        ASSERT_TRUE(writeFile(image, c.bytes));
        const std::string output = dir / "out.pdf";
        ASSERT_TRUE(writeFile(output, "earlier output"));
        const char* files[] = {image.c_str()};
        for (bool paperSizeAuto : {false, true}) {
            char error[1024] = {};
            const std::atomic<bool> cancel{false};
            EXPECT_EQ(QVJpeg2PDFConvert(files, 1, output.c_str(), paperSizeAuto, 8.27, 11.69, 0, 1,
                                        0, false, false, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, &cancel, error),
                      0);
            EXPECT_EQ(std::string(error),
                      "Failed to insert image: " + image + " (" + c.reason + ")");
            EXPECT_EQ(readFile(output), "earlier output");
            EXPECT_EQ(testsupport::namesIn(dir.path()).size(), 2u)
                << "no temporary file stays behind";
        }
    }
}

TEST(QVJpeg2PDF, ConversionFailuresGiveTheirTextAndKeepAnEarlierOutput)
{
    TempFolder dir;
    const std::string good = dir / "good.jpg";
    ASSERT_TRUE(writeFile(good, jpegFile(8, 8, 3, jfif(1, 72, 72))));
    const std::string missing = dir / "missing.jpg";
    const std::string output = dir / "out.pdf";
    const std::string unwritable = dir / "no-such-folder/out.pdf";
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* output;
        bool cancel;
        std::string message;
    };
    const Case cases[] = {
        {"empty list", {}, output.c_str(), 0, "error, no input file"},
        {"no output", {good.c_str()}, nullptr, 0, "error, no output file"},
        {"cancel already set",
         {good.c_str(), good.c_str()},
         output.c_str(),
         true,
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
        const std::atomic<bool> cancel{c.cancel};
        EXPECT_EQ(QVJpeg2PDFConvert(c.files.empty() ? nullptr : c.files.data(),
                                    static_cast<int>(c.files.size()), c.output, false, 8.27, 11.69,
                                    0, 1, 0, false, false, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &cancel, error),
                  0);
        EXPECT_EQ(std::string(error), c.message);
        EXPECT_EQ(readFile(output), "earlier output");
        EXPECT_EQ(testsupport::namesIn(dir.path()).size(), 2u) << "no temporary file stays behind";
    }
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
    ASSERT_TRUE(writeFile(image, jpegFile(8, 8, 3, jfif(1, 72, 72))));
    const std::string output = dir / "out.pdf";
    const char* files[] = {image.c_str()};
    char error[1024] = {};
    const std::atomic<bool> cancel{false};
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
