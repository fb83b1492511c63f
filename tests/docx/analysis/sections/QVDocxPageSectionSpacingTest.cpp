// A section's paragraph spacing and merging: the rounding error of exact line spacings, the
// space between paragraphs moved below, blank paragraphs folded into the text above, and one-line
// paragraphs that continue one another joined with their alignment and indents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/support/TempFolder.h"

// Everything here, case records included, stays local to this file: other tests of the same
// program have records of the same names.
namespace {

// The column every paragraph is laid out in: x 72 to 540, from y 72.
const QVRect kColumn = {{72, 72}, {468, 600}};
constexpr float kFirstBaseline = 100;
constexpr float kStep = 14;

// One run of a line: its text, left edge and width.
struct Piece {
    const char* text;
    float x;
    float width;
};

// A text line: its runs, font size (the glyph-box height), baseline (0: one step below the
// line before) and font.
struct LineSpec {
    std::vector<Piece> pieces;
    float size = 12;
    float yBase = 0;
    const char* font = nullptr;
};

float topOf(const LineSpec& line)
{
    return line.yBase - 0.8f * line.size;
}

// A one-line paragraph (owned by the caller) of the line, given the room.
QVDocxParagraph* paragraphOf(const LineSpec& spec, int64_t scan, float before, float height,
                             float after)
{
    runtest::Runs runs;
    for (size_t i = 0; i < spec.pieces.size(); ++i) {
        const Piece& piece = spec.pieces[i];
        const int64_t index = scan + static_cast<int64_t>(i);
        QVDocxRunText* run = runs.add({piece.text, piece.x, spec.yBase, piece.width, spec.size,
                                       index, static_cast<int32_t>(scan), 10 * index, 3});
        if (spec.font != nullptr) {
            qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, spec.font);
        }
    }
    auto* line = new QVDocxRunTextLine(runs.array());
    QVArray* lines = docxtest::takeLines({line});
    auto* paragraph = new QVDocxParagraph(lines, before, height, after, kColumn, QVDocx_PPr_JC_Left,
                                          QVDocxUtilities::defaultSectPropertyHidden());
    lines->release();
    return paragraph;
}

// A column (owned by the caller) of one paragraph per line, as the section lays a column out:
// the first line gets the room above it, every line the gap down to the next one below it.
QVArray* columnOf(std::vector<LineSpec> lines)
{
    float baseline = kFirstBaseline - kStep;
    for (LineSpec& line : lines) {
        baseline = line.yBase != 0 ? line.yBase : baseline + kStep;
        line.yBase = baseline;
    }
    auto* column = new QVArray();
    for (size_t i = 0; i < lines.size(); ++i) {
        const float top = topOf(lines[i]);
        const float bottom = top + lines[i].size;
        const float before = i == 0 ? top - kColumn.origin.y : 0;
        const float after = i + 1 < lines.size() ? topOf(lines[i + 1]) - bottom : 0;
        QVDocxParagraph* paragraph =
            paragraphOf(lines[i], 100 * static_cast<int64_t>(i), before, lines[i].size, after);
        column->addObject(paragraph);
        paragraph->release();
    }
    return column;
}

// A blank paragraph (owned by the caller) of the line spacing, with spacing before and after.
QVDocxParagraph* blankParagraph(float line, float before = 0, float after = 0)
{
    auto* paragraph = new QVDocxParagraph();
    paragraph->pProperty.lineSpacing = line;
    paragraph->pProperty.spaceBefore = before;
    paragraph->pProperty.spaceAfter = after;
    paragraph->setYBefore(before, line, after);
    return paragraph;
}

// A section (owned by the caller) whose only column is the given one (retained).
QVDocxPageSection* sectionWith(QVArray* column)
{
    auto* section = new QVDocxPageSection();
    section->columnParagraphArray->addObject(column);
    return section;
}

QVArray* columnAt(QVDocxPageSection* section, int64_t i)
{
    return section->columnParagraphArray->objectAtIndexAs<QVArray>(i);
}

