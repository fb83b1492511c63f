#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVShownTextJoiner.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/scan/state/GfxState.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"

namespace {

// Scans a page through the joiner and records each string (and each path) as a line:
// "'TEXT' x y advance bt/show a<annotation flag> FONT" with x, y the display start.
// Joined across kerning steps, each piece follows as " [END@X+ADVANCE]", X from the string's
// start (text space).
class JoiningParser final : public QVPDFPageParserBase {
public:
    explicit JoiningParser(bool acrossSteps = false)
        : QVPDFPageParserBase(nullptr), joiner([this](const QVShownText& t) {
              const QVPoint at = QVPointApplyAffineTransform({0, 0}, displayTextTransform(t));
              std::string line = "'" + t.text + "' " + num(at.x) + " " + num(at.y) + " " +
                                 num(t.advance.width) + " " + std::to_string(t.textObjectNumber) +
                                 "/" + std::to_string(t.showTextNumber) + " a" +
                                 std::to_string(t.drawingAnnotation ? 1 : 0) + " " + t.fontName;
              for (const QVShownTextPiece& piece : t.pieces) {
                  line += " [" + std::to_string(piece.textEnd) + "@" + num(piece.lineX - t.lineX) +
                          "+" + num(piece.advance.width) + "]";
              }
              lines.push_back(line);
              fillRed.push_back(t.fillRGB[0]);
              clips.push_back(t.clipPaths != nullptr ? t.clipPaths->retain() : nullptr);
          })
    {
        // Fonts are read through the engine configuration, which a case run alone must set up.
        testsupport::setUpEngineConfiguration();
        joiner.setJoinsKerningSteps(acrossSteps);
    }

    bool convertPDFPage(Page* page, int number, bool, bool, bool) override
    {
        joiner.reset();
        const bool scanned = setUpCropBoxGeometry(page, 0) && scanPage(page, number, nullptr, true);
        joiner.flush();
        return scanned;
    }
    QVObject* pageModel() const override { return nullptr; }
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        joiner.add(state, text, advance);
    }
    void XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState*, QVPath*, bool, bool,
                                         bool) override
    {
        joiner.flush();
        lines.push_back("path");
    }

    ~JoiningParser() override
    {
        for (QVArray* clip : clips) {
            QVReleaseAndClear(clip);
        }
    }

    QVShownTextJoiner joiner;
    std::vector<std::string> lines;
    std::vector<int> fillRed;
    // Each string's clip paths (one reference owned), or null.
    std::vector<QVArray*> clips;
};

struct GlueCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

void PrintTo(const GlueCase& c, std::ostream* os)
{
    *os << c.name;
}

// Helvetica: A and B 667, N 722, space 278 per 1000; the page is 612 x 792 and text sits at y 700,
// 92 points below the top.
const char* const kFonts = "<< /Font << /F1 3 0 R >> >>";
const char* const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

class ShownTextJoiner : public ::testing::TestWithParam<GlueCase> {
protected:
    QVAutoReleasePoolScope pool;
};

