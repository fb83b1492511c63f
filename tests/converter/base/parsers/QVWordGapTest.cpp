// What a gap between two pieces of text on one line reads as, the one rule the word-processing
// and presentation roads share: cases of the producers whose pages showed the faults (TeX words
// set as separate strings without a blank code, LibreOffice Calc's per-glyph placement,
// mathematical thin spaces after a comma) beside the plain gap sizes.
#include <gtest/gtest.h>

#include <string>

#include "converter/base/parsers/QVWordGap.h"

namespace {

struct GapCase {
    const char* name;
    const char* left;
    float leftBlank;
    const char* right;
    float rightBlank;
    float gap;
    bool severalLines;
    QVWordGapKind kind;
    float leftLetterSpacing = 0.0f;
    bool leftSymbol = false;
};

class QVWordGapCases : public ::testing::TestWithParam<GapCase> { };

TEST_P(QVWordGapCases, ReadAsTheWordProcessingRoadReadsThem)
{
    const GapCase& c = GetParam();
    QVWordGapSide left;
    left.text = c.left;
    left.blankWidth = c.leftBlank;
    left.letterSpacing = c.leftLetterSpacing;
    left.emWidth = 10.0f;
    left.symbolFont = c.leftSymbol;
    QVWordGapSide right;
    right.text = c.right;
    right.blankWidth = c.rightBlank;
    right.emWidth = 10.0f;
    EXPECT_EQ(QVWordGapOf(c.gap, left, right, c.severalLines), c.kind) << c.name;
}

using K = QVWordGapKind;

// Sizes in points at a 10-point font; a blank of 2.78 is Helvetica's, 4.98 half an em (what a
// font that names no blank gets), 4.43 the narrowest TeX string "e" lowered it to.
INSTANTIATE_TEST_SUITE_P(
    Table, QVWordGapCases,
    ::testing::Values(
        GapCase{"KerningIsTouching", "Ite", 2.78f, "m", 2.78f, 0.03f, false, K::Touching},
        GapCase{"CalcCodeDigitsTouch", "S-000", 2.78f, "1", 2.78f, -0.03f, false, K::Touching},
        // A point is the least word space, however narrow the page taught the blank to be.
        GapCase{"BelowAPointWithANarrowBlank", "Ite", 1.0f, "m", 1.0f, 0.9f, false, K::Touching},
        GapCase{"TeXWordSpace", "This", 4.43f, "is", 4.43f, 3.33f, false, K::Blank},
        GapCase{"TeXShrunkWordSpace", "disclaimed;", 4.43f, "see", 4.43f, 2.8f, false, K::Blank},
        GapCase{"TeXStretchedWordSpaceInAParagraph", "of", 4.43f, "the", 4.43f, 6.6f, true,
                K::Blank},
        GapCase{"TeXStretchedWordSpaceOnOneLine", "of", 4.43f, "the", 4.43f, 6.6f, false, K::Blank},
        // A typewriter font that names no blank is given a whole em; its word space is a third.
        GapCase{"TypewriterWordSpace", "OBJECT", 10.0f, "IDENTIFIER", 10.0f, 3.3f, false, K::Blank},
        GapCase{"HelveticaFivePoints", "ab", 2.78f, "cd", 2.78f, 5.0f, false, K::Wide},
        GapCase{"HelveticaFivePointsInAParagraph", "ab", 2.78f, "cd", 2.78f, 5.0f, true, K::Blank},
        GapCase{"WideGapOnOneLine", "Item", 2.78f, "Amount", 2.78f, 60.0f, false, K::Wide},
        // A thin space (a sixth of an em) after a comma parts a sign from the list before it.
        GapCase{"CommaThinSpaceMinus", ",", 4.98f, "\u2212", 4.98f, 1.66f, false, K::Blank},
        GapCase{"NumberCommaThinSpaceMinus", "3.14159,", 4.98f, "\u2212", 4.98f, 1.66f, false,
                K::Blank},
        GapCase{"SemicolonThinSpace", ";", 4.98f, "x", 4.98f, 1.66f, false, K::Blank},
        GapCase{"DigitsAfterACommaTouch", "1,", 4.98f, "000", 4.98f, 0.1f, false, K::Touching},
        // A full stop is no such end: the same gap after it is within a word's kerning.
        GapCase{"FullStopThinSpace", "3.", 4.98f, "14", 4.98f, 1.5f, false, K::Touching},
        // A lone letter a little apart still belongs to its word (a kerned initial).
        GapCase{"LoneLetterKerned", "T", 4.98f, "o", 4.98f, 1.67f, false, K::Joined},
        GapCase{"LoneLetterWordSpace", "a", 2.78f, "word", 2.78f, 2.78f, false, K::Blank},
        GapCase{"BlankAlreadyInText", "end ", 2.78f, "start", 2.78f, 2.5f, false, K::Joined},
        GapCase{"LetterSpacedRun", "tunnel", 5.0f, "garden", 5.0f, 2.0f, false, K::Joined, 2.5f},
        GapCase{"SymbolFont", "n", 2.78f, "item", 2.78f, 2.5f, false, K::Joined, 0.0f, true},
        GapCase{"WideCharacters", "中文", 2.78f, "文字", 2.78f, 3.0f, false, K::Joined}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QVWordGap, SmallestWordSpaceIsAThirdOfABlankOfAtMostHalfAnEmAndAtLeastAPoint)
{
    QVWordGapSide side;
    side.blankWidth = 6.0f;
    EXPECT_FLOAT_EQ(QVWordGapSmallest(side), 2.0f);
    side.emWidth = 10.0f;
    EXPECT_FLOAT_EQ(QVWordGapSmallest(side), 5.0f / 3.0f);
    side.emWidth = 0.0f;
    side.blankWidth = 1.5f;
    EXPECT_FLOAT_EQ(QVWordGapSmallest(side), kQVWordGapLeast);
    side.blankWidth = 6.0f;
    side.text = "x,";
    EXPECT_FLOAT_EQ(QVWordGapSmallest(side), kQVWordGapLeast);
}

TEST(QVWordGap, SymbolFontsByName)
{
    EXPECT_TRUE(QVWordGapIsSymbolFontName("Wingdings-Regular"));
    EXPECT_TRUE(QVWordGapIsSymbolFontName("Symbol"));
    EXPECT_FALSE(QVWordGapIsSymbolFontName("CMSY10"));
    EXPECT_FALSE(QVWordGapIsSymbolFontName("Helvetica"));
}

} // namespace
