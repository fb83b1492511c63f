// The tool's paragraphs, runs and property objects: the exact XML and text they write, the
// blank paragraphs of a gap, and the run operations on reading positions and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docx/writers/text2docx/QVText2DocxParagraph.h"
#include "docx/writers/text2docx/QVText2DocxProperty.h"
#include "docx/writers/text2docx/QVText2DocxRunText.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using docxtest::captureXml;

const std::string kRPr = "<w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New "
                         "Roman\" w:cs=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/>"
                         "<w:noProof/><w:color w:val=\"000000\"/>";
const std::string kSize = "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>";

std::string textParagraph(const std::string& text, const std::string& spacing = "")
{
    return "<w:p><w:r>" + kRPr + spacing + kSize + "<w:t>" + text + "</w:t></w:r></w:p>";
}

std::string paragraphXml(QVText2DocxParagraph* paragraph)
{
    return captureXml([&](QVXMLFileWriter* w) { paragraph->writeWithXMLWriter(w); });
}

} // namespace

TEST(QVText2DocxModelTest, ParagraphsWriteTheirLineExactly)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        const char* name;
        const char* text;
        std::string expected;
    } cases[] = {
        {"empty line is an empty paragraph as high as a line", "",
         "<w:p><w:pPr>" + kRPr + kSize + "</w:pPr></w:p>"},
        {"escaping", "a<b & c", textParagraph("a&lt;b &amp; c")},
        {"tab and carriage return kept", "\tx\r", textParagraph("\tx\r")},
        {"percent sign is text", "50% done", textParagraph("50% done")},
    };
    for (const Case& c : cases) {
        QVString text(-1, c.text);
        auto* paragraph = new QVText2DocxParagraph(&text);
        // Alignment and indents serve the layout only: a text paragraph never writes w:pPr.
        paragraph->setTextAlign(QVDocx_PPr_JC_Center);
        paragraph->pProperty.leftIndent = 20.0f;
        EXPECT_EQ(paragraphXml(paragraph), c.expected) << c.name;
        paragraph->release();
    }

    QVString four(-1, "abcd");
    auto* spaced = new QVText2DocxParagraph(&four);
    spaced->lastRunText()->outsideSpacing = 2.0f;
    spaced->lastRunText()->rProperty.characterSpacing = 7.0f; // never used by the writer
    EXPECT_EQ(paragraphXml(spaced), textParagraph("abcd", "<w:spacing w:val=\"10\"/>"));
    spaced->columnBreak = true;
    spaced->lastRunText()->outsideSpacing = 0.0f;
    EXPECT_EQ(paragraphXml(spaced), "<w:p><w:r><w:rPr/><w:br w:type=\"column\"/></w:r><w:r>" +
                                        kRPr + kSize + "<w:t>abcd</w:t></w:r></w:p>");
    spaced->release();

    // Built from no text: the blank that holds a column's place keeps its one space.
    auto* blank = new QVText2DocxParagraph(nullptr);
    EXPECT_EQ(paragraphXml(blank), textParagraph(" "));
    blank->release();
}

TEST(QVText2DocxModelTest, OneParagraphWritesLineAfterLine)
{
    QVAutoReleasePoolScope pool;
    QVString first(-1, "first");
    auto* paragraph = new QVText2DocxParagraph(&first);
    const std::string pageBreak = "<w:r><w:rPr/><w:br w:type=\"page\"/></w:r>";
    struct Case {
        const char* text;
        bool pageBreak;
        std::string expected;
    } cases[] = {
        {"first", false, textParagraph("first")},
        {"after a form feed", true,
         "<w:p>" + pageBreak + "<w:r>" + kRPr + kSize + "<w:t>after a form feed</w:t></w:r></w:p>"},
        {"", true, "<w:p><w:pPr>" + kRPr + kSize + "</w:pPr>" + pageBreak + "</w:p>"},
        {"", false, "<w:p><w:pPr>" + kRPr + kSize + "</w:pPr></w:p>"},
        {"last", false, textParagraph("last")},
    };
    QVText2DocxRunText* run = paragraph->lastRunText();
    for (const Case& c : cases) {
        auto* text = new QVString(-1, c.text);
        paragraph->setLineText(text, c.pageBreak);
        text->release();
        EXPECT_EQ(paragraphXml(paragraph), c.expected) << c.text;
        const char* held = QVString::CharsOf(paragraph->paragraphText());
        EXPECT_STREQ(held != nullptr ? held : "", c.text);
        // The same run, with the same records, for every line.
        EXPECT_EQ(paragraph->lastRunText(), run);
    }
    paragraph->release();
}

