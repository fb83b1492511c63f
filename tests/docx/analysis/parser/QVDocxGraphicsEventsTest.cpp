// The page parser's graphics events on small pages written here: paths become path runs,
// images, shadings and pattern fills picture runs, and a large opaque rectangle or JPEG drops
// what it covers. Each page is 200 x 200 points: the page model is the page turned upside
// down (y = 200 - PDF y).
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/pdf/scan/export/ExportTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Length counts the bytes of data alone; the line break before endstream is not part of it. Taking
// the size from the std::string also counts zero bytes inside binary data.
std::string streamObject(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// An axial shading from red at PDF y 30 to blue at y 90.
const char* const kAxial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 30 0 90] "
                           "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] "
                           "/N 1 >> /Extend [true true] >>";

// A 200 x 200 page drawing `content`, with a JPEG (/Jpeg, and under the name "/../../x"), a
// 2 x 2 RGB image that the scanner saves as PNG (/Raw), opacities /A7 and /A6, the shading
// /Sh0 and the shading pattern /P0; with `annotation`, a square annotation painting a white
// square over (40, 120)-(100, 180).
std::string page(const std::string& content, bool annotation = false)
{
    const std::string jpeg =
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/dct/baseline-444.jpg");
    // In a PDF name #2F stands for a slash, so the third image name reads as "/../../x". It points
    // to the same object as /Jpeg, which leaves the name as the one difference between the two.
    const std::string resources =
        "/Resources << /Font << /F1 5 0 R >> /XObject << /Jpeg 6 0 R /Raw 7 0 R "
        "/#2F..#2F..#2Fx 6 0 R >> /ExtGState << /A7 << /ca 0.7 >> /A6 << /ca 0.6 >> >> "
        "/Shading << /Sh0 " +
        std::string(kAxial) + " >> /Pattern << /P0 << /PatternType 2 /Shading " + kAxial +
        " >> >> >>";
    // The objects are numbered from 1 by their place in this list, and references such as 4 0 R
    // rely on that. A new object belongs at the end, or the references have to be renumbered. The
    // annotation and its form, objects 8 and 9, are in the file each time, but the page lists the
    // annotation only on request. The image data gives its length, 2 x 2 x 3 = 12, because a
    // literal read up to its first zero byte would be cut short.
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + resources +
             (annotation ? " /Annots [8 0 R]" : "") + " /Contents 4 0 R >>",
         streamObject("", content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         streamObject("/Type /XObject /Subtype /Image /Width 61 /Height 45 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                      jpeg),
         streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8",
                      std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12)),
         "<< /Type /Annot /Subtype /Square /Rect [40 120 100 180] /AP << /N 9 0 R >> >>",
         streamObject("/Type /XObject /Subtype /Form /BBox [0 0 60 60]",
                      "1 1 1 rg 0 0 60 60 re f")});
}

// Either the string object or its bytes may be null; both read as empty text.
std::string textOf(QVString* s)
{
    const char* bytes = s != nullptr ? s->UTF8String() : nullptr;
    return bytes != nullptr ? bytes : "";
}

// Two decimals hide float noise, so that boxes can be compared as plain text and a failure prints
// readable numbers.
std::string rectText(QVRect r)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f, %.2f)", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

// Resolves links and ".." parts. The result is empty when the path does not exist, so callers
// check for that before they rely on a comparison.
std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// A null array counts as empty. The vector holds the array's own pointers and takes no reference,
// so it must not outlive the array.
template <class T> std::vector<T*> runsOf(QVArray* array)
{
    std::vector<T*> out;
    for (int64_t i = 0; array != nullptr && i < array->count(); ++i) {
        out.push_back(array->objectAtIndexAs<T>(i));
    }
    return out;
}

// Asking through the base type makes the compiler look up the const displayRect of QVDocxRun,
// whatever the image run declares under the same name.
QVRect pictureRect(QVDocxRunImage* run)
{
    return static_cast<const QVDocxRun*>(run)->displayRect();
}

