// The text run's own operations: blank and duplicate tests, blanks split off or appended,
// size and width standardisation, and the finders and collectors over arrays of runs (the
// text-box collector's gap rules above all).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "platform/fonts/QVFixedFontCatalog.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"

using namespace runtest;

namespace {
// NaN makes every ordered comparison false and is not even equal to itself, so the cases that use
// it show which way a tolerance check falls when a coordinate is unusable.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Underline or strike shows on the page even over white space, so such a run is not blank. An
// empty text is not blank either: at least one white-space character is needed.
struct BlankCase {
    const char* text;
    bool underline;
    bool strike;
    bool blank;
};

class QVDocxRunTextBlank : public ::testing::TestWithParam<BlankCase> { };

TEST_P(QVDocxRunTextBlank, OnlyInvisibleWhiteSpaceIsBlank)
{
    const BlankCase& c = GetParam();
    QVDocxRunText* run = makeRun({c.text});
    run->rProperty.underline =
        c.underline ? QVDocx_RPr_Underline_Single : QVDocx_RPr_Underline_None;
    run->rProperty.strike = c.strike ? 1 : 0;
    EXPECT_EQ(run->isBankSpaceRunText(), c.blank);
    run->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxRunTextBlank,
    ::testing::Values(BlankCase{"", false, false, false}, BlankCase{"   ", false, false, true},
                      BlankCase{" \t", false, false, true}, BlankCase{"   ", true, false, false},
                      BlankCase{"   ", false, true, false}, BlankCase{"a ", false, false, false}));

// The second run is the first one, at x 50 and baseline 100, moved by dx and dy. Both limits are
// inclusive: 1.5 sideways and 1 in height still match, 1.6 and 1.1 do not.
struct DuplicateCase {
    const char* name;
    const char* otherText;
    float dx;
    float dy;
    bool otherBold;
    bool duplicate;
};

class QVDocxRunTextDuplicate : public ::testing::TestWithParam<DuplicateCase> { };

TEST_P(QVDocxRunTextDuplicate, SameTextAtTheSamePlaceAndLookIsADuplicate)
{
    const DuplicateCase& c = GetParam();
    QVDocxRunText* run = makeRun({"word", 50, 100});
    QVDocxRunText* other = makeRun({c.otherText, 50 + c.dx, 100 + c.dy});
    // Text and place stay equal in the "other look" row, so bold alone has to tell the two runs
    // apart.
    other->rProperty.bold = c.otherBold;
    EXPECT_EQ(run->isDuplicateRunText(other), c.duplicate) << c.name;
    run->release();
    other->release();
}

// The NaN row depends on how the check is written. A test of the form "further than 1.5 means
// different" is false for NaN and would let the pair pass as duplicates; the distance has to be
// shown to be within the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxRunTextDuplicate,
    ::testing::Values(DuplicateCase{"same", "word", 0, 0, false, true},
                      DuplicateCase{"left edge 1.5 away", "word", 1.5f, 0, false, true},
                      DuplicateCase{"left edge 1.6 away", "word", 1.6f, 0, false, false},
                      DuplicateCase{"baseline 1 away", "word", 0, 1.0f, false, true},
                      DuplicateCase{"baseline 1.1 away", "word", 0, 1.1f, false, false},
                      DuplicateCase{"other text", "ward", 0, 0, false, false},
                      DuplicateCase{"other look", "word", 0, 0, true, false},
                      DuplicateCase{"glyph box not finite", "word", kNaN, 0, false, false}));

