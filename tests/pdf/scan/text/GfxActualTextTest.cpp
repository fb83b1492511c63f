// ActualText spans: their text replaces the text of the glyphs they enclose, reported once where
// the first glyph stands and with the glyphs' advance; the glyphs themselves report no text.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/pdf/scan/text/TextTestSupport.h"

using namespace texttest;

namespace {

// Objects 5 and 6: a group the default configuration turns off, and a form that shows "A" with
// fonts of its own (a copy of the page's) and leaves an ActualText span open.
const std::vector<std::string> kObjects = {
    "<< /Type /OCG /Name (Off) >>",
    streamObject("BT /FA 10 Tf /Span << /ActualText (X) >> BDC (A) Tj ET",
                 "/Type /XObject /Subtype /Form /BBox [0 0 600 600] /Resources " + resources()),
    streamObject("BT /FA 10 Tf (A) Tj ET",
                 "/Type /XObject /Subtype /Form /BBox [0 0 600 600] /Resources " + resources()),
};
const char* kCatalog = "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>";
const char* kExtraResources =
    "/Properties << /Off 5 0 R >> /XObject << /Open 6 0 R /Shows 7 0 R >>";

// "TEXT dx dy @lineX,lineY object/show" of every run.
std::string describe(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs) {
        out += (out.empty() ? "" : " | ") + r.text + " " + num(r.dx) + " " + num(r.dy) + " @" +
               num(r.lineX) + "," + num(r.lineY) + " " + std::to_string(r.textObject) + "/" +
               std::to_string(r.show);
    }
    return out;
}

struct SpanCase {
    const char* name;
    const char* content;
    const char* runs;
    const char* messages;
};

void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << c.name;
}

class ActualTextTable : public TextTest, public ::testing::WithParamInterface<SpanCase> { };

TEST_P(ActualTextTable, ReplacesTheTextOfItsGlyphsOnce)
{
    const SpanCase& c = GetParam();
    TextPage page(c.content, resources(kExtraResources), kObjects, kCatalog);
    page.run();
    EXPECT_EQ(describe(page.runs()), c.runs);
    EXPECT_EQ(join(page.messages()), c.messages);
}

