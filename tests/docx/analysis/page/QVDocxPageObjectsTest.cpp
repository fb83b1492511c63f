// The page's floating drawings: the layer each picture and shape is written on, the paragraph
// each drawing is anchored in, the section each table joins, the relationship a picture refers
// to, and the shrunken rectangles the "something over it" tests use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using namespace docxtest;

namespace {

// Builds small pages by hand, skipping the text layout, and checks what insertAllFloatRunPicts and
// createPageXMLObjects make of them, along with the rectangle arithmetic of zoomRect. The helpers
// store each object in an array of the page or section, and the tests read the results off
// borrowed pointers, which is why the page is released last. Scan numbers stand for drawing order
// and decide what lies over what. Sections and paragraphs have to be in place before the drawings
// are inserted, since anchors are looked for among them.
constexpr int kBehind = QVDocxRunPict::kLayerBehindText;
constexpr int kFront = QVDocxRunPict::kLayerInFrontOfText;

// Serves pictures, shapes and text boxes alike, as it relies on nothing but the four display
// fields. They give the drawing the rectangle used for overlap and for anchoring.
template <typename Info> void place(Info* info, QVRect box)
{
    info->displayX = box.origin.x;
    info->displayY = box.origin.y;
    info->displayWidth = box.size.width;
    info->displayHeight = box.size.height;
}

// Borrowed: the page holds it. alpha < 0 leaves the picture without an info.
QVDocxRunImage* addPicture(QVDocxPage* page, int64_t scan, QVRect box, float alpha = 1.0f)
{
    auto* image = new QVDocxRunImage();
    if (alpha >= 0) {
        auto* info = new QVDocxImageInfo();
        place(info, box);
        info->alpha = alpha;
        image->setPictInfo(info);
        info->release();
    }
    image->pdfScanIndex = scan;
    page->allRunImageArray->addObject(image);
    // The page's array keeps the image alive from here on, so the returned pointer is good until
    // the page is released.
    image->release();
    return image;
}

// Borrowed, as with a picture. The info is set in every case, so a shape has a rectangle to be
// compared with others.
QVDocxRunPath* addShape(QVDocxPage* page, int64_t scan, QVRect box)
{
    auto* info = new QVDocxPathInfo();
    place(info, box);
    auto* path = new QVDocxRunPath();
    path->setPictInfo(info);
    info->release();
    path->pdfScanIndex = scan;
    page->allRunPathArray->addObject(path);
    path->release();
    return path;
}

// Borrowed from the page, with the same ownership steps as a shape: the box keeps the info, the
// page keeps the box.
QVDocxRunTextBox* addTextBox(QVDocxPage* page, int64_t scan, QVRect box)
{
    auto* info = new QVDocxTextBoxInfo();
    place(info, box);
    auto* textBox = new QVDocxRunTextBox();
    textBox->setPictInfo(info);
    info->release();
    textBox->pdfScanIndex = scan;
    page->allRunTextBoxArray->addObject(textBox);
    textBox->release();
    return textBox;
}

// Nothing is returned because no test looks at the run afterwards; it is there to lie over or
// under a drawing. Against a drawing at scan 10, a run at 11 counts as drawn over it and one at 9
// does not.
void addText(QVDocxPage* page, int64_t scan, QVRect box)
{
    QVDocxRunText* run =
        newRun("text", box.origin.x, box.origin.y, box.size.width, box.size.height);
    run->pdfScanIndex = scan;
    page->allRunTextArray->addObject(run);
    run->release();
}

// Sets just the bounds and the scan number: the bounds serve both the overlap test and the choice
// of a section, the number serves the layers.
void addTable(QVDocxPage* page, int64_t scan, QVRect box)
{
    auto* table = new QVDocxTable();
    table->bounds = box;
    table->pdfScanIndex = scan;
    page->allTableArray->addObject(table);
    table->release();
}

// A letter page without content or sections, owned by the caller. The relationship test sets the
// page's document itself afterwards.
QVDocxPage* newBarePage()
{
    return new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
}

// A paragraph of the write list (borrowed: the section holds it) with its text at top.
QVDocxParagraph* addParagraph(QVDocxPageSection* section, float top)
{
    auto* paragraph = new QVDocxParagraph();
    paragraph->pProperty.lineSpacing = 14;
    // The column and the text both start at x 72, so a picture at x 100 gets a horizontal offset
    // of 28.
    paragraph->columnFrameA = section->sectionFrame;
    paragraph->contentFrame = QVRectMake(72, top, 300, 12);
    section->addWriteObject(paragraph);
    paragraph->release();
    return paragraph;
}

// A section (borrowed: the page holds it) over the band top..bottom of the text width.
QVDocxPageSection* addSection(QVDocxPage* page, float top, float bottom)
{
    auto* section = new QVDocxPageSection(page->sectProperty);
    section->page = page;
    // From 72 a width of 468 reaches 540, which leaves the same 72 points free on the right of the
    // 612 point page.
    section->sectionFrame = QVRectMake(72, top, 468, bottom - top);
    page->pageSectionArray->addObject(section);
    section->release();
    return section;
}

// The drawings a paragraph holds at the front of its first write line.
std::vector<QVObject*> heldBy(QVDocxParagraph* paragraph)
{
    std::vector<QVObject*> held;
    auto* line = paragraph->writeRunGroupArray->objectAtIndexAs<QVArray>(0);
    // The null test turns a paragraph without a write line into an empty result. The whole line is
    // scanned and its order kept, so the tests can compare the order of drawings as well.
    for (int64_t i = 0; line != nullptr && i < line->count(); ++i) {
        if (QVDocxParagraph::IsRunPict(line->objectAtIndex(static_cast<long>(i)))) {
            held.push_back(line->objectAtIndex(static_cast<long>(i)));
        }
    }
    return held;
}

// --- Layers -------------------------------------------------------------------------------

struct LayerCase {
    // Becomes part of the gtest name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // The drawing under test: a picture (alpha; < 0 without info) or a shape, at scan 10.
    bool isShape;
    // Has no effect when isShape is true, since addShape takes no alpha.
    float alpha;
    // What else the page holds over the same place.
    void (*setUp)(QVDocxPage* page, QVRect place);
    int layer;
};

// Covers x 400 to 520 and y 40 to 100, fully inside the page.
const QVRect kLogo = QVRectMake(400, 40, 120, 60);

class Layers : public ::testing::TestWithParam<LayerCase> { };

// The drawing is added first and the other objects after it, yet the layer has to follow the scan
// numbers: text added second with scan 9 still leaves the picture in front.
TEST_P(Layers, DrawingGoesInFrontOnlyWhenNothingLiesOverIt)
{
    const LayerCase& c = GetParam();
    QVDocxPage* page = newBarePage();
    // The two helpers return different pointer types, so one branch is cast to the shared base and
    // the other converts to it.
    QVDocxRunPict* drawing = c.isShape ? static_cast<QVDocxRunPict*>(addShape(page, 10, kLogo))
                                       : addPicture(page, 10, kLogo, c.alpha);
    if (c.setUp != nullptr) {
        c.setUp(page, kLogo);
    }
    // The page has no section here, so the layer must be set even when there is no paragraph to
    // anchor in.
    page->insertAllFloatRunPicts();
    EXPECT_EQ(drawing->pictLayer, c.layer);
    page->release();
}

// A text box counts whatever its number: at scan 0 it still sends the picture at 10 behind,
// whereas text at 9 does not. Transparency is a reason of its own, as the half transparent picture
// goes behind with nothing else on the page.
INSTANTIATE_TEST_SUITE_P(
    Table, Layers,
    ::testing::Values(
        LayerCase{"OpaqueLogoAlone", false, 1.0f, nullptr, kFront},
        LayerCase{"PictureWithoutInfo", false, -1.0f, nullptr, kFront},
        LayerCase{"TextDrawnLaterOverPicture", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addText(p, 11, QVRectInset(r, 10, 10)); }, kBehind},
        // Text drawn first lies under the picture: the picture still covers it.
        LayerCase{"TextDrawnEarlierUnderPicture", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addText(p, 9, QVRectInset(r, 10, 10)); }, kFront},
        // Text that only touches the picture's edge does not lie over it.
        LayerCase{"TextTouchingTheEdge", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) {
                      // The text runs from x 350 to 401 and so enters the picture by 1 point,
                      // little enough to vanish once the rectangles are shrunk for the test.
                      addText(p, 11, QVRectMake(r.origin.x - 50, r.origin.y + 1, 51, 10));
                  },
                  kFront},
        LayerCase{"HalfTransparentPicture", false, 0.5f, nullptr, kBehind},
        LayerCase{"TextBoxDrawnFirst", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addTextBox(p, 0, QVRectInset(r, 10, 10)); },
                  kBehind},
        LayerCase{"ShapeDrawnLaterOverPicture", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addShape(p, 12, QVRectInset(r, 10, 10)); },
                  kBehind},
        LayerCase{"TableDrawnLaterOverPicture", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addTable(p, 12, QVRectInset(r, 10, 10)); },
                  kBehind},
        LayerCase{"ShapeAlone", true, 1.0f, nullptr, kFront},
        LayerCase{"PictureDrawnLaterOverShape", true, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addPicture(p, 11, QVRectInset(r, 10, 10)); },
                  kBehind},
        LayerCase{"TextDrawnLaterOverShape", true, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addText(p, 11, QVRectInset(r, 10, 10)); }, kBehind},
        // Far more objects than a small page holds: everything drawn later still counts.
        LayerCase{"TextDrawnFarLater", false, 1.0f,
                  [](QVDocxPage* p, QVRect r) { addText(p, 250000, QVRectInset(r, 10, 10)); },
                  kBehind}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// --- Anchors ------------------------------------------------------------------------------

