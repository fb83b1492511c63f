/*
 * Feeds scripted strings straight to the page parser, with no PDF behind them, and checks where
 * each lands in the page model: main text, a turned text box, a text path or nowhere. A helper
 * sets up an upright page, turns each scripted string into the shown-text record the parser takes,
 * and reads the resulting arrays back as plain strings. Most tests end the scan before reading,
 * because a box that is still open enters the page's array only when it is closed. Tables of cases
 * pin the limits on either side of each decision, and each case starts with a parser of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "converter/base/parsers/QVShownTextJoiner.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Used both for the page rectangle and to turn y over in show(); the two must agree, or strings
// land at another height than their case says.
constexpr float kPageHeight = 792.0f;

// One scripted string: where its origin lies in page-model space (y down), its size, the turn
// of its baseline there (90 runs down the page) and its advance in ems.
struct Shown {
    std::string text;
    float x = 100, y = 100;
    float size = 12;
    float rotation = 0;
    // With the default size of 12 this advance is 14.4 points, the figure behind many offsets and
    // expected widths below.
    float advanceEm = 1.2f;
    double fillOpacity = 1.0;
    int white = 0; // 1: a white fill
    int red = 0;   // 1: a red fill
    int render = 0;
    int graphicsBefore = 0; // drawing runs counted before the string (no parser of them yet)
    bool mirrored = false;  // glyphs turned over the baseline
};

// The end of s's advance in page-model space.
QVPoint endOf(const Shown& s)
{
    // Since y grows downwards here, a positive turn moves the end down: a default string at (300,
    // 300) turned 90 ends at (300, 314.4).
    const float a = s.rotation * kPi / 180.0f;
    return {s.x + s.advanceEm * s.size * std::cos(a), s.y + s.advanceEm * s.size * std::sin(a)};
}

// A parser with an open page model, ready to be shown strings one by one.
class Placement {
public:
    Placement()
    {
        // The page geometry is set by hand, an unrotated crop box at the origin, and must be in
        // place before strings are shown, since they are given in user space.
        parser.pageRect = {{0, 0}, {612, kPageHeight}};
        parser.pageTransform = QVCropBoxGeometryMake({{0, 0}, {612, kPageHeight}}, 0).transform;
        parser.beginPageModel(1, 1, true, true);
    }

    // Places one string as if the scan had just met it. Calls build on each other: the counters
    // and any open box or path carry over to the next string.
    void show(const Shown& s)
    {
        QVShownText t;
        t.text = s.text;
        // User space is y up: the page-model turn r is a user turn of -r.
        const double a = -s.rotation * kPi / 180.0;
        // Worked for a turn of 90: c is 0 and sn is -1, so the matrix starts 0 -1 1 0, a baseline
        // running down the page. An origin at y 100 becomes 692 in user space. The flip negates
        // only the glyphs' up direction, so a mirrored string keeps its baseline and its angle.
        const double c = std::cos(a), sn = std::sin(a);
        const double flip = s.mirrored ? -1.0 : 1.0;
        const double m[6] = {c, sn, -sn * flip, c * flip, s.x, kPageHeight - s.y};
        for (int i = 0; i < 6; ++i) {
            t.textMat[i] = m[i];
        }
        // The matrix has no scale of its own, so the font size alone sets how large the text is.
        // The advance lies along the unturned baseline; the matrix turns it.
        t.fontSize = s.size;
        t.advance = {s.advanceEm * s.size, 0};
        t.hasFont = true;
        t.fontName = "Helvetica";
        // Ascent and descent together span one em, so the glyph box is as tall as the font size.
        // That is what lets the height case keep a string of 1500 points and drop one of 1600.
        t.fontAscent = 0.75f;
        t.fontDescent = -0.25f;
        // A quarter em: 3 points at size 12, the blank width the run and box tests count with.
        t.fontBlankSpaceWidth = 0.25;
        t.fillOpacity = s.fillOpacity;
        t.render = s.render;
        const int full = 65536;
        // White fills all three channels, red only the first, and neither leaves the text black.
        t.fillRGB[0] = s.white || s.red ? full : 0;
        t.fillRGB[1] = t.fillRGB[2] = s.white ? full : 0;
        // Every string counts as a text object and a show operator of its own, numbered from 1, so
        // strings join here by position and properties and not by sharing an operator.
        t.textObjectNumber = ++counter;
        t.showTextNumber = counter;
        // Must come before the string is handed over: the parser has to find the drawings already
        // counted when it judges white text.
        page()->pdfScanIndexCounter += s.graphicsBefore;
        parser.didShowText(t);
    }

    QVDocxPage* page() { return parser.docxPage(); }

    std::vector<std::string> mainTexts()
    {
        std::vector<std::string> out;
        for (int64_t i = 0; i < page()->allRunTextArray->count(); ++i) {
            out.push_back(
                page()->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i)->Text->UTF8String());
        }
        return out;
    }

    // Each box as its paragraphs' texts joined by "|" (the runs of a line joined by "/").
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> out;
        for (int64_t b = 0; b < page()->allRunTextBoxArray->count(); ++b) {
            auto* box = page()->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(b);
            std::string text;
            for (int64_t p = 0; p < box->paragraphs->count(); ++p) {
                auto* paragraph = box->paragraphs->objectAtIndexAs<QVDocxParagraph>(p);
                text += p > 0 ? "|" : "";
                // Only the first line of a paragraph is read, so text in a further line would not
                // appear in the result. The separator is added even when the paragraph has no
                // text.
                auto* line = paragraph->runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
                for (int64_t r = 0; line != nullptr && r < line->runTextArray->count(); ++r) {
                    text += r > 0 ? "/" : "";
                    text +=
                        line->runTextArray->objectAtIndexAs<QVDocxRunText>(r)->Text->UTF8String();
                }
            }
            out.push_back(text);
        }
        return out;
    }

    // Strings that continued one path come back as one joined text, so the number of entries is
    // the number of paths.
    std::vector<std::string> pathTexts()
    {
        std::vector<std::string> out;
        for (int64_t i = 0; i < page()->allRunTextPathArray->count(); ++i) {
            out.push_back(page()
                              ->allRunTextPathArray->objectAtIndexAs<QVDocxRunTextPath>(i)
                              ->text->UTF8String());
        }
        return out;
    }

    // The declaration order matters: the pool and the cancel flag are built before the parser and
    // outlive it, and the parser is given the flag's address.
    QVAutoReleasePoolScope pool;
    std::atomic<bool> cancel{false};
    QVDocxPDFPageParser parser{nullptr, &cancel};
    int counter = 0;
};

// The strings are shown in order on one page; main lists the runs that must remain, in order, and
// is empty when all are dropped.
struct FilterCase {
    const char* name;
    std::vector<Shown> strings;
    std::vector<std::string> main;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextFilters : public ::testing::TestWithParam<FilterCase> { };

TEST_P(TextFilters, DropWhatIsNotSeenOrIsNoise)
{
    Placement p;
    // One page takes all the strings of a case, because some filters depend on what came before: a
    // blank is dropped at the start but kept after text.
    for (const Shown& s : GetParam().strings) {
        p.show(s);
    }
    p.parser.endScan();
    EXPECT_EQ(p.mainTexts(), GetParam().main);
}

Shown at(const std::string& text, float x = 100, float y = 100)
{
    Shown s;
    s.text = text;
    s.x = x;
    s.y = y;
    return s;
}

// Changes a copy, so a table entry can set a few fields inside its initializer list. The plain
// function pointer accepts only lambdas without captures.
Shown with(Shown s, void (*change)(Shown&))
{
    change(s);
    return s;
}

// The left-edge case rests on the advance of 14.4: at x -7.2 exactly half the string lies off the
// page and it is dropped, at -4.8 only a third does and it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFilters,
    ::testing::Values(
        FilterCase{"AlmostTransparentIsDropped",
                   {with(at("A"), [](Shown& s) { s.fillOpacity = 0.005; })},
                   {}},
        FilterCase{"OnePercentOpacityIsKept",
                   {with(at("A"), [](Shown& s) { s.fillOpacity = 0.01; })},
                   {"A"}},
        FilterCase{"WhiteFirstIsDropped", {with(at("W"), [](Shown& s) { s.white = 1; })}, {}},
        FilterCase{"WhiteAfterAFilledShapeIsKept",
                   {with(at("W"),
                         [](Shown& s) {
                             // The string is the one of the case before; the counted drawing is
                             // the only difference, so it alone is what keeps the white text.
                             s.white = 1;
                             s.graphicsBefore = 1;
                         })},
                   {"W"}},
        FilterCase{"WhiteAfterTextIsDroppedToo",
                   {at("A"), with(at("W", 200), [](Shown& s) { s.white = 1; })},
                   {"A"}},
        FilterCase{"LeadingTabIsDropped", {at("\t"), at("A", 200)}, {"A"}},
        FilterCase{"TabAfterTextIsDropped", {at("A"), at("\t", 200)}, {"A"}},
        FilterCase{"LeadingSpaceIsDropped", {at(" "), at("  "), at("A", 200)}, {"A"}},
        FilterCase{"SpaceAfterTextIsKept", {at("A"), at(" ", 200)}, {"A", " "}},
        // Fine print is text however small; a glyph of no size shows nothing.
        FilterCase{"SmallTextIsKeptTextOfNoSizeIsNot",
                   {with(at("s"), [](Shown& s) { s.size = 2.9f; }),
                    with(at("z", 100), [](Shown& s) { s.size = 0.0f; }),
                    with(at("S", 200), [](Shown& s) { s.size = 3.0f; })},
                   {"s", "S"}},
        FilterCase{"HalfAGlyphLeftOfThePageIsDropped", {at("L", -7.2f), at("K", -4.8f)}, {"K"}},
        // Mirrored text goes by its angle alone: upright here, so main text.
        FilterCase{"MirroredTextIsPlacedByItsAngle",
                   {with(at("M"), [](Shown& s) { s.mirrored = true; })},
                   {"M"}},
        FilterCase{"InvisibleRenderingModeIsKept",
                   {with(at("T"), [](Shown& s) { s.render = 3; })},
                   {"T"}},
        // A glyph box taller than any page model, or past the float range, is no text.
        FilterCase{"TallerThanThePageModelIsDropped",
                   {with(at("H", 10, 900), [](Shown& s) { s.size = 1600; }),
                    with(at("h", 10, 900), [](Shown& s) { s.size = 1500; })},
                   {"h"}},
        FilterCase{"InfiniteGlyphBoxIsDropped",
                   {with(at("I"), [](Shown& s) { s.size = 1e30f; }),
                    with(at("N"), [](Shown& s) { s.size = NAN; })},
                   {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Each row expects exactly one of the three counts to be 1. The box angle is compared only in rows
// that expect a box.
struct AngleCase {
    const char* name;
    float rotation;
    int mainRuns, boxes, paths;
    float boxAngle;
};

void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextAngles : public ::testing::TestWithParam<AngleCase> { };

TEST_P(TextAngles, TheTurnChoosesMainTextBoxOrPath)
{
    const AngleCase& c = GetParam();
    Placement p;
    Shown s = at("AB", 300, 300);
    s.rotation = c.rotation;
    p.show(s);
    p.parser.endScan();
    EXPECT_EQ(p.page()->allRunTextArray->count(), c.mainRuns);
    EXPECT_EQ(p.page()->allRunTextBoxArray->count(), c.boxes);
    EXPECT_EQ(p.page()->allRunTextPathArray->count(), c.paths);
    if (c.mainRuns == 1) {
        // Main text is stored as upright even when the string was turned by 3 or 357 degrees.
        EXPECT_EQ(p.page()->allRunTextArray->objectAtIndexAs<QVDocxRunText>(0)->ctmInfo.rotation,
                  0.0f);
    }
    if (c.boxes == 1) {
        auto* box = p.page()->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(0);
        // A box takes the nearest quarter turn, so 90.5 becomes 90 and 271 becomes 270, whereas a
        // path below keeps the string's own angle.
        EXPECT_FLOAT_EQ(box->pictInfo->rotation, c.boxAngle);
        EXPECT_EQ(box->pictZIndex, 1);
    }
    if (c.paths == 1) {
        auto* path = p.page()->allRunTextPathArray->objectAtIndexAs<QVDocxRunTextPath>(0);
        EXPECT_NEAR(path->pictInfo->rotation, c.rotation, 0.01);
    }
}

// The rows bracket the tolerance around upright and the quarter turns: 3 degrees off is still main
// text and 5 off is a path, while 1 degree off a quarter turn still makes a box.
INSTANTIATE_TEST_SUITE_P(Cases, TextAngles,
                         ::testing::Values(AngleCase{"Three", 3, 1, 0, 0, 0},
                                           AngleCase{"ThreeFiftySeven", 357, 1, 0, 0, 0},
                                           AngleCase{"Five", 5, 0, 0, 1, 0},
                                           AngleCase{"EightyFive", 85, 0, 0, 1, 0},
                                           AngleCase{"NinetyAndAHalf", 90.5f, 0, 1, 0, 90},
                                           AngleCase{"NinetyFive", 95, 0, 0, 1, 0},
                                           AngleCase{"HalfTurn", 180, 0, 1, 0, 180},
                                           AngleCase{"ThreeQuarters", 271, 0, 1, 0, 270},
                                           AngleCase{"Thirty", 30, 0, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<AngleCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique, hence angles spelled out as words.
                             return info.param.name;
                         });

TEST(TextPlacement, AMainRunEndsWhereItsAdvanceEndsAndCarriesItsCounters)
{
    Placement p;
    p.show(at("AB", 100, 100));
    p.show(at("CD", 150, 100));
    ASSERT_EQ(p.page()->allRunTextArray->count(), 2);
    // The second run is read because it tells the counters apart: scan positions start at 0 and
    // give 1, while the text object and show numbers start at 1 and give 2.
    auto* second = p.page()->allRunTextArray->objectAtIndexAs<QVDocxRunText>(1);
    EXPECT_EQ(second->pdfScanIndex, 1);
    EXPECT_EQ(second->textScanIndex, 1);
    EXPECT_EQ(second->beginTextIndex, 2);
    EXPECT_EQ(second->ShowTextIndex, 2);
    EXPECT_NEAR(second->ctmInfo.xLeft, 150.0f, 1e-3);
    EXPECT_NEAR(second->ctmInfo.xRight, 150.0f + 1.2f * 12, 1e-3);
    EXPECT_NEAR(second->textWidth, 1.2f * 12, 1e-3);
    EXPECT_NEAR(second->spaceWidth, 3.0f, 1e-3);
    EXPECT_STREQ(second->rProperty.fontName, "Helvetica");
    EXPECT_FLOAT_EQ(second->rProperty.fontSize, 12.0f);
    EXPECT_EQ(p.page()->pdfScanIndexCounter, 2);
}

TEST(TextPlacement, AMainStringTurnedThreeDegreesIsItalicTwoIsNot)
{
    // The same slight turns that leave a string in the main text decide its slant: the limit lies
    // above 2 and no higher than 3 degrees.
    for (const auto& [turn, italic] : std::vector<std::pair<float, bool>>{{3, true}, {2, false}}) {
        Placement p;
        Shown s = at("A", 100, 100);
        s.rotation = turn;
        p.show(s);
        ASSERT_EQ(p.page()->allRunTextArray->count(), 1) << turn;
        EXPECT_EQ(p.page()->allRunTextArray->objectAtIndexAs<QVDocxRunText>(0)->rProperty.italic,
                  italic)
            << turn;
    }
}

// Two strings with the same turn, the second placed by an offset in page-model space, where a
// negative y is higher. The expected boxes use the notation of boxTexts().
struct BoxCase {
    const char* name;
    float rotation;
    QVPoint offset;  // of the second string from where the first one ended
    bool fromOrigin; // the offset is from the first string's origin instead
    std::vector<std::string> boxes;
    float lastLineSpacing; // of the last paragraph of the first box; 0: not checked
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextBoxes : public ::testing::TestWithParam<BoxCase> { };

TEST_P(TextBoxes, AStringContinuesTheOpenBoxOrStartsAnother)
{
    const BoxCase& c = GetParam();
    Placement p;
    Shown first = at("AB", 300, 300);
    first.rotation = c.rotation;
    p.show(first);
    // Gaps along a line are measured from the first string's end, new lines from its origin. At a
    // half turn the first string ends at x 285.6, so an offset of 10 puts the second at 295.6.
    const QVPoint from = c.fromOrigin ? QVPoint{first.x, first.y} : endOf(first);
    Shown second = at("CD", from.x + c.offset.x, from.y + c.offset.y);
    second.rotation = c.rotation;
    p.show(second);
    p.parser.endScan();
    EXPECT_EQ(p.boxTexts(), c.boxes);
    if (c.lastLineSpacing > 0) {
        auto* box = p.page()->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(0);
        auto* last = dynamic_cast<QVDocxParagraph*>(box->paragraphs->lastObject());
        EXPECT_FLOAT_EQ(last->pProperty.lineSpacing, c.lastLineSpacing);
        EXPECT_STREQ(last->pProperty.lineRule, "exact");
    }
    EXPECT_TRUE(p.mainTexts().empty());
    EXPECT_FALSE(p.page()->isTextBoxWriting);
}

// The gap divided by the space size decides: 10 over 3 gives three blanks and 3 over 1 gives
// three, while 14 over 3 and 5 over 1 are past four and close the box.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxes,
    ::testing::Values(
        // Space size 3 (a quarter em of 12 points).
        BoxCase{"HalfTurnTenRightGetsThreeSpaces", 180, {10, 0}, false, {"AB   CD"}, 0},
        BoxCase{"HalfTurnFourteenRightCloses", 180, {14, 0}, false, {"AB", "CD"}, 0},
        BoxCase{"HalfTurnTwentyLowerIsANewParagraph", 180, {0, 20}, true, {"AB|CD"}, 20},
        BoxCase{"HalfTurnHundredLowerCloses", 180, {0, 100}, true, {"AB", "CD"}, 0},
        // At exactly a quarter turn the space size is 1.
        BoxCase{"QuarterThreeLowerGetsThreeSpaces", 90, {0, 3}, false, {"AB   CD"}, 0},
        BoxCase{"QuarterFiveLowerCloses", 90, {0, 5}, false, {"AB", "CD"}, 0},
        BoxCase{"ThreeQuartersThreeHigherGetsThreeSpaces", 270, {0, -3}, false, {"AB   CD"}, 0},
        BoxCase{"ThreeQuartersFiveHigherCloses", 270, {0, -5}, false, {"AB", "CD"}, 0}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(TextPlacement, AChangeOfPropertyInABoxStartsANewRunOfTheLine)
{
    Placement p;
    Shown a = at("AB", 300, 300);
    a.rotation = 90;
    p.show(a);
    // Starting exactly where the string before ended leaves no gap, so no blanks are added and
    // only the red fill of the third string can split the run.
    Shown b = at("CD", endOf(a).x, endOf(a).y);
    b.rotation = 90;
    p.show(b);
    Shown c = at("EF", endOf(b).x, endOf(b).y);
    c.rotation = 90;
    c.red = 1;
    p.show(c);
    p.parser.endScan();
    EXPECT_EQ(p.boxTexts(), std::vector<std::string>{"ABCD/EF"});
    auto* box = p.page()->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(0);
    // A box at a quarter turn is as wide as its paragraphs' line spacing and as long as its
    // first line plus 10.
    EXPECT_FLOAT_EQ(box->pictInfo->displayWidth, 12.0f);
    // Three advances of 14.4 make 43.2, and the added 10 gives 53.2.
    EXPECT_NEAR(box->pictInfo->displayHeight, 3 * 1.2f * 12 + 10, 1e-3);
}

TEST(TextPlacement, APathContinuesWithinFiveDegreesOfItsDirection)
{
    Placement p;
    Shown a = at("AB", 100, 100);
    a.rotation = 30;
    p.show(a);
    Shown b = at("CD", endOf(a).x, endOf(a).y);
    b.rotation = 30;
    p.show(b);
    // Six degrees off the path's direction from its first string: a path of its own.
    const float off = 36 * kPi / 180;
    // The string itself is still turned by 30 degrees; only its position, 60 points out at 36
    // degrees, leaves the path's direction.
    Shown c = at("EF", a.x + 60 * std::cos(off), a.y + 60 * std::sin(off));
    c.rotation = 30;
    p.show(c);
    p.parser.endScan();
    EXPECT_EQ(p.pathTexts(), (std::vector<std::string>{"ABCD", "EF"}));
    auto* path = p.page()->allRunTextPathArray->objectAtIndexAs<QVDocxRunTextPath>(0);
    // As long as the two strings' advances, centred between where it starts and ends.
    EXPECT_NEAR(path->pictInfo->displayWidth, 2 * 1.2f * 12, 1e-2);
    EXPECT_EQ(path->pictZIndex, 1);
}

TEST(TextPlacement, TheEndOfTheScanClosesTheOpenBoxUnlessCancelled)
{
    // The flag is set only after the string was placed, so both rounds start with the same open
    // box and differ only in how the scan ends. A cancelled scan leaves that box out of the page's
    // array.
    for (bool cancelled : {false, true}) {
        Placement p;
        Shown a = at("AB", 300, 300);
        a.rotation = 90;
        p.show(a);
        EXPECT_TRUE(p.page()->isTextBoxWriting);
        p.cancel.store(cancelled);
        p.parser.endScan();
        EXPECT_EQ(p.page()->allRunTextBoxArray->count(), cancelled ? 0 : 1) << cancelled;
    }
}

} // namespace