// FA: "A" 500, "C" 600, blank 250 (at 10 points: 5, 6, 2.5); FH: every code 1000 (10).
const SpanCase kSpanCases[] = {
    // A ligature glyph inside the word: its letters once, in its place and width.
    {"OverALigature",
     "BT /FA 10 Tf (A) Tj /Span << /ActualText <FEFF00660066> >> BDC (C) Tj EMC (A) Tj ET",
     "A 5 0 @0,0 1/1 | ff 6 0 @5,0 1/2 | A 5 0 @11,0 1/3", ""},
    // A fallback font's glyphs under the text they stand for.
    {"OverCJKFallbackGlyphs",
     "BT /FH 10 Tf /Span << /ActualText <FEFF4E2D6587> >> BDC <4E2D6587> Tj EMC ET",
     "\xE4\xB8\xAD\xE6\x96\x87 20 0 @0,0 1/1", ""},
    // Kerning inside the span widens it; the whole span is one run however many strings.
    {"OverSeveralStringsWithKerning",
     "BT /FA 10 Tf /Span << /ActualText (AC) >> BDC [(A) -100 (C)] TJ ( ) Tj EMC ET",
     "AC 14.5 0 @0,0 1/1", ""},
    // A span over a line break: its glyphs' advances.
    {"AcrossALineBreak",
     "BT /FA 10 Tf 14 TL /Span << /ActualText (AC) >> BDC (A) Tj T* (C) Tj EMC ET",
     "AC 11 0 @0,0 1/1", ""},
    {"NestedOutermostWins",
     "BT /FA 10 Tf /Span << /ActualText (X) >> BDC (A) Tj /Span << /ActualText (Y) >> BDC (C) Tj "
     "EMC (A) Tj EMC (C) Tj ET",
     "X 16 0 @0,0 1/1 | C 6 0 @16,0 1/4", ""},
    {"InnerSpanOfOtherTagKeepsTheOuter",
     "BT /FA 10 Tf /Span << /ActualText (X) >> BDC /Span << /Lang (en) >> BDC (A) Tj EMC (C) Tj "
     "EMC ET",
     "X 11 0 @0,0 1/1", ""},
    {"EmptyTextTakesTheGlyphsAway",
     "BT /FA 10 Tf /Span << /ActualText () >> BDC (A) Tj EMC (C) Tj ET", "C 6 0 @5,0 1/2", ""},
    {"TooShortForUTF16IsEmpty",
     "BT /FA 10 Tf /Span << /ActualText <FEFF00> >> BDC (A) Tj EMC (C) Tj ET", "C 6 0 @5,0 1/2",
     ""},
    {"PDFDocEncoding", "BT /FA 10 Tf /Span << /ActualText (\\200x) >> BDC (A) Tj EMC ET",
     "\xE2\x80\xA2x 5 0 @0,0 1/1", ""},
    // A glyph the font gives no width (a code outside its widths): the text keeps its place
    // with a token advance of 1/100 em.
    {"OverAZeroWidthGlyph",
     "BT /FA 10 Tf (A) Tj /Span << /ActualText (ffi) >> BDC (D) Tj EMC (C) Tj ET",
     "A 5 0 @0,0 1/1 | ffi 0.1 0 @5,0 1/2 | C 6 0 @5,0 1/3", ""},
    // No glyph shown: the text still comes, once, at the current point.
    {"WithoutGlyphs", "BT /FA 10 Tf (A) Tj /Span << /ActualText (AB) >> BDC EMC ET",
     "A 5 0 @0,0 1/1 | AB 1 0 @5,0 1/1", ""},
    {"LeftOpenAtTheEndOfThePage", "BT /FA 10 Tf /Span << /ActualText (X) >> BDC (A) Tj (C) Tj ET",
     "X 11 0 @0,0 1/1", ""},
    // A form's span ends with the form; the page's EMC then has nothing to close.
    {"LeftOpenAtTheEndOfAForm", "/Open Do EMC BT /FA 10 Tf (C) Tj ET",
     "X 5 0 @0,0 1/1 | C 6 0 @0,0 2/2", "Mismatched EMC operator"},
    // The page's span over a form's glyph: told when the form ends (its fonts go with it);
    // what the span shows afterwards is still taken away.
    {"FirstGlyphInAForm",
     "/Span << /ActualText (X) >> BDC /Shows Do BT /FA 10 Tf (C) Tj ET EMC BT /FA 10 Tf (A) Tj ET",
     "X 5 0 @0,0 1/1 | A 5 0 @0,0 3/3", ""},
    {"Hidden", "BT /FA 10 Tf /OC /Off BDC /Span << /ActualText (X) >> BDC (C) Tj EMC EMC (A) Tj ET",
     "A 5 0 @0,0 1/2", ""},
    {"NotAString", "BT /FA 10 Tf /Span << /ActualText 5 >> BDC (C) Tj EMC ET", "C 6 0 @0,0 1/1",
     ""},
    {"OnlyOnSpan", "BT /FA 10 Tf /P << /ActualText (AB) >> BDC (C) Tj EMC ET", "C 6 0 @0,0 1/1",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Text, ActualTextTable, ::testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Down the column by both glyphs' advance, as wide as one glyph (which vertical codes report
// as no width at all).
TEST_F(TextTest, ActualTextInVerticalWritingGoesDownTheColumn)
{
    TextPage page("BT /FV 10 Tf /Span << /ActualText (X) >> BDC <00410041> Tj EMC ET");
    page.run();
    EXPECT_EQ(describeRuns(page.runs()), "X 0 -20");
}

TEST_F(TextTest, ActualTextBeyondTheTextBudgetEndsThePage)
{
    TextPage page("BT /FA 10 Tf /Span << /ActualText (ABCDEFGH) >> BDC (A) Tj EMC (C) Tj ET");
    page.limits.textCost = 8;
    page.limits.textCostPerString = 0;
    page.run();
    EXPECT_TRUE(page.runs().empty());
}

TEST_F(TextTest, ActualTextIsCutToOneStringsCodes)
{
    TextPage page("BT /FA 10 Tf /Span << /ActualText (ABCDEFGH) >> BDC (A) Tj EMC ET");
    page.limits.codesPerString = 3;
    page.run();
    ASSERT_EQ(page.runs().size(), 1u);
    EXPECT_EQ(page.runs()[0].text, "ABC");
}

} // namespace
