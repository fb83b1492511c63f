#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "tests/support/PdfBuilder.h"
#include "tests/xlsx/exporter/ExporterTestSupport.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"

using namespace exportertest;

namespace {

// Helvetica's blank is 278/1000 of the size: at 12 points a word space of 3.336.
constexpr double kWordSpace12 = 0.278 * 12.0;

// "cos sin -sin cos" of a text matrix turned by `degrees` in PDF space (counter-clockwise).
std::string turnedMatrix(double degrees, double x, double y)
{
    const double r = degrees * M_PI / 180.0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f %.6f %g %g Tm", std::cos(r), std::sin(r),
                  -std::sin(r), std::cos(r), x, y);
    return buf;
}

using Parser = ParserTest;

TEST_F(Parser, PlacesTextInDisplaySpaceWithItsPropertyAndNextStart)
{
    const auto runs = scan("BT /F1 12 Tf 100 700 Td (AB) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    const RunView& r = runs[0];
    EXPECT_EQ(r.text, "AB");
    EXPECT_EQ(r.index, 0);
    EXPECT_NEAR(r.xLeft, 100.0, 1e-3);
    // Display space grows downwards from the top of the 792-point page.
    EXPECT_NEAR(r.yBase, 92.0, 1e-3);
    EXPECT_LT(r.yTop, r.yBase);
    EXPECT_GT(r.yBottom, r.yBase);
    // A and B are 667/1000 wide each.
    EXPECT_NEAR(r.xRight, 100.0 + 2 * 0.667 * 12, 1e-2);
    EXPECT_NEAR(r.width, 2 * 0.667 * 12, 1e-2);
    EXPECT_NEAR(r.fontSize, 12.0, 1e-3);
    EXPECT_FALSE(r.bold);
    EXPECT_FALSE(r.italic);
    EXPECT_EQ(r.r + r.g + r.b, 0);
    EXPECT_EQ(r.a, 255);
    EXPECT_NEAR(pageSize.width, 612.0, 1e-3);
    EXPECT_NEAR(pageSize.height, 792.0, 1e-3);
}

struct GeometryCase {
    const char* name;
    const char* operators; // between the font selection and the text
    double advance;        // expected xRight - xLeft of "AB"
};

void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParserGeometry : public ParserTest, public ::testing::WithParamInterface<GeometryCase> { };

TEST_P(ParserGeometry, SpacingAndScalingMoveTheEndOfTheRun)
{
    const auto runs =
        scan(std::string("BT /F1 12 Tf 100 700 Td ") + GetParam().operators + " (AB) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "AB");
    EXPECT_NEAR(runs[0].xLeft, 100.0, 1e-3);
    EXPECT_NEAR(runs[0].xRight - runs[0].xLeft, GetParam().advance, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserGeometry,
    ::testing::Values(GeometryCase{"Plain", "", 2 * 0.667 * 12},
                      GeometryCase{"CharSpacing", "2 Tc", 2 * (0.667 * 12 + 2)},
                      GeometryCase{"HalfScaling", "50 Tz", 0.667 * 12},
                      GeometryCase{"DoubleSize", "2 0 0 2 100 700 Tm", 2 * 2 * 0.667 * 12}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

TEST_F(Parser, DoubledTextMatrixDoublesTheRunFontSize)
{
    const auto runs = scan("BT /F1 12 Tf 2 0 0 2 100 700 Tm (AB) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].fontSize, 24.0, 1e-3);
    EXPECT_FALSE(runs[0].italic);
}

TEST_F(Parser, TinyTextGetsTheSmallestRunSize)
{
    const auto runs = scan("BT /F1 1 Tf 100 700 Td (AB) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].fontSize, 3.0, 1e-6);
}

struct FirstTextCase {
    const char* name;
    const char* first;
};

void PrintTo(const FirstTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParserFirstText : public ParserTest, public ::testing::WithParamInterface<FirstTextCase> { };

TEST_P(ParserFirstText, ABlankOrControlFirstMakesNoRunAndTheNextTextIsStillFirst)
{
    const auto runs =
        scan(std::string("BT /F1 12 Tf 100 700 Td ") + GetParam().first + " Tj 300 0 Td (A) Tj ET");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "A");
    EXPECT_EQ(runs[0].index, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserFirstText,
                         ::testing::Values(FirstTextCase{"Blank", "( )"},
                                           FirstTextCase{"Tab", "(\\t)"}),
                         [](const ::testing::TestParamInfo<FirstTextCase>& info) {
                             return info.param.name;
                         });

TEST_F(Parser, ABlankAfterTheFirstRunGoesThroughTheGluing)
{
    // The blank continues "A", and so does a letter after it; digits after a blank would not.
    EXPECT_EQ(textsOf(scan("BT /F1 12 Tf 100 700 Td (A) Tj ( ) Tj (B) Tj ET")),
              (std::vector<std::string>{"A B"}));
    EXPECT_EQ(textsOf(scan("BT /F1 12 Tf 100 700 Td (A) Tj ( ) Tj (7) Tj ET")),
              (std::vector<std::string>{"A ", "7"}));
}

struct RotationCase {
    int displayDegrees; // clockwise on the page as seen
    bool makesRun;
};

void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.displayDegrees << " degrees";
}

class ParserRotation : public ParserTest, public ::testing::WithParamInterface<RotationCase> { };

TEST_P(ParserRotation, OnlyTextTurnedLessThanFiveDegreesMakesARun)
{
    // Display space has y down, so a clockwise turn there is a negative angle in PDF space.
    const auto runs =
        scan("BT /F1 12 Tf " + turnedMatrix(-GetParam().displayDegrees, 200, 400) + " (AB) Tj ET");
    EXPECT_EQ(runs.size(), GetParam().makesRun ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserRotation,
                         ::testing::Values(RotationCase{0, true}, RotationCase{3, true},
                                           RotationCase{5, false}, RotationCase{90, false},
                                           RotationCase{180, false}, RotationCase{270, false},
                                           RotationCase{359, false}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) {
                             return "Turned" + std::to_string(info.param.displayDegrees);
                         });

TEST_F(Parser, TextReadingUprightOnARotatedPageMakesARunInTheTurnedPage)
{
    // On a page turned by 90 degrees, text drawn upwards in PDF space reads left to right.
    const auto runs =
        scan("BT /F1 12 Tf 0 1 -1 0 300 100 Tm (AB) Tj ET", 0, fontResources(), "/Rotate 90");
    EXPECT_NEAR(pageSize.width, 792.0, 1e-3);
    EXPECT_NEAR(pageSize.height, 612.0, 1e-3);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GE(runs[0].xLeft, 0.0f);
    EXPECT_LE(runs[0].xRight, 792.0f);
    EXPECT_GE(runs[0].yBase, 0.0f);
    EXPECT_LE(runs[0].yBase, 612.0f);
    EXPECT_NEAR(runs[0].xRight - runs[0].xLeft, 2 * 0.667 * 12, 1e-2);
}

struct GlueCase {
    const char* name;
    const char* content;
    int formatStyle;
    std::vector<std::string> texts;
};

void PrintTo(const GlueCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParserGluing : public ParserTest, public ::testing::WithParamInterface<GlueCase> { };

TEST_P(ParserGluing, RunsGlueAsTheRulesSay)
{
    const auto runs = scan(GetParam().content, GetParam().formatStyle);
    EXPECT_EQ(textsOf(runs), GetParam().texts);
}

// Gaps in TJ are thousandths of the size: 417 is 1.5 word spaces of Helvetica, 695 is 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserGluing,
    ::testing::Values(GlueCase{"NumberBlankNumber",
                               "BT /F1 12 Tf 100 700 Td (12) Tj ( ) Tj (3) Tj ET",
                               0,
                               {"12 ", "3"}},
                      GlueCase{"NumberBlankNumberFormatStyle1",
                               "BT /F1 12 Tf 100 700 Td (12) Tj ( ) Tj (3) Tj ET",
                               1,
                               {"12 3"}},
                      GlueCase{"WordGapOneAndAHalfSpaces",
                               "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET",
                               0,
                               {"AB CD"}},
                      GlueCase{"WordGapTwoAndAHalfSpaces",
                               "BT /F1 12 Tf 100 700 Td [(AB) -695 (CD)] TJ ET",
                               0,
                               {"AB", "CD"}},
                      GlueCase{"OtherBaselineNeverGlues",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj 0 -2 Td (CD) Tj ET",
                               0,
                               {"AB", "CD"}},
                      GlueCase{"ColourChangeNeverGlues",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj 1 0 0 rg (CD) Tj ET",
                               0,
                               {"AB", "CD"}},
                      GlueCase{"FontChangeNeverGlues",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj /F2 12 Tf (CD) Tj ET",
                               0,
                               {"AB", "CD"}},
                      GlueCase{"SizeChangeBeyondOnePointNeverGlues",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj /F1 14 Tf (CD) Tj ET",
                               0,
                               {"AB", "CD"}},
                      GlueCase{"UnderscoresStayApartFromWords",
                               "BT /F1 12 Tf 100 700 Td [(AB) -417 (__)] TJ ET",
                               0,
                               {"AB", "__"}},
                      GlueCase{"UnderscoresGlueToUnderscores",
                               "BT /F1 12 Tf 100 700 Td [(A_) -417 (__)] TJ ET",
                               0,
                               {"A_ __"}},
                      GlueCase{"BlankOnlyRunIsDroppedOutsideFormatStyle1",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj 200 0 Td ( ) Tj ET",
                               0,
                               {"AB"}},
                      GlueCase{"BlankOnlyRunIsKeptWithFormatStyle1",
                               "BT /F1 12 Tf 100 700 Td (AB) Tj 200 0 Td ( ) Tj ET",
                               1,
                               {"AB", " "}}),
    [](const ::testing::TestParamInfo<GlueCase>& info) { return info.param.name; });

// The same texts after 70 letters glued one by one: past 64 bytes a run's glued characters wait
// for their text, and the rules read its end with what waits.
TEST_P(ParserGluing, RunsGlueTheSameAfterALongRun)
{
    const std::string letters(70, 'x');
    std::string content = GetParam().content;
    const size_t first = content.find('(');
    ASSERT_NE(first, std::string::npos);
    content.insert(first + 1, letters);
    std::vector<std::string> texts = GetParam().texts;
    texts[0] = letters + texts[0];
    EXPECT_EQ(textsOf(scan(content, GetParam().formatStyle)), texts);
}

TEST_F(Parser, AGluedWordAddsTheWordSpaceToTheWidth)
{
    const auto runs = scan("BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET");
    ASSERT_EQ(runs.size(), 1u);
    // A, B 667; C, D 722 (thousandths of the size); the gap counts as one word space.
    const double letters = (2 * 0.667 + 2 * 0.722) * 12;
    EXPECT_NEAR(runs[0].width, letters + kWordSpace12, 0.05);
    EXPECT_NEAR(runs[0].xRight, 100.0 + letters + 0.417 * 12, 0.05);
}

// "AB", a gap of 1.5 word spaces (x 116.0 to 121.0) and "CD": glued, unless a rule of the page
// stands in the gap, drawn before or after the text.
class ParserRules : public ParserTest, public ::testing::WithParamInterface<GlueCase> { };

TEST_P(ParserRules, ARuleInTheGapPartsGluedTexts)
{
    EXPECT_EQ(textsOf(scan(GetParam().content)), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserRules,
    ::testing::Values(
        GlueCase{"StrokedRuleAfterTheText",
                 "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET 0.5 w 118.5 690 m 118.5 715 l S",
                 0,
                 {"AB", "CD"}},
        GlueCase{"StrokedRuleBeforeTheText",
                 "0.5 w 118.5 690 m 118.5 715 l S BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET",
                 0,
                 {"AB", "CD"}},
        GlueCase{"ThinFilledRectangle",
                 "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET 118.3 690 0.4 25 re f",
                 0,
                 {"AB", "CD"}},
        GlueCase{"RuleCrossingTheTextPartsNothing",
                 "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET 108 690 m 108 715 l S",
                 0,
                 {"AB CD"}},
        GlueCase{"RuleClippedAwayFromTheLinePartsNothing",
                 "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET "
                 "q 100 720 50 20 re W n 118.5 650 m 118.5 760 l S Q",
                 0,
                 {"AB CD"}},
        GlueCase{"CellBackgroundPartsNothing",
                 "0.9 g 116 690 5 25 re f 0 g BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET",
                 0,
                 {"AB CD"}},
        GlueCase{"RuleOnAnotherLinePartsNothing",
                 "BT /F1 12 Tf 100 700 Td [(AB) -417 (CD)] TJ ET 118.5 600 m 118.5 680 l S",
                 0,
                 {"AB CD"}},
        // 70 letters first: the glued characters wait outside the run's text when CD comes.
        GlueCase{
            "RuleAfterALongRun",
            "BT /F1 12 Tf 100 700 Td [(xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            "xxxxxxxxxxxxAB) -417 (CD)] TJ ET 538.5 690 m 538.5 715 l S",
            0,
            {std::string(70, 'x') + "AB", "CD"}}),
    [](const ::testing::TestParamInfo<GlueCase>& info) { return info.param.name; });

struct ColourCase {
    const char* name;
    const char* opacity;
    int r, g, b, a;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParserColour : public ParserTest, public ::testing::WithParamInterface<ColourCase> { };

TEST_P(ParserColour, OpacityBecomesAlphaAndNearlyInvisibleTextTurnsLightGrey)
{
    const auto runs = scan(
        "BT /F1 12 Tf 100 700 Td 0.2 0.4 0.6 rg /G1 gs (AB) Tj ET", 0,
        fontResources(std::string("/ExtGState << /G1 << /ca ") + GetParam().opacity + " >> >>"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].r, GetParam().r);
    EXPECT_EQ(runs[0].g, GetParam().g);
    EXPECT_EQ(runs[0].b, GetParam().b);
    EXPECT_EQ(runs[0].a, GetParam().a);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserColour,
    ::testing::Values(ColourCase{"Opaque", "1", 51, 102, 153, 255},
                      ColourCase{"Opacity012KeepsAlpha30", "0.12", 51, 102, 153, 30},
                      ColourCase{"Opacity01IsLightGrey", "0.1", 230, 230, 230, 255}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST_F(Parser, FillThenStrokeRenderingIsBoldAndSlantedMatrixIsItalic)
{
    const auto runs =
        scan("BT /F1 12 Tf 2 Tr 100 700 Td (AB) Tj 0 Tr 1 0 0.3 1 100 500 Tm (C) Tj ET");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[0].italic);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_TRUE(runs[1].italic);
}

TEST_F(Parser, EveryRunFontIsRegisteredOnceWithTheDocumentStyles)
{
    const char* content = "BT /F1 12 Tf 100 700 Td (AB) Tj 0 -20 Td (CD) Tj /F2 12 Tf 0 -20 Td "
                          "(EF) Tj 2 Tr 0 -20 Td (GH) Tj ET";
    const auto runs = scan(content);
    ASSERT_EQ(runs.size(), 4u);
    QVArray* fonts = document->style()->fonts;
    const long count = fonts->count();
    // The same looks again add nothing.
    scan(content);
    EXPECT_EQ(fonts->count(), count);
    // Bold Times is one of them, with the run's size.
    bool found = false;
    for (long i = 0; i < fonts->count(); ++i) {
        QVExcelStyleFont* f = static_cast<QVExcelStyleFont*>(fonts->objectAtIndex(i));
        found = found || (std::string(f->font.name) == runs[3].fontName && f->font.bold == 1 &&
                          std::fabs(f->font.size - runs[3].fontSize) < 1e-6);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(runs[3].fontName, "Times New Roman");
    EXPECT_TRUE(runs[3].bold);
}

TEST_F(Parser, ACancelledScanBuildsNothingAndReportsFalse)
{
    ScanDocument pdf(
        buildScanPdf({"BT /F1 12 Tf 100 700 Td (AB) Tj ET"}, fontResources(), fontObjects()));
    cancel.store(true);
    QVExcelPDFPageParser parser(document, &cancel);
    EXPECT_FALSE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    ASSERT_NE(parser.excelPage(), nullptr);
    EXPECT_EQ(parser.excelPage()->allRunTextArray->count(), 0);
    EXPECT_FALSE(parser.excelPage()->isParsing);
}

TEST_F(Parser, WithoutDocumentOrUsablePageNothingIsParsed)
{
    ScanDocument pdf(
        buildScanPdf({"BT /F1 12 Tf 100 700 Td (AB) Tj ET"}, fontResources(), fontObjects()));
    QVExcelPDFPageParser orphan(nullptr, &cancel);
    EXPECT_FALSE(orphan.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(orphan.excelPage(), nullptr);
    QVExcelPDFPageParser parser(document, &cancel);
    EXPECT_FALSE(parser.convertPDFPage(nullptr, 1, true, true, true));
    EXPECT_EQ(parser.excelPage(), nullptr);
}

TEST_F(Parser, RunsAreNumberedInScanOrderAndTheSheetNumberReachesThePage)
{
    ScanDocument pdf(buildScanPdf({"BT /F1 12 Tf 100 700 Td (AB) Tj 0 -20 Td (CD) Tj ET"},
                                  fontResources(), fontObjects()));
    QVExcelPDFPageParser parser(document, &cancel);
    ASSERT_TRUE(parser.scanPDFPage(pdf.page(1), 7, true));
    QVExcelPage* page = parser.excelPage();
    EXPECT_EQ(page->sheetNumber, 7);
    EXPECT_EQ(page->document, document);
    ASSERT_EQ(page->allRunTextArray->count(), 2);
    // Every text made a run number, glued or not: A 0, B 1, C 2.
    EXPECT_EQ(static_cast<QVExcelRunText*>(page->allRunTextArray->objectAtIndex(1))->pdfScanIndex,
              2);
}

} // namespace

namespace {

TEST_F(Parser, SkippingGraphicsKeepsTheTextAndWritesNoMediaIntoTheWorkFolder)
{
    const std::string content = "q 20 0 0 20 50 600 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\xf0 "
                                "EI Q BT /F1 12 Tf 100 700 Td (AB) Tj 0 -20 Td (12) Tj ET";
    ScanDocument pdf(buildScanPdf({content}, fontResources(), fontObjects()));
    auto runsOf = [&](bool skipGraphics) {
        QVExcelPDFPageParser parser(document, &cancel);
        EXPECT_TRUE(parser.scanPDFPage(pdf.page(1), 1, skipGraphics));
        std::vector<RunView> runs;
        QVArray* list = parser.excelPage()->allRunTextArray;
        for (long i = 0; i < list->count(); ++i) {
            runs.push_back(viewOf(static_cast<QVExcelRunText*>(list->objectAtIndex(i))));
        }
        return runs;
    };
    const std::string media = bytes(document->workFolder()) + "/tempMedia";
    const auto skipped = runsOf(true);
    EXPECT_FALSE(std::filesystem::exists(media));
    const auto drawn = runsOf(false);
    // With graphics the image goes into the media folder; the text is the same either way.
    EXPECT_FALSE(std::filesystem::is_empty(media));
    ASSERT_EQ(textsOf(skipped), (std::vector<std::string>{"AB", "12"}));
    ASSERT_EQ(textsOf(drawn), textsOf(skipped));
    for (size_t i = 0; i < skipped.size(); ++i) {
        EXPECT_FLOAT_EQ(skipped[i].xLeft, drawn[i].xLeft);
        EXPECT_FLOAT_EQ(skipped[i].xRight, drawn[i].xRight);
        EXPECT_FLOAT_EQ(skipped[i].yBase, drawn[i].yBase);
    }
}

TEST_F(Parser, AMediaBoxAwayFromTheOriginPlacesRunsFromItsOwnCorner)
{
    // The same page twice: with its box at the origin, and moved 500 points up and right with
    // its content. The runs, and so the rows and columns made of them, must not move.
    // On the turned page the text is drawn upwards, so that it reads left to right.
    auto runsOf = [&](int shift, bool turned) {
        const std::string at = std::to_string(shift);
        const char* rotate = turned ? "/Rotate 90" : "";
        const std::string matrix =
            turned ? "0 1 -1 0 " + std::to_string(300 + shift) + " " + std::to_string(100 + shift)
                   : "1 0 0 1 " + std::to_string(72 + shift) + " " + std::to_string(700 + shift);
        const std::string content = "BT /F1 12 Tf " + matrix + " Tm (AB) Tj 0 -20 Td (CD) Tj ET";
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [6 0 R] /Count 1 >>"};
        for (const std::string& font : fontObjects()) {
            objects.push_back(font);
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + at + " " + at + " " +
                          std::to_string(612 + shift) + " " + std::to_string(792 + shift) + "] " +
                          rotate + " /Resources " + fontResources() + " /Contents 7 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
        ScanDocument pdf(testsupport::pdfFromObjects(objects));
        QVExcelPDFPageParser parser(document, &cancel);
        std::vector<RunView> runs;
        EXPECT_TRUE(parser.scanPDFPage(pdf.page(1), 1, true));
        QVArray* list = parser.excelPage()->allRunTextArray;
        for (int64_t i = 0; i < list->count(); ++i) {
            runs.push_back(viewOf(list->objectAtIndexAs<QVExcelRunText>(i)));
        }
        return runs;
    };
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        const auto home = runsOf(0, turned);
        const auto moved = runsOf(500, turned);
        ASSERT_EQ(textsOf(home), (std::vector<std::string>{"AB", "CD"}));
        ASSERT_EQ(textsOf(moved), textsOf(home));
        for (size_t i = 0; i < home.size(); ++i) {
            EXPECT_NEAR(moved[i].xLeft, home[i].xLeft, 1e-3);
            EXPECT_NEAR(moved[i].xRight, home[i].xRight, 1e-3);
            EXPECT_NEAR(moved[i].yTop, home[i].yTop, 1e-3);
            EXPECT_NEAR(moved[i].yBase, home[i].yBase, 1e-3);
            EXPECT_NEAR(moved[i].yBottom, home[i].yBottom, 1e-3);
        }
    }
}

} // namespace
