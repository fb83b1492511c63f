// Text showing: one run per character code with its Unicode text and displacement, spacing,
// scaling and writing mode, "TJ" adjustments, the text-object and show counters, and the
// messages of showing without a font.
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/scan/interpreter/GfxPageNotes.h"
#include "tests/pdf/scan/text/TextTestSupport.h"

using namespace texttest;

namespace {

// "TEXT dx dy @lineX,lineY" of every run ("<none>" for a code without Unicode value).
std::string runsWithLine(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs) {
        out += (out.empty() ? "" : " | ") + (r.count ? r.text : std::string("<none>")) + " " +
               num(r.dx) + " " + num(r.dy) + " @" + num(r.lineX) + "," + num(r.lineY);
    }
    return out;
}

struct AdvanceCase {
    const char* name;
    const char* content;
    const char* runs;
    double endX, endY;
};

void PrintTo(const AdvanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAdvanceTable : public TextTest, public ::testing::WithParamInterface<AdvanceCase> { };

TEST_P(TextAdvanceTable, SendsEachCodeWithItsDisplacement)
{
    const AdvanceCase& c = GetParam();
    TextPage page(c.content);
    page.run();
    EXPECT_EQ(runsWithLine(page.runs()), c.runs);
    EXPECT_DOUBLE_EQ(page.state()->lineX, c.endX);
    EXPECT_DOUBLE_EQ(page.state()->lineY, c.endY);
    EXPECT_EQ(join(page.messages()), "");
}

const AdvanceCase kAdvanceCases[] = {
    {"CharAndWordSpacing", "BT /FA 10 Tf 1 Tc 2 Tw (A ) Tj ET", "A 6 0 @0,0 |   5.5 0 @6,0", 11.5,
     0},
    {"HorizontalScalingScalesAll", "BT /FA 10 Tf 1 Tc 2 Tw 50 Tz (A ) Tj ET",
     "A 3 0 @0,0 |   2.75 0 @3,0", 5.75, 0},
    {"NoWordSpacingForTwoByteBlank", "BT /FH 10 Tf 1 Tc 2 Tw <00200041> Tj ET",
     "  11 0 @0,0 | A 11 0 @11,0", 22, 0},
    {"VerticalSpacingGoesToDyUnscaled", "BT /FV 10 Tf 1 Tc 2 Tw 50 Tz <00410020> Tj ET",
     "A 0 -9 @0,0 |   0 -9 @0,-9", 0, -18},
    {"TJNumberMovesBack", "BT /FA 12 Tf [(A) 1000 (A)] TJ ET", "A 6 0 @0,0 | A 6 0 @-6,0", 0, 0},
    {"TJNumberIsScaled", "BT /FA 12 Tf 50 Tz [(A) 1000 (A)] TJ ET", "A 3 0 @0,0 | A 3 0 @-3,0", 0,
     0},
    {"TJNumberInVerticalWriting", "BT /FV 10 Tf [<0041> 500 <0041>] TJ ET",
     "A 0 -10 @0,0 | A 0 -10 @0,-15", 0, -25},
    {"CodeWithoutUnicodeTakesPreviousAdvance", "BT /FA 10 Tf (CB) Tj ET",
     "C 6 0 @0,0 | <none> 6 0 @6,0", 12.000000238418579, 0},
    {"FirstCodeWithoutUnicodeProportional", "BT /FA 10 Tf (B) Tj ET", "<none> 5 0 @0,0", 5, 0},
    {"FirstCodeWithoutUnicodeFixedWidth", "BT /FF 10 Tf (B) Tj ET", "<none> 10 0 @0,0", 10, 0},
    {"PreviousAdvanceIsPerString", "BT /FA 10 Tf (C) Tj (B) Tj ET", "C 6 0 @0,0 | <none> 5 0 @6,0",
     11, 0},
    {"Type3WidthsThroughFontMatrix", "BT /F3 10 Tf (AA) Tj ET", "A 5 0 @0,0 | A 5 0 @5,0", 10, 0},
    {"NegativeSizeAndSpacing", "BT /FA -10 Tf -1 Tc (A) Tj ET", "A -6 0 @0,0", -6, 0},
    {"EmptyStringSendsNothing", "BT /FA 10 Tf () Tj [() -500] TJ ET", "", 5, 0},
};

INSTANTIATE_TEST_SUITE_P(Text, TextAdvanceTable, ::testing::ValuesIn(kAdvanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, CodeWithoutUnicodeKeepsThePreviousAdvanceInSinglePrecision)
{
    TextPage page("BT /FA 10 Tf (CB) Tj ET");
    page.run();
    ASSERT_EQ(page.runs().size(), 2u);
    EXPECT_EQ(page.runs()[1].count, 0);
    EXPECT_EQ(page.runs()[1].dx, static_cast<double>(0.6f) * 10);
}

TEST_F(TextTest, Type3GlyphProceduresAreNeverRun)
{
    TextPage page("BT /F3 10 Tf (A) Tj ET");
    page.run();
    EXPECT_EQ(join(page.recorder.events), "font F3 10 | text A");
}

TEST_F(TextTest, RunsCarryTheTextObjectAndShowCounts)
{
    // The first show fails for lack of a font but is counted; text before any BT carries 0.
    TextPage page("(A) Tj /FA 10 Tf (A) Tj BT (A) Tj [(AA)] TJ ET BT 12 TL (A) ' 1 1 (A) \" ET");
    page.run();
    std::string counts;
    for (const TextRun& r : page.runs()) {
        counts += std::to_string(r.textObject) + "/" + std::to_string(r.show) + " ";
    }
    EXPECT_EQ(counts, "0/2 1/3 1/4 1/4 2/5 2/6 ");
    EXPECT_EQ(join(page.messages()), "No font in show");
}

struct PositionCase {
    const char* name;
    const char* content;
    // "dx dy @lineX,lineY tm a b c d e f rise r" of each run.
    const char* runs;
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextPositionTable : public TextTest, public ::testing::WithParamInterface<PositionCase> { };

TEST_P(TextPositionTable, MovesTheTextMatrixAndStartsALine)
{
    const PositionCase& c = GetParam();
    TextPage page(c.content);
    page.run();
    std::string out;
    for (const TextRun& r : page.runs()) {
        out += (out.empty() ? "" : " | ") + num(r.dx) + " " + num(r.dy) + " @" + num(r.lineX) +
               "," + num(r.lineY) + " tm";
        for (double v : r.tm) {
            out += " " + num(v);
        }
        out += " rise " + num(r.rise);
    }
    EXPECT_EQ(out, c.runs);
    EXPECT_EQ(join(page.messages()), "");
}

const PositionCase kPositionCases[] = {
    {"BTResetsTheMatrix", "BT 2 0 0 2 50 50 Tm ET BT /FA 10 Tf (A) Tj ET",
     "5 0 @0,0 tm 1 0 0 1 0 0 rise 0"},
    {"TdAfterTmMovesInTextSpace", "BT /FA 10 Tf 2 0 0 2 100 200 Tm (A) Tj 10 5 Td (A) Tj ET",
     "5 0 @0,0 tm 2 0 0 2 100 200 rise 0 | 5 0 @0,0 tm 2 0 0 2 120 210 rise 0"},
    {"TDSetsTheLeading", "BT /FA 10 Tf 0 700 Td 10 -14 TD (A) Tj T* (A) Tj ET",
     "5 0 @0,0 tm 1 0 0 1 10 686 rise 0 | 5 0 @0,0 tm 1 0 0 1 10 672 rise 0"},
    {"TStarUsesTL", "BT /FA 10 Tf 12 TL 0 700 Td (A) Tj T* (A) Tj ET",
     "5 0 @0,0 tm 1 0 0 1 0 700 rise 0 | 5 0 @0,0 tm 1 0 0 1 0 688 rise 0"},
    {"QuoteMovesThenShows", "BT /FA 10 Tf 12 TL 0 700 Td (A) Tj (A) ' ET",
     "5 0 @0,0 tm 1 0 0 1 0 700 rise 0 | 5 0 @0,0 tm 1 0 0 1 0 688 rise 0"},
    {"DoubleQuoteSetsSpacings", "BT /FA 10 Tf 12 TL 0 700 Td 3 1 (A ) \" ET",
     "6 0 @0,0 tm 1 0 0 1 0 688 rise 0 | 6.5 0 @6,0 tm 1 0 0 1 0 688 rise 0"},
    {"RotatedMatrix", "BT /FA 10 Tf 0 1 -1 0 300 100 Tm 10 0 Td (AA) Tj ET",
     "5 0 @0,0 tm 0 1 -1 0 300 110 rise 0 | 5 0 @5,0 tm 0 1 -1 0 300 110 rise 0"},
    {"MirroredMatrix", "BT /FA 10 Tf -1 0 0 1 300 100 Tm 10 0 Td (AA) Tj ET",
     "5 0 @0,0 tm -1 0 0 1 290 100 rise 0 | 5 0 @5,0 tm -1 0 0 1 290 100 rise 0"},
    {"RiseTravelsWithTheRun", "BT /FA 10 Tf 3 Ts (A) Tj ET", "5 0 @0,0 tm 1 0 0 1 0 0 rise 3"},
    {"TmDropsTheLineOffset", "BT /FA 10 Tf (AA) Tj 1 0 0 1 0 0 Tm (A) Tj ET",
     "5 0 @0,0 tm 1 0 0 1 0 0 rise 0 | 5 0 @5,0 tm 1 0 0 1 0 0 rise 0 | "
     "5 0 @0,0 tm 1 0 0 1 0 0 rise 0"},
};

INSTANTIATE_TEST_SUITE_P(Text, TextPositionTable, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* content;
    const char* messages;
    const char* runs;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextFailureTable : public TextTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(TextFailureTable, ReportsAndChangesNothing)
{
    const FailureCase& c = GetParam();
    TextPage page(c.content);
    page.run();
    EXPECT_EQ(join(page.messages()), c.messages);
    EXPECT_EQ(runsWithLine(page.runs()), c.runs);
}

const FailureCase kFailureCases[] = {
    {"ShowWithoutFont", "BT (A) Tj ET", "No font in show", ""},
    {"QuoteWithoutFontDoesNotMove", "BT 12 TL (A) ' /FA 10 Tf (A) Tj ET", "No font in move/show",
     "A 5 0 @0,0"},
    {"DoubleQuoteWithoutFontSetsNoSpacing", "BT 3 1 (A) \" /FA 10 Tf (A ) Tj ET",
     "No font in move/set/show", "A 5 0 @0,0 |   2.5 0 @5,0"},
    {"TJWithoutFont", "BT [(A) 100] TJ ET", "No font in show/space", ""},
    {"TJElementOfWrongType", "BT /FA 10 Tf [(A) true /N (A)] TJ ET",
     "Element of show/space array must be number or string | "
     "Element of show/space array must be number or string",
     "A 5 0 @0,0 | A 5 0 @5,0"},
    {"UnknownFontTag", "BT /NoSuch 10 Tf (A) Tj ET", "Unknown font tag 'NoSuch' | No font in show",
     ""},
    {"UnknownFontKeepsThePrevious", "BT /FA 10 Tf /NoSuch 20 Tf (A) Tj ET",
     "Unknown font tag 'NoSuch'", "A 5 0 @0,0"},
};

INSTANTIATE_TEST_SUITE_P(Text, TextFailureTable, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The page's text budgets, lowered: every code costs 1 and every string perString more,
// across strings, elements of "TJ" and forms, and one string shows at most stringCodes codes.
// The code past either budget ends the page where it stands, keeping the codes before it, and
// the page's notes name the budget once.
struct BudgetCase {
    const char* name;
    long long cost;
    long long perString;
    long long stringCodes;
    const char* content;
    const char* runs;
    const char* message; // empty when the page runs to its end
};

void PrintTo(const BudgetCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBudgetTable : public TextTest, public ::testing::WithParamInterface<BudgetCase> { };

TEST_P(TextBudgetTable, CodesPastABudgetEndThePage)
{
    const BudgetCase& c = GetParam();
    TextPage page(c.content, resources(" /XObject << /X 5 0 R >>"),
                  {streamObject("BT /FA 10 Tf (AB) Tj ET",
                                "/Subtype /Form /BBox [0 0 100 100] /Resources " + resources())});
    page.limits.textCost = c.cost;
    page.limits.textCostPerString = c.perString;
    page.limits.codesPerString = c.stringCodes;
    GfxPageNotes notes;
    page.run();
    std::string out;
    for (const TextRun& r : page.runs()) {
        out += r.count ? r.text : std::string("?");
    }
    EXPECT_EQ(out, c.runs);
    const std::string message = c.message;
    EXPECT_EQ(join(page.messages()), message.empty() ? "" : "Page 1: " + message);
    EXPECT_EQ(notes.lines(4), message.empty() ? "" : "Page 4: " + message);
}

const char* const kTextBudget3 =
    "stopped after 3 text codes in 3 strings, the page's text budget; the rest of the page is "
    "left out.";

const BudgetCase kBudgetCases[] = {
    {"UpToTheBudget", 3, 0, 100, "BT /FA 10 Tf (CA) Tj (C) Tj ET", "CAC", ""},
    {"StringsAddUp", 3, 0, 100, "BT /FA 10 Tf (CA) Tj (AC) Tj (C) Tj ET", "CAA",
     "stopped after 3 text codes in 2 strings, the page's text budget; the rest of the page is "
     "left out."},
    {"TJElementsAddUp", 3, 0, 100, "BT /FA 10 Tf [(C) -100 (AA) -100 (CC)] TJ ET", "CAA",
     "stopped after 3 text codes in 2 strings, the page's text budget; the rest of the page is "
     "left out."},
    {"FormsAddUp", 3, 0, 100, "BT /FA 10 Tf (CA) Tj ET /X Do BT /FA 10 Tf (C) Tj ET", "CAA",
     "stopped after 3 text codes in 2 strings, the page's text budget; the rest of the page is "
     "left out."},
    // A string costs more than a code: three one-code strings spend what nine codes in one
    // string do.
    {"LongStringsCostLittle", 11, 2, 100, "BT /FA 10 Tf (CACACACAC) Tj ET", "CACACACAC", ""},
    {"ManyShortStringsCostMore", 11, 2, 100, "BT /FA 10 Tf (C) Tj (A) Tj (C) Tj (A) Tj (C) Tj ET",
     "CAC", kTextBudget3},
    {"OneLongStringIsCutAtItsBudget", 100, 0, 4, "BT /FA 10 Tf (CACACA) Tj ET", "CACA",
     "stopped after 4 text codes in one string, the page's budget of one string; the rest of "
     "the page is left out."},
    {"StringsUpToTheirBudgetPass", 100, 0, 4, "BT /FA 10 Tf (CACA) Tj (CACA) Tj ET", "CACACACA",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Text, TextBudgetTable, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, FontSelectionIsReportedWithItsSize)
{
    TextPage page("BT /FA 9.5 Tf /FV 12 Tf ET");
    page.run();
    EXPECT_EQ(join(page.recorder.events), "font FA 9.5 | font FV 12");
}

TEST_F(TextTest, CancellingInsideTJStopsBeforeTheNextElement)
{
    TextPage page("BT /FA 10 Tf [(A) -100 (A) (A)] TJ (A) Tj ET");
    page.recorder.onText = [&page](int) { page.abort.cancelled = true; };
    page.run();
    EXPECT_EQ(runsWithLine(page.runs()), "A 5 0 @0,0");
}

TEST_F(TextTest, HostileSizesStayDefined)
{
    // Sizes past the float range reach the font report clamped; widths and shifts stay finite
    // or infinite without undefined conversions.
    TextPage page("BT /FA 100000000000000000000000000000000000000000000.0 Tf (CB) Tj "
                  "[100000000000000000000000000000000000000000000.0 (A)] TJ /FA "
                  "-100000000000000000000000000000000000000000000.0 Tf (A) Tj ET");
    page.run();
    EXPECT_EQ(page.runs().size(), 4u);
    EXPECT_EQ(page.recorder.events[0], "font FA 3.40282e+38");
}

} // namespace