TEST_P(ShownTextJoiner, JoinsTheCodesOfOneShowTextThatFollowEachOther)
{
    const GlueCase& c = GetParam();
    ScanDocument pdf(buildScanPdf({c.content}, kFonts, {kHelvetica}));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTextJoiner,
    ::testing::Values(
        GlueCase{"OneCodeTj",
                 "BT /F1 10 Tf 20 700 Td (A) Tj ET",
                 {"'A' 20 92 6.67 1/1 a0 Helvetica"}},
        GlueCase{"OneTjIsOneStringAtItsFirstCode",
                 "BT /F1 10 Tf 20 700 Td (AB A) Tj ET",
                 {"'AB A' 20 92 22.79 1/1 a0 Helvetica"}},
        // Word and character spacing move the pen as part of the code: still one string, which
        // ends at its last glyph (the spacing after it is left out of its advance).
        GlueCase{"SpacingStaysInTheString",
                 "BT /F1 10 Tf 3 Tw 1 Tc 20 700 Td (A A) Tj ET",
                 {"'A A' 20 92 21.12 1/1 a0 Helvetica"}},
        // Character spacing of a word space or more sets words apart, as a producer that
        // spreads a justified line's words with Tc writes them: a blank between the codes
        // (3 / 10 of the size against 0.6 x 0.278), none where the text has one already.
        GlueCase{"SpacingAsWideAsAWordSpaceIsABlank",
                 "BT /F1 10 Tf 3 Tc 20 700 Td (ABA) Tj ET",
                 {"'A B A' 20 92 26.01 1/1 a0 Helvetica"}},
        GlueCase{"SpacingBesideABlankAddsNoOther",
                 "BT /F1 10 Tf 3 Tc 20 700 Td (A B) Tj ET",
                 {"'A B' 20 92 22.12 1/1 a0 Helvetica"}},
        // Letter spacing under that share, and tightening, join the codes as they are.
        GlueCase{"LetterSpacingUnderTheShareAddsNone",
                 "BT /F1 10 Tf 1.6 Tc 20 700 Td (AB) Tj ET",
                 {"'AB' 20 92 14.94 1/1 a0 Helvetica"}},
        // A blank that word and character spacing leave almost no width is left out: a
        // producer moved the pen with it (2.78 - 0.25 - 2.2 against 0.25 x 2.78).
        GlueCase{"ABlankSpacedToNothingIsLeftOut",
                 "BT /F1 10 Tf -0.25 Tc -2.2 Tw 20 700 Td (A B) Tj ET",
                 {"'AB' 20 92 13.42 1/1 a0 Helvetica"}},
        GlueCase{"TighteningAddsNone",
                 "BT /F1 10 Tf -0.5 Tc 20 700 Td (AB) Tj ET",
                 {"'AB' 20 92 12.84 1/1 a0 Helvetica"}},
        // A TJ step that takes the spacing back ends the string: each part is read alone.
        GlueCase{"AStepTakingTheSpacingBackEndsTheString",
                 "BT /F1 10 Tf 3 Tc 20 700 Td [(AB) 300 (A)] TJ ET",
                 {"'A B' 20 92 16.34 1/1 a0 Helvetica", "'A' 36.34 92 6.67 1/1 a0 Helvetica"}},
        // A kerning step breaks the string; a zero step does not.
        GlueCase{"TJWithKerning",
                 "BT /F1 10 Tf 20 700 Td [(AB) -500 (A) 0 (B)] TJ ET",
                 {"'AB' 20 92 13.34 1/1 a0 Helvetica", "'AB' 38.34 92 13.34 1/1 a0 Helvetica"}},
        GlueCase{"TwoOperatorsEvenWhenTheyTouch",
                 "BT /F1 10 Tf 20 700 Td (A) Tj (B) Tj ET",
                 {"'A' 20 92 6.67 1/1 a0 Helvetica", "'B' 26.67 92 6.67 1/2 a0 Helvetica"}},
        GlueCase{"TwoBTBlocks",
                 "BT /F1 10 Tf 20 700 Td (A) Tj ET BT /F1 10 Tf 26.67 700 Td (B) Tj ET",
                 {"'A' 20 92 6.67 1/1 a0 Helvetica", "'B' 26.67 92 6.67 2/2 a0 Helvetica"}},
        // A graphics event hands the waiting string on before it is reported.
        GlueCase{
            "APathFlushesFirst",
            "BT /F1 10 Tf 20 700 Td (AB) Tj ET 0 0 10 10 re f BT /F1 10 Tf 20 600 Td (A) "
            "Tj ET",
            {"'AB' 20 92 13.34 1/1 a0 Helvetica", "path", "'A' 20 192 6.67 2/2 a0 Helvetica"}}),
    [](const ::testing::TestParamInfo<GlueCase>& info) { return info.param.name; });

class ShownTextJoinerAcrossSteps : public ShownTextJoiner { };

TEST_P(ShownTextJoinerAcrossSteps, JoinsSmallKerningStepsAndListsThePieces)
{
    const GlueCase& c = GetParam();
    ScanDocument pdf(buildScanPdf({c.content}, kFonts, {kHelvetica}));
    JoiningParser parser(true);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.lines, c.lines);
}

// Steps of 10 points text, so a thousandth of an em is 0.01; the limit is 100 of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTextJoinerAcrossSteps,
    ::testing::Values(
        GlueCase{"AStringWithoutStepsListsNoPieces",
                 "BT /F1 10 Tf 20 700 Td [(AB) 0 (A)] TJ ET",
                 {"'ABA' 20 92 20.01 1/1 a0 Helvetica"}},
        // Each piece starts where its step put it and ends at its last glyph.
        GlueCase{"KerningStepsEitherWayJoin",
                 "BT /F1 10 Tf 20 700 Td [(AB) -4 (A) 30 (B)] TJ ET",
                 {"'ABAB' 20 92 26.42 1/1 a0 Helvetica [2@0+13.34] [3@13.38+6.67] "
                  "[4@19.75+6.67]"}},
        GlueCase{"AStepUpToTheLimitJoinsOneBeyondParts",
                 "BT /F1 10 Tf 20 700 Td [(A) -99 (B) -101 (A)] TJ ET",
                 {"'AB' 20 92 14.33 1/1 a0 Helvetica [1@0+6.67] [2@7.66+6.67]",
                  "'A' 35.34 92 6.67 1/1 a0 Helvetica"}},
        // The step counts from the last glyph's end: taking the character spacing back is no
        // step, and the blank that spacing stands for inside a piece is never added at it.
        GlueCase{"TheStepCountsFromTheLastGlyphsEnd",
                 "BT /F1 10 Tf 3 Tc 20 700 Td [(AB) 300 (A)] TJ ET",
                 {"'A BA' 20 92 23.01 1/1 a0 Helvetica [3@0+16.34] [4@16.34+6.67]"}},
        // A word-wide step, another operator and a path still end the string.
        GlueCase{"WideStepsOperatorsAndPathsStillPart",
                 "BT /F1 10 Tf 20 700 Td [(A) 3 (B) -500 (A)] TJ (B) Tj ET 0 0 1 1 re f",
                 {"'AB' 20 92 13.31 1/1 a0 Helvetica [1@0+6.67] [2@6.64+6.67]",
                  "'A' 38.31 92 6.67 1/1 a0 Helvetica", "'B' 44.98 92 6.67 1/2 a0 Helvetica",
                  "path"}}),
    [](const ::testing::TestParamInfo<GlueCase>& info) { return info.param.name; });

