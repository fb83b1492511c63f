// Words broken by a hyphen at a line end join again when the section joins the lines of one
// paragraph: lines are built as the analysis builds them (runs merged into lines, a paragraph
// per line) and joined by the section's merge, which puts its blank between them first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "foundation/text/QVString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using docxtest::newLine;
using docxtest::newRawLine;
using docxtest::takeLines;

namespace {

const QVRect kColumn = {{72, 0}, {468, 700}};
constexpr float kCharWidth = 5.0f;

// A paragraph (owned by the caller) of one line.
QVDocxParagraph* paragraphOfLine(QVDocxRunTextLine* line)
{
    QVArray* lines = takeLines({line});
    auto* paragraph = new QVDocxParagraph(lines, 2, 12, 2, kColumn, QVDocx_PPr_JC_Left,
                                          QVDocxUtilities::defaultSectPropertyHidden());
    lines->release();
    return paragraph;
}

// One line of a single run of text, at the column's left edge on the baseline.
QVDocxRunTextLine* lineOf(const std::string& text, float yBase, int64_t scan)
{
    float characters = 0;
    for (char c : text) {
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
    }
    const float width = kCharWidth * characters;
    return newLine({{text, 72, yBase, width, 12, scan, static_cast<int32_t>(scan), scan, 3}});
}

// The text the paragraph's write lines hold, run by run, as its writers write it.
std::string writtenText(QVDocxParagraph* paragraph)
{
    std::string text;
    for (int64_t i = 0; i < paragraph->writeRunGroupArray->count(); ++i) {
        auto* line = paragraph->writeRunGroupArray->objectAtIndexAs<QVArray>(i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            auto* run = line->objectAtIndexAs<QVDocxRunText>(j);
            if (run != nullptr && QVString::CharsOf(run->Text) != nullptr) {
                text += QVString::CharsOf(run->Text);
            }
        }
    }
    return text;
}

// The paragraph (owned by the caller) the section makes of the two lines.
QVDocxParagraph* joined(QVDocxRunTextLine* upper, QVDocxRunTextLine* lower)
{
    auto* column = new QVArray();
    for (QVDocxRunTextLine* line : {upper, lower}) {
        QVDocxParagraph* paragraph = paragraphOfLine(line);
        column->addObject(paragraph);
        paragraph->release();
    }
    QVDocxParagraph* merged = QVDocxPageSection::mergeParagraphs(column, QVDocx_PPr_JC_Left);
    column->release();
    return merged;
}

struct HyphenCase {
    const char* name;
    const char* upper;
    const char* lower;
    const char* text;
};

class QVDocxParagraphHyphens : public ::testing::TestWithParam<HyphenCase> {
protected:
    runtest::FixedFonts fonts{};
};

TEST_P(QVDocxParagraphHyphens, JoinTheWordTheLineEndBroke)
{
    const HyphenCase& c = GetParam();
    QVDocxParagraph* merged = joined(lineOf(c.upper, 100, 0), lineOf(c.lower, 114, 1));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(QVString::CharsOf(merged->paragraphText), std::string(c.text));
    EXPECT_EQ(writtenText(merged), c.text);
    merged->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxParagraphHyphens,
    ::testing::Values(HyphenCase{"BrokenWord", "It is ev-", "ery word", "It is every word"},
                      HyphenCase{"BrokenWordCapitalised", "Ware-", "houses stand",
                                 "Warehouses stand"},
                      // Ambiguous at a line end: read as a break, as text extraction reads it.
                      HyphenCase{"CompoundAtLineEnd", "a well-", "known name", "a wellknown name"},
                      HyphenCase{"HyphenMidLineStays", "send e-mail", "today", "send e-mail today"},
                      HyphenCase{"BeforeACapital", "an X-", "Ray image", "an X-Ray image"},
                      HyphenCase{"AfterADigit", "a 64-", "bit word", "a 64-bit word"},
                      HyphenCase{"BeforeADigit", "pre-", "2000 era", "pre-2000 era"},
                      HyphenCase{"HyphenCodePoint", "ev\u2010", "ery", "every"},
                      HyphenCase{"SoftHyphen", "ev\u00AD", "ery", "every"},
                      HyphenCase{"SoftHyphenBeforeACapital", "Uni\u00AD", "Code", "UniCode"},
                      HyphenCase{"CyrillicBrokenWord", "сло-", "во", "слово"},
                      HyphenCase{"BlankAlreadyAfterTheHyphen", "ev- ", "ery", "every"},
                      // A dash after a blank, or a hyphen before punctuation, breaks no word.
                      HyphenCase{"DashAfterABlank", "text -", "more", "text - more"},
                      HyphenCase{"BeforePunctuation", "well-", "(known)", "well- (known)"},
                      HyphenCase{"AfterPunctuation", "(a)-", "b", "(a)- b"},
                      HyphenCase{"NoHyphen", "end", "start", "end start"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hyphen drawn as a run of its own (another font) joins the same way, and the line then
// ends where its text does.
TEST(QVDocxParagraphHyphen, HyphenOfItsOwnRun)
{
    runtest::FixedFonts fonts{};
    QVDocxRunTextLine* upper =
        newRawLine({{"ev", 72, 100, 10, 12, 0, 0, 0, 3}, {"-", 82, 100, 4, 12, 5, 5, 5, 3}});
    QVDocxParagraph* merged = joined(upper, lineOf("ery", 114, 9));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(writtenText(merged), "every");
    auto* line = merged->runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
    auto* hyphen = line->runTextArray->objectAtIndexAs<QVDocxRunText>(1);
    EXPECT_NEAR(hyphen->ctmInfo.xRight, hyphen->ctmInfo.xLeft, 0.01);
    EXPECT_NEAR(QVRectGetMaxX(line->lineFrame), 82.0f, 0.01);
    merged->release();
}

} // namespace
