// The paragraph's WordprocessingML writer: the properties it derives from the computed ones
// (alignment, indents, spacing, tab stops, the mark's size) and what it writes, as the exact
// elements a reader sees.
#include <gtest/gtest.h>

#include <string>

#include "docx/analysis/runs/QVDocxRunTab.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using namespace docxtest;

namespace {

const QVRect kColumn = {{72, 72}, {468, 600}};

// A paragraph of one line holding one text run from x to right (height 12).
QVDocxParagraph* oneLine(float x, float right, QVDocx_PPr_JC align, float fontSize = 12)
{
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* run = newRun("Text", x, 100, right - x, 12);
    addLine(paragraph, {run});
    paragraph->columnFrameA = kColumn;
    paragraph->contentFrame = run->ctmInfo.frame;
    paragraph->pProperty.justification = align;
    paragraph->pProperty.lineSpacing = 14;
    paragraph->rProperty.fontSize = fontSize;
    run->release();
    return paragraph;
}

std::string write(QVDocxParagraph* paragraph)
{
    return xmlOf([&](QVXMLFileWriter* w) { paragraph->writeWithXMLWriter(w); });
}

// The w:ind element the paragraph is written with.
std::string indentOf(const std::string& xml)
{
    const size_t start = xml.find("<w:ind ");
    return start == std::string::npos ? "" : xml.substr(start, xml.find("/>", start) + 2 - start);
}

} // namespace

TEST(QVDocxParagraphWriter, WithoutLinesOnlyPropertiesAndTheMarkFitsTheLine)
{
    auto* paragraph = new QVDocxParagraph();
    paragraph->rProperty.fontSize = 14;
    paragraph->pProperty.lineSpacing = 12.6f;
    const std::string xml = write(paragraph);
    EXPECT_EQ(xml.rfind("<w:p><w:pPr>", 0), 0u) << xml;
    EXPECT_NE(xml.find("<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:r>"), std::string::npos) << xml;
    EXPECT_EQ(xml.substr(xml.size() - 14), "</w:pPr></w:p>") << xml;
    paragraph->release();
}

TEST(QVDocxParagraphWriter, SingleLineWithTabIsLeftAlignedWithOneLeftStop)
{
    QVDocxParagraph* paragraph = oneLine(72, 100, QVDocx_PPr_JC_Center);
    QVDocxRunTab* tab = QVDocxRunTab::RunTapWithTabPostion(108, 30);
    dynamic_cast<QVArray*>(paragraph->writeRunGroupArray->objectAtIndex(0))->addObject(tab);
    const std::string xml = write(paragraph);
    EXPECT_NE(xml.find("<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:jc w:val=\"left\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:tab/></w:r></w:p>"), std::string::npos) << xml;
    // The paragraph itself keeps the change (the tab stops read it).
    EXPECT_EQ(paragraph->pProperty.justification, QVDocx_PPr_JC_Left);
    tab->release();
    paragraph->release();
}

TEST(QVDocxParagraphWriter, RightAlignedStopsForRightAlignedParagraphs)
{
    // The stops follow the paragraph's own alignment; writing a single line with a tab first
    // sets it left, so the written stop is a left one.
    QVDocxParagraph* paragraph = oneLine(72, 100, QVDocx_PPr_JC_Right);
    QVDocxRunTab* tab = QVDocxRunTab::RunTapWithTabPostion(300, 30);
    dynamic_cast<QVArray*>(paragraph->writeRunGroupArray->objectAtIndex(0))->addObject(tab);
    const QVDocx_Tabs tabs = paragraph->createTabsPropertyInParagraph();
    ASSERT_EQ(tabs.count, 1);
    EXPECT_STREQ(tabs.tabs[0].kind, "right");
    EXPECT_FLOAT_EQ(tabs.tabs[0].position, 228);
    std::free(tabs.tabs);
    EXPECT_NE(write(paragraph).find("<w:tab w:val=\"left\" w:pos=\"4560\"/>"), std::string::npos);
    tab->release();
    paragraph->release();
}

