// A section's write list: its shape for every kind of section (columns, blank room, breaks and
// the page's one new-page break), tables placed into blank room or between paragraphs (the
// space rules, the overlap borrow) or left floating, the page handing tables to sections, and
// a two-page document opened by real readers. Sections, paragraphs and tables are built by
// hand; tables are bounds only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/docx/writers/document/DocxPackageReader.h"
#include "tests/support/RunProgram.h"

using namespace docxtest;

namespace {

// A letter page with one-inch margins.
constexpr float kPageWidth = 612;
constexpr float kPageHeight = 792;
constexpr float kMargin = 72;
// 612 less two margins of 72 leaves 468 points of text width, from x 72 to x 540. The indents,
// column positions and frames expected further down follow from these two edges.
constexpr float kTextWidth = kPageWidth - 2 * kMargin;
constexpr float kColumnGap = 12;
// A text paragraph of the fixtures: a 14-point line and 6 points after it.
constexpr float kLine = 14;
constexpr float kAfter = 6;
// Distance from the top of one fixture paragraph to the top of the next: 14 + 6 = 20. A column of
// two paragraphs is therefore 40 points high, and text that starts at 72 ends at 112.
constexpr float kStep = kLine + kAfter;

// Section record of a letter page with the given number of equal columns. For two columns the
// width is (468 - 12) / 2 = 228, so they start at x 72 and x 312.
QVDocx_SectPr sectionRecord(int columnCount)
{
    QVDocx_SectPr record = QVDocxUtilities::defaultSectPropertyHidden();
    record.present = 1;
    record.pageWidth = kPageWidth;
    record.pageHeight = kPageHeight;
    record.margins.top = record.margins.right = record.margins.bottom = record.margins.left =
        kMargin;
    record.columns.count = columnCount;
    // With a single column the width, spacing and column list keep their defaults. newSection does
    // not read them in that case and uses kTextWidth instead.
    if (columnCount >= 2) {
        const float width = (kTextWidth - kColumnGap * static_cast<float>(columnCount - 1)) /
                            static_cast<float>(columnCount);
        record.columns.equalWidth = width;
        record.columns.spacing = kColumnGap;
        record.columns.listedCount = columnCount;
        for (int i = 0; i < columnCount; ++i) {
            // A gap stands only between columns, so the last one gets 0. Widths and gaps then add
            // up to the text width: 228 + 12 + 228 + 0 = 468.
            record.columns.columns[i] = {width, i + 1 < columnCount ? kColumnGap : 0.0f};
        }
    }
    return record;
}

// The copy of a section record that a paragraph carries, marked as not present. The record is
// taken by value, so the caller's own stays present and can still be given to the section.
QVDocx_SectPr hidden(QVDocx_SectPr record)
{
    record.present = 0;
    return record;
}

// A one-line text paragraph with its content at (x, y), 60 wide and one line high.
QVDocxParagraph* textParagraph(const std::string& text, float x, float y, QVRect column,
                               const QVDocx_SectPr& record)
{
    // The caller owns the returned paragraph and releases it once a column array holds it. The run
    // is released here for the same reason, after it was added to the line.
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* run = newRun(text, x, y, 60, kLine);
    addLine(paragraph, {run});
    run->release();
    paragraph->pProperty.lineSpacing = kLine;
    paragraph->pProperty.spaceAfter = kAfter;
    // Repeats the spacing set in pProperty, with nothing before the line. A test that changes the
    // space before has to keep yBefore in step, as the one for large space on a later page does.
    paragraph->setYBefore(0, kLine, kAfter);
    paragraph->contentFrame = QVRectMake(x, y, 60, kLine);
    paragraph->columnFrameA = column;
    paragraph->sectProperty = hidden(record);
    return paragraph;
}

// Blank paragraphs filling height points from originY down. The result is a new array that the
// caller releases after copying its contents into a column or a head room; 60 points give five
// paragraphs and 24 give two.
QVArray* blankParagraphs(float height, float originY, QVRect frame, const QVDocx_SectPr& record)
{
    return QVDocxParagraph::BlankParagraphs(height, 12, 0, 0, QVDocx_PPr_JC_Left,
                                            QVDocxUtilities::defaultRProperty(), hidden(record),
                                            originY, frame);
}

// What a test varies about a section. The defaults describe one column with two paragraphs at the
// top margin, no free room, and neither the head nor the foot of its page, so a test sets only
// what matters to it.
struct SectionSpec {
    std::vector<std::vector<std::string>> columns{{"a", "b"}};
    float headRoom = 0;
    float footRoom = 0;
    float top = kMargin;
    bool head = false;
    bool foot = false;
};

// A section as the layout leaves it: head blank paragraphs filling headRoom from top, then the
// columns' paragraphs every kStep points, then footRoom free below.
QVDocxPageSection* newSection(QVDocxPage* page, const SectionSpec& spec)
{
    const int n = static_cast<int>(spec.columns.size());
    const QVDocx_SectPr record = sectionRecord(n);
    auto* section = new QVDocxPageSection(record);
    // Set without a retain, unlike previousSection in the tests that need one. Tests that hold
    // both therefore release the section first and the page after it.
    section->page = page;
    section->isDocumentFirstPage = page->isDocumentFirstPage;
    section->isDocumentLastPage = page->isDocumentLastPage;
    section->isPageHeadSection = spec.head;
    section->isPageFootSection = spec.foot;
    // The longest column decides the text height. Shorter columns share the same frame and simply
    // end higher in it.
    size_t rows = 0;
    for (const auto& column : spec.columns) {
        rows = std::max(rows, column.size());
    }
    const float textTop = spec.top + spec.headRoom;
    const float textHeight = kStep * static_cast<float>(rows);
    // The section frame covers head room, text and foot room, while the column group frame covers
    // the text alone. With 24 points of head room and 20 of foot room around two paragraphs, the
    // section spans 72 to 156 and the text 96 to 136.
    section->sectionFrame =
        QVRectMake(kMargin, spec.top, kTextWidth, spec.headRoom + textHeight + spec.footRoom);
    section->columnGroupFrame = QVRectMake(kMargin, textTop, kTextWidth, textHeight);
    section->footBlankHeight = spec.footRoom;
    // Without head room the blank array stays empty. Head blanks are kept apart from the columns,
    // so index 0 of a column is its first text paragraph even under head room.
    if (spec.headRoom > 0) {
        QVArray* blanks = blankParagraphs(spec.headRoom, spec.top, section->sectionFrame, record);
        section->headBlankParagraphArray->addObjectsFromArray(blanks);
        blanks->release();
    }
    const float width = n >= 2 ? record.columns.equalWidth : kTextWidth;
    for (int c = 0; c < n; ++c) {
        const float x = kMargin + static_cast<float>(c) * (width + kColumnGap);
        const QVRect frame = QVRectMake(x, textTop, width, textHeight);
        auto* column = new QVArray();
        for (size_t k = 0; k < spec.columns[c].size(); ++k) {
            QVDocxParagraph* paragraph = textParagraph(
                spec.columns[c][k], x, textTop + kStep * static_cast<float>(k), frame, record);
            // The first paragraph of every column but the first carries the column break, which is
            // how the text moves on to the next column.
            paragraph->isColumnBreak = c > 0 && k == 0;
            column->addObject(paragraph);
            paragraph->release();
        }
        section->columnParagraphArray->addObject(column);
        column->release();
        // One empty group per column keeps columnGroupArray as long as columnParagraphArray, so
        // both can be indexed by the same column number.
        auto* group = new QVArray();
        section->columnGroupArray->addObject(group);
        group->release();
    }
    return section;
}

// An empty page owned by the caller. The two flags are copied into a section when newSection
// builds it, so changing them on the page afterwards would not reach that section.
QVDocxPage* newLetterPage(int ordinal, bool first, bool last)
{
    auto* page = new QVDocxPage({kPageWidth, kPageHeight}, QVTransformIdentity, ordinal, ordinal,
                                first, last, nullptr);
    // Margins are taken from the same record as those of the sections, so page and sections agree
    // on the left edge of 72.
    page->sectProperty.margins = sectionRecord(1).margins;
    return page;
}

// A table of bounds only (owned by the caller).
QVDocxTable* newTable(float x, float y, float width, float height)
{
    auto* table = new QVDocxTable();
    table->bounds = QVRectMake(x, y, width, height);
    return table;
}

// The write list in one line: < > section begin and end, [ ] column block, a paragraph's text
// or _ for a blank one, T a table, Bt cN a section-break paragraph of type t and N columns, St cN
// the body's section property.
std::string shapeOf(QVArray* objects)
{
    // A null array gives an empty string, so a section that was never built fails a comparison
    // instead of crashing it. An object of no known kind shows as a question mark.
    std::string out;
    for (int64_t i = 0; objects != nullptr && i < objects->count(); ++i) {
        QVObject* object = objects->objectAtIndex(i);
        std::string token = "?";
        if (auto* separator = dynamic_cast<QVDocxSeparator*>(object)) {
            // The separator type is used as an index into the string: 1 to 4 give the section
            // begin, section end, column block begin and column block end marks, and 0 gives the
            // question mark. A new separator type needs a character at its own place here.
            token = std::string(1, "?<>[]"[separator->separatorType]);
        } else if (auto* property = dynamic_cast<QVDocxProperty*>(object)) {
            // Kind 2 is a break held in a paragraph; any other kind prints as the body's property.
            // As an example, B0c2 is a break paragraph of type 0 for two columns.
            token = (property->kind == 2 ? "B" : "S") +
                    std::to_string(property->sectProperty.type) + "c" +
                    std::to_string(property->sectProperty.columns.count);
        } else if (dynamic_cast<QVDocxTable*>(object) != nullptr) {
            token = "T";
        } else if (auto* paragraph = dynamic_cast<QVDocxParagraph*>(object)) {
            token = paragraph->isParagraphBlankText() ? "_"
                                                      : QVString::CharsOf(paragraph->paragraphText);
        }
        out += (out.empty() ? "" : " ") + token;
    }
    return out;
}

// Returns the paragraph without a retain, so callers must not release it. Building a section can
// put tables into the column or take blanks out of it, so the same index may mean another object
// before and after createXMLObjects.
QVDocxParagraph* paragraphIn(QVDocxPageSection* section, int64_t column, int64_t index)
{
    return section->columnParagraphArray->objectAtIndexAs<QVArray>(column)
        ->objectAtIndexAs<QVDocxParagraph>(index);
}

// ---------------------------------------------------------------------------------------------
// The shape of the write list, a row per kind of section.

const std::vector<std::vector<std::string>> kOneColumn{{"a", "b"}};
const std::vector<std::vector<std::string>> kTwoColumns{{"a", "b"}, {"c", "d"}};

// One section with the flags of its page and the list expected from it. The flags are independent:
// firstPage and lastPage place the page in the document, head and foot place the section on its
// page.
struct ShapeCase {
    const char* name;
    std::vector<std::vector<std::string>> columns;
    float headRoom;
    float footRoom;
    bool firstPage;
    bool lastPage;
    bool head;
    bool foot;
    // The rows use 0 and 2, where 2 is bottom-aligned. It decides whether a page-foot section
    // writes its foot room.
    int verticalAlignment;
    const char* shape;
};

// GoogleTest finds this overload by name and prints the case's name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteListShape : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(WriteListShape, IsTheOneForItsKindOfSection)
{
    const ShapeCase& c = GetParam();
    // The ordinal follows the flag: page 1 is the first page, and page 2 stands for any later one.
    QVDocxPage* page = newLetterPage(c.firstPage ? 1 : 2, c.firstPage, c.lastPage);
    SectionSpec spec;
    spec.columns = c.columns;
    spec.headRoom = c.headRoom;
    spec.footRoom = c.footRoom;
    spec.head = c.head;
    spec.foot = c.foot;
    QVDocxPageSection* section = newSection(page, spec);
    // SectionSpec has no alignment, so it is set on the finished section. It has to be there
    // before createXMLObjects, which reads it when it decides about the foot room.
    section->sectProperty.verticalAlignment = c.verticalAlignment;
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), c.shape);
    section->release();
    page->release();
}

