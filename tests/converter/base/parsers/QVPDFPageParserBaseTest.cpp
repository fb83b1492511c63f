/*
 * Runs the page parser base over small one-page PDFs built in memory, and checks page geometry,
 * text positions, cancelling, refused pages and the effect of options. onePage writes the PDF,
 * ScanDocument opens it, and RecordingParser sets up the geometry and then scans, with the scanner
 * calling back for each text shown. The callback stores the text with its start and end in display
 * space, and the tests compare that list and the geometry left in the parser with expected values.
 * The fixture owns the cancel flag whose address the parsers are given, and sets up the engine
 * configuration before each test body runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PageAttrs.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

// Helvetica's "A" is 667/1000 of the size; the pages below show it at 10 points.
constexpr float kAdvanceOfA = 6.67f;

// A parser that only sets the page up, scans it and records where each text lands.
class RecordingParser final : public QVPDFPageParserBase {
public:
    // One callback's record. Both points are in display space, so their difference is the advance
    // as the viewer sees it, with the page's rotation included.
    struct Text {
        std::string text;
        QVPoint start;
        QVPoint next;
        // True only if the callback came from a scanner that the parser itself held in its scanner
        // member at that moment.
        bool duringScan;
    };

    using QVPDFPageParserBase::QVPDFPageParserBase;

    // The three unnamed flags have no effect here, so the tests' values for them are arbitrary;
    // only skipGraphics reaches the scan.
    bool convertPDFPage(Page* page, int pageNumber, bool, bool, bool skipGraphics) override
    {
        // The && keeps the order: geometry first, and no scan at all if the page is refused. A
        // false result can therefore come from either step, which is why some tests check the
        // geometry afterwards or call the steps one by one.
        return setUpPageGeometry(page) && scanPage(page, pageNumber, workFolder, skipGraphics);
    }
    QVObject* pageModel() const override { return nullptr; }

    void XPDFScannerDelegate_didScanText(XPDFScanner* from, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        // Mapping the zero point through a transform leaves just its translation, which is the
        // place where the text sits.
        const QVPoint origin = {0.0f, 0.0f};
        // A std::string must not be built from a null pointer, so a missing text or missing bytes
        // are recorded as an empty string and the event is still counted.
        const char* bytes = text != nullptr ? text->UTF8String() : nullptr;
        // The same point is mapped twice, without and with the advance. For "A" at user (20, 10)
        // on an upright 200 x 100 page, start is (20, 90) and next is (26.67, 90).
        texts.push_back({bytes != nullptr ? bytes : "",
                         QVPointApplyAffineTransform(origin, displayTextTransform(state)),
                         QVPointApplyAffineTransform(origin, displayTextTransform(state, advance)),
                         from != nullptr && from == scanner});
    }

    QVString* workFolder = nullptr; // borrowed
    std::vector<Text> texts;
};

// One page with the media box and page entries given, showing `content` with Helvetica as
// /F1; `annotation` (a dictionary body) becomes object 6 and the page's only annotation, with
// object 7 as its appearance showing "N".
std::string onePage(const std::string& mediaBox, const std::string& entries,
                    const std::string& content, const std::string& annotation = "")
{
    const std::string font = "<< /Font << /F1 5 0 R >> >>";
    // The position in this list is the object number, counted from 1: catalog 1, page tree 2, page
    // 3, content 4, font 5. The references in the strings rely on it, so inserting or reordering
    // entries means renumbering them.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " " + entries + " /Resources " +
            font + " /Contents 4 0 R" + (annotation.empty() ? "" : " /Annots [6 0 R]") + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    if (!annotation.empty()) {
        const std::string shown = "BT /F1 10 Tf 5 5 Td (N) Tj ET";
        // The order of these two appends matters: the page's /Annots names object 6, and the
        // annotation body passed in refers to its appearance as 7 0 R.
        objects.push_back(annotation);
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources " + font +
                          " /Length " + std::to_string(shown.size()) + " >>\nstream\n" + shown +
                          "\nendstream");
    }
    return testsupport::pdfFromObjects(objects);
}

// "A" shown at the user-space point (x, y).
std::string showA(float x, float y)
{
    // std::to_string writes plain fixed decimals, such as 20.000000, and no exponent, which PDF
    // number syntax does not allow.
    return "BT /F1 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (A) Tj ET";
}

// GoogleTest builds a new fixture object for each test, so a flag set to cancelled in one test is
// clear again in the next.
class PageParserBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Annotations are drawn only once the engine configuration exists, as under the driver.
        testsupport::setUpEngineConfiguration();
    }

    // As a fixture member it is opened before SetUp and closed only after the test body's own
    // locals, parsers and documents included, are gone.
    QVAutoReleasePoolScope pool;
    // Parsers keep a pointer to this flag, so storing true here is seen by a parser that was made
    // with its address.
    std::atomic<bool> cancel{false};
};

struct GeometryCase {
    // Also becomes the suffix of the generated test's name, so it must be unique within the suite
    // and hold only characters GoogleTest accepts there.
    const char* name;
    const char* mediaBox;
    // Raw PDF text put into the page dictionary right after /MediaBox; empty adds nothing.
    const char* entries;
    QVPoint user;      // where "A" starts in user space
    int rotation;      // what the parser reads
    // Given as turned: a quarter turn swaps the axes of both origin and size. [100 50 300 150]
    // with /Rotate 90 is expected as origin (50, 100) and size 100 x 200.
    QVRect box;        // pageRect
    QVPoint display;   // where "A" starts in display space
    // A unit vector that is scaled by the advance of "A": (0, 1) at a quarter turn means the text
    // runs down the displayed page.
    QVPoint direction; // the way its advance runs in display space
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GeometryCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageParserGeometry : public PageParserBase,
                           public ::testing::WithParamInterface<GeometryCase> { };

// Checks the mapping along two paths: pageTransform applied directly to the user-space point, and
// the position reported through the scanner callback. Both must give the same display point.
TEST_P(PageParserGeometry, RotationBoxAndDisplayTransformPlaceTheTextAsAViewerShowsIt)
{
    const GeometryCase& c = GetParam();
    ScanDocument pdf(onePage(c.mediaBox, c.entries, showA(c.user.x, c.user.y)));
    ASSERT_NE(pdf.page(1), nullptr);
    RecordingParser parser(&cancel);
    // No work folder is set on this parser, so the last argument skips graphics.
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));

    EXPECT_EQ(parser.rotation, c.rotation);
    EXPECT_FLOAT_EQ(parser.pageRect.origin.x, c.box.origin.x);
    EXPECT_FLOAT_EQ(parser.pageRect.origin.y, c.box.origin.y);
    EXPECT_FLOAT_EQ(parser.pageSize().width, c.box.size.width);
    EXPECT_FLOAT_EQ(parser.pageSize().height, c.box.size.height);
    // For "OffsetBoxQuarter", (120, 60) less the box corner (100, 50) is (20, 10), and the quarter
    // turn exchanges the two: (10, 20).
    const QVPoint mapped = QVPointApplyAffineTransform(c.user, parser.pageTransform);
    EXPECT_NEAR(mapped.x, c.display.x, 1e-3);
    EXPECT_NEAR(mapped.y, c.display.y, 1e-3);

    // Stops the test here on a wrong count, since the next line indexes the first element.
    ASSERT_EQ(parser.texts.size(), 1u);
    const RecordingParser::Text& a = parser.texts[0];
    EXPECT_EQ(a.text, "A");
    EXPECT_TRUE(a.duringScan);
    EXPECT_NEAR(a.start.x, c.display.x, 1e-3);
    EXPECT_NEAR(a.start.y, c.display.y, 1e-3);
    // With the quarter turn, "A" starts at (10, 20) and its advance ends at (10, 26.67).
    EXPECT_NEAR(a.next.x, c.display.x + kAdvanceOfA * c.direction.x, 1e-3);
    EXPECT_NEAR(a.next.y, c.display.y + kAdvanceOfA * c.direction.y, 1e-3);
    // The scanner is the scan's own: it is gone once the scan is over.
    EXPECT_EQ(parser.scanner, nullptr);
}

// A 200 x 100 page; display space has its origin at the top left of the page as a viewer
// turns it, y growing downwards. The reader rounds /Rotate to a quarter turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageParserGeometry,
    ::testing::Values(
        GeometryCase{"Upright",
                     "[0 0 200 100]",
                     "",
                     {20, 10},
                     0,
                     {{0, 0}, {200, 100}},
                     {20, 90},
                     {1, 0}},
        GeometryCase{"Quarter",
                     "[0 0 200 100]",
                     "/Rotate 90",
                     {20, 10},
                     90,
                     {{0, 0}, {100, 200}},
                     {10, 20},
                     {0, 1}},
        GeometryCase{"Half",
                     "[0 0 200 100]",
                     "/Rotate 180",
                     {20, 10},
                     180,
                     {{0, 0}, {200, 100}},
                     {180, 10},
                     {-1, 0}},
        GeometryCase{"ThreeQuarters",
                     "[0 0 200 100]",
                     "/Rotate 270",
                     {20, 10},
                     270,
                     {{0, 0}, {100, 200}},
                     {90, 180},
                     {0, -1}},
        GeometryCase{"MinusQuarterIsThreeQuarters",
                     "[0 0 200 100]",
                     "/Rotate -90",
                     {20, 10},
                     270,
                     {{0, 0}, {100, 200}},
                     {90, 180},
                     {0, -1}},
        GeometryCase{"FortyFiveRoundsToAQuarter",
                     "[0 0 200 100]",
                     "/Rotate 45",
                     {20, 10},
                     90,
                     {{0, 0}, {100, 200}},
                     {10, 20},
                     {0, 1}},
        GeometryCase{"FiveQuartersIsAQuarter",
                     "[0 0 200 100]",
                     "/Rotate 450",
                     {20, 10},
                     90,
                     {{0, 0}, {100, 200}},
                     {10, 20},
                     {0, 1}},
        // The media box, not the crop box, is the page.
        GeometryCase{"CropBoxIsNotThePage",
                     "[0 0 200 100]",
                     "/CropBox [50 25 150 75]",
                     {60, 30},
                     0,
                     {{0, 0}, {200, 100}},
                     {60, 70},
                     {1, 0}},
        // An offset box keeps its origin in pageRect, and its own corner is the page's.
        GeometryCase{"OffsetBox",
                     "[100 50 300 150]",
                     "",
                     {120, 60},
                     0,
                     {{100, 50}, {200, 100}},
                     {20, 90},
                     {1, 0}},
        GeometryCase{"OffsetBoxQuarter",
                     "[100 50 300 150]",
                     "/Rotate 90",
                     {120, 60},
                     90,
                     {{50, 100}, {100, 200}},
                     {10, 20},
                     {0, 1}},
        GeometryCase{"OffsetBoxThreeQuarters",
                     "[100 50 300 150]",
                     "/Rotate 270",
                     {120, 60},
                     270,
                     {{50, 100}, {100, 200}},
                     {90, 180},
                     {0, -1}},
        GeometryCase{"NegativeCorner",
                     "[-100 -50 100 50]",
                     "",
                     {-80, -40},
                     0,
                     {{-100, -50}, {200, 100}},
                     {20, 90},
                     {1, 0}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// The false result has to come from the scan step, not from the geometry: the page width read
// afterwards proves that the set-up succeeded.
TEST_F(PageParserBase, ACancelBeforeTheScanMakesNoScannerNoEventAndNoMediaFolder)
{
    testsupport::TempFolder folder("vc-parser");
    QVString* work = new QVString(-1, folder.path().c_str());
    ScanDocument pdf(onePage("[0 0 200 100]", "", showA(20, 10)));
    cancel.store(true);
    RecordingParser parser(&cancel);
    parser.workFolder = work;
    // Graphics are asked for on purpose. With them skipped the folder would stay empty anyway, and
    // the check below would prove nothing about the cancel.
    EXPECT_FALSE(parser.convertPDFPage(pdf.page(1), 1, true, true, false));
    EXPECT_TRUE(parser.texts.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // The page was still set up: a cancel concerns the scan only.
    EXPECT_FLOAT_EQ(parser.pageSize().width, 200.0f);
    EXPECT_TRUE(parser.isCancelled());
    // Without a flag nothing is ever cancelled.
    RecordingParser unflagged(nullptr);
    // The fixture's flag is still true at this point, so this shows that a parser looks only at
    // the flag it was given.
    EXPECT_FALSE(unflagged.isCancelled());
    EXPECT_TRUE(unflagged.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(unflagged.texts.size(), 1u);
    // The parser only borrowed the folder string, so it must not convert another page after this
    // release.
    work->release();
}

TEST_F(PageParserBase, ANullOrUnusablePageIsRefusedAndLeavesTheGeometryAlone)
{
    // An /Annots entry of the wrong type makes the reader mark the page unusable (the catalog
    // would hand out a blank stand-in instead, so the page is made from its dictionary here).
    ScanDocument pdf(onePage("[0 0 200 100]", "/Rotate 90 /Annots 7", showA(20, 10)));
    Object dict;
    // Object 3 is the page dictionary in onePage's numbering.
    ASSERT_TRUE(pdf.doc->getXRef()->fetch(3, 0, &dict)->isDict());
    Page unusable(pdf.doc->getCatalog(), 1, dict.getDict(), new PageAttrs(nullptr, dict.getDict()));
    // getDict lends the dictionary held by this object, so it is let go only after the page and
    // its attributes have been built from it.
    dict.free();
    ASSERT_FALSE(unusable.isOk());
    // The cast gives both list elements the type Page*; a bare nullptr beside a Page* would leave
    // the list's element type undeducible.
    for (Page* page : {static_cast<Page*>(nullptr), &unusable}) {
        // A new parser for each page, so the zeros checked below are its initial values and not
        // left over from the round before.
        RecordingParser parser(&cancel);
        EXPECT_FALSE(parser.setUpPageGeometry(page));
        // Called directly because convertPDFPage stops at the refused geometry and would never
        // show whether the scan refuses the page by itself.
        EXPECT_FALSE(parser.scanPage(page, 1, nullptr, true));
        EXPECT_FALSE(parser.convertPDFPage(page, 1, true, true, true));
        EXPECT_TRUE(parser.texts.empty());
        // The unusable page carries /Rotate 90, so 0 here shows that its rotation was not stored
        // before the refusal.
        EXPECT_EQ(parser.rotation, 0);
        EXPECT_EQ(parser.pageSize().width, 0.0f);
        EXPECT_EQ(parser.pageSize().height, 0.0f);
    }
}

struct ScanSetUpCase {
    const char* name;
    int annotations; // -1: no options at all
    bool skipGraphics;
    // The expected texts in scan order: the page's own content first, then the annotation's
    // appearance.
    std::vector<std::string> texts;
    bool mediaFolder;
};

void PrintTo(const ScanSetUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageParserScan : public PageParserBase,
                       public ::testing::WithParamInterface<ScanSetUpCase> { };

// The page shows "A" and its one annotation shows "N", so the list of recorded texts tells
// directly whether annotations were drawn.
TEST_P(PageParserScan, OptionsChooseTheAnnotationsAndGraphicsTheMediaFolder)
{
    const ScanSetUpCase& c = GetParam();
    testsupport::TempFolder folder("vc-parser");
    QVString* work = new QVString(-1, folder.path().c_str());
    ScanDocument pdf(onePage("[0 0 200 100]", "", showA(20, 10),
                             "<< /Type /Annot /Subtype /FreeText /Rect [100 20 200 70] "
                             "/AP << /N 7 0 R >> >>"));
    // Declared before the parser, which holds a plain pointer to it during the conversion.
    QVPDFOptions options;
    options.annotationsEnabled = c.annotations;
    RecordingParser parser(&cancel);
    parser.workFolder = work;
    // With -1 the parser gets a null pointer, so the -1 just stored in the options is never read.
    // The expected texts then match those of the case with annotations on.
    parser.options = c.annotations >= 0 ? &options : nullptr;
    EXPECT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, c.skipGraphics));
    std::vector<std::string> texts;
    for (const RecordingParser::Text& t : parser.texts) {
        texts.push_back(t.text);
    }
    EXPECT_EQ(texts, c.texts);
    // The page holds no picture, so the folder's existence depends on skipGraphics alone and not
    // on anything having been written into it.
    EXPECT_EQ(std::filesystem::exists(folder.path() + "/tempMedia"), c.mediaFolder);
    work->release();
}

// The first three cases skip graphics and vary only the options. The last differs from
// "AnnotationsOff" in nothing but skipGraphics, so the folder can be put down to that flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageParserScan,
    ::testing::Values(ScanSetUpCase{"NoOptionsDrawsAnnotations", -1, true, {"A", "N"}, false},
                      ScanSetUpCase{"AnnotationsOn", 1, true, {"A", "N"}, false},
                      ScanSetUpCase{"AnnotationsOff", 0, true, {"A"}, false},
                      ScanSetUpCase{"GraphicsGetAMediaFolder", 0, false, {"A"}, true}),
    [](const ::testing::TestParamInfo<ScanSetUpCase>& info) { return info.param.name; });

} // namespace