TEST(QVDocxParagraphWriter, MultiLineParagraphDropsTabsAndStops)
{
    QVDocxParagraph* paragraph = oneLine(72, 100, QVDocx_PPr_JC_Left);
    QVDocxRunTab* tab = QVDocxRunTab::RunTapWithTabPostion(108, 30);
    dynamic_cast<QVArray*>(paragraph->writeRunGroupArray->objectAtIndex(0))->addObject(tab);
    QVDocxRunText* second = newRun("More", 72, 114, 28, 12);
    addLine(paragraph, {second});
    const std::string xml = write(paragraph);
    EXPECT_EQ(xml.find("<w:tab/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:tabs>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:t>More</w:t>"), std::string::npos) << xml;
    second->release();
    tab->release();
    paragraph->release();
}

struct IndentCase {
    const char* name;
    QVDocx_PPr_JC align;
    float right;    // the run's right edge (column right edge 540)
    float fontSize; // sets the narrowing budget
    float left, rightIndent;
    const char* indent; // the w:ind written
};

class QVDocxParagraphIndents : public ::testing::TestWithParam<IndentCase> { };

TEST_P(QVDocxParagraphIndents, DerivedAndNarrowed)
{
    const IndentCase& c = GetParam();
    QVDocxParagraph* paragraph = oneLine(100, c.right, c.align, c.fontSize);
    paragraph->pProperty.leftIndent = c.left;
    paragraph->pProperty.rightIndent = c.rightIndent;
    EXPECT_EQ(indentOf(write(paragraph)), c.indent);
    paragraph->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxParagraphIndents,
    ::testing::Values(
        // 30.4 points short of the column's right edge: right indent 29, then one point of
        // narrowing (size 5 gives a budget of 1).
        IndentCase{"right_29", QVDocx_PPr_JC_Right, 509.6f, 5, 40, 0,
                   "<w:ind w:firstLine=\"1\" w:left=\"0\" w:right=\"560\"/>"},
        // Size 12: budget 2, indents 10 and 10 give 9 and 9.
        IndentCase{"narrow_12", QVDocx_PPr_JC_Left, 200, 12, 10, 10,
                   "<w:ind w:firstLine=\"1\" w:left=\"180\" w:right=\"180\"/>"},
        // Size 40: budget 8 held to 6; indents 2 and 10 give 1 and 5.
        IndentCase{"narrow_40", QVDocx_PPr_JC_Left, 200, 40, 2, 10,
                   "<w:ind w:firstLine=\"1\" w:left=\"20\" w:right=\"100\"/>"},
        // Justified on one line is written left-aligned, indents untouched but narrowed.
        IndentCase{"both_single", QVDocx_PPr_JC_Both, 200, 12, 0, 0,
                   "<w:ind w:firstLine=\"1\" w:left=\"0\"/>"}),
    [](const ::testing::TestParamInfo<IndentCase>& info) { return info.param.name; });

TEST(QVDocxParagraphWriter, SingleLineJustifiedIsWrittenLeft)
{
    QVDocxParagraph* paragraph = oneLine(100, 200, QVDocx_PPr_JC_Both);
    EXPECT_NE(write(paragraph).find("<w:jc w:val=\"left\"/>"), std::string::npos);
    paragraph->release();
}

struct SpacingCase {
    float before, line;
    const char* spacing;
};

class QVDocxParagraphSpacing : public ::testing::TestWithParam<SpacingCase> { };

TEST_P(QVDocxParagraphSpacing, FloorsApply)
{
    const SpacingCase& c = GetParam();
    QVDocxParagraph* paragraph = oneLine(100, 200, QVDocx_PPr_JC_Left);
    paragraph->pProperty.spaceBefore = c.before;
    paragraph->pProperty.lineSpacing = c.line;
    EXPECT_NE(write(paragraph).find(c.spacing), std::string::npos) << c.spacing;
    paragraph->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxParagraphSpacing,
    ::testing::Values(
        SpacingCase{0.3f, 14, "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"280\""},
        SpacingCase{0.5f, 14, "<w:spacing w:before=\"10\" w:after=\"0\" w:line=\"280\""},
        // A paragraph with text is never set tighter than 5 points.
        SpacingCase{0, 3, "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"100\""}));