// The run covers x 10 to 19 and its blank is 3 wide. The blank is cut from the right end, so the
// text keeps 10 to 16 and the new run takes 16 to 19. The caller releases the new run.
TEST(QVDocxRunTextSplit, ATrailingBlankMovesIntoANewRunAtTheNextScanPosition)
{
    QVDocxRunText* run = makeRun({"ab ", 10, 100, 9, 10, 4});
    // One scan position for each character: 4, 5 and 6. The blank takes the last one, which leaves
    // the text 4 and 5.
    run->pdfScanLength = 3;
    run->spaceWidth = 3;
    run->insideSpacing = 1.5f;
    bool moved = false;
    QVDocxRunText* blank = run->splitBankSpaceRunTextBehind(&moved);
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(moved);
    EXPECT_EQ(textOf(run), "ab");
    EXPECT_FALSE(run->endsWithWhitespace);
    EXPECT_EQ(run->pdfScanLength, 2);
    // Inside spacing is a total that the characters share equally: 1.5 over three characters is
    // 0.5 each, so the two that remain keep 1.0.
    EXPECT_FLOAT_EQ(run->insideSpacing, 1.0f);
    EXPECT_FLOAT_EQ(run->textWidth, 6);
    EXPECT_FLOAT_EQ(run->ctmInfo.xRight, 16);
    EXPECT_EQ(textOf(blank), " ");
    EXPECT_EQ(blank->pdfScanIndex, 6);
    EXPECT_EQ(blank->pdfScanLength, 1);
    EXPECT_FLOAT_EQ(blank->ctmInfo.xLeft, 16);
    EXPECT_FLOAT_EQ(blank->ctmInfo.xRight, 19);
    EXPECT_FLOAT_EQ(blank->ctmInfo.frame.size.width, 3);
    // The blank stays on the line of the run it came from, so its box must keep the same top.
    EXPECT_FLOAT_EQ(blank->ctmInfo.frame.origin.y, run->ctmInfo.frame.origin.y);
    EXPECT_FLOAT_EQ(blank->textWidth, 3);
    EXPECT_FLOAT_EQ(blank->rProperty.characterSpacing, 0);
    blank->release();
    run->release();
}

TEST(QVDocxRunTextSplit, ARunOfOneScanPositionHasNoRoomForABlankRun)
{
    QVDocxRunText* run = makeRun({"ab ", 10});
    // The flag starts out true, so this test shows only that the call does not leave it false.
    bool moved = true;
    // A separate blank run needs a scan position of its own. Without one the call returns null and
    // leaves the text whole, trailing blank included.
    EXPECT_EQ(run->splitBankSpaceRunTextBehind(&moved), nullptr);
    // The flag is true although no run came back, so a caller must check the returned pointer and
    // not take the flag as proof of a new run.
    EXPECT_TRUE(moved);
    EXPECT_EQ(textOf(run), "ab ");
    run->release();
}

TEST(QVDocxRunTextSplit, WithoutATrailingBlankTheRunStaysAndANewBlankFollowsIt)
{
    QVDocxRunText* run = makeRun({"ab", 10, 100, 6, 10, 2});
    run->pdfScanLength = 2;
    // Starting from true proves that the call itself writes false when the text had no blank to
    // give away.
    bool moved = true;
    QVDocxRunText* blank = run->splitBankSpaceRunTextBehind(&moved);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(moved);
    EXPECT_EQ(textOf(run), "ab");
    EXPECT_EQ(run->pdfScanLength, 2);
    // Nothing is taken from the run here, so the blank comes after it: scan index 2 + 2 = 4, and
    // left edge 10 + 6 = 16.
    EXPECT_EQ(blank->pdfScanIndex, 4);
    EXPECT_FLOAT_EQ(blank->ctmInfo.xLeft, 16);
    blank->release();
    run->release();
}

// Inside spacing of 2 over two characters is 1 each, so a third character raises it to 3. The box
// grows by the space width and that share, 8 + 3 + 1 = 12, and the right edge moves from 18 to 22.
TEST(QVDocxRunTextBlankBehind, TheBlankTakesItsShareOfTheSpacingBetweenCharacters)
{
    QVDocxRunText* run = makeRun({"ab", 10, 100, 8});
    run->textWidth = 6;
    run->insideSpacing = 2;
    run->spaceWidth = 3;
    EXPECT_FLOAT_EQ(run->addBlankSpaceTextBehind(), 3);
    EXPECT_EQ(textOf(run), "ab ");
    EXPECT_TRUE(run->endsWithWhitespace);
    EXPECT_FLOAT_EQ(run->insideSpacing, 3);
    // The text width holds the glyphs alone, so it grows by the space width of 3 and not by the
    // extra spacing.
    EXPECT_FLOAT_EQ(run->textWidth, 9);
    EXPECT_FLOAT_EQ(run->ctmInfo.frame.size.width, 12);
    EXPECT_FLOAT_EQ(run->ctmInfo.xRight, 22);
    run->release();
}

// Text width and inside spacing together must stay 31, so that the run keeps its extent on the
// page. Going from 10.26 to 10.5 widens the text from 30 to about 30.70 and leaves about 0.30 of
// spacing.
struct SizeCase {
    const char* name;
    float size;
    float standardSize;
    float textWidth;
    float insideSpacing;
};

class QVDocxRunTextStandardSize : public ::testing::TestWithParam<SizeCase> { };