// Two rules run through the rows. A single-column section writes a closing break only at the foot
// of a page or at the head of a later page; in between its text just runs on. A two-column section
// always closes with one, because its column count must end with it, and head room above it is
// ended by a separate one-column break. Foot room of a column section stands after the block, as
// in "] _ _ B1c2".
INSTANTIATE_TEST_SUITE_P(
    Table, WriteListShape,
    ::testing::Values(
        ShapeCase{"MiddleSection", kOneColumn, 0, 0, true, false, false, false, 0, "< a b >"},
        ShapeCase{"HeadAndFootRoom", kOneColumn, 24, 20, true, false, false, false, 0,
                  "< _ _ a b _ >"},
        ShapeCase{"FirstPageFoot", kOneColumn, 0, 0, true, false, false, true, 0, "< a b B1c1 >"},
        // A page-foot section that is not bottom-aligned writes no foot room.
        ShapeCase{"FootRoomOfTopAlignedFoot", kOneColumn, 0, 30, true, false, false, true, 0,
                  "< a b B1c1 >"},
        ShapeCase{"FootRoomOfBottomAlignedFoot", kOneColumn, 0, 30, true, false, false, true, 2,
                  "< a b _ _ B1c1 >"},
        // On a later page the first break starts the new page: it carries no type.
        ShapeCase{"LaterPageOnlySection", kOneColumn, 0, 0, false, false, true, true, 0,
                  "< a b B0c1 >"},
        ShapeCase{"LaterPageHeadWithFootRoom", kOneColumn, 0, 20, false, false, true, false, 0,
                  "< a b _ B0c1 >"},
        ShapeCase{"LaterPageHead", kOneColumn, 0, 0, false, false, true, false, 0, "< a b B0c1 >"},
        ShapeCase{"LaterPageMiddle", kOneColumn, 0, 0, false, false, false, false, 0, "< a b >"},
        ShapeCase{"LaterPageFoot", kOneColumn, 0, 0, false, false, false, true, 0, "< a b B1c1 >"},
        // The last section of the document ends with the bare section property.
        ShapeCase{"OnlyPage", kOneColumn, 0, 0, true, true, true, true, 0, "< a b S1c1 >"},
        ShapeCase{"LastPageOfSeveral", kOneColumn, 0, 0, false, true, true, true, 0,
                  "< a b S0c1 >"},
        ShapeCase{"TwoColumnsAfterHeadRoom", kTwoColumns, 24, 0, true, false, false, false, 0,
                  "< _ _ B1c1 [ a b c d ] B1c2 >"},
        ShapeCase{"TwoColumnsHeadOfLaterPage", kTwoColumns, 0, 0, false, false, true, false, 0,
                  "< [ a b c d ] B0c2 >"},
        ShapeCase{"TwoColumnsAfterHeadRoomOfLaterPage", kTwoColumns, 24, 0, false, false, true,
                  false, 0, "< _ _ B0c1 [ a b c d ] B1c2 >"},
        // 30 free plus the 6 after the column ending highest: two blank paragraphs.
        ShapeCase{"TwoColumnsWithFootRoom", kTwoColumns, 0, 30, true, false, false, false, 0,
                  "< [ a b c d ] _ _ B1c2 >"},
        // 1 + 6 is under 8: dropped.
        ShapeCase{"TwoColumnsSmallFootRoom", kTwoColumns, 0, 1, true, false, false, false, 0,
                  "< [ a b c d ] B1c2 >"},
        ShapeCase{"TwoColumnsLastPage", kTwoColumns, 0, 0, false, true, true, true, 0,
                  "< [ a b c d ] S0c2 >"},
        // Two breaks could start the page; only the first does.
        ShapeCase{"OneNewPageBreakPerPage", kTwoColumns, 0, 30, false, false, true, true, 2,
                  "< [ a b c d ] _ _ B0c2 B1c2 >"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Same head-and-foot section on a later page as in the table above, but living in a text box. The
// break between the blanks and the column block is still needed to change the column count; the
// closing one is not written.
TEST(QVDocxPageSectionWriteList, TextBoxSectionsEndWithoutBreakAndNeverStartAPage)
{
    QVDocxPage* page = newLetterPage(2, false, true);
    SectionSpec spec;
    spec.columns = kTwoColumns;
    spec.headRoom = 24;
    spec.head = spec.foot = true;
    QVDocxPageSection* section = newSection(page, spec);
    section->sectionArea = QVDocx_SectionArea_TextBox;
    // A type that differs from the expected one on purpose: the break after the head room comes
    // out as type 1, so it does not take over the section's own type.
    section->sectProperty.type = 6;
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), "< _ _ B1c1 [ a b c d ] >");
    // The flag must stay false, or a text box built first would use up the one new-page break and
    // the page's own text would no longer start a page.
    EXPECT_FALSE(page->isNewPageBreakWritten);
    section->release();
    page->release();
}

// With its page, this section would give "< a b B0c1 >", as the row LaterPageOnlySection shows.
// The new-page break is granted through the page, so without one the break keeps type 1.
TEST(QVDocxPageSectionWriteList, SectionWithoutAPageNeverStartsOne)
{
    QVDocxPage* page = newLetterPage(2, false, false);
    SectionSpec spec;
    spec.head = spec.foot = true;
    QVDocxPageSection* section = newSection(page, spec);
    // Cleared only after newSection has copied the page's flags. The section still knows that it
    // is not on the first page, which leaves the missing page as the only difference.
    section->page = nullptr;
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), "< a b B1c1 >");
    section->release();
    page->release();
}