TEST(QVDocxPageObjects, DrawingIsAnchoredInTheParagraphAtItsTop)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* upper = addSection(page, 72, 300);
    QVDocxParagraph* first = addParagraph(upper, 80);
    QVDocxParagraph* second = addParagraph(upper, 150);
    QVDocxPageSection* lower = addSection(page, 300, 720);
    QVDocxParagraph* third = addParagraph(lower, 310);
    // The top at 140 lies below the first paragraph's text, which ends at 92, and just above the
    // second's at 150. The second is the one expected.
    QVDocxRunImage* picture = addPicture(page, 0, QVRectMake(100, 140, 50, 50));
    // At x 560 the box stands to the right of the text, which ends at 540, so the choice rests on
    // height: its top at 305 falls in the lower band.
    QVDocxRunTextBox* box = addTextBox(page, 1, QVRectMake(560, 305, 12, 100));
    page->insertAllFloatRunPicts();
    EXPECT_TRUE(heldBy(first).empty());
    EXPECT_EQ(heldBy(second), std::vector<QVObject*>{picture});
    EXPECT_EQ(picture->anchorParagraph, second);
    EXPECT_EQ(picture->anchorOffset.x, 28);
    // Measured from the paragraph's text down to the picture: 140 - 150 = -10, negative because
    // the picture starts higher.
    EXPECT_EQ(picture->anchorOffset.y, -10);
    EXPECT_EQ(heldBy(third), std::vector<QVObject*>{box});
    EXPECT_EQ(box->anchorParagraph, third);
    page->release();
}