// Hebrew letters drawn one by one from right to left, each ending where the one before it
// starts (alef 6, bet 7 points wide at 10 points), read as one string in visual order; letters
// that leave a gap, and Latin letters stepping back, stay strings of their own.
TEST(ShownTextJoinerState, RightToLeftLettersDrawnLeftwardsJoinAtTheFront)
{
    QVAutoReleasePoolScope pool;
    const char* const hebrew =
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 67 "
        "/Widths [600 700 600] /Encoding << /Differences [65 /afii57664 /afii57665 /C] >> >>";
    ScanDocument pdf(buildScanPdf(
        {"BT /F1 10 Tf 100 700 Td [(B) 1300 (A)] TJ ET BT /F1 10 Tf 100 600 Td [(B) 1400 (A)] "
         "TJ ET BT /F1 10 Tf 100 500 Td [(C) 1200 (C)] TJ ET"},
        kFonts, {hebrew}));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.lines, (std::vector<std::string>{"'\u05D0\u05D1' 94 92 13 1/1 a0 Helvetica",
                                                      "'\u05D1' 100 192 7 2/2 a0 Helvetica",
                                                      "'\u05D0' 93 192 6 2/2 a0 Helvetica",
                                                      "'C' 100 292 6 3/3 a0 Helvetica",
                                                      "'C' 94 292 6 3/3 a0 Helvetica"}));
}

// A producer that clips every text object to one area has the area converted once; another
// area is its own.
TEST(ShownTextJoinerState, StringsClippedByTheSamePathsShareThem)
{
    QVAutoReleasePoolScope pool;
    ScanDocument pdf(buildScanPdf({"q 0 0 300 800 re W n BT /F1 10 Tf 20 700 Td (A) Tj ET Q "
                                   "q 0 0 300 800 re W n BT /F1 10 Tf 20 680 Td (B) Tj ET Q "
                                   "q 0 0 100 100 re W n BT /F1 10 Tf 20 50 Td (C) Tj ET Q"},
                                  kFonts, {kHelvetica}));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    ASSERT_EQ(parser.clips.size(), 3u);
    ASSERT_NE(parser.clips[0], nullptr);
    ASSERT_NE(parser.clips[2], nullptr);
    EXPECT_EQ(parser.clips[1], parser.clips[0]);
    EXPECT_NE(parser.clips[2], parser.clips[0]);
    auto widthOf = [](QVArray* clips) {
        auto* path = clips->objectAtIndexAs<QVPath>(clips->count() - 1);
        return path != nullptr ? path->boundingBox().size.width : -1.0f;
    };
    EXPECT_FLOAT_EQ(widthOf(parser.clips[0]), 300.0f);
    EXPECT_FLOAT_EQ(widthOf(parser.clips[2]), 100.0f);
}

TEST(ShownTextJoinerState, AStringHoldsABoundedNumberOfPieces)
{
    QVAutoReleasePoolScope pool;
    std::string shown = "BT /F1 10 Tf 20 700 Td [";
    for (size_t i = 0; i < kQVShownTextMostPieces + 3; ++i) {
        shown += "(A) 1 ";
    }
    ScanDocument pdf(buildScanPdf({shown + "] TJ ET"}, kFonts, {kHelvetica}));
    JoiningParser parser(true);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    ASSERT_EQ(parser.lines.size(), 2u);
    auto piecesOf = [](const std::string& line) {
        return static_cast<size_t>(std::count(line.begin(), line.end(), '['));
    };
    EXPECT_EQ(piecesOf(parser.lines[0]), kQVShownTextMostPieces);
    EXPECT_EQ(piecesOf(parser.lines[1]), 3u);
}

