// Page::display, Page::displaySlice and the document's display operations, observed through
// the state of the events the page's scanner receives.
#include <gtest/gtest.h>

#include <climits>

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
    bound.page->display(72, 72, c.rotate, 0, 1, 0, neverCancel, nullptr, 1);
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