TEST(QVDocxPageObjects, DrawingBelowTheLastSectionIsPlacedAgainstThePage)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* section = addSection(page, 72, 400);
    QVDocxParagraph* first = addParagraph(section, 80);
    addParagraph(section, 200);
    // Its top at 600 is past the section's end at 400, so no band of the page contains it.
    QVDocxRunImage* picture = addPicture(page, 0, QVRectMake(100, 600, 50, 50));
    page->insertAllFloatRunPicts();
    EXPECT_EQ(heldBy(first), std::vector<QVObject*>{picture});
    // Holding and anchoring are separate: the first paragraph carries the picture in its line,
    // while a null anchorParagraph says the position is not taken from that paragraph.
    EXPECT_EQ(picture->anchorParagraph, nullptr);
    page->release();
}

TEST(QVDocxPageObjects, FiftyOneDrawingsAllGoToTheFirstParagraph)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* section = addSection(page, 72, 720);
    QVDocxParagraph* first = addParagraph(section, 80);
    QVDocxParagraph* lower = addParagraph(section, 400);
    for (int i = 0; i < 51; ++i) {
        // The tops run from 420 to 620, all below the paragraph at 400. Their place alone would
        // not point to the first paragraph at 80; their number does.
        addPicture(page, i, QVRectMake(100, 420 + 4.0f * static_cast<float>(i), 20, 3));
    }
    page->insertAllFloatRunPicts();
    EXPECT_EQ(heldBy(first).size(), 51u);
    EXPECT_TRUE(heldBy(lower).empty());
    for (QVDocxRunImage* image : QVArrayObjectsAs<QVDocxRunImage>(page->allRunImageArray)) {
        // Unlike a drawing placed against the page, these keep the paragraph that holds them as
        // their anchor.
        EXPECT_EQ(image->anchorParagraph, first);
    }
    page->release();
}

