// The writers of the model's text objects: text runs (character spacing from the room after
// them, recognised line breaks), tab runs, paragraphs and sections in plain text, the page's
// bookmark, and the queries the writers rely on.
#include <gtest/gtest.h>

#include <string>

#include "docx/analysis/runs/QVDocxRunTab.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using namespace docxtest;

namespace {

std::string runXml(QVDocxRunText* run)
{
    return xmlOf([&](QVXMLFileWriter* w) { run->writeWithXMLWriter(w); });
}

// The w:spacing element of a run's properties, or "" without one.
std::string spacingOf(const std::string& xml)
{
    const size_t start = xml.find("<w:spacing ");
    return start == std::string::npos ? "" : xml.substr(start, xml.find("/>", start) + 2 - start);
}

} // namespace

struct SpacingRunCase {
    const char* text;
    float outside;
    const char* spacing;
};

class QVDocxRunTextSpacing : public ::testing::TestWithParam<SpacingRunCase> { };

TEST_P(QVDocxRunTextSpacing, RoomAfterTheRunIsSpreadOverItsCharacters)
{
    const SpacingRunCase& c = GetParam();
    QVDocxRunText* run = newRun(c.text);
    run->outsideSpacing = c.outside;
    EXPECT_EQ(spacingOf(runXml(run)), c.spacing);
    run->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxRunTextSpacing,
                         ::testing::Values(SpacingRunCase{"abc", 3, "<w:spacing w:val=\"20\"/>"},
                                           SpacingRunCase{"a", 3, "<w:spacing w:val=\"59\"/>"},
                                           // Characters, not bytes: two letters of two bytes.
                                           SpacingRunCase{"\xC3\xA9\xC3\xA9", 2,
                                                          "<w:spacing w:val=\"20\"/>"}));

TEST(QVDocxRunText, RecognisedLinesBecomeRunsSeparatedByBreaks)
{
    QVDocxRunText* run = newRun("first\n\nsecond");
    run->isOCR = true;
    const std::string xml = runXml(run);
    const size_t first = xml.find("<w:t>first</w:t></w:r>");
    const size_t br = xml.find("<w:r><w:br/></w:r>");
    const size_t second = xml.find("<w:t>second</w:t></w:r>");
    ASSERT_NE(first, std::string::npos) << xml;
    ASSERT_NE(br, std::string::npos) << xml;
    ASSERT_NE(second, std::string::npos) << xml;
    EXPECT_LT(first, br);
    EXPECT_LT(br, second);
    // One break only: the empty middle line writes nothing.
    EXPECT_EQ(xml.find("<w:br/>", br + 18), std::string::npos) << xml;
    // A run that is not recognised text keeps its line break inside one text.
    run->isOCR = false;
    EXPECT_NE(runXml(run).find("<w:t>first\n\nsecond</w:t>"), std::string::npos);
    run->release();
}

TEST(QVDocxRunText, SetRunTextKeepsTheWhitespaceFlagsTrue)
{
    QVDocxRunText* run = newRun(" a ");
    EXPECT_TRUE(run->startsWithWhitespace);
    EXPECT_TRUE(run->endsWithWhitespace);
    run->setRunText(run->Text);
    EXPECT_TRUE(run->endsWithWhitespace);
    run->setRunText(nullptr);
    EXPECT_EQ(run->Text->byteLength(), 0);
    EXPECT_FALSE(run->startsWithWhitespace);
    EXPECT_FALSE(run->endsWithWhitespace);
    run->release();
}

TEST(QVDocxParagraph, IgnorableOnlyWithoutContentAndTightSpacing)
{
    auto* empty = new QVDocxParagraph();
    empty->pProperty.lineSpacing = 1.0f;
    EXPECT_TRUE(empty->isCanIgnore());
    empty->pProperty.lineSpacing = 1.5f;
    EXPECT_FALSE(empty->isCanIgnore());
    empty->pProperty.lineSpacing = 1.0f;
    empty->sectProperty.present = 1;
    EXPECT_FALSE(empty->isCanIgnore());
    empty->release();
    QVDocxParagraph* text = newTextParagraph("x");
    text->pProperty.lineSpacing = 1.0f;
    EXPECT_FALSE(text->isCanIgnore());
    text->release();
}

struct TextIndentCase {
    QVDocx_PPr_JC align;
    float firstLine, left;
    const char* text;
};

class QVDocxParagraphText : public ::testing::TestWithParam<TextIndentCase> { };

