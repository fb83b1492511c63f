// The tool's page and page section: columns, frames, the write list, the page fragment, margin
// steps, moving paragraphs up and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "docx/writers/text2docx/QVText2DocxPage.h"
#include "docx/writers/text2docx/QVText2DocxPageSection.h"
#include "docx/writers/text2docx/QVText2DocxParagraph.h"
#include "docx/writers/text2docx/QVText2DocxProperty.h"
#include "docx/writers/text2docx/QVText2DocxTextFlow.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using docxtest::captureXml;

QVDocx_PgMar margins(float all)
{
    QVDocx_PgMar m = QVText2DocxUtilities::defaultPageMarginProperty();
    m.top = m.right = m.bottom = m.left = m.header = m.footer = all;
    return m;
}

QVText2DocxPage* newPage(int ordinal = 1, float margin = 72)
{
    return new QVText2DocxPage(QVSize{595, 842}, margins(margin), QVTransformIdentity, 1, ordinal,
                               true, true);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

QVText2DocxPageSection* onlySection(QVText2DocxPage* page)
{
    return page->pageSections()->objectAtIndexAs<QVText2DocxPageSection>(0);
}

} // namespace

TEST(QVText2DocxSectionTest, ColumnCountsAreHeldToOneToTen)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        int requested;
        int64_t groups;
    } cases[] = {{0, 1}, {1, 1}, {-3, 1}, {2, 2}, {10, 10}, {11, 10}};
    for (const Case& c : cases) {
        auto* section =
            new QVText2DocxPageSection(QVText2DocxUtilities::defaultSectPropertyHidden());
        section->setupPageWithColumNumber(c.requested);
        EXPECT_EQ(section->paragraphGroups()->count(), c.groups) << c.requested;
        EXPECT_EQ(section->sectProperty.columns.count, c.groups) << c.requested;
        EXPECT_EQ(section->sectProperty.columns.listedCount == 0, c.groups == 1) << c.requested;
        // Only further columns start with a blank paragraph.
        EXPECT_EQ(section->paragraphGroups()->objectAtIndexAs<QVArray>(0)->count(), 0);
        section->release();
    }
}

TEST(QVText2DocxSectionTest, ThreeColumnsOnA4WithInchMargins)
{
    QVAutoReleasePoolScope pool;
    QVText2DocxPage* page = newPage();
    page->processTextFile("/nonexistent/for/sure.txt", QVText2DocxUtilities::defaultRProperty(),
                          QVText2DocxUtilities::defaultPProperty(), 3);
    QVText2DocxPageSection* section = onlySection(page);
    EXPECT_FLOAT_EQ(section->sectionFrame.origin.x, 72);
    EXPECT_FLOAT_EQ(section->sectionFrame.origin.y, 72);
    EXPECT_FLOAT_EQ(section->sectionFrame.size.width, 451);
    EXPECT_FLOAT_EQ(section->sectionFrame.size.height, 698);
    const QVDocx_Cols& cols = section->sectProperty.columns;
    ASSERT_EQ(cols.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(cols.columns[i].width, 137);
        EXPECT_FLOAT_EQ(cols.columns[i].spacing, 20);
    }
    // The text flow (the file is read only when the page is written), the two blank
    // paragraphs and the section properties.
    QVArray* list = section->writeObjects();
    ASSERT_EQ(list->count(), 4);
    ASSERT_NE(list->objectAtIndexAs<QVText2DocxTextFlow>(0), nullptr);
    EXPECT_EQ(list->objectAtIndex(0), page->textFlow());
    const float xs[] = {222.33f, 372.67f};
    for (int i = 0; i < 2; ++i) {
        auto* blank = list->objectAtIndexAs<QVText2DocxParagraph>(i + 1);
        ASSERT_NE(blank, nullptr);
        EXPECT_NEAR(blank->columnFrame.origin.x, xs[i], 0.005);
        EXPECT_FLOAT_EQ(blank->columnFrame.origin.y, 72);
        EXPECT_NEAR(blank->columnFrame.size.width, 150.33, 0.005);
        EXPECT_FLOAT_EQ(blank->columnFrame.size.height, 698);
    }
    auto* last = list->objectAtIndexAs<QVText2DocxProperty>(3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, 1);
    EXPECT_EQ(last->sectProperty.type, QVDocx_PPr_SectType_Continuous);
    // Unreadable file: no text paragraph is written.
    const std::string xml =
        captureXml([&](QVXMLFileWriter* w) { page->writePageWithXMLWriter(w); });
    EXPECT_FALSE(page->textFlow()->opened());
    EXPECT_EQ(page->textFlow()->paragraphCount(), 0);
    size_t runs = 0;
    for (size_t at = xml.find("<w:t>"); at != std::string::npos; at = xml.find("<w:t>", at + 1)) {
        ++runs;
    }
    EXPECT_EQ(runs, 2u) << xml; // the blanks of columns 2 and 3
    page->release();
}