// Without an installed font only the size changes, and the widths with it.
TEST_P(QVDocxRunTextStandardSize, SizeGoesToTheNearestHalfPointAndWidthsFollow)
{
    const SizeCase& c = GetParam();
    // With no font to measure by, the text width can only be scaled by the new size over the old
    // one, whatever the machine has installed.
    FixedFonts none({});
    QVDocxRunText* run = makeRun({"abc", 0, 100, 30});
    run->rProperty.fontSize = c.size;
    run->spaceWidth = 3;
    run->insideSpacing = 1;
    run->optimizePropertyAtStart(false);
    // NaN does not equal itself, so the float comparison below would fail even on the right
    // result.
    if (std::isnan(c.standardSize)) {
        EXPECT_TRUE(std::isnan(run->rProperty.fontSize)) << c.name;
    } else {
        EXPECT_FLOAT_EQ(run->rProperty.fontSize, c.standardSize) << c.name;
    }
    EXPECT_NEAR(run->textWidth, c.textWidth, 1e-4) << c.name;
    EXPECT_NEAR(run->insideSpacing, c.insideSpacing, 1e-4) << c.name;
    EXPECT_NEAR(run->rProperty.characterSpacing, c.insideSpacing, 1e-4) << c.name;
    // This field keeps the space width from before the size change, so it stays 3 in the rows that
    // scale as well.
    EXPECT_FLOAT_EQ(run->initialSpaceWidth, 3) << c.name;
    run->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxRunTextStandardSize,
    ::testing::Values(
        SizeCase{"10.26", 10.26f, 10.5f, 30 * 10.5f / 10.26f, 1 + 30 - 30 * 10.5f / 10.26f},
        SizeCase{"11.3", 11.3f, 11.5f, 30 * 11.5f / 11.3f, 1 + 30 - 30 * 11.5f / 11.3f},
        SizeCase{"12 stays", 12, 12, 30, 1},
        // No factor exists for these: the widths are kept, never divided by 0.
        SizeCase{"size 0", 0, 0, 30, 1}, SizeCase{"size NaN", kNaN, kNaN, 30, 1}));

TEST(QVDocxRunTextStandardSize, AnInstalledFontMeasuresTheTextAndTheSpace)
{
    FixedFonts fonts({"Arial"});
    QVDocxRunText* run = makeRun({"abcd", 0, 100, 25});
    qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, "Arial");
    run->rProperty.fontSize = 10;
    run->insideSpacing = 1;
    run->optimizePropertyAtStart(false);
    // Four characters of half an em at 10 points.
    EXPECT_FLOAT_EQ(run->textWidth, 20);
    // The measured width replaces the 25 read from the page, and the 5 points it gives up go into
    // the spacing. The sum stays 25 + 1 = 26.
    EXPECT_FLOAT_EQ(run->insideSpacing, 25 - 20 + 1);
    // The space is measured with the same font: half an em at 10 points is 5.
    EXPECT_FLOAT_EQ(run->spaceWidth, 5);
    run->release();
}

TEST(QVDocxRunTextStandardSize, AnInstalledReplacementMeasuresWhileTheRunKeepsItsFamily)
{
    // The family is for the reader's machine; the replacement only measures on this one.
    FixedFonts fonts({"Arial"});
    QVDocxRunText* run = makeRun({"ab", 0, 100, 12});
    qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, "Nimbus Sans L");
    // The reference keeps each slot's array type, so sizeof gives the slot's capacity. A plain
    // auto would decay to a pointer and give the pointer's size.
    for (auto& slot : run->rProperty.replacementFontNames) {
        qv_utf8_copy(slot, sizeof slot, "Arial");
    }
    run->rProperty.fontSize = 10;
    run->rProperty.upperCase = true;
    run->optimizePropertyAtStart(false);
    // Capitals are written into the text itself, not left to a property of the run.
    EXPECT_EQ(textOf(run), "AB");
    // Two characters of half an em at 10 points, measured with Arial because the run's own family
    // is not installed.
    EXPECT_FLOAT_EQ(run->textWidth, 10);
    EXPECT_STREQ(run->rProperty.fontName, "Nimbus Sans L");
    run->release();
}