// Head room and foot room are both present because they are what a second build could add twice.
// The section heads no later page, so the page's new-page flag plays no part; rebuilding with that
// flag is tested through the page further down.
TEST(QVDocxPageSectionWriteList, BuildingAgainGivesTheSameList)
{
    QVDocxPage* page = newLetterPage(1, true, false);
    SectionSpec spec;
    spec.headRoom = 24;
    spec.footRoom = 20;
    QVDocxPageSection* section = newSection(page, spec);
    section->createXMLObjects();
    const std::string first = shapeOf(section->writeObjectArray);
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), first);
    section->release();
    page->release();
}

// Only the place of the page varies; the two sections are the same in both cases.
struct PreviousCase {
    bool firstPage;
    const char* shape;
};

class ColumnBlockAfterSection : public ::testing::TestWithParam<PreviousCase> { };

// A column block right under single-column text ends that text with a break, unless that text
// is the head of a later page, whose own end break is already there.
TEST_P(ColumnBlockAfterSection, EndsTheTextAboveUnlessItHeadsALaterPage)
{
    QVDocxPage* page = newLetterPage(GetParam().firstPage ? 1 : 2, GetParam().firstPage, false);
    // The section above fills 72 to 112 and has no foot room, so the block below, starting at 112,
    // touches it. There is no blank room between them that could bring a break of its own.
    SectionSpec above;
    above.head = true;
    QVDocxPageSection* previous = newSection(page, above);
    SectionSpec below;
    below.columns = {{"c", "d"}, {"e", "f"}};
    below.top = QVRectGetMaxY(previous->sectionFrame);
    below.foot = true;
    QVDocxPageSection* section = newSection(page, below);
    // The section gets its own reference, which is why the test still releases previous
    // separately.
    section->previousSection = previous->retain();
    // Only the lower section is built. It judges the one above by that section's own properties,
    // since the upper write list does not exist at this point.
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), GetParam().shape);
    section->release();
    previous->release();
    page->release();
}

// The leading B1c1 stands before any text of the lower section because it closes the one-column
// text already written above it. Without it that text would fall under the next break, B1c2, and
// be set in two columns.
INSTANTIATE_TEST_SUITE_P(Table, ColumnBlockAfterSection,
                         ::testing::Values(PreviousCase{true, "< B1c1 [ c d e f ] B1c2 >"},
                                           PreviousCase{false, "< [ c d e f ] B1c2 >"}));

// Space after the last paragraph of each column and the free room below, followed by the values
// these three must have after the build.
struct ColumnBottomCase {
    float afterLeft;
    float afterRight;
    float footRoom;
    float keptLeft;
    float keptRight;
    float foot;
};

class ColumnBottoms : public ::testing::TestWithParam<ColumnBottomCase> { };

// The column ending highest (least space after) carries the foot room when it is 8 or more.
TEST_P(ColumnBottoms, TheColumnEndingHighestKeepsTheFootRoom)
{
    // Index 1 is the last paragraph of each column, and the build rewrites its space after. The
    // expected numbers are therefore read from the same paragraphs that were set up.
    const ColumnBottomCase& c = GetParam();
    QVDocxPage* page = newLetterPage(1, true, false);
    SectionSpec spec;
    spec.columns = kTwoColumns;
    spec.footRoom = c.footRoom;
    QVDocxPageSection* section = newSection(page, spec);
    paragraphIn(section, 0, 1)->pProperty.spaceAfter = c.afterLeft;
    paragraphIn(section, 1, 1)->pProperty.spaceAfter = c.afterRight;
    section->createXMLObjects();
    EXPECT_FLOAT_EQ(paragraphIn(section, 0, 1)->pProperty.spaceAfter, c.keptLeft);
    EXPECT_FLOAT_EQ(paragraphIn(section, 1, 1)->pProperty.spaceAfter, c.keptRight);
    // The foot height is updated to the same sum that the chosen column keeps, so blanks made from
    // it and the column's spacing describe the same room.
    EXPECT_FLOAT_EQ(section->footBlankHeight, c.foot);
    section->release();
    page->release();
}

