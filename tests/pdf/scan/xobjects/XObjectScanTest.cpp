// Images, forms and annotations scanned from whole documents: which files the scanner exports
// and which events it raises, with the annotation pass of the page display.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <set>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using xobjtest::join;

// A one-page PDF: the catalog (with catalogEntries), the page tree, `objects` as 3, 4, ...,
// then the page (with pageEntries) and its content.
std::string onePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& objects, const std::string& pageEntries = "",
                       const std::string& catalogEntries = "")
{
    return buildScanPdf({content}, resources, objects, pageEntries, catalogEntries);
}

std::string streamObject(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

const std::string kGray =
    streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                 "/ColorSpace /DeviceGray",
                 "\x10\x20");
const std::string kGray2 =
    streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                 "/ColorSpace /DeviceGray",
                 "\x80\x90");

// The configuration over the built resource bundle (drawAnnotations on), for every test.
class XObjectScanTest : public BundleConfigTest {
protected:
    XObjectScanTest()
    {
        work = temp.path();
        folder = new QVString(-1, work.c_str());
    }
    ~XObjectScanTest() override { folder->release(); }

    // Scans page 1 of the PDF; answers the event lines, the number of files exported and of
    // distinct image paths among the events.
    std::vector<std::string> scan(const std::string& pdf, bool withAnnotations = false,
                                  int* result = nullptr)
    {
        ScanDocument doc(pdf);
        RecordingDelegate delegate;
        {
            XPDFScanner scanner(&delegate, folder, nullptr);
            const int r = scanner.scanPageAtIndex(doc.page(1), 0, false, withAnnotations);
            if (result) {
                *result = r;
            }
            std::set<std::string> paths;
            for (XPDFXObjectImage* image : delegate.images) {
                paths.insert(image->imagePath->UTF8String());
            }
            distinctPaths = static_cast<int>(paths.size());
        }
        return delegate.lines;
    }

    int fileCount()
    {
        std::error_code ec;
        int n = 0;
        for (auto it = fs::directory_iterator(work + "/tempMedia", ec);
             !ec && it != fs::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    }
    testsupport::TempFolder temp{"vc-xobj"};
    std::string work;
    QVString* folder = nullptr;
    int distinctPaths = 0;
};

TEST_F(XObjectScanTest, TwoDifferentInlineImagesGiveTwoFiles)
{
    std::vector<std::string> lines = scan(onePagePdf("BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\x20 EI "
                                                     "BI /W 2 /H 1 /BPC 8 /CS /G ID \x80\x90 EI",
                                                     "<< >>", {}));
    EXPECT_EQ(join(lines), "image Inline | image Inline");
    EXPECT_EQ(distinctPaths, 2);
    EXPECT_EQ(fileCount(), 2);
}

TEST_F(XObjectScanTest, OneXObjectDrawnTwiceGivesOneFile)
{
    std::vector<std::string> lines =
        scan(onePagePdf("q 10 0 0 10 0 0 cm /Im1 Do Q q 20 0 0 20 50 50 cm /Im1 Do Q",
                        "<< /XObject << /Im1 3 0 R >> >>", {kGray}));
    EXPECT_EQ(join(lines), "image Im1 | image Im1");
    EXPECT_EQ(distinctPaths, 1);
    EXPECT_EQ(fileCount(), 1);
}

TEST_F(XObjectScanTest, NamesReducedToOneKeyKeepTheirOwnImages)
{
    // "Im+1" and "Im_1" both become the file-name key "Im_1".
    std::vector<std::string> lines =
        scan(onePagePdf("/Im+1 Do /Im_1 Do /Im+1 Do",
                        "<< /XObject << /Im+1 3 0 R /Im_1 4 0 R >> >>", {kGray, kGray2}));
    EXPECT_EQ(join(lines), "image Im_1 | image Im_1 | image Im_1");
    EXPECT_EQ(distinctPaths, 2);
    EXPECT_EQ(fileCount(), 2);
}

TEST_F(XObjectScanTest, SelfDrawingFormEndsAtOnce)
{
    int result = -1;
    std::vector<std::string> lines =
        scan(onePagePdf("/F Do", "<< /XObject << /F 3 0 R /Im1 4 0 R >> >>",
                        {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] "
                                      "/Resources << /XObject << /F 3 0 R /Im1 4 0 R >> >>",
                                      "/Im1 Do /F Do /F Do /F Do"),
                         kGray}),
             false, &result);
    EXPECT_EQ(result, kXPDFScanDone);
    EXPECT_EQ(join(lines), "image Depth1_F_Im1");
}

TEST_F(XObjectScanTest, HiddenFormSendsNothingButTheContentAfterItRuns)
{
    std::vector<std::string> lines = scan(onePagePdf(
        "/F Do /Im1 Do", "<< /XObject << /F 3 0 R /Im1 4 0 R >> >>",
        {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 5 0 R", "/Im1 Do"),
         kGray, "<< /Type /OCG /Name (Off) >>"},
        "", "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>"));
    EXPECT_EQ(join(lines), "image Im1");
}