// The page asks once per name: runs sharing the answers come out as runs asking alone, whether
// a name is asked for a full match (the run's font) or not (its replacement).
TEST(QVDocxRunTextStandardSize, RunsSharingTheInstalledAnswersComeOutAsAlone)
{
    FixedFonts fonts({"Arial"});
    QVDocxRunText::InstalledFontAnswers answers;
    for (const char* name : {"Arial", "NoSuchFontMT", "", "Arial Narrow"}) {
        // The third question repeats the first after the other kind was asked in between, so an
        // answer kept for a full match must not be overwritten by, or mixed up with, the looser
        // one.
        for (bool full : {true, false, true}) {
            QVString asked(-1, name);
            EXPECT_EQ(answers.isInstalled(name, std::strlen(name), full),
                      QVPDFFontUtilities::SystemFont_IsFontNameExist(&asked, full))
                << name << " " << full;
        }
    }
    // Arial is asked for first as a run's font and then as a replacement, and the unknown name
    // comes in both roles too. An answer kept without its kind of question could then go to the
    // wrong one.
    struct Case {
        const char* font;
        const char* replacement;
    } cases[] = {{"Arial", ""},
                 {"NoSuchFontMT", "Arial"},
                 {"Arial", "Arial"},
                 {"NoSuchFontMT", "NoSuchFontMT"}};
    // This outlives both rounds: the first round fills it and the second can be answered from what
    // it holds. Results must agree with the lone run either way.
    QVDocxRunText::InstalledFontAnswers shared;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            QVDocxRunText* alone = makeRun({"abcd", 0, 100, 25});
            QVDocxRunText* sharing = makeRun({"abcd", 0, 100, 25});
            for (QVDocxRunText* run : {alone, sharing}) {
                qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, c.font);
                for (auto& slot : run->rProperty.replacementFontNames) {
                    qv_utf8_copy(slot, sizeof slot, c.replacement);
                }
                run->rProperty.fontSize = 10.3f;
                run->insideSpacing = 1;
            }
            // Without the second argument a run asks for itself, which makes it the reference for
            // its twin.
            alone->optimizePropertyAtStart(false);
            sharing->optimizePropertyAtStart(false, &shared);
            EXPECT_FLOAT_EQ(sharing->textWidth, alone->textWidth) << c.font << " " << round;
            EXPECT_FLOAT_EQ(sharing->spaceWidth, alone->spaceWidth) << c.font;
            EXPECT_FLOAT_EQ(sharing->insideSpacing, alone->insideSpacing) << c.font;
            EXPECT_STREQ(sharing->rProperty.fontName, alone->rProperty.fontName) << c.font;
            alone->release();
            sharing->release();
        }
    }
}

// A page measures each font, size, weight and text once: a later question that differs in any
// one of them is measured afresh, never answered with an earlier width.
TEST(QVDocxRunTextStandardSize, SharedWidthsAnswerEachFontSizeWeightAndTextApart)
{
    QVAutoReleasePoolScope pool;
    QVFixedFontCatalog catalog;
    // The three faces have three different advances, so a width kept for the wrong family or
    // weight shows up as a wrong number.
    for (const auto& [family, bold, advance] :
         {std::tuple{"Arial", false, 1024}, std::tuple{"Arial", true, 1536},
          std::tuple{"Courier", false, 1229}}) {
        QVFixedFontCatalog::Face face;
        face.names.family = family;
        face.names.style = bold ? "Bold" : "Regular";
        face.names.fullName = family;
        face.names.postScriptName = family;
        face.names.path = std::string("/fixed/") + family + (bold ? "-Bold" : "") + ".ttf";
        face.hasWeight = true;
        face.weight = bold ? 0.4 : 0.0;
        // Codes 32 to 126 are the printable ASCII characters, the space included, which covers the
        // texts asked about below.
        for (uint32_t c = 32; c < 127; ++c) {
            face.advances[c] = advance;
        }
        catalog.addFace(face);
    }
    // The setting receives the address of a local object, so it has to be cleared before this
    // function ends. The checks in between are EXPECT, not ASSERT, so a failing one does not
    // return early and skip that.
    QVPDFFontUtilities::SystemFont_SetCatalog(&catalog);
    // The second question repeats the first at once and the last repeats it after all the others.
    // In between, size, weight, font and text each change alone against the first question.
    struct Question {
        const char* font;
        float size;
        bool bold;
        const char* text;
    } questions[] = {
        {"Arial", 10, false, "abcd"}, {"Arial", 10, false, "abcd"},   {"Arial", 12, false, "abcd"},
        {"Arial", 10, true, "abcd"},  {"Courier", 10, false, "abcd"}, {"Arial", 10, false, "abc"},
        {"Arial", 10, false, " "},    {"Courier", 12, true, " "},     {"Arial", 10, false, "abcd"}};
    QVDocxRunText::InstalledFontAnswers shared;
    for (const Question& q : questions) {
        QVString font(-1, q.font);
        QVString text(-1, q.text);
        const float alone =
            QVPDFFontUtilities::SystemFont_GetFontWidthForString(&font, q.size, q.bold, &text);
        // Two widths of zero would agree with each other and prove nothing, so the reference must
        // be a real measurement.
        EXPECT_GT(alone, 0.0f);
        EXPECT_FLOAT_EQ(shared.widthOf(q.font, std::strlen(q.font), q.size, q.bold, q.text), alone)
            << q.font << " " << q.size << " " << q.bold << " '" << q.text << "'";
    }
    QVPDFFontUtilities::SystemFont_SetCatalog(nullptr);
}