QVDocxParagraph* paragraphAt(QVArray* column, int64_t i)
{
    return column->objectAtIndexAs<QVDocxParagraph>(i);
}

std::vector<std::string> textsOf(QVArray* column)
{
    std::vector<std::string> texts;
    for (int64_t i = 0; i < column->count(); ++i) {
        const char* chars = QVString::CharsOf(paragraphAt(column, i)->paragraphText);
        texts.emplace_back(chars != nullptr ? chars : "");
    }
    return texts;
}

// The height a column of paragraphs takes: every spacing before and after, and the line
// spacing once per line.
float writtenHeight(QVArray* column)
{
    float total = 0;
    for (int64_t i = 0; i < column->count(); ++i) {
        QVDocxParagraph* paragraph = paragraphAt(column, i);
        const QVDocx_PPr& p = paragraph->pProperty;
        const int64_t lines = std::max<int64_t>(1, paragraph->runTextLineArray->count());
        total += p.spaceBefore + static_cast<float>(lines) * p.lineSpacing + p.spaceAfter;
    }
    return total;
}

// A page whose document carries the run's Word options, as the page analysis sees them.
class RunPage {
public:
    RunPage(const std::string& folder, bool merge)
    {
        QVPDF2WordOptions options;
        options.isMergeParagraphs = merge;
        QVString* format = docxtest::newString("txt");
        QVString* path = docxtest::newString(folder + (merge ? "/merged.txt" : "/lines.txt"));
        document_ = new QVDocxDocument(format, path, 1, options);
        path->release();
        format->release();
        page_ = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
        page_->document = document_;
        page_->wordOptions = document_->wordOptions();
    }
    ~RunPage()
    {
        page_->release();
        delete document_;
    }
    RunPage(const RunPage&) = delete;
    RunPage& operator=(const RunPage&) = delete;

    QVDocxPage* page() const { return page_; }

private:
    QVDocxDocument* document_ = nullptr;
    QVDocxPage* page_ = nullptr;
};

class QVDocxPageSectionSpacing : public ::testing::Test {
protected:
    // A section (owned by the caller) of the column after optimizeParagraphs on a page of a
    // run with merging on or off.
    QVDocxPageSection* optimized(QVArray* column, bool merge)
    {
        QVDocxPageSection* section = sectionWith(column);
        section->page = (merge ? merging : separate).page();
        section->optimizeParagraphs();
        return section;
    }

    runtest::FixedFonts fonts{"Times New Roman"};
    testsupport::TempFolder folder{"vc-docx-spacing"};
    RunPage merging{folder.path(), true};
    RunPage separate{folder.path(), false};
};

// Lines of one column, one paragraph each, and the paragraphs they become with merging on.
struct MergeCase {
    const char* name;
    std::vector<LineSpec> lines;
    std::vector<std::string> paragraphs;
    QVDocx_PPr_JC align;
};

class QVDocxPageSectionMerging : public QVDocxPageSectionSpacing,
                                 public ::testing::WithParamInterface<MergeCase> { };

TEST_P(QVDocxPageSectionMerging, JoinsOnlyLinesOfOneParagraph)
{
    const MergeCase& c = GetParam();
    QVArray* column = columnOf(c.lines);
    const float height = writtenHeight(column);
    QVDocxPageSection* section = optimized(column, true);
    QVArray* result = columnAt(section, 0);
    EXPECT_EQ(textsOf(result), c.paragraphs);
    EXPECT_EQ(paragraphAt(result, 0)->pProperty.justification, c.align);
    // Joining lines never changes the room the column takes.
    EXPECT_NEAR(writtenHeight(result), height, 0.05f);
    section->release();
    column->release();
}