// The foot is the room plus the smaller space after. For 6, 2 and 30 that is 30 + 2 = 32: the
// right column keeps 32 and the left drops to 0. For 6, 2 and 5 it is 7, under the limit of 8, so
// both columns and the foot end at 0.
INSTANTIATE_TEST_SUITE_P(Table, ColumnBottoms,
                         ::testing::Values(ColumnBottomCase{6, 2, 30, 0, 32, 32},
                                           ColumnBottomCase{2, 6, 30, 32, 0, 32},
                                           // equal: the first column
                                           ColumnBottomCase{4, 4, 30, 34, 0, 34},
                                           ColumnBottomCase{6, 2, 5, 0, 0, 0}));

// Space before the last paragraph, as laid out and as it must be after the build.
struct FootTrimCase {
    float before;
    float after;
};

class FootSectionTrim : public ::testing::TestWithParam<FootTrimCase> { };

// Only the last paragraph of a page-foot section gives way. The first one keeps its 10 points,
// which would show a trim applied to the whole column.
TEST_P(FootSectionTrim, LastParagraphsGiveUpToTwoPointsBefore)
{
    QVDocxPage* page = newLetterPage(1, true, false);
    SectionSpec spec;
    spec.foot = true;
    QVDocxPageSection* section = newSection(page, spec);
    paragraphIn(section, 0, 0)->pProperty.spaceBefore = 10;
    paragraphIn(section, 0, 1)->pProperty.spaceBefore = GetParam().before;
    section->createXMLObjects();
    EXPECT_FLOAT_EQ(paragraphIn(section, 0, 1)->pProperty.spaceBefore, GetParam().after);
    EXPECT_FLOAT_EQ(paragraphIn(section, 0, 0)->pProperty.spaceBefore, 10);
    section->release();
    page->release();
}

// The amounts taken are 2, 2, 1 and 0 points. A small space gives less or nothing, so the result
// never turns negative: 1.5 becomes 0.5 and 0.8 stays.
INSTANTIATE_TEST_SUITE_P(Table, FootSectionTrim,
                         ::testing::Values(FootTrimCase{10, 8}, FootTrimCase{3, 1},
                                           FootTrimCase{1.5f, 0.5f}, FootTrimCase{0.8f, 0.8f}));

TEST(QVDocxPageSectionWriteList, LargeSpaceAtTheTopOfALaterPageBecomesBlankParagraphs)
{
    QVDocxPage* page = newLetterPage(2, false, false);
    SectionSpec spec;
    spec.head = true;
    QVDocxPageSection* section = newSection(page, spec);
    QVDocxParagraph* first = paragraphIn(section, 0, 0);
    // Both fields hold the space and both must be cleared by the build. If one kept its 60 points,
    // the distance would exist twice, once as blank paragraphs and once as spacing.
    first->pProperty.spaceBefore = 60;
    first->yBefore = 60;
    first->isColumnBreak = true;
    section->createXMLObjects();
    // 60 points of 14-point lines: four blank paragraphs, the first taking the column break.
    EXPECT_EQ(shapeOf(section->writeObjectArray), "< _ _ _ _ a b B0c1 >");
    // Index 0 is the section begin mark, so index 1 is the first of the new blanks. It takes the
    // column break because it is now the topmost paragraph; left on "a", the break would fall
    // below the blanks.
    auto* top = section->writeObjectArray->objectAtIndexAs<QVDocxParagraph>(1);
    EXPECT_TRUE(top->isColumnBreak);
    EXPECT_FALSE(first->isColumnBreak);
    EXPECT_FLOAT_EQ(first->pProperty.spaceBefore, 0);
    EXPECT_FLOAT_EQ(first->yBefore, 0);
    section->release();
    page->release();
}

// ---------------------------------------------------------------------------------------------
// Tables in the flow.

struct HeadTableCase {
    const char* name;
    // The head room ends at 72 + 60 = 132, so the room above the table is top - 72 and the room
    // below is 132 - (top + height). For 74 and 46 that is 2 above and 12 below.
    float top;
    float height;
    const char* shape;
    float extraTop;
    float extraBottom;
    // Space before "a" after the build. It is 0 unless the rest under the table was too small for
    // a blank paragraph and too large to stay with the table.
    float firstSpaceBefore;
};

void PrintTo(const HeadTableCase& c, std::ostream* os)
{
    *os << c.name;
}

// The three cases share one section and differ only in the table's bounds, so each change in the
// list comes from the room left around the table.
class TableInHeadRoom : public ::testing::TestWithParam<HeadTableCase> { };

// Head room 72..132 (five blank paragraphs); the text starts at 132.
TEST_P(TableInHeadRoom, ReplacesTheBlankParagraphs)
{
    const HeadTableCase& c = GetParam();
    QVDocxPage* page = newLetterPage(1, true, false);
    SectionSpec spec;
    spec.headRoom = 60;
    QVDocxPageSection* section = newSection(page, spec);
    QVDocxTable* table = newTable(100, c.top, 200, c.height);
    section->tableArray->addObject(table);
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), c.shape);
    // Compared with a tolerance because bounds such as 75.2 and 48.8 have no exact float form, and
    // the differences taken from them carry that error.
    EXPECT_NEAR(table->extraTopSpace, c.extraTop, 1e-4);
    EXPECT_NEAR(table->extraBottomSpace, c.extraBottom, 1e-4);
    EXPECT_NEAR(paragraphIn(section, 0, 0)->pProperty.spaceBefore, c.firstSpaceBefore, 1e-4);
    // In the flow, indented to its drawn x from the left margin.
    EXPECT_EQ(table->tblProperty.position.horzAnchor, QVDocx_Anchor_Type_None);
    // 100 - 72 = 28. A table in the flow has no anchor to hold its position, so the indent alone
    // puts it at its drawn x.
    EXPECT_FLOAT_EQ(table->tblProperty.indent, 28);
    EXPECT_EQ(section->floatTableArray->count(), 0);
    table->release();
    section->release();
    page->release();
}

// The names tell where the leftover room goes: it stays with the table, becomes space before the
// text, or becomes blank paragraphs. Bounds in order: 74 to 130, 75.2 to 124 and 74 to 120, inside
// a room from 72 to 132.
INSTANTIATE_TEST_SUITE_P(
    Table, TableInHeadRoom,
    ::testing::Values(
        // 2 points above and below stay with the table.
        HeadTableCase{"SmallRoomStaysWithTheTable", 74, 56, "< T a b >", 2, 2, 0},
        // 3.2 above is more than 3.1: a blank paragraph; 8 below, under the font size, goes
        // to the text below as space before.
        HeadTableCase{"RoomOverTheRuleBecomesBlanks", 75.2f, 48.8f, "< _ T a b >", 0, 0, 8},
        // 12 below is not under the 12-point font: blank paragraphs.
        HeadTableCase{"RoomOfAFontSizeBecomesBlanks", 74, 46, "< T _ a b >", 2, 0, 0}),
    [](const ::testing::TestParamInfo<HeadTableCase>& info) {
        return std::string(info.param.name);
    });

// A column 100..120 "a" (line 14, 6 after), blank paragraphs 120..160, "c" at 160.
struct ColumnWithGap {
    QVDocxPage* page = nullptr;
    QVDocxPageSection* section = nullptr;