TEST(QVDocxPageObjects, PageWhoseSectionsHoldNoParagraphStillAnchorsItsDrawings)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* section = addSection(page, 72, 720);
    // Run before any drawing exists, so that the section is left without a paragraph. The
    // assertion below makes sure of this starting point; otherwise the test would pass through the
    // ordinary anchoring.
    section->createXMLObjects();
    ASSERT_EQ(section->firstParagraph(true), nullptr);
    QVDocxRunImage* picture = addPicture(page, 0, QVRectMake(100, 300, 50, 50));
    QVDocxRunPath* shape = addShape(page, 1, QVRectMake(100, 500, 200, 1));
    page->insertAllFloatRunPicts();
    QVDocxParagraph* anchor = section->firstParagraph(true);
    ASSERT_NE(anchor, nullptr);
    // The shape comes first on the line although its scan number, 1, is higher than the picture's
    // 0.
    EXPECT_EQ(heldBy(anchor), (std::vector<QVObject*>{shape, picture}));
    // The paragraph made for them says nothing of where they are: the page places them.
    EXPECT_EQ(picture->anchorParagraph, nullptr);
    EXPECT_EQ(shape->anchorParagraph, nullptr);
    // The paragraph has no text, but it must not count as one that can be left out, as it carries
    // the drawings.
    EXPECT_FALSE(anchor->isCanIgnore());
    const std::string xml = xmlOf([&](QVXMLFileWriter* w) { anchor->writeWithXMLWriter(w); });
    // No space before or after and a line value of 20 keep the added paragraph from taking up
    // noticeable height.
    EXPECT_NE(xml.find("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\""), std::string::npos)
        << xml;
    page->release();
}

TEST(QVDocxPageObjects, FloatingTablesAreAnchoredWithTheDrawings)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* section = addSection(page, 72, 720);
    QVDocxParagraph* first = addParagraph(section, 80);
    auto* table = new QVDocxTable();
    table->bounds = QVRectMake(100, 90, 200, 40);
    table->convertToXMLProperty();
    // Put straight into the section's floating tables and not into the page's allTableArray, so
    // the inserting call finds it without a section having to be chosen first.
    section->floatTableArray->addObject(table);
    table->release();
    page->insertAllFloatRunPicts();
    // The table shows up here because IsRunPict accepts a floating table too. Its top at 90 falls
    // within the paragraph's text, 80 to 92.
    EXPECT_EQ(heldBy(first), std::vector<QVObject*>{table});
    EXPECT_EQ(table->anchorParagraph, first);
    page->release();
}

// --- Page objects -------------------------------------------------------------------------

TEST(QVDocxPageObjects, TableJoinsTheFirstSectionHoldingMoreThanHalfOfIt)
{
    QVDocxPage* page = newBarePage();
    QVDocxPageSection* upper = addSection(page, 72, 300);
    QVDocxPageSection* lower = addSection(page, 300, 720);
    addParagraph(upper, 80);
    addParagraph(lower, 310);
    // 40 points of the table lie in the upper band, 60 in the lower.
    addTable(page, 0, QVRectMake(100, 260, 200, 100));
    page->createPageXMLObjects();
    EXPECT_EQ(upper->tableArray->count(), 0);
    // Half of the table's 100 points is 50: the upper band's 40 fall short and the lower band's 60
    // pass, so the upper section is skipped although it comes first.
    EXPECT_EQ(lower->tableArray->count(), 1);
    page->release();
}