TEST(QVDocxRunTextArrays, TextOrderFollowsTheScanOrder)
{
    Runs runs{{"c", 0, 100, 10, 10, 7}, {"a", 0, 100, 10, 10, 3}, {"b", 0, 100, 10, 10, 5}};
    // A leftover length on "c", the last run in scan order, shows that renumbering sets the length
    // as well as the index.
    runs[0]->textScanLength = 4;
    // The array itself is sorted: scan indexes 7, 3 and 5 become the order 3, 5, 7, and text
    // indexes are then dealt out from 0.
    QVDocxRunText::UpdateRunTextArrayPDFScanIndex(runs.array());
    EXPECT_EQ(textsOf(runs.array()), (std::vector<std::string>{"a", "b", "c"}));
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i]->textScanIndex, i);
        EXPECT_EQ(runs[i]->textScanLength, 1);
    }
}

TEST(QVDocxRunTextArrays, FindersAnswerTheFirstOfEquals)
{
    Runs runs{{"low", 0, 120, 10, 10},
              {"high", 30, 90, 10, 10},
              {"tall", 60, 110, 10, 20},
              {"high2", 90, 90, 10, 10}};
    // "high" and "high2" share the baseline 90, so a finder that replaced its candidate on
    // equality would answer "high2".
    EXPECT_EQ(textOf(QVDocxRunText::FindMinBaseLineRunText(runs.array())), "high");
    // doubleBottomLine: top + 2 height + 1; the tall run reaches lowest.
    EXPECT_EQ(textOf(QVDocxRunText::FindBottomAfterRunText(runs.array())), "tall");
    const QVRect frame = QVDocxRunText::FrameOfRunTextArray(runs.array());
    // The frame is the union of the boxes: from x 0 to the right edge of "high2" at 90 + 10 = 100.
    EXPECT_FLOAT_EQ(frame.origin.x, 0);
    EXPECT_FLOAT_EQ(frame.size.width, 100);
    EXPECT_FLOAT_EQ(frame.origin.y, 82);

    // Empty and null arrays are both answered with null by the finders and collectors tried here,
    // so callers must check before they use the result.
    QVArray* empty = new QVArray();
    EXPECT_EQ(QVDocxRunText::FindMinBaseLineRunText(empty), nullptr);
    EXPECT_EQ(QVDocxRunText::FindBottomAfterRunText(nullptr), nullptr);
    EXPECT_EQ(QVDocxRunText::CollectSameBaseLineRunTexts(empty), nullptr);
    EXPECT_EQ(QVDocxRunText::CollectTextBoxRunTexts(nullptr), nullptr);
    const QVRect none = QVDocxRunText::FrameOfRunTextArray(empty);
    EXPECT_FLOAT_EQ(none.size.width, 0);
    empty->release();
}

// The limit is exclusive here: "c", exactly 1 point away, stays out, while the duplicate test
// accepts that distance. "d" is 1.7 from "b" but 0.8 from "a" and joins, so distance is taken from
// the first run, and a miss does not end the search.
TEST(QVDocxRunTextArrays, SameBaselineMeansWithinOnePointOfTheFirstRun)
{
    Runs runs{{"a", 0, 100}, {"b", 20, 100.9f}, {"c", 40, 101}, {"d", 60, 99.2f}};
    QVArray* same = QVDocxRunText::CollectSameBaseLineRunTexts(runs.array());
    EXPECT_EQ(textsOf(same), (std::vector<std::string>{"a", "b", "d"}));
    same->release();
}