TEST(QVDocxParagraphWriter, ShortLineOfAMultiLineParagraphSharesItsRoom)
{
    // Left-aligned, the first line 20 points short with runs 12 high: r = min(0.25 x 12, 4) = 3,
    // spread over at least five runs: 0.6 per text run of the line.
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* a = newRun("a", 72, 100, 100, 12);
    QVDocxRunText* b = newRun("b", 172, 100, 100, 12);
    QVDocxRunText* c = newRun("c", 272, 100, 100, 12);
    QVDocxRunText* d = newRun("long", 72, 114, 320, 12);
    addLine(paragraph, {a, b, c});
    addLine(paragraph, {d});
    paragraph->columnFrameA = kColumn;
    paragraph->contentFrame = {{72, 100}, {320, 26}};
    paragraph->pProperty.lineSpacing = 14;
    write(paragraph);
    for (QVDocxRunText* run : {a, b, c}) {
        EXPECT_FLOAT_EQ(run->outsideSpacing, 0.6f);
    }
    // The full line is neither short nor long: nothing changes.
    EXPECT_FLOAT_EQ(d->outsideSpacing, 0.0f);
    for (QVDocxRunText* run : {a, b, c, d}) {
        run->release();
    }
    paragraph->release();
}

TEST(QVDocxParagraphWriter, ColumnBreakComesFirst)
{
    QVDocxParagraph* paragraph = oneLine(100, 200, QVDocx_PPr_JC_Left);
    paragraph->isColumnBreak = true;
    const std::string xml = write(paragraph);
    EXPECT_NE(xml.find("</w:pPr><w:r><w:rPr/><w:br w:type=\"column\"/></w:r><w:r>"),
              std::string::npos)
        << xml;
    paragraph->release();
}

namespace {

// A flush-right line as a page draws Hebrew around a Latin word: left to right, in two fonts.
QVDocxParagraph* rightToLeftLine()
{
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* left = newRun("םלוע ", 400, 100, 40, 12);
    QVDocxRunText* word = newRun("world", 440, 100, 40, 12);
    QVDocxRunText* right = newRun(" םולש", 480, 100, 60, 12);
    addLine(paragraph, {left, word, right});
    paragraph->columnFrameA = kColumn;
    paragraph->contentFrame = {{400, 100}, {140, 12}};
    paragraph->pProperty.justification = QVDocx_PPr_JC_Right;
    paragraph->pProperty.lineSpacing = 14;
    left->release();
    word->release();
    right->release();
    return paragraph;
}

} // namespace

TEST(QVDocxParagraphWriter, RightToLeftLineIsWrittenInReadingOrderWithItsDirection)
{
    QVDocxParagraph* paragraph = rightToLeftLine();
    const std::string xml = write(paragraph);
    // The paragraph reads right to left; its end (left) indent is the one written as right.
    EXPECT_NE(xml.find("<w:autoSpaceDN w:val=\"0\"/><w:bidi/><w:spacing"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:jc w:val=\"left\"/>"), std::string::npos) << xml;
    const size_t first = xml.find("<w:rtl/></w:rPr><w:t>שלום </w:t>");
    const size_t middle = xml.find("<w:t>world</w:t>");
    const size_t last = xml.find("<w:rtl/></w:rPr><w:t> עולם</w:t>");
    ASSERT_NE(first, std::string::npos) << xml;
    ASSERT_NE(middle, std::string::npos) << xml;
    ASSERT_NE(last, std::string::npos) << xml;
    EXPECT_LT(first, middle);
    EXPECT_LT(middle, last);
    // The Latin word is no right-to-left run.
    const size_t wordRun = xml.rfind("<w:r>", middle);
    EXPECT_EQ(xml.substr(wordRun, middle - wordRun).find("<w:rtl/>"), std::string::npos) << xml;
    paragraph->release();
}

TEST(QVDocxParagraphWriter, RightToLeftLineReadsInOrderAsPlainText)
{
    QVDocxParagraph* paragraph = rightToLeftLine();
    const std::string text =
        textOf([&](QVTextFileWriter* w) { paragraph->writeWithWriter_TXT(w, false); });
    EXPECT_NE(text.find("שלום world עולם"), std::string::npos) << text;
    paragraph->release();
}

TEST(QVDocxParagraphWriter, LeftToRightParagraphCarriesNoDirection)
{
    QVDocxParagraph* paragraph = oneLine(72, 100, QVDocx_PPr_JC_Left);
    const std::string xml = write(paragraph);
    EXPECT_EQ(xml.find("<w:bidi/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:rtl/>"), std::string::npos) << xml;
    paragraph->release();
}