    // With blankGap false, a paragraph "b" stands at 122 in place of the blanks. That gives a
    // column with the same outer positions but no blank room for a table.
    explicit ColumnWithGap(bool blankGap = true)
    {
        page = newLetterPage(1, true, false);
        const QVDocx_SectPr record = sectionRecord(1);
        section = new QVDocxPageSection(record);
        section->page = page;
        section->isDocumentFirstPage = true;
        // Section and column group share one frame, 100 to 300, so there is no head or foot room.
        // A table can only find its place inside the column.
        section->sectionFrame = QVRectMake(kMargin, 100, kTextWidth, 200);
        section->columnGroupFrame = QVRectMake(kMargin, 100, kTextWidth, 200);
        const QVRect frame = section->columnGroupFrame;
        auto* column = new QVArray();
        QVDocxParagraph* a = textParagraph("a", 80, 100, frame, record);
        column->addObject(a);
        a->release();
        if (blankGap) {
            QVArray* blanks = blankParagraphs(40, 120, frame, record);
            column->addObjectsFromArray(blanks);
            blanks->release();
        } else {
            QVDocxParagraph* b = textParagraph("b", 80, 122, frame, record);
            // "a" ends at 100 + 14 + 6 = 120 and "b" starts at 122, which leaves 2 points before
            // it.
            b->setYBefore(2, kLine, kAfter);
            column->addObject(b);
            b->release();
        }
        QVDocxParagraph* c = textParagraph("c", 80, 160, frame, record);
        column->addObject(c);
        c->release();
        section->columnParagraphArray->addObject(column);
        column->release();
    }
    // The section points to the page without a retain, so it goes first. Tests using the fixture
    // release only the tables they made.
    ~ColumnWithGap()
    {
        section->release();
        page->release();
    }
    QVDocxParagraph* paragraph(int64_t i) { return paragraphIn(section, 0, i); }
};

// The table spans 118 to 160 and "a" reaches 120 with its space after, so they overlap by 2.
// Taking 2 + 0.1 from the 6 points gives 3.9, and the 0.1 stays above the table as its top space.
// The table's bottom meets "c" exactly, so nothing is left below.
TEST(QVDocxPageSectionWriteList, TableOverlappingTheParagraphAboveBorrowsItsSpaceAfter)
{
    ColumnWithGap fixture;
    QVDocxParagraph* a = fixture.paragraph(0);
    QVDocxTable* table = newTable(100, 118, 200, 42);
    fixture.section->tableArray->addObject(table);
    fixture.section->createXMLObjects();
    EXPECT_EQ(shapeOf(fixture.section->writeObjectArray), "< a T c >");
    // 2 points of overlap and the 0.1 gap left come out of the 6 after "a".
    EXPECT_NEAR(a->pProperty.spaceAfter, 3.9f, 1e-4);
    EXPECT_NEAR(table->extraTopSpace, 0.1f, 1e-4);
    // The blank frame starts at the left edge of the column, not at the table's own x of 100: it
    // describes the room taken, not the drawing.
    EXPECT_FLOAT_EQ(table->blankFrame.origin.x, kMargin);
    table->release();
}

TEST(QVDocxPageSectionWriteList, OverlapThatCannotBeBorrowedComesOutOfTheGapBelow)
{
    ColumnWithGap fixture;
    QVDocxParagraph* a = fixture.paragraph(0);
    // Nothing to give: no spacing, and the line holds no more than the font needs.
    a->pProperty.spaceAfter = 0;
    // A text line gives only what it holds beyond nine tenths of its 12-point font, here 12 - 10.8
    // = 1.2. The overlap needs 2.1, so "a" must come out unchanged.
    a->pProperty.lineSpacing = 12;
    QVDocxTable* table = newTable(100, 118, 200, 38);
    fixture.section->tableArray->addObject(table);
    fixture.section->createXMLObjects();
    EXPECT_EQ(shapeOf(fixture.section->writeObjectArray), "< a T c >");
    EXPECT_FLOAT_EQ(a->pProperty.lineSpacing, 12);
    EXPECT_FLOAT_EQ(a->pProperty.spaceAfter, 0);
    // The 4 points left under the table go to "c" as space before (less than its font).
    EXPECT_NEAR(fixture.paragraph(2)->pProperty.spaceBefore, 4, 1e-4);
    EXPECT_NEAR(table->extraTopSpace, 0.1f, 1e-4);
    // The rest went to "c", so the table must not keep it as well, or the gap would count twice.
    EXPECT_FLOAT_EQ(table->extraBottomSpace, 0);
    table->release();
}

// A second table whose band reaches over a table already placed in the column would replace
// it: it floats instead, and the first stays in the flow once.
TEST(QVDocxPageSectionWriteList, TableOverATablePlacedBeforeFloats)
{
    // Two tables side by side compete for the same blank room. The first spans 150 to 170 and the
    // second 125 to 195, so the second's band takes in the place where the first already stands.
    ColumnWithGap fixture;
    QVArray* column = fixture.section->columnParagraphArray->objectAtIndexAs<QVArray>(0);
    // Room 120..200: the first table in its middle leaves blank paragraphs above and below.
    column->removeObjectAtIndex(column->count() - 1, false);
    QVArray* more = blankParagraphs(40, 160, fixture.section->columnGroupFrame, sectionRecord(1));
    column->addObjectsFromArray(more);
    more->release();
    QVDocxParagraph* c =
        textParagraph("c", 80, 200, fixture.section->columnGroupFrame, sectionRecord(1));
    column->addObject(c);
    c->release();
    // The left table is ranked first although the other's top is higher, because tables side by
    // side are ordered by x. Adding them in this sequence matches that order.
    QVDocxTable* first = newTable(100, 150, 200, 20);
    QVDocxTable* second = newTable(350, 125, 100, 70);
    fixture.section->tableArray->addObject(first);
    fixture.section->tableArray->addObject(second);
    fixture.section->createXMLObjects();
    const std::string shape = shapeOf(fixture.section->writeObjectArray);
    // Finding the same place from both ends means that there is at most one table in the list. It
    // would also hold for none, which the next check rules out.
    EXPECT_EQ(shape.find('T'), shape.rfind('T')) << shape;
    EXPECT_NE(shape.find("_ T _"), std::string::npos) << shape;
    ASSERT_EQ(fixture.section->floatTableArray->count(), 1);
    EXPECT_EQ(fixture.section->floatTableArray->objectAtIndex(0), second);
    second->release();
    first->release();
}

// blankGap picks the column of the fixture; top and height place the table in it.
struct FloatingCase {
    const char* name;
    bool blankGap;
    float top;
    float height;
};

