// Page::display, Page::displaySlice and the document's display operations, observed through
// the state of the events the page's scanner receives.
#include <gtest/gtest.h>

#include <climits>

#include "tests/pdf/scan/interpreter/GfxTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"

namespace {

int neverCancel(void*)
{
    return 0;
}

// Binds a scanner to page n of doc for the scope; the page keeps no scanner afterwards.
class BoundScanner {
public:
    BoundScanner(ScanDocument& doc, int n) : page(doc.page(n)), scanner(&delegate, nullptr, nullptr)
    {
        delegate.detail = ScanDetail::Page;
        if (page) {
            page->setScanner(&scanner);
        }
    }
    ~BoundScanner()
    {
        if (page) {
            page->setScanner(nullptr);
        }
    }
    BoundScanner(const BoundScanner&) = delete;
    BoundScanner& operator=(const BoundScanner&) = delete;

    Page* page;
    RecordingDelegate delegate;
    XPDFScanner scanner;
};

struct RotateCase {
    const char* name;
    std::string pageEntries;
    int rotate; // the caller's rotation
    std::string expected;
};

void PrintTo(const RotateCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageDisplayRotation : public testing::TestWithParam<RotateCase> { };

// The interpreter gets the caller's rotation plus the page's, brought into 0..359; the state's
// page box is the crop box, and the state stays in user space whatever the rotation.
TEST_P(PageDisplayRotation, CombinesRotations)
{
    const RotateCase& c = GetParam();
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}, "<< >>", {}, c.pageEntries));
    BoundScanner bound(doc, 1);
    ASSERT_NE(bound.page, nullptr);
    bound.page->display(nullptr, 72, 72, c.rotate, 0, 1, 0, neverCancel, nullptr, 1);
    EXPECT_EQ(bound.delegate.lines, (std::vector<std::string>{c.expected}));
}

const RotateCase kRotations[] = {
    {"NoRotation", "", 0, "path F 0 0 10 10 rotate 0 page 0 0 612 792"},
    {"NegativePageRotation", "/Rotate -90", 0, "path F 0 0 10 10 rotate 270 page 0 0 612 792"},
    {"PageRotationAboveOneTurn", "/Rotate 450", 0, "path F 0 0 10 10 rotate 90 page 0 0 612 792"},
    {"CallerAndPageAdd", "/Rotate 270", 180, "path F 0 0 10 10 rotate 90 page 0 0 612 792"},
    {"CallerFarOutside", "", INT_MAX, "path F 0 0 10 10 rotate 127 page 0 0 612 792"},
    {"CropBoxIsThePage", "/CropBox [10 20 300 400]", 0,
     "path F 0 0 10 10 rotate 0 page 10 20 300 400"},
};
INSTANTIATE_TEST_SUITE_P(Rotations, PageDisplayRotation, testing::ValuesIn(kRotations),
                         [](const testing::TestParamInfo<RotateCase>& i) { return i.param.name; });

// The one way into the interpreter: a consumer handed to the page hears the contents, then each
// annotation appearance once when annotations are asked for; the scanner bound to the page
// hears nothing of that run. The caller's annotations argument decides alone.
TEST(PageDisplay, ConsumerHearsTheContentsThenEachAnnotationOnce)
{
    const std::string appearance = "0 0 5 5 re f";
    ScanDocument doc(buildScanPdf(
        {"0 0 10 10 re f"}, "<< >>",
        {"<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /AP << /N 4 0 R >> >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Length " +
             std::to_string(appearance.size()) + " >>\nstream\n" + appearance + "\nendstream"},
        "/Annots [3 0 R]"));
    BoundScanner bound(doc, 1);
    ASSERT_NE(bound.page, nullptr);
    for (int annotations : {1, 0}) {
        SCOPED_TRACE(annotations);
        gfxtest::RecordingConsumer consumer;
        bound.page->display(&consumer, 72, 72, 0, 0, 1, 0, neverCancel, nullptr, annotations);
        std::vector<std::string> expected = {"path F clip 1: M 0 0 L 10 0 L 10 10 L 0 10 Z"};
        if (annotations) {
            // The appearance's path, in the appearance's own space.
            expected.push_back("path F clip 1: M 0 0 L 5 0 L 5 5 L 0 5 Z");
        }
        EXPECT_EQ(consumer.lines, expected);
    }
    EXPECT_TRUE(bound.delegate.lines.empty());
    // The scanner's own run (no consumer) is the same door.
    bound.page->display(nullptr, 72, 72, 0, 0, 1, 0, neverCancel, nullptr, 0);
    EXPECT_EQ(bound.delegate.lines.size(), 1u);
}

TEST(PageDisplay, SliceSelectsPartOfThePage)
{
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}));
    BoundScanner bound(doc, 1);
    // 144 dpi: device pixels are half points; the slice is measured from the top.
    doc.doc->displayPageSlice(1, 144, 144, 0, 0, 1, 0, 20, 40, 200, 100, neverCancel, nullptr);
    EXPECT_EQ(bound.delegate.lines,
              (std::vector<std::string>{"path F 0 0 10 10 rotate 0 page 10 722 110 772"}));
}

TEST(PageDisplay, DocumentDisplaysExistingPagesOnly)
{
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}));
    BoundScanner bound(doc, 1);
    doc.doc->displayPage(1, 72, 72, 0, 0, 1, 0, neverCancel, nullptr);
    EXPECT_EQ(bound.delegate.lines.size(), 1u);
    for (int n : {0, -1, 2, INT_MAX, INT_MIN}) {
        doc.doc->displayPage(n, 72, 72, 0, 0, 1, 0, neverCancel, nullptr);
    }
    doc.doc->displayPageSlice(2, 72, 72, 0, 0, 1, 0, 0, 0, 10, 10, neverCancel, nullptr);
    EXPECT_EQ(bound.delegate.lines.size(), 1u);
}

TEST(PageDisplay, DisplayPagesLetsEachPageGo)
{
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f", "0 0 20 20 re f"}));
    BoundScanner bound(doc, 1);
    // Nothing for an empty or inverted range; the page bound above stays untouched.
    doc.doc->displayPages(2, 1, 72, 72, 0, 0, 1, 0, neverCancel, nullptr);
    doc.doc->displayPages(5, INT_MAX, 72, 72, 0, 0, 1, 0, neverCancel, nullptr);
    EXPECT_EQ(doc.page(1), bound.page);
    EXPECT_TRUE(bound.delegate.lines.empty());
    // A range over the whole document (and beyond it) runs each page (page 1 reaching its
    // scanner) and lets it go: the page object is built afresh afterwards, without the scanner.
    doc.doc->displayPages(INT_MIN, INT_MAX, 72, 72, 0, 0, 1, 0, neverCancel, nullptr);
    EXPECT_EQ(bound.delegate.lines.size(), 1u);
    Page* fresh = doc.page(1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getScanner(), nullptr);
    bound.page = nullptr; // deleted by the document
}

} // namespace
