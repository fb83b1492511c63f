#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/docx/analysis/support/DocxModelExporter.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"

namespace {

// One page with the given boxes and entries showing `content` with Helvetica as /F1.
std::string onePage(const std::string& boxes, const std::string& content)
{
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R " + boxes +
             " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

class DocxPageParser : public ::testing::Test {
protected:
    void SetUp() override { testsupport::setUpEngineConfiguration(); }

    std::vector<std::string> mainTexts(QVDocxPDFPageParser& parser)
    {
        std::vector<std::string> out;
        QVArray* runs = parser.docxPage()->allRunTextArray;
        for (int64_t i = 0; i < runs->count(); ++i) {
            out.push_back(runs->objectAtIndexAs<QVDocxRunText>(i)->Text->UTF8String());
        }
        return out;
    }

    QVAutoReleasePoolScope pool;
    std::atomic<bool> cancel{false};
};

struct SetUpCase {
    const char* name;
    std::string boxes;
    std::string content;
    int rotation;
    QVSize size;
    QVPoint start; // where the text's baseline starts in the page model
};

void PrintTo(const SetUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocxPageParserSetUp : public DocxPageParser,
                            public ::testing::WithParamInterface<SetUpCase> { };

TEST_P(DocxPageParserSetUp, ThePageModelHasTheScaledCropSizeAndTheTextLandsInIt)
{
    const SetUpCase& c = GetParam();
    ScanDocument pdf(onePage(c.boxes, c.content));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.rotation, c.rotation);
    EXPECT_NEAR(parser.pageSize().width, c.size.width, 0.01);
    EXPECT_NEAR(parser.pageSize().height, c.size.height, 0.01);
    QVDocxPage* page = parser.docxPage();
    EXPECT_NEAR(page->sectProperty.pageWidth, c.size.width, 0.01);
    EXPECT_NEAR(page->sectProperty.pageHeight, c.size.height, 0.01);
    ASSERT_EQ(mainTexts(parser), std::vector<std::string>{"A"});
    auto* run = page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(0);
    EXPECT_NEAR(run->ctmInfo.xLeft, c.start.x, 0.01);
    EXPECT_NEAR(run->ctmInfo.yBase, c.start.y, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocxPageParserSetUp,
    ::testing::Values(SetUpCase{"WidePageIsScaled",
                                "/MediaBox [0 0 1700 800]",
                                "BT /F1 10 Tf 100 700 Td (A) Tj ET",
                                0,
                                {1583, 744.94f},
                                {100 * 1583.0f / 1700, 100 * 1583.0f / 1700}},
                      // Text turned with the page reads upright in the page model.
                      SetUpCase{"QuarterTurnedPage",
                                "/MediaBox [0 0 600 800] /Rotate 90",
                                "BT /F1 10 Tf 0 1 -1 0 100 700 Tm (A) Tj ET",
                                90,
                                {800, 600},
                                {700, 100}},
                      SetUpCase{"FivePointsHigh",
                                "/MediaBox [0 0 400 5]",
                                "BT /F1 3 Tf 10 1 Td (A) Tj ET",
                                0,
                                {560, 7},
                                {14, 5.6f}},
                      SetUpCase{"Exactly1583",
                                "/MediaBox [0 0 1583 600]",
                                "BT /F1 10 Tf 10 500 Td (A) Tj ET",
                                0,
                                {1583, 600},
                                {10, 100}},
                      SetUpCase{"HalfAPointMore",
                                "/MediaBox [0 0 1583.5 600]",
                                "BT /F1 10 Tf 10 500 Td (A) Tj ET",
                                0,
                                {1583, 599.81f},
                                {10 * 1583 / 1583.5f, 100 * 1583 / 1583.5f}},
                      SetUpCase{"NegativeCropOriginCountsAsZero",
                                "/MediaBox [-10 -20 590 780] /CropBox [-10 -20 590 780]",
                                "BT /F1 10 Tf 50 700 Td (A) Tj ET",
                                0,
                                {600, 800},
                                {50, 100}},
                      SetUpCase{"OffsetCrop",
                                "/MediaBox [0 0 700 900] /CropBox [36 50 636 850]",
                                "BT /F1 10 Tf 46 750 Td (A) Tj ET",
                                0,
                                {600, 800},
                                {10, 100}}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

struct SmallTextCase {
    const char* name;
    const char* fixture; // in tests/fixtures/docx-small-text, made by its make_fixtures.py
    std::vector<std::string> lines;
};

void PrintTo(const SmallTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocxPageParserSmallText : public DocxPageParser,
                                public ::testing::WithParamInterface<SmallTextCase> { };

// Text displayed only a few points wide, as fine print or on a page scaled down to the widest
// page model, is still text of the page.
TEST_P(DocxPageParserSmallText, EveryLineIsKept)
{
    const SmallTextCase& c = GetParam();
    ScanDocument pdf(
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/docx-small-text/" + c.fixture));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    std::string text;
    for (const std::string& run : mainTexts(parser)) {
        text += run;
    }
    for (const std::string& line : c.lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocxPageParserSmallText,
    ::testing::Values(
        SmallTextCase{"FinePrint",
                      "fine-print.pdf",
                      {"Two-point fine print.", "Three-point fine print.", "Twelve-point text."}},
        SmallTextCase{"WidePageScaledDown", "wide-page.pdf", {"Normal text on a wide page."}}),
    [](const ::testing::TestParamInfo<SmallTextCase>& info) { return info.param.name; });

// Text drawn twice at its place, as producers draw it for a bold look, reads once and bold: the
// page model holds one run and one line per source line, whichever way the copies were drawn
// (a copy that multiplied in the line analysis would show here long before it costs memory).
struct OverprintCase {
    const char* name;
    const char* fixture; // in tests/fixtures/docx-overprint, made by its make_fixtures.py
};

void PrintTo(const OverprintCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocxPageParserOverprint : public DocxPageParser,
                                public ::testing::WithParamInterface<OverprintCase> { };

TEST_P(DocxPageParserOverprint, EachLineIsKeptOnceAndBold)
{
    constexpr int kLines = 12; // the fixtures' source lines
    ScanDocument pdf(testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/docx-overprint/" +
                                           GetParam().fixture));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    QVDocxPage* page = parser.docxPage();
    std::vector<std::string> texts = mainTexts(parser);
    ASSERT_EQ(texts.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Line %02d of the page", i + 1);
        EXPECT_EQ(texts[i].rfind(expected, 0), 0u) << texts[i];
        EXPECT_TRUE(page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i)->rProperty.bold);
    }
    int64_t lines = 0;
    for (int64_t s = 0; s < page->pageSectionArray->count(); ++s) {
        QVArray* columns =
            page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s)->columnGroupArray;
        for (int64_t c = 0; columns != nullptr && c < columns->count(); ++c) {
            for (int64_t l = 0; l < columns->objectAtIndexAs<QVArray>(c)->count(); ++l) {
                auto* line =
                    columns->objectAtIndexAs<QVArray>(c)->objectAtIndexAs<QVDocxRunTextLine>(l);
                lines += 1;
                EXPECT_EQ(line->runTextArray->count(), 1);
            }
        }
    }
    EXPECT_EQ(lines, kLines);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocxPageParserOverprint,
    ::testing::Values(OverprintCase{"Exact", "overprint-exact.pdf"},
                      OverprintCase{"Offset", "overprint-offset.pdf"},
                      OverprintCase{"SecondPass", "overprint-second-pass.pdf"}),
    [](const ::testing::TestParamInfo<OverprintCase>& info) { return info.param.name; });

// Three lines set upright in user space on a page turned a quarter read down the page: they
// make a turned text box, the page is set up again turned back, and the second scan finds
// three upright lines.
TEST_F(DocxPageParser, APageWhoseTextLiesTurnedIsScannedAgainTurnedBack)
{
    ScanDocument pdf(onePage("/MediaBox [0 0 600 800] /Rotate 90",
                             "BT /F1 10 Tf 100 700 Td (One) Tj 0 -14 Td (Two) Tj 0 -14 Td "
                             "(Three) Tj ET"));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(parser.rotation, 0);
    EXPECT_NEAR(parser.pageSize().width, 600, 0.01);
    // Joined into one paragraph, the lines' runs end with the blank that joins them.
    EXPECT_EQ(mainTexts(parser), (std::vector<std::string>{"One ", "Two ", "Three"}));
    EXPECT_EQ(parser.docxPage()->allRunTextBoxArray->count(), 0);
    // The page went through its stages: the blank section stands for the layout to come.
    EXPECT_EQ(parser.docxPage()->pageSectionArray->count(), 1);
}

TEST_F(DocxPageParser, TextOutsideTheClipIsDropped)
{
    ScanDocument pdf(onePage("/MediaBox [0 0 600 800]",
                             "BT /F1 10 Tf 100 700 Td (In) Tj ET q 0 0 50 50 re W n BT /F1 10 Tf "
                             "300 300 Td (Out) Tj ET Q"));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
    EXPECT_EQ(mainTexts(parser), std::vector<std::string>{"In"});
}

// A drawing between two turned strings closes the box the first one opened.
TEST_F(DocxPageParser, AGraphicsEventClosesTheOpenTextBox)
{
    const std::string turned = "BT /F1 10 Tf 0 -1 1 0 300 500 Tm (AB) Tj ET ";
    const std::string next = "BT /F1 10 Tf 0 -1 1 0 300 486.66 Tm (CD) Tj ET";
    for (const auto& [between, boxes] :
         std::vector<std::pair<std::string, int>>{{"", 1}, {"0 0 5 5 re f ", 2}}) {
        ScanDocument pdf(onePage("/MediaBox [0 0 600 800]", turned + between + next));
        QVDocxPDFPageParser parser(nullptr, &cancel);
        ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
        EXPECT_EQ(parser.docxPage()->allRunTextBoxArray->count(), boxes) << between;
    }
}

// An image breaks the text as a drawing does, on a page scanned with its graphics; the page
// model holds no picture, so nothing of the image is decoded or kept.
TEST_F(DocxPageParser, AnImageClosesTheOpenTextBox)
{
    const std::string turned = "BT /F1 10 Tf 0 -1 1 0 300 500 Tm (AB) Tj ET ";
    const std::string next = "BT /F1 10 Tf 0 -1 1 0 300 486.66 Tm (CD) Tj ET";
    const std::string image = "q 5 0 0 5 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q ";
    for (const auto& [between, boxes] :
         std::vector<std::pair<std::string, int>>{{"", 1}, {image, 2}}) {
        ScanDocument pdf(onePage("/MediaBox [0 0 600 800]", turned + between + next));
        QVDocxPDFPageParser parser(nullptr, &cancel);
        ASSERT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, false));
        EXPECT_EQ(parser.docxPage()->allRunTextBoxArray->count(), boxes) << between;
    }
}

TEST_F(DocxPageParser, ANullPageFailsAndACancelledPageKeepsNoSection)
{
    QVDocxPDFPageParser none(nullptr, &cancel);
    EXPECT_FALSE(none.convertPDFPage(nullptr, 1, true, true, false));
    EXPECT_EQ(none.pageModel(), nullptr);

    ScanDocument pdf(onePage("/MediaBox [0 0 600 800]", "BT /F1 10 Tf 100 700 Td (A) Tj ET"));
    cancel.store(true);
    QVDocxPDFPageParser parser(nullptr, &cancel);
    EXPECT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, false));
    ASSERT_NE(parser.docxPage(), nullptr);
    EXPECT_EQ(parser.docxPage()->allRunTextArray->count(), 0);
    EXPECT_EQ(parser.docxPage()->pageSectionArray->count(), 0);
}

// A page whose analysis throws (the reader or a stage out of memory) fails alone: false, no page
// model, nothing kept (the sanitizer build's leak check sees the rest).
TEST_F(DocxPageParser, APageThatThrowsFailsAndReleasesItsModel)
{
    ScanDocument pdf(onePage("/MediaBox [0 0 600 800]", "BT /F1 10 Tf 100 700 Td (A) Tj ET"));
    QVDocxPDFPageParser parser(nullptr, &cancel);
    std::vector<std::string> stages;
    parser.stageObserver = [&](const char* stage) {
        stages.push_back(stage);
        if (std::string(stage) == "filterAllRunTextArray") {
            throw std::bad_alloc();
        }
    };
    EXPECT_FALSE(parser.convertPDFPage(pdf.page(1), 1, true, true, false));
    EXPECT_EQ(parser.pageModel(), nullptr);
    EXPECT_EQ(stages.back(), "filterAllRunTextArray");
}

// The text runs of the page after its stages, every field the later stages read, then the
// rest of the model.
std::string describeRuns(QVDocxPage* page)
{
    std::string out;
    char line[512];
    for (int64_t i = 0; i < page->allRunTextArray->count(); ++i) {
        auto* run = page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i);
        const QVRect f = run->ctmInfo.frame;
        std::snprintf(
            line, sizeof line,
            "%lld+%lld t%lld+%lld show %d frame %.4f %.4f %.4f %.4f x %.4f %.4f base "
            "%.4f widths %.4f %.4f %.4f space %.4f %.4f rPr %.4f %.4f %d%d %s ",
            static_cast<long long>(run->pdfScanIndex), static_cast<long long>(run->pdfScanLength),
            static_cast<long long>(run->textScanIndex), static_cast<long long>(run->textScanLength),
            run->ShowTextIndex, f.origin.x, f.origin.y, f.size.width, f.size.height,
            run->ctmInfo.xLeft, run->ctmInfo.xRight, run->ctmInfo.yBase, run->textWidth,
            run->insideSpacing, run->outsideSpacing, run->spaceWidth, run->initialSpaceWidth,
            run->rProperty.fontSize, run->rProperty.characterSpacing, run->rProperty.bold,
            run->rProperty.italic, run->rProperty.fontName);
        out += line + std::string(run->Text->UTF8String()) + "\n";
    }
    return out + docxtest::describePageModel(page);
}

struct StepCase {
    const char* name;
    std::string content;
    // Whether some pieces stay joined in one run (else every piece goes its own way).
    bool joins;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocxPageParserSteps : public DocxPageParser, public ::testing::WithParamInterface<StepCase> {
protected:
    // The page model, and in *parsed the number of text runs the scan made.
    std::string modelOf(const std::string& content, bool joined, int64_t* parsed)
    {
        ScanDocument pdf(onePage("/MediaBox [0 0 600 800]", content));
        QVDocxPDFPageParser parser(nullptr, &cancel);
        parser.setJoinsKerningSteps(joined);
        *parsed = -1;
        parser.stageObserver = [&](const char*) {
            if (*parsed < 0) {
                *parsed = parser.docxPage()->allRunTextArray->count();
            }
        };
        EXPECT_TRUE(parser.convertPDFPage(pdf.page(1), 1, true, true, true));
        return parser.docxPage() != nullptr ? describeRuns(parser.docxPage()) : "";
    }
};

// A string joined across kerning steps ends up as the run its pieces, placed one by one and
// merged by show index, made: same text, box, widths, spacing and scan positions, and the same
// runs after it.
TEST_P(DocxPageParserSteps, AStringJoinedAcrossStepsEndsAsItsPiecesWould)
{
    const StepCase& c = GetParam();
    int64_t parsedPieces = 0;
    int64_t parsedJoined = 0;
    const std::string pieces = modelOf(c.content, false, &parsedPieces);
    EXPECT_NE(pieces.find("run "), std::string::npos);
    EXPECT_EQ(modelOf(c.content, true, &parsedJoined), pieces);
    if (c.joins) {
        EXPECT_LT(parsedJoined, parsedPieces);
    } else {
        EXPECT_EQ(parsedJoined, parsedPieces);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocxPageParserSteps,
    ::testing::Values(
        StepCase{"AKernedLine",
                 "BT /F1 11 Tf 72 700 Td [(W) 40 (or) -3 (ds a) 2 (nd) 15 (mo) -2 (re)] TJ ET",
                 true},
        // The pieces' scan positions keep the next operator from merging with the line, as
        // they kept it before.
        StepCase{"AKernedLineAndAStringTouchingIt",
                 "BT /F1 11 Tf 72 700 Td [(Wo) 3 (rd)] TJ (s) Tj 0 -14 Td (Next) Tj ET", true},
        StepCase{"AWideStepStillReadsAsABlank",
                 "BT /F1 11 Tf 72 700 Td [(Wo) 4 (rd) -400 (ne) 3 (xt)] TJ ET", true},
        // Narrow pieces teach the font a narrower blank, in order.
        StepCase{"NarrowPiecesLearnTheBlank",
                 "BT /F1 11 Tf 72 700 Td [(A) 3 (.) 3 (i) 3 (B)] TJ 0 -14 Td (C D) Tj ET", true},
        StepCase{"APiecePastTheClipIsDropped",
                 "q 0 0 100 800 re W n BT /F1 11 Tf 80 700 Td [(AB) 3 (CD) 3 (EF) 3 (GH)] TJ ET Q "
                 "BT /F1 11 Tf 72 680 Td (x) Tj ET",
                 false},
        StepCase{"APiecePastThePageEdgeIsDropped",
                 "BT /F1 11 Tf 580 700 Td [(AB) 3 (CD) 3 (EF) 3 (GH)] TJ ET", false},
        StepCase{"ALeadingBlankPieceIsDroppedBeforeTheFirstText",
                 "BT /F1 11 Tf 72 700 Td [( ) 3 (AB) 3 (C)] TJ ET", true},
        StepCase{"WhiteTextFirstIsDroppedWhiteTextLaterIsNot",
                 "1 1 1 rg BT /F1 11 Tf 72 700 Td [(AB) 3 (C)] TJ ET 0 g BT /F1 11 Tf 72 680 Td "
                 "[(D) 3 (E)] TJ ET 1 1 1 rg BT /F1 11 Tf 72 660 Td [(FG) 3 (H)] TJ ET",
                 true},
        // The duplicate stage drops a blank the next string draws over again.
        StepCase{"BlanksEndingStringsOverdrawnByTheNext",
                 "BT /F1 11 Tf 72 700 Td [(AB) 3 ( )] TJ ET BT /F1 11 Tf 86.6 700 Td [( ) 3 (CD) 3 "
                 "( )] TJ ET BT /F1 11 Tf 105.5 700 Td ( ) Tj ET",
                 false},
        // Copies of one glyph drawn at one place: the duplicate stage keeps one.
        StepCase{"PiecesOfOneTextAtOnePlaceStayApart",
                 "BT /F1 4 Tf 72 700 Td [(.) 3 (.) 3 (AB)] TJ ET", false},
        // A box open when a string comes takes its pieces one by one; a drawing closes it.
        StepCase{"TurnedTextGoesToABox",
                 "BT /F1 11 Tf 0 1 -1 0 300 300 Tm [(AB) 3 (CD)] TJ ET 0 0 1 1 re f BT /F1 11 Tf "
                 "72 700 Td "
                 "[(E) 3 (F)] TJ ET",
                 true},
        StepCase{"FinePrintJoinsAsItsPiecesWould",
                 "BT /F1 2 Tf 72 700 Td [(Wo) 3 (rd) 2 (s)] TJ ET", true},
        StepCase{"TextOfAnOddSizeKeepsItsSpacing",
                 "BT /F1 10.3 Tf 72 700 Td [(Wa) -20 (ve) 30 (s)] TJ ET", true}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

} // namespace