void PrintTo(const FloatingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TableLeftFloating : public ::testing::TestWithParam<FloatingCase> { };

// A table that cannot stand between paragraphs floats, and the column is left as it was.
TEST_P(TableLeftFloating, KeepsTheColumnAsItWas)
{
    const FloatingCase& c = GetParam();
    ColumnWithGap fixture(c.blankGap);
    QVDocxParagraph* a = fixture.paragraph(0);
    // Taken before the build because createXMLObjects changes the column arrays in place.
    const std::string before =
        shapeOf(fixture.section->columnParagraphArray->objectAtIndexAs<QVArray>(0));
    QVDocxTable* table = newTable(100, c.top, 200, c.height);
    fixture.section->tableArray->addObject(table);
    fixture.section->createXMLObjects();
    ASSERT_EQ(fixture.section->floatTableArray->count(), 1);
    EXPECT_EQ(fixture.section->floatTableArray->objectAtIndex(0), table);
    EXPECT_TRUE(table->isInFloatTextBox);
    EXPECT_EQ(shapeOf(fixture.section->writeObjectArray).find('T'), std::string::npos);
    // Still the full 6 points: a table that ends up floating must not have borrowed from the
    // paragraph above on the way.
    EXPECT_FLOAT_EQ(a->pProperty.spaceAfter, kAfter);
    // The full column is compared only where the gap holds text. In the cases with blanks the
    // spacing of "a" and the missing table are what is checked.
    if (!c.blankGap) {
        EXPECT_EQ(shapeOf(fixture.section->columnParagraphArray->objectAtIndexAs<QVArray>(0)),
                  before);
    }
    table->release();
}

// The tables span 240 to 280, 118 to 136 and 108 to 160. "c" ends at 180, "b" fills 122 to 136 and
// "a" ends at 120, which is why the first meets nothing, the second lies on text and the third
// reaches 12 points into "a".
INSTANTIATE_TEST_SUITE_P(
    Table, TableLeftFloating,
    ::testing::Values(
        // Its band (below every paragraph) holds no paragraph.
        FloatingCase{"BandWithoutParagraphs", true, 240, 40},
        // Over text: no blank room to stand in; the overlap above is not repaired either.
        FloatingCase{"OverText", false, 118, 18},
        // 12 points into the paragraph above is too deep to repair.
        FloatingCase{"DeepOverlap", true, 108, 52}),
    [](const ::testing::TestParamInfo<FloatingCase>& info) {
        return std::string(info.param.name);
    });

// Where the page stands in the document, and the list expected. Both flags change only the end of
// the list; the placement of the table is the same.
struct FootTableCase {
    bool firstPage;
    bool lastPage;
    const char* shape;
};

class TableInFootRoom : public ::testing::TestWithParam<FootTableCase> { };

TEST_P(TableInFootRoom, StandsInTheFootRoomOfAPageFootSection)
{
    const FootTableCase& c = GetParam();
    QVDocxPage* page = newLetterPage(c.firstPage ? 1 : 2, c.firstPage, c.lastPage);
    SectionSpec spec;
    // On the later page the section is both head and foot of its page, so its closing property
    // also has to start that page.
    spec.head = !c.firstPage;
    spec.foot = true;
    spec.footRoom = 100; // text 72..112, foot room 112..212
    QVDocxPageSection* section = newSection(page, spec);
    QVDocxTable* table = newTable(100, 142, 200, 40);
    // At 400 to 440 it lies below the section, which ends at 212. It shows that foot room is
    // matched by position and that the other table still floats.
    QVDocxTable* outside = newTable(100, 400, 200, 40);
    section->tableArray->addObject(table);
    section->tableArray->addObject(outside);
    section->createXMLObjects();
    EXPECT_EQ(shapeOf(section->writeObjectArray), c.shape);
    EXPECT_EQ(table->tblProperty.position.horzAnchor, QVDocx_Anchor_Type_None);
    ASSERT_EQ(section->floatTableArray->count(), 1);
    EXPECT_EQ(section->floatTableArray->objectAtIndex(0), outside);
    outside->release();
    table->release();
    section->release();
    page->release();
}

// 30 points of blank paragraphs above the table; those below it are dropped.
INSTANTIATE_TEST_SUITE_P(Table, TableInFootRoom,
                         ::testing::Values(FootTableCase{true, false, "< a b _ _ T B1c1 >"},
                                           // The body's end starts the last page.
                                           FootTableCase{false, true, "< a b _ _ T S0c1 >"}));

// ---------------------------------------------------------------------------------------------
// The parts of the placement.

struct CompareCase {
    // Bounds of two tables and the sign the comparator must return for them in this order.
    QVRect a;
    QVRect b;
    int order;
};

class TableOrder : public ::testing::TestWithParam<CompareCase> { };

TEST_P(TableOrder, TopToBottomThenLeftToRight)
{
    QVDocxTable* a = newTable(GetParam().a.origin.x, GetParam().a.origin.y, GetParam().a.size.width,
                              GetParam().a.size.height);
    QVDocxTable* b = newTable(GetParam().b.origin.x, GetParam().b.origin.y, GetParam().b.size.width,
                              GetParam().b.size.height);
    // The comparator receives addresses of array slots, as a sort over an array of object pointers
    // passes them, not the tables themselves. Hence the two local variables of the base type.
    QVObject* slotA = a;
    QVObject* slotB = b;
    EXPECT_EQ(QVDocxPageSection::Comparator_SortTableArraysByXY(&slotA, &slotB), GetParam().order);
    // Swapping the arguments must flip the sign, or the order of a sorted array would depend on
    // the order in which tables were found.
    EXPECT_EQ(QVDocxPageSection::Comparator_SortTableArraysByXY(&slotB, &slotA), -GetParam().order);
    b->release();
    a->release();
}

// The first rule that separates two tables decides. Bands 100 to 150 and 200 to 250 are apart, so
// the upper one wins even though it lies further right. Bands 120 to 170 and 100 to 150 overlap,
// so x decides if the tables are apart there. Only tables overlapping both ways are compared by
// their tops, where 0.5 points apart counts as equal.
INSTANTIATE_TEST_SUITE_P(
    Table, TableOrder,
    ::testing::Values(CompareCase{{{300, 100}, {50, 50}}, {{0, 200}, {50, 50}}, -1},
                      CompareCase{{{0, 200}, {50, 50}}, {{300, 100}, {50, 50}}, 1},
                      // side by side: left first, whatever the tops
                      CompareCase{{{0, 120}, {50, 50}}, {{100, 100}, {50, 50}}, -1},
                      // overlapping both ways: the higher top first, within 1 point equal
                      CompareCase{{{0, 100}, {50, 50}}, {{20, 110}, {50, 50}}, -1},
                      CompareCase{{{0, 100}, {50, 50}}, {{20, 100.5f}, {50, 50}}, 0}));

TEST(QVDocxPageSectionWriteList, TablesAreFoundInAFrameTheyOverhangALittle)
{
    // The frame spans x 72 to 540 and y 100 to 200. Shrinking by 20 on each side turns the first
    // table into 80 to 540 by 110 to 190, just inside. The second's top only moves from 70 to 90
    // and stays above 100. The tiny ones are tested as drawn: 71 is left of the frame and 73 is
    // within it.
    const QVRect frame = QVRectMake(72, 100, 468, 100);
    QVDocxTable* overhanging = newTable(60, 90, 500, 120); // shrunk by 20: inside
    QVDocxTable* tooFar = newTable(60, 70, 500, 100);      // 30 above the frame
    QVDocxTable* tiny = newTable(71, 150, 3, 3);           // too small to shrink: as drawn
    QVDocxTable* tinyInside = newTable(73, 150, 3, 3);
    QVArray* tables = arrayOf({overhanging, tooFar, tiny, tinyInside});
    // The result is a new array for the caller to release, and the tables in it keep the order
    // they had in the input.
    QVArray* found = QVDocxPageSection::FindTablesInBlankFrame(frame, tables);
    ASSERT_EQ(found->count(), 2);
    EXPECT_EQ(found->objectAtIndex(0), overhanging);
    EXPECT_EQ(found->objectAtIndex(1), tinyInside);
    found->release();
    tables->release();
    for (QVDocxTable* t : {overhanging, tooFar, tiny, tinyInside}) {
        t->release();
    }
}

// The three spacings of a paragraph, the request and the spacings afterwards. A negative amount is
// the overlap in points; what has to be found is that overlap plus 0.1, so 2.1 for each case here.
struct BorrowCase {
    const char* name;
    float before;
    float line;
    float after;
    bool text;
    // Tells which side of the paragraph the table meets. It matters when both spacings are drawn
    // on, since the remainder is kept on the side away from the table.
    bool fromEnd;
    float amount;
    bool gives;
    float newBefore;
    float newLine;
    float newAfter;
};

void PrintTo(const BorrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class Borrow : public ::testing::TestWithParam<BorrowCase> { };

TEST_P(Borrow, TakesTheOverlapAndATenthFromTheParagraph)
{
    const BorrowCase& c = GetParam();
    // A paragraph without text counts as blank and may give from its whole line, while a text line
    // must keep room for its font.
    QVDocxParagraph* paragraph = c.text ? newTextParagraph("x") : new QVDocxParagraph();
    paragraph->pProperty.spaceBefore = c.before;
    paragraph->pProperty.lineSpacing = c.line;
    paragraph->pProperty.spaceAfter = c.after;
    // The last argument chooses between asking and taking. Asking first lets a caller check
    // several paragraphs before any is changed, so both calls must give the same answer.
    EXPECT_EQ(QVDocxPageSection::BorrowParagraph(paragraph, c.amount, c.fromEnd, false), c.gives);
    EXPECT_FLOAT_EQ(paragraph->pProperty.spaceAfter, c.after) << "asking changes nothing";
    EXPECT_EQ(QVDocxPageSection::BorrowParagraph(paragraph, c.amount, c.fromEnd, true), c.gives);
    EXPECT_NEAR(paragraph->pProperty.spaceBefore, c.newBefore, 1e-4);
    EXPECT_NEAR(paragraph->pProperty.lineSpacing, c.newLine, 1e-4);
    EXPECT_NEAR(paragraph->pProperty.spaceAfter, c.newAfter, 1e-4);
    paragraph->release();
}

// Spacing is used before the line: FromSpaceAfter leaves the line at 14 although it could give 14
// - 10.8 = 3.2. With 1.5 on both sides the total is 3, and 3 - 2.1 leaves 0.9 on one side. At a
// line of 12 only 1.2 is to be had, so the request fails and nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Table, Borrow,
    ::testing::Values(BorrowCase{"FromSpaceAfter", 0, 14, 6, true, true, -2, true, 0, 14, 3.9f},
                      BorrowCase{"FromSpaceBefore", 6, 14, 0, true, false, -2, true, 3.9f, 14, 0},
                      // Neither alone is enough: both, the rest kept before (from the end).
                      BorrowCase{"FromBothSpacings", 1.5f, 14, 1.5f, true, true, -2, true, 0.9f, 14,
                                 0},
                      BorrowCase{"FromBothSpacingsAtTheStart", 1.5f, 14, 1.5f, true, false, -2,
                                 true, 0, 14, 0.9f},
                      // A blank paragraph gives from its line.
                      BorrowCase{"FromABlankLine", 0, 12, 0, false, true, -2, true, 0, 9.9f, 0},
                      // A text line gives what it holds beyond nine tenths of its 12-point font.
                      BorrowCase{"FromATextLine", 0, 14, 0, true, true, -2, true, 0, 11.9f, 0},
                      BorrowCase{"NotBeyondTheFont", 0, 12, 0, true, true, -2, false, 0, 12, 0}),
    [](const ::testing::TestParamInfo<BorrowCase>& info) { return std::string(info.param.name); });

// A table across several columns has to be cleared by all of them. If only some gave room, their
// text would shift against the others without making the table fit.
TEST(QVDocxPageSectionWriteList, EveryColumnGivesTheRoomOrNoneDoes)
{
    QVDocxParagraph* rich = newTextParagraph("x");
    rich->pProperty.spaceAfter = 6;
    QVDocxParagraph* poor = newTextParagraph("y");
    poor->pProperty.lineSpacing = 12;
    QVArray* richColumn = arrayOf({rich});
    QVArray* poorColumn = arrayOf({poor});
    QVArray* columns = arrayOf({richColumn, poorColumn});
    // The rich column comes first, so code that took while it walked would already have left it at
    // 3.9 when the poor one refused. The 6 points still there show that all columns are asked
    // before any gives. A null array is answered with false.
    EXPECT_FALSE(QVDocxPageSection::BorrowParagraphArray0(columns, -2));
    EXPECT_FLOAT_EQ(rich->pProperty.spaceAfter, 6);
    EXPECT_FALSE(QVDocxPageSection::BorrowParagraphArray0(nullptr, -2));
    poor->pProperty.spaceAfter = 3;
    EXPECT_TRUE(QVDocxPageSection::BorrowParagraphArray0(columns, -2));
    EXPECT_NEAR(rich->pProperty.spaceAfter, 3.9f, 1e-4);
    EXPECT_NEAR(poor->pProperty.spaceAfter, 0.9f, 1e-4);
    columns->release();
    poorColumn->release();
    richColumn->release();
    poor->release();
    rich->release();
}

// ---------------------------------------------------------------------------------------------
// The page hands tables to its sections and builds every write list.

TEST(QVDocxPageObjects, TablesGoToTheSectionHoldingMostOfThem)
{
    // The sections meet at 300: 72 + 40 + 188 for the upper one, then 300 + 20 + 400 = 720 for the
    // lower. The table from 280 to 380 has 20 points in the first and 80 in the second; the one at
    // 740 lies below both and falls back to the first.
    QVDocxPage* page = newLetterPage(1, true, false);
    SectionSpec upper;
    upper.head = true;
    upper.footRoom = 188; // 72..300
    QVDocxPageSection* first = newSection(page, upper);
    SectionSpec lower;
    lower.columns = {{"c"}};
    lower.top = 300;
    lower.footRoom = 400; // 300..720
    lower.foot = true;
    QVDocxPageSection* second = newSection(page, lower);
    page->pageSectionArray->addObject(first);
    page->pageSectionArray->addObject(second);
    QVDocxTable* straddling = newTable(100, 280, 200, 100); // 80 of 100 points in the second
    QVDocxTable* outside = newTable(100, 740, 200, 20);     // in no section: the first
    QVDocxTable* inside = newTable(100, 150, 200, 20);
    page->allTableArray->addObject(straddling);
    page->allTableArray->addObject(outside);
    page->allTableArray->addObject(inside);
    // The tables were added to the page only. This call has to hand them out before it builds the
    // sections, since a section can place only the tables in its own array.
    page->createPageXMLObjects();
    EXPECT_EQ(first->tableArray->count(), 2);
    EXPECT_TRUE(first->tableArray->containsObject(outside, false));
    EXPECT_TRUE(first->tableArray->containsObject(inside, false));
    ASSERT_EQ(second->tableArray->count(), 1);
    EXPECT_EQ(second->tableArray->objectAtIndex(0), straddling);
    EXPECT_NE(first->writeObjectArray, nullptr);
    EXPECT_NE(second->writeObjectArray, nullptr);
    for (QVDocxTable* t : {straddling, outside, inside}) {
        t->release();
    }
    second->release();
    first->release();
    page->release();
}

// A section build sets the page's flag when it writes the new-page break. The page has to clear it
// at the start of each build, or the second round would give the first section B1c1 and the page
// would no longer start anew.
TEST(QVDocxPageObjects, EachBuildOfThePageStartsItOnANewPageOnce)
{
    QVDocxPage* page = newLetterPage(2, false, false);
    SectionSpec upper;
    upper.head = true;
    QVDocxPageSection* first = newSection(page, upper);
    SectionSpec lower;
    lower.columns = {{"c"}};
    lower.top = QVRectGetMaxY(first->sectionFrame);
    lower.foot = true;
    QVDocxPageSection* second = newSection(page, lower);
    page->pageSectionArray->addObject(first);
    page->pageSectionArray->addObject(second);
    for (int build = 0; build < 2; ++build) {
        page->createPageXMLObjects();
        // The first section takes the new-page break because it is built first. The second, at the
        // foot, closes with type 1 and continues on the same page.
        EXPECT_EQ(shapeOf(first->writeObjectArray), "< a b B0c1 >") << build;
        EXPECT_EQ(shapeOf(second->writeObjectArray), "< c B1c1 >") << build;
        EXPECT_TRUE(page->isNewPageBreakWritten);
    }
    second->release();
    first->release();
    page->release();
}

// A table ends a run of blank paragraphs in plain text like any object that is not one.
TEST(QVDocxPageSectionWriteList, PlainTextBlankRunEndsAtATable)
{
    // No page and no record are needed here: the write objects are added by hand, and the plain
    // text writer only walks through them.
    auto* section = new QVDocxPageSection();
    auto addBlank = [&]() {
        auto* blank = new QVDocxParagraph();
        blank->pProperty.lineSpacing = 12;
        section->addWriteObject(blank);
        blank->release();
    };
    addBlank();
    addBlank();
    QVDocxTable* table = newTable(0, 0, 10, 10);
    section->addWriteObject(table);
    table->release();
    addBlank();
    addBlank();
    addBlank();
    // Two blanks, a table and three blanks. If the table did not end the run, the writer would see
    // five blanks in a row. The string is the whole output, so the table adds no text of its own.
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { section->writeWithWriter_TXT(w, false); }),
              "\n\n\n\n");
    section->release();
}