const Piece kFullLine = {"The quick brown fox jumps over", 72, 468};

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionMerging,
    ::testing::Values(
        MergeCase{"WrappedLinesJoin",
                  {{{kFullLine}}, {{{"the lazy dog", 72, 200}}}},
                  {"The quick brown fox jumps over the lazy dog"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"FirstWordWouldHaveFittedAbove",
                  {{{{"A short line", 72, 150}}}, {{{"and more words", 72, 468}}}},
                  {"A short line", "and more words"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"FirstLineIndent",
                  {{{{"Indented start of a paragraph", 100, 440}}}, {{{"and its end", 72, 200}}}},
                  {"Indented start of a paragraph and its end"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"IndentDeeperThanFourLineHeights",
                  {{{{"Far indented start", 132, 408}}}, {{{"and its end", 72, 200}}}},
                  {"Far indented start", "and its end"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"IndentedSecondOfTwoIsAHeadingAndItsText",
                  {{{{"Heading line text", 72, 468}}}, {{{"indented body", 90, 200}}}},
                  {"Heading line text", "indented body"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"HangingIndentOverThreeLines",
                  {{{kFullLine}}, {{{"of a hanging", 90, 450}}}, {{{"indent", 90, 200}}}},
                  {"The quick brown fox jumps over of a hanging indent"},
                  QVDocx_PPr_JC_Both},
        MergeCase{"ColonEndsTheParagraph",
                  {{{{"We need these things for the", 72, 468}}},
                   {{{"recipe:", 72, 42}}},
                   {{{"flour and sugar", 72, 90}}}},
                  {"We need these things for the recipe:", "flour and sugar"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"LineEndingWithColonStaysAlone",
                  {{{{"Ingredients:", 72, 72}}}, {{{"flour and sugar", 72, 90}}}},
                  {"Ingredients:", "flour and sugar"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"BulletStartsAnItem",
                  {{{kFullLine}}, {{{"• next item", 72, 66}}}},
                  {"The quick brown fox jumps over", "• next item"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"LetterOBulletStartsAnItem",
                  {{{kFullLine}}, {{{"o next item", 72, 66}}}},
                  {"The quick brown fox jumps over", "o next item"},
                  QVDocx_PPr_JC_Left},
        MergeCase{
            "TableOfContentsLinesStayAlone",
            {{{{"Introduction ........ 1", 72, 468}}}, {{{"Background ........ 3", 72, 468}}}},
            {"Introduction ........ 1", "Background ........ 3"},
            QVDocx_PPr_JC_Left},
        MergeCase{"SpacedLeaderLinesStayAlone",
                  {{{{"Preface . . . . . . . . 1", 72, 468}}},
                   {{{"1.1 The R environment . . . . . 2", 72, 468}}}},
                  {"Preface . . . . . . . . 1", "1.1 The R environment . . . . . 2"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"SmallerFontStartsAParagraph",
                  {{{kFullLine}}, {{{"smaller", 72, 42}}, 11}},
                  {"The quick brown fox jumps over", "smaller"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"SymbolFontStartsAParagraph",
                  {{{kFullLine}}, {{{"abc def", 72, 42}}, 12, 0, "Symbol"}},
                  {"The quick brown fox jumps over", "abc def"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"WideTabLineStaysAlone",
                  {{{kFullLine}}, {{{"Name", 72, 24}, {"Value", 300, 30}}}},
                  {"The quick brown fox jumps over", "Name\tValue"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"TableRowStaysAlone",
                  {{{{"Cell", 72, 24}, {"Cell", 220, 24}, {"Cell", 400, 24}}},
                   {{{"under the row", 72, 78}}}},
                  {"Cell\tCell\tCell", "under the row"},
                  QVDocx_PPr_JC_Left},
        MergeCase{"CentredLines",
                  {{{{"A centred title line", 200, 212}}}, {{{"second line of it", 190, 232}}}},
                  {"A centred title line second line of it"},
                  QVDocx_PPr_JC_Center},
        MergeCase{"RightAlignedLines",
                  {{{{"right aligned", 440, 100}}}, {{{"text in a second line", 300, 240}}}},
                  {"right aligned text in a second line"},
                  QVDocx_PPr_JC_Right},
        MergeCase{
            "ChangedLineStepEndsTheParagraph",
            {{{kFullLine}},
             {{{"and again a full line here", 72, 468}}},
             {{{"after a wider step", 72, 108}}, 12, 134}},
            {"The quick brown fox jumps over and again a full line here", "after a wider step"},
            QVDocx_PPr_JC_Both}),
    [](const auto& info) { return std::string(info.param.name); });

// The indents of a joined paragraph: first-line and left indents from the lines' left edges
// (twentieths of a point, downwards), a right indent where the column reaches past the text.
struct IndentCase {
    const char* name;
    std::vector<LineSpec> lines;
    float firstLine, left, right;
};

class QVDocxPageSectionMergedIndents : public QVDocxPageSectionSpacing,
                                       public ::testing::WithParamInterface<IndentCase> { };

TEST_P(QVDocxPageSectionMergedIndents, ComeFromTheLinesEdges)
{
    const IndentCase& c = GetParam();
    QVArray* column = columnOf(c.lines);
    QVDocxPageSection* section = optimized(column, true);
    QVArray* result = columnAt(section, 0);
    ASSERT_EQ(result->count(), 1);
    const QVDocx_PPr& p = paragraphAt(result, 0)->pProperty;
    EXPECT_NEAR(p.firstLine, c.firstLine, 1e-4);
    EXPECT_NEAR(p.leftIndent, c.left, 1e-4);
    EXPECT_NEAR(p.rightIndent, c.right, 1e-4);
    section->release();
    column->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionMergedIndents,
    ::testing::Values(
        IndentCase{"FirstLineIndent",
                   {{{{"Indented start of a paragraph", 100, 440}}}, {{{"and its end", 72, 200}}}},
                   28,
                   0,
                   0},
        IndentCase{"HangingIndent",
                   {{{kFullLine}}, {{{"of a hanging", 90, 450}}}, {{{"indent", 90, 200}}}},
                   -18,
                   18,
                   0},
        // 1.37 points is 27.4 twips: the left indent is 27 twips, the first line -27 twips.
        IndentCase{
            "FractionsRoundDownToTwips",
            {{{kFullLine}}, {{{"of a slight", 73.37f, 466.63f}}}, {{{"indent", 73.37f, 200}}}},
            -1.35f,
            1.35f,
            0},
        // Centred: no first-line indent, the smaller left indent, and the column's room right
        // of the text less 3.
        IndentCase{"CentredLines",
                   {{{{"A centred title line", 200, 212}}}, {{{"second line of it", 190, 232}}}},
                   0,
                   118,
                   115}),
    [](const auto& info) { return std::string(info.param.name); });

// Joining two lines puts a blank between them only where the script needs one.
struct JunctionCase {
    const char* name;
    const char* upper;
    const char* lower;
    const char* joined;
};

class QVDocxPageSectionJunctions : public QVDocxPageSectionSpacing,
                                   public ::testing::WithParamInterface<JunctionCase> { };

TEST_P(QVDocxPageSectionJunctions, GetABlankOnlyWhereTheScriptNeedsOne)
{
    const JunctionCase& c = GetParam();
    QVArray* column = columnOf({{{{c.upper, 72, 468}}}, {{{c.lower, 72, 100}}}});
    QVDocxParagraph* merged = QVDocxPageSection::mergeParagraphs(column, QVDocx_PPr_JC_Left);
    EXPECT_STREQ(QVString::CharsOf(merged->paragraphText), c.joined);
    EXPECT_EQ(merged->runTextLineArray->count(), 2);
    merged->release();
    column->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionJunctions,
    ::testing::Values(JunctionCase{"Latin", "end", "start", "end start"},
                      JunctionCase{"AlreadySpaced", "end ", "start", "end start"},
                      JunctionCase{"Chinese", "中文", "文字", "中文文字"},
                      JunctionCase{"AfterIdeographicFullStop", "句子。", "下一句", "句子。 下一句"},
                      JunctionCase{"LatinBeforeChinese", "abc", "中文", "abc中文"}),
    [](const auto& info) { return std::string(info.param.name); });

// A blank paragraph below a 12-point text line: a blank much taller than the line leaves one
// line of space below the text and keeps the rest; one no taller than the line plus 8 goes
// whole into the space below the text (its spacing after, or the spacing before of the text
// that follows). The column's height never changes.
struct BlankCase {
    const char* name;
    float textAfter;
    float blankLine, blankBefore, blankAfter;
    bool textBelow;
    int64_t paragraphs;
    float expectedBelow;
    float expectedBlankLine;
};

class QVDocxPageSectionBlanks : public QVDocxPageSectionSpacing,
                                public ::testing::WithParamInterface<BlankCase> { };

TEST_P(QVDocxPageSectionBlanks, FoldIntoTheTextAbove)
{
    const BlankCase& c = GetParam();
    auto* column = new QVArray();
    QVDocxParagraph* text = paragraphOf({{{"Some text", 72, 54}}, 12, 100}, 0, 0, 12, c.textAfter);
    QVDocxParagraph* blank = blankParagraph(c.blankLine, c.blankBefore, c.blankAfter);
    column->addObject(text);
    column->addObject(blank);
    if (c.textBelow) {
        QVDocxParagraph* below = paragraphOf({{{"More text", 72, 54}}, 12, 150}, 10, 10, 12, 0);
        column->addObject(below);
        below->release();
    }
    ASSERT_FLOAT_EQ(text->pProperty.spaceAfter, c.textAfter);
    const float height = writtenHeight(column);
    QVDocxPageSection* section = optimized(column, false);
    QVArray* result = columnAt(section, 0);
    ASSERT_EQ(result->count(), c.paragraphs);
    EXPECT_NEAR(writtenHeight(result), height, 1e-4);
    if (!c.textBelow) {
        EXPECT_FLOAT_EQ(text->pProperty.spaceAfter, c.expectedBelow);
    } else {
        EXPECT_FLOAT_EQ(text->pProperty.spaceAfter, 0);
        EXPECT_FLOAT_EQ(paragraphAt(result, c.paragraphs - 1)->pProperty.spaceBefore,
                        c.expectedBelow);
    }
    if (result->containsObject(blank, false)) {
        EXPECT_FLOAT_EQ(blank->pProperty.lineSpacing, c.expectedBlankLine);
    }
    section->release();
    blank->release();
    text->release();
    column->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionBlanks,
    ::testing::Values(BlankCase{"TallBlankKeepsTheRest", 2, 30, 0, 0, false, 2, 12, 20},
                      BlankCase{"LowBlankIsDropped", 2, 16, 1, 1, false, 1, 20, 0},
                      BlankCase{"LowBlankMovesOnBelow", 2, 16, 1, 1, true, 2, 30, 0},
                      BlankCase{"SpaceAfterAlreadyALine", 14, 30, 0, 0, false, 2, 14, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Two text paragraphs 6 points apart: the space becomes the lower one's spacing before.
TEST_F(QVDocxPageSectionSpacing, SpaceBetweenParagraphsMovesBelow)
{
    QVArray* column = columnOf({{{{"Upper", 72, 30}}}, {{{"Lower", 72, 30}}, 12, 118}});
    QVDocxParagraph* upper = paragraphAt(column, 0);
    QVDocxParagraph* lower = paragraphAt(column, 1);
    ASSERT_FLOAT_EQ(upper->pProperty.spaceAfter, 6);
    QVDocxPageSection* section = optimized(column, false);
    EXPECT_FLOAT_EQ(upper->pProperty.spaceAfter, 0);
    EXPECT_FLOAT_EQ(upper->yAfter, 0);
    EXPECT_FLOAT_EQ(lower->pProperty.spaceBefore, 6);
    EXPECT_FLOAT_EQ(lower->yBefore, 6);
    section->release();
    column->release();
}

// With merging off every line stays its own paragraph, and the spacing is still fixed.
TEST_F(QVDocxPageSectionSpacing, MergingOffKeepsLinesButFixesSpacing)
{
    QVArray* column = columnOf({{{kFullLine}}, {{{"the lazy dog", 72, 200}}}});
    QVDocxPageSection* section = optimized(column, false);
    QVArray* result = columnAt(section, 0);
    EXPECT_EQ(textsOf(result),
              (std::vector<std::string>{"The quick brown fox jumps over", "the lazy dog"}));
    EXPECT_FLOAT_EQ(paragraphAt(result, 0)->pProperty.spaceAfter, 0);
    EXPECT_FLOAT_EQ(paragraphAt(result, 1)->pProperty.spaceBefore, 2);
    section->release();
    column->release();
}

// Space a blank paragraph gave to the text above stays below the paragraph that text joins.
TEST_F(QVDocxPageSectionSpacing, FoldedBlankSpaceSurvivesJoining)
{
    for (float blankLine : {30.0f, 16.0f}) {
        QVArray* column = columnOf({{{kFullLine}}, {{{"the lazy dog", 72, 200}}}});
        QVDocxParagraph* blank = blankParagraph(blankLine);
        column->addObject(blank);
        const float height = writtenHeight(column);
        QVDocxPageSection* section = optimized(column, true);
        QVArray* result = columnAt(section, 0);
        ASSERT_EQ(textsOf(result)[0], "The quick brown fox jumps over the lazy dog");
        // 30: one line of space below the text, the rest left as a blank; 16: all of it below.
        EXPECT_FLOAT_EQ(paragraphAt(result, 0)->pProperty.spaceAfter, blankLine == 30 ? 12 : 16);
        EXPECT_NEAR(writtenHeight(result), height, 0.05f) << blankLine;
        section->release();
        blank->release();
        column->release();
    }
}

// A section that knows no page of a run merges, as the default options do.
TEST_F(QVDocxPageSectionSpacing, WithoutAPageTheDefaultsMerge)
{
    QVArray* column = columnOf({{{kFullLine}}, {{{"the lazy dog", 72, 200}}}});
    QVDocxPageSection* section = sectionWith(column);
    section->optimizeParagraphs();
    EXPECT_EQ(columnAt(section, 0)->count(), 1);
    section->release();
    column->release();
}

// Exact line spacings are written in twips; the last paragraph takes back what rounding each
// of them added, in the head blank paragraphs and in every column of two or more.
struct RoundingCase {
    const char* name;
    std::vector<float> lines;
    float expectedLast;
};

class QVDocxPageSectionRounding : public QVDocxPageSectionSpacing,
                                  public ::testing::WithParamInterface<RoundingCase> { };

TEST_P(QVDocxPageSectionRounding, LastLineTakesBackTheError)
{
    const RoundingCase& c = GetParam();
    auto* head = new QVArray();
    auto* column = new QVArray();
    double exact = 0;
    for (float line : c.lines) {
        exact += line;
        for (QVArray* array : {head, column}) {
            QVDocxParagraph* blank = blankParagraph(line);
            array->addObject(blank);
            blank->release();
        }
    }
    QVDocxPageSection* section = sectionWith(column);
    section->headBlankParagraphArray->addObjectsFromArray(head);
    section->optimizeParagraphs();
    for (QVArray* array : {section->headBlankParagraphArray, columnAt(section, 0)}) {
        ASSERT_EQ(array->count(), static_cast<int64_t>(c.lines.size()));
        EXPECT_NEAR(paragraphAt(array, array->count() - 1)->pProperty.lineSpacing, c.expectedLast,
                    1e-4);
        if (array->count() >= 2) {
            double twips = 0;
            for (int64_t i = 0; i < array->count(); ++i) {
                twips += std::round(paragraphAt(array, i)->pProperty.lineSpacing * 20.0);
            }
            EXPECT_EQ(twips, std::round(exact * 20.0));
        }
    }
    section->release();
    column->release();
    head->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionRounding,
    ::testing::Values(RoundingCase{"ThreeLinesRoundUp", {12.33f, 12.33f, 12.34f}, 12.29f},
                      RoundingCase{"WholeTwipsStay", {12, 12.05f, 12}, 12},
                      RoundingCase{"LoneParagraphStays", {12.33f}, 12.33f}),
    [](const auto& info) { return std::string(info.param.name); });

// The alignment of a group from its lines' edges (two lines, three, or the first, second and
// last of more).
struct AlignCase {
    const char* name;
    std::vector<Piece> lines;
    QVDocx_PPr_JC align;
};

class QVDocxPageSectionMergeAlignment : public QVDocxPageSectionSpacing,
                                        public ::testing::WithParamInterface<AlignCase> { };

TEST_P(QVDocxPageSectionMergeAlignment, FollowsTheLinesEdges)
{
    const AlignCase& c = GetParam();
    std::vector<LineSpec> specs;
    for (const Piece& piece : c.lines) {
        specs.push_back({{piece}});
    }
    QVArray* group = columnOf(specs);
    QVDocx_PPr_JC align = QVDocx_PPr_JC_Left;
    if (group->count() == 2) {
        align = QVDocxPageSection::Recognize2LineTextAlignForMerger(group);
    } else if (group->count() == 3) {
        align = QVDocxPageSection::Recognize3LineTextAlignForMerger(group);
    } else {
        align = QVDocxPageSection::Recognize4LineTextAlignForMerger(group);
    }
    EXPECT_EQ(align, c.align);
    group->release();
}

constexpr Piece kWide = {"justified text line", 72, 468};

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxPageSectionMergeAlignment,
    ::testing::Values(
        AlignCase{"TwoEqualLines", {kWide, kWide}, QVDocx_PPr_JC_Both},
        AlignCase{"TwoRaggedRight", {kWide, {"short", 72, 200}}, QVDocx_PPr_JC_Left},
        AlignCase{"TwoRaggedLeft", {{"right", 300, 240}, {"r", 440, 100}}, QVDocx_PPr_JC_Right},
        AlignCase{"TwoRaggedLeftShortFirst",
                  {{"r", 440, 100}, {"right", 300, 240}},
                  QVDocx_PPr_JC_Right},
        AlignCase{"TwoWithIndentedFirstLine", {{"first", 100, 440}, kWide}, QVDocx_PPr_JC_Left},
        AlignCase{"TwoCentred", {{"title", 200, 212}, {"t", 230, 152}}, QVDocx_PPr_JC_Center},
        AlignCase{"ThreeJustified", {kWide, kWide, {"end", 72, 200}}, QVDocx_PPr_JC_Both},
        AlignCase{"ThreeRaggedRight", {{"a", 72, 400}, kWide, {"c", 72, 300}}, QVDocx_PPr_JC_Left},
        AlignCase{"ThreeRaggedLeft",
                  {{"a", 300, 240}, {"b", 100, 440}, {"c", 440, 100}},
                  QVDocx_PPr_JC_Right},
        AlignCase{"ThreeCentred",
                  {{"a", 200, 212}, {"b", 180, 252}, {"c", 230, 152}},
                  QVDocx_PPr_JC_Center},
        AlignCase{"ThreeWithIndentedFirstLine",
                  {{"a", 100, 440}, kWide, {"c", 72, 300}},
                  QVDocx_PPr_JC_Both},
        AlignCase{"FourJustified", {kWide, kWide, kWide, {"end", 72, 100}}, QVDocx_PPr_JC_Both},
        AlignCase{"FourCentredFromFirstSecondLast",
                  {{"a", 200, 212}, {"b", 180, 252}, {"odd", 72, 468}, {"d", 230, 152}},
                  QVDocx_PPr_JC_Center}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