TEST_P(QVDocxParagraphText, IndentBecomesBlanks)
{
    const TextIndentCase& c = GetParam();
    QVDocxParagraph* paragraph = newTextParagraph("Hi");
    paragraph->pProperty.justification = c.align;
    paragraph->pProperty.firstLine = c.firstLine;
    paragraph->pProperty.leftIndent = c.left;
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { paragraph->writeWithWriter_TXT(w, false); }),
              c.text);
    paragraph->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxParagraphText,
                         ::testing::Values(
                             // Font size 12: more than 48 points indented gives four blanks.
                             TextIndentCase{QVDocx_PPr_JC_Left, 0, 49, "\n    Hi"},
                             TextIndentCase{QVDocx_PPr_JC_Left, 10, 20, "\n  Hi"},
                             TextIndentCase{QVDocx_PPr_JC_Left, 0, 24, "\nHi"},
                             TextIndentCase{QVDocx_PPr_JC_Center, 0, 25, "\n  Hi"},
                             TextIndentCase{QVDocx_PPr_JC_Right, 0, 200, "\nHi"}));

TEST(QVDocxPageSection, PlainTextWritesAtMostTwoBlankParagraphsInARow)
{
    auto* section = new QVDocxPageSection();
    auto addBlank = [&](float lineSpacing) {
        auto* blank = new QVDocxParagraph();
        blank->pProperty.lineSpacing = lineSpacing;
        section->addWriteObject(blank);
        blank->release();
    };
    QVDocxSeparator* begin = QVDocxSeparator::NewDocxSeparator(QVDocxSeparatorTypeSectionBegin);
    section->addWriteObject(begin);
    begin->release();
    QVDocxParagraph* text = newTextParagraph("A");
    section->addWriteObject(text);
    addBlank(12);
    addBlank(1); // ignorable: neither written nor counted
    addBlank(12);
    addBlank(12);
    section->addWriteObject(text);
    text->release();
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { section->writeWithWriter_TXT(w, false); }),
              "\nA\n\n\nA");
    section->release();
}

TEST(QVDocxPageSection, WritersHandEveryObjectTheSectionRecord)
{
    QVDocxPage* page = newPage(1, {"x"});
    auto* section = dynamic_cast<QVDocxPageSection*>(page->pageSectionArray->objectAtIndex(0));
    auto* paragraph = dynamic_cast<QVDocxParagraph*>(section->writeObjectArray->objectAtIndex(0));
    xmlOf([&](QVXMLFileWriter* w) { section->writeWithXMLWriter(w, false); });
    EXPECT_EQ(paragraph->sectionProperty, &section->sectProperty);
    EXPECT_EQ(QVDocxPageSection::LastParagraph(section->writeObjectArray, false), paragraph);
    paragraph->sectProperty.present = 1;
    EXPECT_EQ(QVDocxPageSection::LastParagraph(section->writeObjectArray, false), nullptr);
    EXPECT_EQ(QVDocxPageSection::LastParagraph(section->writeObjectArray, true), paragraph);
    QVArray* runs = section->collectAllRunTextArray();
    EXPECT_EQ(runs->count(), 1);
    runs->release();
    page->release();
}

TEST(QVDocxPage, PartBeginsWithTheOrdinalBookmarkWhateverThePdfPage)
{
    QVDocxPage* page = newPage(3, {"x"});
    page->pdfPageNumber = 17;
    const std::string xml =
        xmlOf([&](QVXMLFileWriter* w) { page->writePageWithXMLWriter(w, false); });
    EXPECT_EQ(
        xml.rfind("<w:bookmarkStart w:id=\"3\" w:name=\"3\"/><w:bookmarkEnd w:id=\"3\"/><w:p>", 0),
        0u)
        << xml;
    page->release();
}

TEST(QVDocxRunTab, StopRunAndText)
{
    QVDocxRunTab* tab = QVDocxRunTab::RunTapWithTabPostion(36, 12);
    EXPECT_EQ(xmlOf([&](QVXMLFileWriter* w) { tab->writeTabPropertyWithXMLWriter(w); }),
              "<w:tab w:val=\"left\" w:pos=\"720\"/>");
    const std::string run = xmlOf([&](QVXMLFileWriter* w) { tab->writeWithXMLWriter(w); });
    EXPECT_EQ(run.rfind("<w:r><w:rPr>", 0), 0u);
    EXPECT_EQ(run.substr(run.size() - 22), "</w:rPr><w:tab/></w:r>") << run;
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { tab->writeWithWriter_TXT(w, false); }), "  ");
    tab->release();
}