TEST(QVDocxRunTextArrays, AnnotationGroupsFollowTheirFirstRuns)
{
    Runs runs{{"page"}, {"n1"}, {"page2"}, {"n1b"}, {"n2"}};
    // "n1" and "n1b" share an annotation but have page text between them, so grouping has to look
    // beyond neighbours.
    for (int i : {1, 3}) {
        runs[i]->isAnnotation = true;
        runs[i]->pdfAnnotationIndex = 1;
    }
    runs[4]->isAnnotation = true;
    runs[4]->pdfAnnotationIndex = 2;
    QVArray* groups = QVDocxRunText::FindGroupSameAnnotionRunText(runs.array());
    // The call empties the array it was given. From here on the runs are reached through the
    // groups.
    EXPECT_EQ(runs.array()->count(), 0);
    // The two page runs both have index 0 and still form separate groups, so an equal index joins
    // runs only when they belong to an annotation.
    ASSERT_EQ(groups->count(), 4);
    // The first run comes whatever its flag; page text (index 0) never joins an annotation.
    const std::vector<std::vector<std::string>> expected = {{"page"},
                                                            {"n1", "n1b"},
                                                            {"page2"},
                                                            {"n2"}};
    for (int64_t g = 0; g < groups->count(); ++g) {
        EXPECT_EQ(textsOf(groups->objectAtIndexAs<QVArray>(g)), expected[static_cast<size_t>(g)]);
    }
    groups->release();
}

// Two runs of a text box, the second after a gap; what the collector makes of the pair.
struct TextBoxGapCase {
    const char* name;
    const char* left;
    const char* right;
    // Measured from the left run's right edge at x 30. A negative gap is an overlap or a new line:
    // -20 puts the second run back at x 10, where the first one starts.
    float gap;
    // Shift of the baseline. With runs 10 high, 12 still counts as the next line and 15 is too far
    // below.
    float dy;
    // The left run has text index 0, so 1 follows it directly and 2 leaves one out, which ends the
    // text at a line change.
    int64_t rightTextScan;
    // With 1 the blank has no scan position to take and is added to the left run's text. With 2 it
    // can become a run of its own.
    int64_t leftScanLength;
    // Texts of the collected runs (a split-off blank appears as " ").
    std::vector<std::string> collected;
    float leftOutside;
    float rightOutside;
};

class QVDocxRunTextTextBox : public ::testing::TestWithParam<TextBoxGapCase> { };

// With spaces 3 wide, a gap of 0.5 is halved over both runs, while 1.2 after a single letter,
// under half a space, goes wholly to the left run. A gap of 3 stays as spacing if either side has
// a blank, and otherwise turns into one. A gap of 6 ends the text.
TEST_P(QVDocxRunTextTextBox, GapsBecomeSpacingBlanksOrTheEndOfTheText)
{
    const TextBoxGapCase& c = GetParam();
    FixedFonts none({});
    Runs runs;
    QVDocxRunText* left = runs.add({c.left, 10, 100, 20, 10, 0, 0, 0});
    left->pdfScanLength = c.leftScanLength;
    QVDocxRunText* right =
        runs.add({c.right, 30 + c.gap, 100 + c.dy, 20, 10, 5, 0, c.rightTextScan});
    // The collector changes the runs in place, which is why spacing can be read from left and
    // right afterwards, even when right was not collected.
    QVArray* collected = QVDocxRunText::CollectTextBoxRunTexts(runs.array());
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(textsOf(collected), c.collected) << c.name;
    EXPECT_NEAR(left->outsideSpacing, c.leftOutside, 1e-5) << c.name;
    EXPECT_NEAR(right->outsideSpacing, c.rightOutside, 1e-5) << c.name;
    collected->release();
}