TEST(QVText2DocxSectionTest, FiveLinesInTwoColumnsAndTheBookmark)
{
    testsupport::TempFolder folder("text2docx-section");
    QVAutoReleasePoolScope pool;
    const std::string path = folder.file("five.txt");
    writeFile(path, "1\n2\n3\n4\n5\n");
    struct Case {
        int ordinal;
        const char* bookmark;
    } cases[] = {{1, "<w:bookmarkStart w:id=\"1\" w:name=\"1\"/><w:bookmarkEnd w:id=\"1\"/>"},
                 {7, "<w:bookmarkStart w:id=\"7\" w:name=\"7\"/><w:bookmarkEnd w:id=\"7\"/>"}};
    for (const Case& c : cases) {
        QVText2DocxPage* page = newPage(c.ordinal, 0);
        page->processTextFile(path.c_str(), QVText2DocxUtilities::defaultRProperty(),
                              QVText2DocxUtilities::defaultPProperty(), 2);
        QVArray* list = onlySection(page)->writeObjects();
        ASSERT_EQ(list->count(), 3);
        EXPECT_NE(list->objectAtIndexAs<QVText2DocxTextFlow>(0), nullptr);
        EXPECT_NE(list->objectAtIndexAs<QVText2DocxParagraph>(1), nullptr);
        EXPECT_NE(list->objectAtIndexAs<QVText2DocxProperty>(2), nullptr);
        // All margins 0: the section is the whole page.
        EXPECT_FLOAT_EQ(onlySection(page)->sectionFrame.size.width, 595);
        const std::string xml =
            captureXml([&](QVXMLFileWriter* w) { page->writePageWithXMLWriter(w); });
        EXPECT_EQ(xml.rfind(c.bookmark, 0), 0u) << xml.substr(0, 120);
        // The five lines in file order, then the blank of the second column.
        std::string texts;
        for (size_t at = xml.find("<w:t>"); at != std::string::npos;
             at = xml.find("<w:t>", at + 1)) {
            texts += xml.substr(at + 5, xml.find("</w:t>", at) - at - 5) + "|";
        }
        EXPECT_EQ(texts, "1|2|3|4|5| |");
        EXPECT_EQ(page->textFlow()->paragraphCount(), 5);
        EXPECT_NE(xml.find("<w:cols w:sep=\"0\" w:num=\"2\""), std::string::npos);
        EXPECT_EQ(xml.substr(xml.size() - 11), "</w:sectPr>");
        page->release();
    }
}

TEST(QVText2DocxSectionTest, MarginSteps)
{
    struct Case {
        float value, step;
    } cases[] = {{10.2f, 11}, {35.75f, 36}, {71.75f, 72}, {143.75f, 144}, {500, 144}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(QVText2DocxPage::PageMarginStepValue(c.value), c.step) << c.value;
    }
    QVDocx_PgMar maximum = QVText2DocxUtilities::defaultPageMarginProperty();
    maximum.top = 90;
    maximum.right = 60;
    maximum.bottom = 90;
    maximum.left = 50;
    const QVDocx_PgMar best = QVText2DocxPage::bestPgMarWithMaxPGMar(maximum);
    EXPECT_FLOAT_EQ(best.top, 72);
    EXPECT_FLOAT_EQ(best.right, 36);
    EXPECT_FLOAT_EQ(best.bottom, 72);
    EXPECT_FLOAT_EQ(best.left, 36);
    EXPECT_FLOAT_EQ(best.header, 35.4f);
    EXPECT_FLOAT_EQ(best.footer, 35.4f);
    EXPECT_FLOAT_EQ(best.gutter, 0);
}

TEST(QVText2DocxSectionTest, MoveUpTakesSpaceBeforeThenAfter)
{
    QVAutoReleasePoolScope pool;
    auto* section = new QVText2DocxPageSection(QVText2DocxUtilities::defaultSectPropertyHidden());
    EXPECT_FLOAT_EQ(section->moveUpParagraphIfNeed(10), 10); // no groups
    section->setupPageWithColumNumber(1);
    QVString one(-1, "one"), two(-1, "two");
    QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
    pPr.spaceBefore = 4;
    pPr.spaceAfter = 12;
    section->addParagraphToColumWithText(&one, QVText2DocxUtilities::defaultRProperty(), pPr,
                                         QVRectZero, 0);
    section->addParagraphToColumWithText(&two, QVText2DocxUtilities::defaultRProperty(), pPr,
                                         QVRectZero, 5);
    EXPECT_FLOAT_EQ(section->moveUpParagraphIfNeed(-1), 0);
    EXPECT_FLOAT_EQ(section->moveUpParagraphIfNeed(10), 0);
    QVArray* group = section->paragraphGroups()->objectAtIndexAs<QVArray>(0);
    EXPECT_FLOAT_EQ(group->objectAtIndexAs<QVText2DocxParagraph>(0)->pProperty.spaceBefore, 0);
    EXPECT_FLOAT_EQ(group->objectAtIndexAs<QVText2DocxParagraph>(1)->pProperty.spaceAfter, 6);
    EXPECT_EQ(section->lastParagraph(false), group->objectAtIndex(1));
    EXPECT_EQ(section->firstTextParagraph(false), group->objectAtIndex(0));
    section->release();
}

TEST(QVText2DocxSectionTest, CopyOwnsItsColumns)
{
    QVAutoReleasePoolScope pool;
    auto* section = new QVText2DocxPageSection(QVText2DocxUtilities::defaultSectPropertyHidden());
    section->sectProperty.pageWidth = 600;
    section->setupPageWithColumNumber(3);
    auto* copy = section->copy();
    ASSERT_EQ(copy->sectProperty.columns.listedCount, 3);
    const float width = section->sectProperty.columns.columns[2].width;
    // The copy's list outlives the source and does not follow its later changes.
    section->sectProperty.columns.columns[2].width = 1.0f;
    section->release();
    EXPECT_FLOAT_EQ(copy->sectProperty.columns.columns[2].width, width);
    copy->release();
}