TEST(QVText2DocxModelTest, PropertyObjectsByKind)
{
    testsupport::TempFolder folder("text2docx-model");
    QVAutoReleasePoolScope pool;
    struct Case {
        int kind;
        std::string xmlStart;
        std::string text;
    } cases[] = {
        {0, "", ""},
        {1, "<w:sectPr>", "\n"},
        {2, "<w:p><w:pPr><w:wordWrap w:val=\"0\"/>", "\n\n"},
    };
    for (const Case& c : cases) {
        auto* property = new QVText2DocxProperty();
        property->kind = c.kind;
        property->sectProperty.present = 1;
        const std::string xml =
            captureXml([&](QVXMLFileWriter* w) { property->writeWithXMLWriter(w); });
        EXPECT_EQ(xml.substr(0, c.xmlStart.size()), c.xmlStart) << c.kind;
        EXPECT_EQ(xml.empty(), c.kind == 0) << c.kind;
        if (c.kind == 1) {
            EXPECT_EQ(xml.find("<w:p>"), std::string::npos);
        }
        const std::string path = folder.file("kind" + std::to_string(c.kind) + ".txt");
        QVString pathText(-1, path.c_str());
        auto* writer = new QVTextFileWriter(&pathText, false);
        property->writeWithWriter_TXT(writer, true);
        writer->closeFile();
        writer->release();
        EXPECT_EQ(testsupport::readFile(path), c.text) << c.kind;
        property->release();
    }
}

TEST(QVText2DocxModelTest, BlankParagraphsFillAGap)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        const char* name;
        float gap, line, size;
        std::vector<float> heights;
    } cases[] = {
        {"gap 40, line 12: three, the last taking the remainder", 40, 12, 12, {12, 12, 16}},
        {"gap 15 is one paragraph of the whole gap", 15, 12, 12, {15}},
        {"line and size 0 use a step of 12", 40, 0, 0, {12, 12, 16}},
        {"line 0.5 and size 0.3 use a step of 1", 3.5f, 0.5f, 0.3f, {3.5f}},
        {"step 1 over a wide gap", 20, 0.5f, 0.3f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        QVDocx_RPr rPr = QVText2DocxUtilities::defaultRProperty();
        rPr.fontSize = c.size;
        const QVRect frame{{10, 0}, {100, 500}};
        QVArray* blanks = QVText2DocxParagraph::BlankParagraphs(
            c.gap, c.line, 3, 0, QVDocx_PPr_JC_Left, rPr,
            QVText2DocxUtilities::defaultSectPropertyHidden(), 50, frame);
        ASSERT_EQ(blanks->count(), static_cast<int64_t>(c.heights.size())) << c.name;
        float top = 50;
        for (int64_t i = 0; i < blanks->count(); ++i) {
            auto* p = blanks->objectAtIndexAs<QVText2DocxParagraph>(i);
            EXPECT_FLOAT_EQ(p->contentFrame.size.height, c.heights[i]) << c.name << " " << i;
            EXPECT_FLOAT_EQ(p->pProperty.lineSpacing, c.heights[i]) << c.name << " " << i;
            EXPECT_FLOAT_EQ(p->contentFrame.origin.y, top) << c.name << " " << i;
            EXPECT_FLOAT_EQ(p->contentFrame.origin.x, 13) << c.name;
            top += c.heights[0];
        }
        blanks->release();
    }
}

TEST(QVText2DocxModelTest, RunTextFlagsAndCopies)
{
    QVAutoReleasePoolScope pool;
    auto* run = new QVText2DocxRunText();
    QVString spaced(-1, " ab ");
    run->setRunText(&spaced);
    EXPECT_TRUE(run->hasLeadingSpace && run->hasTrailingSpace);
    QVString empty(-1, "");
    run->setRunText(&empty);
    EXPECT_FALSE(run->hasLeadingSpace || run->hasTrailingSpace);
    run->setRunText(nullptr);
    EXPECT_EQ(run->text()->byteLength(), 0);

    QVString line(-1, "line");
    auto* paragraph = new QVText2DocxParagraph(&line);
    ASSERT_NE(paragraph->lastRunText(), nullptr);
    EXPECT_STREQ(QVString::CharsOf(paragraph->lastRunText()->text()), "line");
    auto* copy = paragraph->copy();
    EXPECT_EQ(copy->lines(), paragraph->lines());
    copy->release();
    paragraph->release();
    run->release();
}