// Scans one page into a page model without running its analysis.
class GraphicsEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine is configured before the document is made, as the document and the parsers
        // made later work under that configuration.
        testsupport::setUpEngineConfiguration();
        QVString* format = new QVString(-1, "docx");
        QVString* output = new QVString(-1, (tmp.path() + "/out.docx").c_str());
        document = new QVDocxDocument(format, output, 1);
        // The test gives up its own references as soon as the document is constructed.
        format->release();
        output->release();
    }
    // Takes things down in the reverse order of their making. The parser was given the document's
    // raw pointer and has scanned a page of the PDF, so it goes first and the document last.
    void TearDown() override
    {
        parser.reset();
        pdf.reset();
        delete document;
    }

    // Goes through the parser's own steps: set up the page, choose the mode, then scan. The model
    // comes from the parser, so use it only until the next call, which replaces the parser.
    QVDocxPage* scan(const std::string& content, bool onlyText = false, bool annotation = false)
    {
        // The old parser has to go before its PDF is replaced in the next statement, as it worked
        // on a page of that PDF.
        parser.reset();
        pdf = std::make_unique<ScanDocument>(page(content, annotation));
        parser = std::make_unique<QVDocxPDFPageParser>(document, &cancel);
        Page* pdfPage = pdf->page(1);
        // The document counts pages from 1 and the parser from 0. This is an EXPECT because the
        // ASSERT macros return without a value, which a function returning a pointer cannot do.
        EXPECT_TRUE(parser->setUpCurrentPageInfo(pdfPage, 0));
        // The mode is given twice, as a field of the parser and as the last argument of the scan,
        // and the two must agree.
        parser->isOnlyText = onlyText;
        parser->_reScanPDFPageContent(pdfPage, 1, true, true, onlyText);
        return parser->docxPage();
    }
    std::vector<std::string> texts(QVDocxPage* model)
    {
        std::vector<std::string> out;
        for (QVDocxRunText* run : runsOf<QVDocxRunText>(model->allRunTextArray)) {
            out.push_back(textOf(run->Text));
        }
        return out;
    }
    // Resolved like the file paths it is compared with, so that a temporary folder reached through
    // a link still matches.
    std::string mediaFolder() { return realPath(textOf(document->workFolder()) + "/tempMedia"); }

    // Members are destroyed in reverse order, so as the first of them the pool outlives the
    // others, and objects left to it stay alive through TearDown.
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder tmp{"vc-docx-graphics"};
    // The parser keeps no copy but gets the address of this flag. It stays false here, so no scan
    // is cut short.
    std::atomic<bool> cancel{false};
    QVDocxDocument* document = nullptr;
    std::unique_ptr<ScanDocument> pdf;
    std::unique_ptr<QVDocxPDFPageParser> parser;
};

struct PathCase {
    const char* name;
    std::string content;
    // The expected boxes as rectText prints them, in drawing order and measured from the top of
    // the page. An empty list means that the path makes no run.
    std::vector<std::string> boxes;
    // Whether the run still carries its clip, as opposed to having it worked into its box.
    bool clipped = false;
    bool curve = false;
};

// GoogleTest finds this function through the type's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture is a plain test class, so the parameter has to come in through the separate
// interface.
class GraphicsEventsPath : public GraphicsEvents,
                           public ::testing::WithParamInterface<PathCase> { };

TEST_P(GraphicsEventsPath, APathBecomesARunOfItsVisibleBox)
{
    const PathCase& c = GetParam();
    QVDocxPage* model = scan(c.content);
    std::vector<std::string> boxes;
    for (QVDocxRunPath* run : runsOf<QVDocxRunPath>(model->allRunPathArray)) {
        boxes.push_back(rectText(run->displayRect()));
        // These checks run once for each path found; in the cases without a box the list
        // comparison below does all the work.
        EXPECT_EQ(run->clipPathArray != nullptr, c.clipped);
        EXPECT_EQ(run->isHaveCurve, c.curve);
    }
    EXPECT_EQ(boxes, c.boxes);
}