TEST(QVDocxPageObjects, PictureRefersToItsRelationshipAndKeepsItsTitle)
{
    testsupport::TempFolder tmp("vc-page-objects");
    QVString* format = newString("docx");
    QVString* output = newString(tmp.path() + "/out.docx");
    auto* document = new QVDocxDocument(format, output, 1);
    // Given back before the document is even begun, so the document has to hold what it needs of
    // both strings by itself.
    format->release();
    output->release();
    ASSERT_TRUE(document->writeDocumentBegin());
    QVDocxPage* page = newBarePage();
    // The relationship is recorded in this document, so the link has to be set before the page's
    // objects are created.
    page->document = document;
    addSection(page, 72, 720);
    QVDocxRunImage* picture = addPicture(page, 0, QVRectMake(100, 100, 50, 50));
    // No file is created under this path. The test needs the name alone, whose last part reappears
    // in the relationship's target under media/.
    QVString* path = newString(tmp.path() + "/IMG_1_Im0.png");
    QVString* title = newString("Im0");
    picture->setImagePath(path);
    picture->setRunImageTitle(title);
    // A picture without a file has nothing to refer to.
    QVDocxRunImage* fileless = addPicture(page, 1, QVRectMake(300, 100, 50, 50));
    page->createPageXMLObjects();
    ASSERT_NE(picture->imageRelationshipId, nullptr);
    EXPECT_EQ(std::string(QVString::CharsOf(picture->runImageTitle)), "Im0");
    EXPECT_EQ(fileless->imageRelationshipId, nullptr);
    const auto relationships = document->relationshipsSnapshot();
    ASSERT_FALSE(relationships.empty());
    // The picture's entry is the last one because the fileless picture, which comes after it on
    // the page, adds none.
    EXPECT_EQ(relationships.back().target, "media/IMG_1_Im0.png");
    EXPECT_EQ(relationships.back().relationId,
              std::string(QVString::CharsOf(picture->imageRelationshipId)));
    // The page points to the document, so it is released while the document still exists.
    page->release();
    path->release();
    title->release();
    delete document;
}

// --- zoomRect -----------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    QVRect rect;
    // The amount taken off at each of the four sides, so a width or height loses twice this value.
    float d;
    QVRect zoomed;
};

class ZoomRect : public ::testing::TestWithParam<ZoomCase> { };

// Width and height are decided separately. A length above 2d loses d at both ends: 100 from x 10
// with d 2 becomes 96 from 12. Any other length becomes a 0.2 strip about its middle: a height of
// 1 from y 20 has its middle at 20.5, so the strip starts at 20.4.
TEST_P(ZoomRect, ShrinksEachSideOrKeepsAStripAtItsMiddle)
{
    const ZoomCase& c = GetParam();
    const QVRect got = QVDocxPage::zoomRect(c.rect, c.d);
    EXPECT_FLOAT_EQ(got.origin.x, c.zoomed.origin.x);
    EXPECT_FLOAT_EQ(got.origin.y, c.zoomed.origin.y);
    EXPECT_FLOAT_EQ(got.size.width, c.zoomed.size.width);
    EXPECT_FLOAT_EQ(got.size.height, c.zoomed.size.height);
}

// The 4 by 6 case takes both ways at once: the width of 4 equals 2d and shrinks to 0.2 from 1.9,
// while the height of 6 keeps 2 from 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomRect,
    ::testing::Values(
        ZoomCase{"WideAndTall", QVRectMake(10, 20, 100, 50), 2, QVRectMake(12, 22, 96, 46)},
        // A hairline keeps a 0.2 strip at its middle.
        ZoomCase{"Hairline", QVRectMake(10, 20, 100, 1), 2, QVRectMake(12, 20.4f, 96, 0.2f)},
        // Exactly 2d is not wider than 2d.
        ZoomCase{"ExactlyTwiceD", QVRectMake(0, 0, 4, 6), 2, QVRectMake(1.9f, 2, 0.2f, 2)},
        ZoomCase{"TableInset", QVRectMake(0, 0, 10, 10), 3, QVRectMake(3, 3, 4, 4)}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

} // namespace