TEST(ShownTextJoinerState, TheColourOfTheFirstCodeIsKept)
{
    QVAutoReleasePoolScope pool;
    ScanDocument pdf(buildScanPdf({"BT /F1 10 Tf 1 0 0 rg 20 700 Td (AB) Tj 0 0 1 rg ET"}, kFonts,
                                  {kHelvetica}));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    ASSERT_EQ(parser.fillRed.size(), 1u);
    EXPECT_EQ(parser.fillRed[0], 65536);
}

// A form's fonts are deleted when the form ends, before the string it showed is handed on at
// the end of the scan: what the string needs of its font was copied (a kept pointer would be
// read after it was freed, which the sanitizer build reports).
TEST(ShownTextJoinerState, TextOfAFormOutlivesTheFormsFonts)
{
    QVAutoReleasePoolScope pool;
    const std::string form = "BT /F9 12 Tf 10 10 Td (CD) Tj ET";
    ScanDocument pdf(buildScanPdf(
        {"q 1 0 0 1 20 600 cm /Fm1 Do Q"}, "<< /XObject << /Fm1 3 0 R >> >>",
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F9 4 0 R "
         ">> >> /Length " +
             std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.lines, std::vector<std::string>{"'CD' 30 182 14.4 1/1 a0 Courier New"});
}

// The counters run on through the annotations: the page's text and the appearance's never
// join, and the appearance's string says where it comes from.
TEST(ShownTextJoinerState, AnnotationTextIsAStringOfItsOwn)
{
    QVAutoReleasePoolScope pool;
    const std::string shown = "BT /F1 10 Tf 0 0 Td (N) Tj ET";
    ScanDocument pdf(buildScanPdf(
        {"BT /F1 10 Tf 20 700 Td (A) Tj ET"}, kFonts,
        {kHelvetica,
         "<< /Type /Annot /Subtype /FreeText /Rect [26.67 700 126.67 750] /AP << /N 5 0 R >> >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources " + std::string(kFonts) +
             " /Length " + std::to_string(shown.size()) + " >>\nstream\n" + shown + "\nendstream"},
        "/Annots [4 0 R]"));
    JoiningParser parser;
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.lines, (std::vector<std::string>{"'A' 20 92 6.67 1/1 a0 Helvetica",
                                                      "'N' 26.67 92 7.22 2/2 a1 Helvetica"}));
}

TEST(ShownTextJoinerState, EmptyTextAndNullInputsAreDroppedAndResetForgetsTheWaitingString)
{
    QVAutoReleasePoolScope pool;
    std::vector<std::string> got;
    QVShownTextJoiner joiner([&](const QVShownText& t) { got.push_back(t.text); });
    PDFRectangle box(0, 0, 100, 100);
    GfxState state(72, 72, &box, 0, 1);
    QVString empty(-1, "");
    QVString a(-1, "A");
    joiner.add(&state, &empty, {5, 0});
    joiner.add(nullptr, &a, {5, 0});
    joiner.add(&state, nullptr, {5, 0});
    EXPECT_FALSE(joiner.hasPending());
    joiner.add(&state, &a, {5, 0});
    state.lineX += 5;
    joiner.add(&state, &a, {5, 0});
    EXPECT_TRUE(joiner.hasPending());
    joiner.reset();
    joiner.flush();
    EXPECT_TRUE(got.empty());
    joiner.add(&state, &a, {5, 0});
    state.lineX += 5;
    joiner.add(&state, &a, {5, 0});
    joiner.flush();
    EXPECT_EQ(got, std::vector<std::string>{"AA"});
}

TEST(ShownTextJoinerState, TheSpaceWidthLearnedFromOneStringServesTheFontsNextOnes)
{
    std::vector<double> widths;
    QVShownTextJoiner* self = nullptr;
    QVShownTextJoiner joiner([&](const QVShownText& t) {
        widths.push_back(self->blankSpaceWidth(t, t.advance.width / 10.0));
    });
    self = &joiner;
    PDFRectangle box(0, 0, 100, 100);
    GfxState state(72, 72, &box, 0, 1);
    QVString dot(-1, ".");
    QVString word(-1, "word");
    // Without a font the width is the proportional default; a narrow string lowers it.
    state.showTextNumber = 1;
    joiner.add(&state, &word, {20, 0});
    state.showTextNumber = 2;
    joiner.add(&state, &dot, {2, 0});
    state.showTextNumber = 3;
    joiner.add(&state, &word, {20, 0});
    joiner.flush();
    EXPECT_EQ(widths, (std::vector<double>{0.5, 0.2, 0.2}));
}

} // namespace