// Space width 3 throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxRunTextTextBox,
    ::testing::Values(
        TextBoxGapCase{"small gap split over both",
                       "ab",
                       "cd",
                       0.5f,
                       0,
                       1,
                       1,
                       {"ab", "cd"},
                       0.25f,
                       0.25f},
        TextBoxGapCase{"one letter, under half a space",
                       "a",
                       "cd",
                       1.2f,
                       0,
                       1,
                       1,
                       {"a", "cd"},
                       1.2f,
                       0},
        TextBoxGapCase{"one space, blank on the left",
                       "ab ",
                       "cd",
                       3,
                       0,
                       1,
                       1,
                       {"ab ", "cd"},
                       3,
                       0},
        TextBoxGapCase{"one space, blank on the right",
                       "ab",
                       " cd",
                       3,
                       0,
                       1,
                       1,
                       {"ab", " cd"},
                       3,
                       0},
        TextBoxGapCase{"one space, no blank: appended",
                       "ab",
                       "cd",
                       3,
                       0,
                       1,
                       1,
                       {"ab ", "cd"},
                       0,
                       0},
        TextBoxGapCase{"one space, no blank: split off",
                       "ab",
                       "cd",
                       3,
                       0,
                       1,
                       2,
                       {"ab", " ", "cd"},
                       0,
                       0},
        TextBoxGapCase{"two spaces need a tab", "ab", "cd", 6, 0, 1, 1, {"ab"}, 0, 0},
        TextBoxGapCase{"large overlap", "ab", "cd", -16, 0, 1, 1, {"ab"}, 0, 0},
        TextBoxGapCase{"next line in text order", "ab", "cd", -20, 12, 1, 1, {"ab", "cd"}, 0, 0},
        TextBoxGapCase{"next line out of text order", "ab", "cd", -20, 12, 2, 1, {"ab"}, 0, 0},
        TextBoxGapCase{"next line too far below", "ab", "cd", -20, 15, 1, 1, {"ab"}, 0, 0},
        TextBoxGapCase{"glyph box not finite", "ab", "cd", kNaN, 0, 1, 1, {"ab"}, 0, 0},
        TextBoxGapCase{"glyph box infinite", "ab", "cd", kInf, 0, 1, 1, {"ab"}, 0, 0}));

// The gap is 34 - 30 = 4 and the blank covers 3 of it. The remaining 1 becomes the blank's outside
// spacing, so "cd" keeps its place.
TEST(QVDocxRunTextTextBox, TheSplitOffBlankTakesTheGapBeyondItsWidth)
{
    Runs runs;
    QVDocxRunText* left = runs.add({"ab", 10, 100, 20, 10, 0});
    left->pdfScanLength = 2;
    runs.add({"cd", 34, 100, 20, 10, 5, 0, 1});
    QVArray* collected = QVDocxRunText::CollectTextBoxRunTexts(runs.array());
    ASSERT_EQ(collected->count(), 3);
    auto* blank = collected->objectAtIndexAs<QVDocxRunText>(1);
    // The blank follows the left run's two scan positions, 0 and 1. Index 5 belongs to "cd" and
    // stays free of it.
    EXPECT_EQ(blank->pdfScanIndex, 2);
    EXPECT_FLOAT_EQ(blank->ctmInfo.xLeft, 30);
    EXPECT_FLOAT_EQ(blank->outsideSpacing, 4 - 3);
    collected->release();
}

TEST(QVDocxRunTextGeometry, FindersOverGlyphBoxesThatAreNotFiniteAnswerARunOfTheArray)
{
    Runs runs{{"nan", kNaN, kNaN, kNaN, kNaN}, {"inf", kInf, -kInf, kInf, kInf}, {"ok", 10, 100}};
    // Which run comes back is left open. What counts is that one does, because the array is not
    // empty.
    EXPECT_NE(QVDocxRunText::FindMinBaseLineRunText(runs.array()), nullptr);
    EXPECT_NE(QVDocxRunText::FindBottomAfterRunText(runs.array()), nullptr);
    QVArray* same = QVDocxRunText::CollectSameBaseLineRunTexts(runs.array());
    // A NaN baseline is within one point of nothing, itself included, so the first run has to be
    // taken without a comparison and no other can join it.
    EXPECT_EQ(same->count(), 1);
    same->release();
    (void)QVDocxRunText::FrameOfRunTextArray(runs.array());
    // Even a run compared with itself is no duplicate when its box is NaN.
    EXPECT_FALSE(runs[0]->isDuplicateRunText(runs[0]));
}

struct SymbolRunCase {
    const char* label;
    // The run's family and its PDF font's name.
    const char* family;
    const char* scanned;
    const char* text;
    const char* expected;
    // The face expected afterwards, which must have the converted characters. It is the old family
    // only when the text needed no change of font.
    const char* face;
};

class QVDocxRunTextSymbols : public ::testing::TestWithParam<SymbolRunCase> { };