TEST_F(XObjectScanTest, HiddenHugeImageIsSkippedToItsDataEnd)
{
    // The bytes such an image would take do not fit in 32 bits; the skip ends with the data.
    const std::string huge =
        streamObject("/Type /XObject /Subtype /Image /Width 2147483647 /Height 2147483647 "
                     "/BitsPerComponent 16 /ColorSpace /DeviceCMYK",
                     "short data");
    std::vector<std::string> lines = scan(onePagePdf(
        "/F Do /Im1 Do", "<< /XObject << /F 3 0 R /Im1 4 0 R >> >>",
        {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 5 0 R "
                      "/Resources << /XObject << /Big 6 0 R >> >>",
                      "/Big Do BI /W 2147483647 /H 2147483647 /BPC 16 /CS /CMYK ID abc EI /Big Do"),
         kGray, "<< /Type /OCG /Name (Off) >>", huge},
        "", "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>"));
    EXPECT_EQ(join(lines), "image Im1");
}

TEST_F(XObjectScanTest, InlineImageWithSoftMaskIsRefused)
{
    ErrorCapture errors;
    std::vector<std::string> lines = scan(onePagePdf(
        "BI /W 1 /H 1 /BPC 8 /CS /G /SMask 3 0 R ID a EI /Im1 Do",
        "<< /XObject << /Im1 4 0 R >> >>",
        {streamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                      "/ColorSpace /DeviceGray",
                      "m"),
         kGray}));
    EXPECT_EQ(join(lines), "image Im1");
    EXPECT_EQ(errors.count("Bad image parameters"), 1u);
}

TEST_F(XObjectScanTest, HiddenShadingIsNotEvenParsed)
{
    ErrorCapture errors;
    std::vector<std::string> lines =
        scan(onePagePdf("/F Do /Sh1 sh", "<< /XObject << /F 3 0 R >> /Shading << /Sh1 5 0 R >> >>",
                        {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 4 0 R",
                                      "/Bad sh /Sh1 sh"),
                         "<< /Type /OCG /Name (Off) >>",
                         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function << "
                         "/FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>"},
                        "", "/OCProperties << /OCGs [4 0 R] /D << /OFF [4 0 R] >> >>"));
    EXPECT_EQ(join(lines), "shading");
    EXPECT_EQ(errors.count("Unknown shading 'Bad'"), 0u);
}

// Annotations: the appearance of each visible one draws a 10 x 10 square.
struct AnnotCase {
    const char* name;
    const char* annotEntries;
    const char* catalogEntries;
    bool withAnnotations;
    const char* expected;
};

void PrintTo(const AnnotCase& c, std::ostream* os)
{
    *os << c.name;
}

const AnnotCase kAnnotCases[] = {
    {"Visible", "/Subtype /Square", "", true, "path F 0 0 10 10"},
    {"NotAskedFor", "/Subtype /Square", "", false, ""},
    {"HiddenFlag", "/Subtype /Square /F 2", "", true, ""},
    {"NoViewFlag", "/Subtype /Square /F 32", "", true, ""},
    {"PrintFlagOnly", "/Subtype /Square /F 4", "", true, "path F 0 0 10 10"},
    {"HiddenOptionalContent", "/Subtype /Square /OC 5 0 R",
     "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>", true, ""},
    {"VisibleOptionalContent", "/Subtype /Square /OC 5 0 R",
     "/OCProperties << /OCGs [5 0 R] /D << /ON [5 0 R] >> >>", true, "path F 0 0 10 10"},
    {"LinkBorder", "/Subtype /Link /Border [0 0 2] /C [1 0 0]", "", true,
     "path F 0 0 10 10 | path S 100 100 200 200"},
};

class XObjectAnnotScanTable : public XObjectScanTest,
                              public ::testing::WithParamInterface<AnnotCase> { };

TEST_P(XObjectAnnotScanTable, DrawsTheVisibleAnnotations)
{
    const AnnotCase& c = GetParam();
    const std::string annot = std::string("<< /Type /Annot ") + c.annotEntries +
                              " /Rect [100 100 200 200] /AP << /N 4 0 R >> >>";
    std::vector<std::string> lines =
        scan(onePagePdf("", "<< >>",
                        {annot, streamObject("/BBox [0 0 10 10]", "0 0 10 10 re f"),
                         "<< /Type /OCG /Name (Layer) >>"},
                        "/Annots [3 0 R]", c.catalogEntries),
             c.withAnnotations);
    EXPECT_EQ(join(lines), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectAnnotScanTable, ::testing::ValuesIn(kAnnotCases),
                         [](const ::testing::TestParamInfo<AnnotCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(XObjectScanTest, AnnotationContentIsNamedAfterTheAnnotation)
{
    const std::string annot =
        "<< /Type /Annot /Subtype /Stamp /Rect [0 0 10 10] /AP << /N 4 0 R >> >>";
    std::vector<std::string> lines =
        scan(onePagePdf("/Im1 Do", "<< /XObject << /Im1 5 0 R >> >>",
                        {annot,
                         streamObject("/BBox [0 0 1 1] /Resources << /XObject << /Im1 5 0 R >> >>",
                                      "/Im1 Do"),
                         kGray},
                        "/Annots [3 0 R]"),
             true);
    EXPECT_EQ(join(lines), "image Im1 | image Depth1_Annot0_Im1");
    EXPECT_EQ(fileCount(), 2);
}

} // namespace