// Boxes are flipped by y = 200 - PDF y. The partly clipped fill covers 50 to 150 and is cut at
// 100; its upper edge at PDF y 100 gives 200 - 100 = 100. The fill inside its clip ends at PDF y
// 30 and so starts at 170. A stroked rectangle keeps its full box, with the clip beside it, since
// cutting the box would draw edges that are not there. The far cases exceed 2^24 = 16777216: one
// by a scale of 1000000000, one by a point at 30000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsEventsPath,
    ::testing::Values(
        PathCase{"OnePoint", "10 10 m S", {}}, PathCase{"TwoEqualPoints", "10 10 m 10 10 l S", {}},
        // The stroke's width makes the line's height, centred on it.
        PathCase{"StrokedLineOfWidthTwo",
                 "2 w 10 100 m 110 100 l S",
                 {"(10.00, 99.00, 100.00, 2.00)"}},
        PathCase{"FilledRectanglePartlyOutsideARectangularClip",
                 "q 0 0 100 100 re W n 50 50 100 100 re f Q",
                 {"(50.00, 100.00, 50.00, 50.00)"}},
        PathCase{"FilledRectangleInsideTheClip",
                 "q 0 0 100 100 re W n 10 10 20 20 re f Q",
                 {"(10.00, 170.00, 20.00, 20.00)"}},
        PathCase{"StrokedRectangleKeepsItsClip",
                 "q 0 0 100 100 re W n 50 50 100 100 re S Q",
                 {"(50.00, 50.00, 100.00, 100.00)"},
                 true},
        // A box filled through a round clip of its own outline is the round shape.
        PathCase{"RoundClipStandsForTheShape",
                 "q 50 100 m 50 127.6 72.4 150 100 150 c 127.6 150 150 127.6 150 100 c 150 72.4 "
                 "127.6 50 100 50 c 72.4 50 50 72.4 50 100 c h W n 50 50 100 100 re f Q",
                 {"(50.00, 50.00, 100.00, 100.00)"},
                 false,
                 true},
        PathCase{"HairlineShapeUnstroked", "10 10 0.0005 50 re f", {}},
        PathCase{"OffThePage", "300 300 10 10 re f", {}},
        PathCase{"ClippedAway", "q 0 0 10 10 re W n 50 50 20 20 re f Q", {}},
        // Geometry past 2^24 points is dropped, as for text.
        PathCase{"HugeScale", "1000000000 0 0 1000000000 0 0 cm 0 0 1 1 re f", {}},
        PathCase{"FarPoint", "0 100 m 30000000 100 l S", {}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

struct DashCase {
    const char* name;
    std::string content;
    const char* pattern; // null: solid
    // Not compared when the pattern is null, as a solid line has no phase.
    int64_t phase;
};

void PrintTo(const DashCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsEventsDash : public GraphicsEvents,
                           public ::testing::WithParamInterface<DashCase> { };

// Dash lengths follow the area the CTM scales by, so a turned page keeps its dashes.
TEST_P(GraphicsEventsDash, DashesScaleWithTheMatrix)
{
    const DashCase& c = GetParam();
    // The case sets the state and the matrix, and the line from (10, 10) to (50, 10) follows, so
    // the matrix acts on the line and its dashes alike.
    QVDocxPage* model = scan(c.content + " 10 10 m 50 10 l S");
    ASSERT_EQ(model->allRunPathArray->count(), 1) << c.name;
    QVDocxPathInfo* info = model->allRunPathArray->objectAtIndexAs<QVDocxRunPath>(0)->pathInfo();
    if (c.pattern == nullptr) {
        EXPECT_EQ(info->dashPattern, nullptr) << c.name;
        return;
    }
    // Has to be fatal, since the next check takes the pattern's string from the same path info.
    ASSERT_NE(info->dashPattern, nullptr) << c.name;
    EXPECT_STREQ(info->strokeDashPatternString(), c.pattern) << c.name;
    EXPECT_EQ(info->dashPhase, c.phase) << c.name;
}

// The factor is the square root of the absolute determinant. Scaling by 2 both ways gives 4, so 2:
// the pattern 3 2 becomes 6 4 and the phase 1 becomes 2. The quarter turn has determinant 1 and
// the mirror -1, so both keep their dashes, where reading a single matrix entry would give 0 or a
// negative length. The shift by 100 brings the turned and the mirrored line back onto the page.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsEventsDash,
    ::testing::Values(DashCase{"Upright", "[3 2] 1 d", "3 2", 1},
                      DashCase{"ScaledTwice", "2 0 0 2 0 0 cm [3 2] 1 d", "6 4", 2},
                      DashCase{"QuarterTurn", "0 1 -1 0 100 0 cm [3 2] 1 d", "3 2", 1},
                      DashCase{"Mirrored", "-1 0 0 1 100 0 cm [3 2] 1 d", "3 2", 1},
                      DashCase{"AllZeroDrawsSolid", "[0 0] 0 d", nullptr, 0},
                      DashCase{"Empty", "[] 0 d", nullptr, 0}),
    [](const ::testing::TestParamInfo<DashCase>& info) { return info.param.name; });

TEST_F(GraphicsEvents, APathRunCarriesThePaint)
{
    // The operator B fills and strokes at once, and the result is one run with both paints, not
    // two runs.
    QVDocxPage* model = scan("1 0 0 RG 0 0 1 rg 3 w 1 J 20 20 50 50 re B");
    ASSERT_EQ(model->allRunPathArray->count(), 1);
    auto* run = model->allRunPathArray->objectAtIndexAs<QVDocxRunPath>(0);
    QVDocxPathInfo* info = run->pathInfo();
    EXPECT_TRUE(info->stroked);
    EXPECT_TRUE(info->filled);
    EXPECT_STREQ(info->strokecolorString(false), "FF0000");
    EXPECT_STREQ(info->fillcolorString(false), "0000FF");
    EXPECT_FLOAT_EQ(info->strokeweight, 3.0f);
    EXPECT_EQ(info->lineCap, 1);
    // The four corners of the rectangle; the closing edge adds no fifth point.
    EXPECT_EQ(run->runLinePointArray->count(), 4);
}

// Each path and picture run takes the page's next picture number and scan index.
TEST_F(GraphicsEvents, RunsAreNumberedInDrawingOrder)
{
    // Draws a path, a picture, a path and a shading, in this order.
    QVDocxPage* model =
        scan("10 10 50 50 re f q 20 0 0 20 100 40 cm /Raw Do Q 10 100 50 50 re f /Sh0 sh");
    std::vector<int64_t> numbers;
    std::vector<int64_t> scans;
    for (QVDocxRunPath* run : runsOf<QVDocxRunPath>(model->allRunPathArray)) {
        numbers.push_back(run->pictZIndex);
        scans.push_back(run->pdfScanIndex);
    }
    for (QVDocxRunImage* run : runsOf<QVDocxRunImage>(model->allRunImageArray)) {
        numbers.push_back(run->pictZIndex);
        scans.push_back(run->pdfScanIndex);
    }
    // The paths are listed before the pictures, so the numbers do not rise: paths 0 and 2, then
    // pictures 1 and 3. Both kinds draw from one shared count, which is what lets their stacking
    // order be rebuilt from two separate arrays.
    EXPECT_EQ(numbers, (std::vector<int64_t>{0, 2, 1, 3}));
    EXPECT_EQ(scans, (std::vector<int64_t>{0, 2, 1, 3}));
}

struct HidingCase {
    const char* name;
    // Page content drawn after the three small items; empty when the annotation is the cover.
    std::string cover;
    bool annotation;
    bool hides;
};

void PrintTo(const HidingCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsEventsHiding : public GraphicsEvents,
                             public ::testing::WithParamInterface<HidingCase> { };

// Text, a path and a picture drawn inside (50, 130)-(80, 160), then the cover.
TEST_P(GraphicsEventsHiding, ALargeOpaqueCoverDropsWhatLiesUnderIt)
{
    const HidingCase& c = GetParam();
    // The text starts at (55, 145), the path fills (60, 135)-(65, 140) and the picture (70,
    // 135)-(75, 140). The cover comes last, because hiding acts on what has already been drawn.
    QVDocxPage* model = scan("BT /F1 8 Tf 55 145 Td (A) Tj ET 60 135 5 5 re f q 5 0 0 5 70 135 "
                             "cm /Raw Do Q " +
                                 c.cover,
                             false, c.annotation);
    const bool kept = !c.hides;
    // The three kinds are kept or dropped together, so one flag serves for the text, the path and
    // the picture.
    EXPECT_EQ(texts(model).size(), kept ? 1u : 0u) << c.name;
    // The cover itself stays.
    const int64_t coverPaths = c.cover.find(" re ") != std::string::npos || c.annotation ? 1 : 0;
    // Tells the kind of cover from its operators: a rectangle or the annotation adds one path run,
    // a drawn image one picture run.
    const int64_t coverImages = c.cover.find(" Do") != std::string::npos ? 1 : 0;
    EXPECT_EQ(model->allRunPathArray->count(), (kept ? 1 : 0) + coverPaths) << c.name;
    EXPECT_EQ(model->allRunImageArray->count(), (kept ? 1 : 0) + coverImages) << c.name;
}

// Each refusal changes one thing about a cover that hides. The rectangle of height 15 still covers
// the path and the picture fully, yet drops neither, so its size decides. Opacity 0.7 is enough
// for a JPEG and 0.6 is not; the same placement with the PNG hides nothing. The turned JPEG has
// sides of 50, as 35.3553 = 50 x cos 45, and does lie over all three items, so the turn alone
// keeps them.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsEventsHiding,
    ::testing::Values(
        HidingCase{"OpaqueRectangle30x30", "1 1 1 rg 50 130 30 30 re f", false, true},
        HidingCase{"OpaqueRectangle30x15", "1 1 1 rg 50 130 30 15 re f", false, false},
        HidingCase{"TranslucentRectangle", "/A6 gs 1 1 1 rg 50 130 30 30 re f", false, false},
        HidingCase{"OutlineOnly", "50 130 30 30 re S", false, false},
        // An opaque square annotation over the page hides nothing of it.
        HidingCase{"SquareAnnotation", "", true, false},
        HidingCase{"JpegAlpha07Upright", "q /A7 gs 50 0 0 50 40 120 cm /Jpeg Do Q", false, true},
        HidingCase{"PngAlpha07Upright", "q /A7 gs 50 0 0 50 40 120 cm /Raw Do Q", false, false},
        HidingCase{"JpegTurned45", "q /A7 gs 35.3553 35.3553 -35.3553 35.3553 65 110 cm /Jpeg Do Q",
                   false, false},
        HidingCase{"JpegAlpha06", "q /A6 gs 50 0 0 50 40 120 cm /Jpeg Do Q", false, false},
        HidingCase{"JpegTooSmall", "q 50 0 0 15 40 130 cm /Jpeg Do Q", false, false}),
    [](const ::testing::TestParamInfo<HidingCase>& info) { return info.param.name; });

// Text drawn after the cover lies on top of it and stays.
TEST_F(GraphicsEvents, TextDrawnOverTheCoverStays)
{
    // The same rectangle as the cover that hides, with the order reversed: it must drop earlier
    // runs and leave later ones alone.
    QVDocxPage* model = scan("1 1 1 rg 50 130 30 30 re f 0 g BT /F1 8 Tf 55 145 Td (A) Tj ET");
    EXPECT_EQ(texts(model), std::vector<std::string>{"A"});
}

struct OrientationCase {
    const char* name;
    // The six operands of cm, which place the unit square of the image on the page.
    std::string matrix;
    float rotation;
    bool flipY;
};

void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << c.name;
}

class GraphicsEventsOrientation : public GraphicsEvents,
                                  public ::testing::WithParamInterface<OrientationCase> { };

TEST_P(GraphicsEventsOrientation, AnImageKeepsItsTurnAndMirror)
{
    const OrientationCase& c = GetParam();
    QVDocxPage* model = scan("q " + c.matrix + " cm /Raw Do Q");
    ASSERT_EQ(model->allRunImageArray->count(), 1) << c.name;
    auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    // The matrices are written with five decimals, so the angle is compared with a tolerance.
    EXPECT_NEAR(run->pictInfo->rotation, c.rotation, 0.01) << c.name;
    EXPECT_EQ(run->pictInfo->flipY, c.flipY) << c.name;
    // A mirror image is expressed as a vertical flip plus a turn, so flipX stays false in the
    // cases listed here.
    EXPECT_FALSE(run->pictInfo->flipX) << c.name;
}

// An image of side 50 turned by 30 degrees has the entries 50 x cos 30 = 43.30127 and 50 x sin 30
// = 25. The negative second entry makes its lower edge fall to the right, which counts as plus 30.
// In the mirrored upright case the height is -50 from y 90, so the image still covers 40 to 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsEventsOrientation,
    ::testing::Values(OrientationCase{"Upright", "50 0 0 50 40 40", 0, false},
                      OrientationCase{"MirroredVertically", "50 0 0 -50 40 90", 0, true},
                      OrientationCase{"Turned30", "43.30127 -25 25 43.30127 60 100", 30, false},
                      // A mirror image turned by 30 degrees reads 360 - 30.
                      OrientationCase{"MirroredTurned30", "43.30127 -25 -25 -43.30127 100 100", 330,
                                      true}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

TEST_F(GraphicsEvents, AnImageRunNamesItsKeyAndFile)
{
    QVDocxPage* model = scan("q 50 0 0 50 40 40 cm /Jpeg Do Q");
    ASSERT_EQ(model->allRunImageArray->count(), 1);
    auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    // The image covers PDF y 40 to 90, so its top lies at 200 - 90 = 110.
    EXPECT_EQ(rectText(pictureRect(run)), "(40.00, 110.00, 50.00, 50.00)");
    EXPECT_EQ(textOf(run->pictInfo->imageID), "Jpeg");
    EXPECT_EQ(textOf(run->runImageTitle), "Jpeg");
    const std::string file = textOf(run->imagePath);
    EXPECT_EQ(file.substr(file.size() - 5), ".JPEG");
    // The slash is put in front because the part taken from the path starts at its last slash.
    EXPECT_EQ("/" + textOf(run->pictInfo->imageFileName), file.substr(file.rfind('/')));
    EXPECT_FALSE(run->isShading);
}

TEST_F(GraphicsEvents, AClippedImageIsRenderedAsItsVisiblePart)
{
    QVDocxPage* model = scan("q 40 40 25 50 re W n 50 0 0 50 40 40 cm /Jpeg Do Q");
    ASSERT_EQ(model->allRunImageArray->count(), 1);
    auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    // The clip runs from x 40 to 65 and the image from 40 to 90, so 25 of its 50 points remain
    // visible, at full height.
    EXPECT_EQ(rectText(pictureRect(run)), "(40.00, 110.00, 25.00, 50.00)");
    const std::string file = textOf(run->imagePath);
    EXPECT_NE(file.find("_Cliped_"), std::string::npos) << file;
    // The new file already shows the picture as it appears on the page; a turn kept in the run
    // would be applied a second time.
    EXPECT_EQ(run->pictInfo->rotation, 0.0f);
    // 25 / 72 x 300 = 104.17, so 104 pixels.
    EXPECT_EQ(exporttest::load(file).width, 104); // 25 points at 300 dpi
}

TEST_F(GraphicsEvents, AnImageOffThePageOrClippedAwayMakesNoRun)
{
    // Two ways to be invisible: the first image lies wholly outside the 200 x 200 page, the second
    // is on the page but has no part in common with its clip.
    EXPECT_EQ(scan("q 50 0 0 50 300 300 cm /Jpeg Do Q")->allRunImageArray->count(), 0);
    EXPECT_EQ(scan("q 0 0 10 10 re W n 50 0 0 50 100 100 cm /Jpeg Do Q")->allRunImageArray->count(),
              0);
}

// A name of "/../../x" reaches the file name only made safe: the files stay in the media
// folder, the scanner's and the re-rendered one alike.
TEST_F(GraphicsEvents, AnImageNamedLikeAPathStaysInTheMediaFolder)
{
    // Without a clip the run uses the file saved by the scanner; with one, the visible part is
    // rendered to a new file. The two names are made in different places, so both are tried.
    for (const char* clip : {"", "40 40 25 50 re W n "}) {
        QVDocxPage* model =
            scan(std::string("q ") + clip + "50 0 0 50 40 40 cm /#2F..#2F..#2Fx Do Q");
        ASSERT_EQ(model->allRunImageArray->count(), 1) << clip;
        auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
        const std::string file = realPath(textOf(run->imagePath));
        // An empty result would mean that the file does not exist, so this also proves that the
        // picture was written.
        ASSERT_FALSE(file.empty()) << textOf(run->imagePath);
        // Compares the whole parent folder and not just a prefix, so a file in a subfolder would
        // fail too.
        EXPECT_EQ(file.substr(0, file.rfind('/')), mediaFolder()) << clip;
    }
}

// The shading is painted at 300 dpi inside the clip, red at the bottom, blue at the top.
TEST_F(GraphicsEvents, AClippedShadingIsOnePictureOfTheVisibleArea)
{
    // The clip spans PDF y 30 to 90, exactly the length of the shading's axis, so the picture
    // shows both end colours. Its top is at 200 - 90 = 110.
    QVDocxPage* model = scan("q 20 30 100 60 re W n /Sh0 sh Q");
    ASSERT_EQ(model->allRunImageArray->count(), 1);
    auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    EXPECT_TRUE(run->isShading);
    EXPECT_EQ(rectText(pictureRect(run)), "(20.00, 110.00, 100.00, 60.00)");
    const exporttest::Picture picture = exporttest::load(textOf(run->imagePath));
    // 100 / 72 x 300 = 416.67 becomes 417 pixels, and 60 / 72 x 300 is exactly 250.
    EXPECT_EQ(picture.width, 417);
    EXPECT_EQ(picture.height, 250);
    // Samples the third row from each edge, clear of any blending at the border. There the colour
    // has moved by about one percent, or 3 of 255, well within the tolerance of 15.
    const unsigned char* top = picture.at(200, 2);
    const unsigned char* bottom = picture.at(200, picture.height - 3);
    EXPECT_GT(top[2], 240);
    EXPECT_LT(top[0], 15);
    EXPECT_GT(bottom[0], 240);
    EXPECT_LT(bottom[2], 15);
}

TEST_F(GraphicsEvents, APatternFillIsOnePictureOfItsPath)
{
    // The filled square spans PDF y 10 to 60, so its box starts at 200 - 60 = 140. The run is
    // titled with the pattern's resource name.
    QVDocxPage* model = scan("/Pattern cs /P0 scn 10 10 50 50 re f");
    ASSERT_EQ(model->allRunImageArray->count(), 1);
    auto* run = model->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    EXPECT_TRUE(run->isShading);
    EXPECT_EQ(rectText(pictureRect(run)), "(10.00, 140.00, 50.00, 50.00)");
    EXPECT_EQ(textOf(run->runImageTitle), "P0");
}

TEST_F(GraphicsEvents, TextOnlyKeepsPathsButNoPictures)
{
    // Four drawings: a plain path, an image, a shading and a path filled with a pattern. The last
    // becomes neither a path run nor a picture in this mode, which is why one path is left.
    QVDocxPage* model = scan("10 10 50 50 re f q 50 0 0 50 40 40 cm /Jpeg Do Q /Sh0 sh "
                             "/Pattern cs /P0 scn 100 100 50 50 re f",
                             true);
    EXPECT_EQ(model->allRunPathArray->count(), 1);
    EXPECT_EQ(model->allRunImageArray->count(), 0);
}

// A path that makes a run closes the open text box, so the next turned string opens another;
// a path that makes none leaves the box open.
TEST_F(GraphicsEvents, APathClosesTheOpenTextBox)
{
    // The matrix turns the text a quarter so that it runs down the page from y 150. In Helvetica A
    // and B are each 0.667 em wide, so at size 10 the string is 13.34 long and ends at 150 - 13.34
    // = 136.66, just where the next one starts. Without anything between them the two strings
    // share one box.
    const std::string turned = "BT /F1 10 Tf 0 -1 1 0 100 150 Tm (AB) Tj ET ";
    const std::string next = "BT /F1 10 Tf 0 -1 1 0 100 136.66 Tm (CD) Tj ET";
    // The small square at the page's corner is far from the text, so drawing it closes the box,
    // not any overlap. The one at (300, 300) is off the page and makes no run.
    for (const auto& [between, boxes] :
         std::vector<std::pair<std::string, int>>{{"", 1},
                                                  {"0 0 5 5 re f ", 2},
                                                  {"300 300 5 5 re f ", 1}}) {
        QVDocxPage* model = scan(turned + between + next);
        EXPECT_EQ(model->allRunTextBoxArray->count(), boxes) << between;
    }
}

} // namespace