TEST_P(QVDocxRunTextSymbols, SymbolCodesAreWrittenAsUnicodeInAFaceThatHasThem)
{
    const SymbolRunCase& c = GetParam();
    FixedFonts fonts({"Arial"});
    QVDocxRunText* run = makeRun({c.text, 0, 100, 12});
    // The loop variable is a pointer, so sizeof would give the size of a pointer. The slot size
    // has to come from the constant.
    for (char* slot : {run->rProperty.fontName, run->rProperty.fontNameHAnsi,
                       run->rProperty.fontNameCS, run->rProperty.fontNameEastAsia}) {
        qv_utf8_copy(slot, kQVDocxFontNameSize, c.family);
    }
    // This slot keeps the name of the PDF's font. It still identifies a symbol run after the
    // family has been replaced by a text face.
    qv_utf8_copy(run->rProperty.fontNameGeneral, sizeof run->rProperty.fontNameGeneral, c.scanned);
    run->rProperty.fontSize = 10;
    run->optimizePropertyAtStart(false);
    EXPECT_EQ(textOf(run), c.expected);
    EXPECT_STREQ(run->rProperty.fontName, c.face);
    // The East Asian slot must change too, or a symbol drawn through it would still be looked up
    // in the old font.
    EXPECT_STREQ(run->rProperty.fontNameEastAsia, c.face);
    // Lists still know their marks by the font that drew them.
    EXPECT_EQ(run->isSymbolFontName(), std::string(c.scanned).find("Times") == std::string::npos);
    run->release();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, QVDocxRunTextSymbols,
    ::testing::Values(
        SymbolRunCase{"SymbolBullet", "Symbol", "Symbol", "\uF0B7", "•", "Times New Roman"},
        SymbolRunCase{"WingdingsCheck", "Wingdings", "Wingdings-Regular", "\uF0FC", "✓",
                      "Segoe UI Symbol"},
        SymbolRunCase{"WingdingsSquare", "Wingdings", "Wingdings-Regular", "\uF0A7", "▪",
                      "Times New Roman"},
        // A symbol font whose own mapping gave Unicode draws none of it: a face that has it.
        SymbolRunCase{"UnicodeInSymbol", "Symbol", "Symbol", "α≤β", "α≤β", "Times New Roman"},
        // A code of a symbol font reaching a text font is still the symbol's.
        SymbolRunCase{"CodeInTextFont", "Times", "Times Roman", "\uF0B7 item", "• item",
                      "Times New Roman"},
        // Text fonts keep their family.
        SymbolRunCase{"PlainText", "Times", "Times Roman", "plain", "plain", "Times"}),
    [](const ::testing::TestParamInfo<SymbolRunCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so the labels have no spaces.
        return std::string(info.param.label);
    });

TEST(QVDocxRunTextSymbols, PiecesFollowTheirCharactersNewLengths)
{
    // Symbol's alpha is two bytes in UTF-8 where its private code took three.
    QVDocxRunText* run = makeRun({"\uF061\uF062", 0, 100, 12});
    qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, "Symbol");
    qv_utf8_copy(run->rProperty.fontNameGeneral, sizeof run->rProperty.fontNameGeneral, "Symbol");
    // Each piece stores the byte offset where its text ends, plus its width. Both private codes
    // take three bytes, hence 3 and 6.
    run->pieces = {{3, 6.0f}, {6, 6.0f}};
    run->measurePieces(nullptr);
    EXPECT_EQ(textOf(run), "αβ");
    ASSERT_EQ(run->pieces.size(), 2u);
    // Two bytes for each Greek letter move the ends to 2 and 4. Offsets left at 3 and 6 would cut
    // a character in half and run past the text.
    EXPECT_EQ(run->pieces[0].textEnd, 2u);
    EXPECT_EQ(run->pieces[1].textEnd, 4u);
    run->release();
}

// The word may stand anywhere in the name, as in "ZapfDingbats" or "MarlettX", but case counts:
// "symbol" is not recognised.
TEST(QVDocxRunTextFonts, SymbolFontsAreKnownByAWordInTheirName)
{
    for (auto [font, symbol] : {std::pair{"Symbol", true},
                                {"Wingdings-Regular", true},
                                {"ZapfDingbats", true},
                                {"MarlettX", true},
                                {"Webdings", true},
                                {"symbol", false},
                                {"Times New Roman", false}}) {
        QVDocxRunText* run = makeRun({"x"});
        // Only the family is set here, so that name alone must be enough to recognise a symbol
        // font.
        qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, font);
        EXPECT_EQ(run->isSymbolFontName(), symbol) << font;
        run->release();
    }
}