// ---------------------------------------------------------------------------------------------
// A two-page document through the document writer, opened by real readers.

const char kSectionReader[] = R"(import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
print('paragraphs', ' '.join(p.text.strip() for p in d.paragraphs if p.text.strip()))
print('tables', len(d.tables))
for s in d.sections:
    cols = s._sectPr.find(qn('w:cols'))
    num = cols.get(qn('w:num')) if cols is not None else '1'
    print('section', int(s.start_type), num, s.page_width.pt, s.left_margin.pt)
)";

TEST(QVDocxPageSectionWriteList, TwoPageDocumentOpensWithItsSections)
{
    testsupport::TempFolder tmp("vc-docx-writelist");
    const std::string destination = tmp.file("two.docx");
    QVString* code = newString("docx");
    QVString* path = newString(destination);
    // The document is made for two pages, and both are written before the merge below.
    auto* document = new QVDocxDocument(code, path, 2);
    code->release();
    path->release();
    ASSERT_TRUE(document->writeDocumentBegin());

    // Page 1: one section with a table in its head room and one floating in its text.
    QVDocxPage* one = newLetterPage(1, true, false);
    // The text runs from 132 to 172 under 60 points of head room. One table fits into that room
    // with 2 points above and below; the other, 135 to 155, lies over the first line and must
    // float.
    SectionSpec only;
    only.columns = {{"one", "two"}};
    only.headRoom = 60;
    only.head = only.foot = true;
    QVDocxPageSection* section = newSection(one, only);
    one->pageSectionArray->addObject(section);
    // The page's array keeps the section alive, so the pointer can still be used for the check
    // after the build.
    section->release();
    QVDocxTable* inHead = newTable(100, 74, 200, 56);
    QVDocxTable* floating = newTable(100, 135, 200, 20);
    one->allTableArray->addObject(inHead);
    one->allTableArray->addObject(floating);
    inHead->release();
    floating->release();
    one->createPageXMLObjects();
    ASSERT_EQ(section->floatTableArray->count(), 1);

    // Page 2: single-column text, then two columns.
    QVDocxPage* two = newLetterPage(2, false, true);
    SectionSpec upper;
    upper.columns = {{"three"}};
    upper.head = true;
    QVDocxPageSection* first = newSection(two, upper);
    SectionSpec lower;
    lower.columns = {{"four"}, {"five"}};
    lower.top = QVRectGetMaxY(first->sectionFrame);
    lower.foot = true;
    QVDocxPageSection* second = newSection(two, lower);
    // Without this link the two-column block could not tell what stands above it. The upper
    // section heads a later page and already closes with its own break, so the block adds none.
    second->previousSection = first->retain();
    two->pageSectionArray->addObject(first);
    two->pageSectionArray->addObject(second);
    first->release();
    second->release();
    two->createPageXMLObjects();

    // The order of these calls is fixed: each page goes to its own temporary file, the files are
    // merged in page order, the end of the document is written, and only then is the package
    // zipped. Pages must have been built before, as the writer works from their write lists.
    document->writeDocumentPage2TempFile(one);
    document->writeDocumentPage2TempFile(two);
    document->mergeDocumentPageTempFileInOrderIfReady();
    document->writeDocumentEnd();
    ASSERT_TRUE(document->packetZipFileIfNeed(nullptr)) << document->endFailureMessage();
    // The document is deleted before the file is opened, so the readers see it as it is left on
    // disk, with nothing still held by the writer.
    delete document;
    two->release();
    one->release();

    const std::string body = zipPart(destination, "word/document.xml");
    ASSERT_TRUE(testsupport::writeFile(tmp.file("document.xml"), body));
    // Without a schema, xmllint checks only that the XML is well formed. What the sections mean is
    // left to the two readers below.
    const testsupport::RunResult lint =
        testsupport::runProgram({"xmllint", "--noout", tmp.file("document.xml")});
    EXPECT_EQ(lint.status, 0) << lint.err;
    // Needs the docx module in this interpreter. The script skips blank paragraphs and prints, for
    // each section, its start type, column count, page width and left margin.
    const testsupport::RunResult read =
        testsupport::runProgram({"/usr/bin/python3", "-c", kSectionReader, destination});
    ASSERT_EQ(read.status, 0) << read.err;
    // Page 1 ends continuous; page 2 starts on a new page; its columns follow continuously.
    EXPECT_EQ(read.out, "paragraphs one two three four five\n"
                        "tables 0\n"
                        "section 0 1 612.0 72.0\n"
                        "section 2 1 612.0 72.0\n"
                        "section 0 2 612.0 72.0\n");

    // Writer lays it out on two pages: the second page's break starts a new page, the others
    // continue.
    const testsupport::RunResult convert = testsupport::runProgram(
        {"soffice", "-env:UserInstallation=file://" + tmp.file("profile"), "--headless",
         "--convert-to", "pdf", "--outdir", tmp.path(), destination});
    // The converter names its output after the source file. If the conversion failed there is no
    // PDF, so pdfinfo fails too, and the message shows the errors of both programs.
    const testsupport::RunResult info = testsupport::runProgram({"pdfinfo", tmp.file("two.pdf")});
    ASSERT_EQ(info.status, 0) << convert.err << info.err;
    // The line breaks on both sides tie the match to the whole line, so a count that merely begins
    // with 2, such as 20, does not pass.
    EXPECT_NE(info.out.find("\nPages:           2\n"), std::string::npos) << info.out;
}

} // namespace