TEST(QVText2DocxModelTest, ScanIndexOperations)
{
    QVAutoReleasePoolScope pool;
    auto makeRuns = [](std::vector<int> indices) {
        auto* runs = new QVArray();
        for (int index : indices) {
            auto* run = new QVText2DocxRun();
            run->pdfScanIndex = index;
            run->pdfScanLength = 4;
            runs->addObject(run);
            run->release();
        }
        return runs;
    };
    QVArray* runs = makeRuns({7, 3, 5});
    auto* seven = runs->objectAtIndexAs<QVText2DocxRun>(0);
    EXPECT_FALSE(QVText2DocxRun::IsPDFScanIndexContinue(runs));
    QVText2DocxRun::UpdateRunArrayPDFScanIndex(runs);
    EXPECT_EQ(seven->pdfScanIndex, 2);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs->objectAtIndexAs<QVText2DocxRun>(i)->pdfScanIndex, i);
        EXPECT_EQ(runs->objectAtIndexAs<QVText2DocxRun>(i)->pdfScanLength, 1);
    }
    EXPECT_TRUE(QVText2DocxRun::IsPDFScanIndexContinue(runs));
    runs->release();

    struct MaxCase {
        std::vector<int> indices;
        int64_t expected;
    } maxCases[] = {{{5, 9, 7}, 1}, {{5, 3}, 0}, {{4, 4}, 0}};
    for (const MaxCase& c : maxCases) {
        QVArray* list = makeRuns(c.indices);
        EXPECT_EQ(QVText2DocxRun::FindMaxPDFScanIndex(list), list->objectAtIndex(c.expected));
        list->release();
    }
    EXPECT_EQ(QVText2DocxRun::FindMaxPDFScanIndex(nullptr), nullptr);

    QVText2DocxRun a, b;
    a.pdfScanIndex = 4;
    b.pdfScanIndex = 6;
    EXPECT_FALSE(a.isPDFScanIndexContinue(&b));
    b.pdfScanIndex = 5;
    EXPECT_TRUE(a.isPDFScanIndexContinue(&b));
}

TEST(QVText2DocxModelTest, SizeNormalisation)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        float size, width, space;
        float expectedSize, expectedWidth, expectedInside, expectedSpace;
    } cases[] = {
        {11.3f, 113.0f, 3.0f, 11.5f, 115.0f, -2.0f, 3.0f * 11.5f / 11.3f},
        // A size of 0 has no factor: the widths stay (no division by zero).
        {0.0f, 40.0f, 2.0f, 0.0f, 40.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        auto* run = new QVText2DocxRunText();
        run->rProperty.fontSize = c.size;
        run->textWidth = c.width;
        run->spaceWidth = c.space;
        run->optimizePropertyAtStart(false);
        EXPECT_FLOAT_EQ(run->rProperty.fontSize, c.expectedSize) << c.size;
        EXPECT_NEAR(run->textWidth, c.expectedWidth, 1e-3) << c.size;
        EXPECT_NEAR(run->insideSpacing, c.expectedInside, 1e-3) << c.size;
        EXPECT_NEAR(run->rProperty.characterSpacing, c.expectedInside, 1e-3) << c.size;
        EXPECT_NEAR(run->spaceWidth, c.expectedSpace, 1e-3) << c.size;
        EXPECT_TRUE(std::isfinite(run->spaceWidth));
        run->release();
    }
}

TEST(QVText2DocxModelTest, SplitTrailingSpaceAndRotationVote)
{
    QVAutoReleasePoolScope pool;
    auto* run = new QVText2DocxRunText();
    QVString text(-1, "ab ");
    run->setRunText(&text);
    run->pdfScanIndex = 10;
    run->spaceWidth = 3;
    run->textWidth = 21;
    run->geometry.xLeft = 100;
    run->geometry.frame = QVRect{{100, 50}, {21, 12}};
    run->pdfScanLength = 1;
    EXPECT_EQ(run->splitBankSpaceRunTextBehind(), nullptr);
    EXPECT_STREQ(QVString::CharsOf(run->text()), "ab ");
    run->pdfScanLength = 3;
    QVText2DocxRunText* space = run->splitBankSpaceRunTextBehind();
    ASSERT_NE(space, nullptr);
    EXPECT_STREQ(QVString::CharsOf(run->text()), "ab");
    EXPECT_EQ(run->pdfScanLength, 2);
    EXPECT_FLOAT_EQ(run->textWidth, 18);
    EXPECT_FLOAT_EQ(run->geometry.xRight, 118);
    EXPECT_EQ(space->pdfScanIndex, 12);
    EXPECT_STREQ(QVString::CharsOf(space->text()), " ");
    EXPECT_FLOAT_EQ(space->geometry.frame.origin.x, 118);
    EXPECT_FLOAT_EQ(space->textWidth, 3);
    space->release();
    run->release();

    struct Case {
        std::vector<float> rotations;
        int expected;
    } cases[] = {{{90.5f, 91, 0}, 90}, {{}, 0}, {{180, 181, 270}, 180}, {{96, 0}, 0}};
    for (const Case& c : cases) {
        auto* runs = new QVArray();
        for (float rotation : c.rotations) {
            auto* r = new QVText2DocxRunText();
            r->geometry.rotation = rotation;
            runs->addObject(r);
            r->release();
        }
        EXPECT_EQ(QVText2DocxRunText::RotationOfRunTextArray(runs), c.expected);
        runs->release();
    }
}
