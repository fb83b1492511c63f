// The spreadsheet page parser for scanned pages: blocks to runs in points, gluing, and pages
// recognised from pixels drawn at test time (the page renderer is replaced by those pixels).
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "tests/support/RunProgram.h"
#include "tests/xlsx/exporter/ExporterTestSupport.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"

namespace exportertest {
namespace {

void writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// What the replaced renderer answers: the pixels of this PNG file (none when empty).
std::string gRenderedPage;

// Stands in for the page renderer and ignores both the page and the resolution. The resolution in
// the parser's options therefore has to be the one the picture was drawn at, or positions in
// points come out wrong. An empty path gives an empty buffer, which the parser has to treat as a
// failed rendering.
QVOCRImageBuffer renderFromFile(Page*, int)
{
    if (gRenderedPage.empty()) {
        return QVOCRImageBuffer{};
    }
    Pix* pix = pixRead(gRenderedPage.c_str());
    QVOCRImageBuffer buffer = imageBufferFromPix(pix);
    // pixRead hands over a Pix that the caller must destroy.
    pixDestroy(&pix);
    return buffer;
}

// One recognised block as a test writes it down. The box is in pixels of a page image of 2550 by
// 3300, which is 8.5 by 11 inches at 300 dpi.
struct BlockSpec {
    const char* text;
    QVOCRBlockType type;
    float confidence;
    QVRect pixels;
    int fontsize;
    bool colored;
    // The engine's baseline across the block, in pixels; none when negative.
    float baseline = -1.0f;
};

// Builds the array the parser takes as the engine's result. The caller gets a reference and has to
// release it.
QVArray* blocksOf(const std::vector<BlockSpec>& specs)
{
    auto* blocks = new QVArray();
    for (const BlockSpec& s : specs) {
        QVString text(static_cast<long>(std::strlen(s.text)), s.text);
        auto* b = new QVOCRRecognizedBlock(s.type, &text, s.pixels, QVSizeMake(2550, 3300),
                                           s.confidence, kQVOCRLevelWord);
        b->fontsize = s.fontsize;
        // The four numbers are the left and right x, then the y at both ends, which are equal
        // here: a level line across the box. The casts cut off fractions, so a baseline can lose
        // up to one pixel.
        if (s.baseline >= 0.0f) {
            b->baseline[0] = int32_t(s.pixels.origin.x);
            b->baseline[1] = int32_t(s.pixels.origin.x + s.pixels.size.width);
            b->baseline[2] = b->baseline[3] = int32_t(s.baseline);
        }
        std::strcpy(b->language, "eng");
        if (s.colored) {
            auto* c = new QVColor(200, 0, 0, 255);
            b->setTextColor(c);
            c->release();
        }
        blocks->addObject(b);
        b->release();
    }
    return blocks;
}

// Feeds hand-made blocks to the parser, so that filtering, conversion to points and gluing are
// tested without any recognition.
class OcrParserTest : public ParserTest {
protected:
    // The runs the parser makes of these blocks at 300 dpi with a minimum confidence of 50.
    std::vector<RunView> runsOf(const std::vector<BlockSpec>& specs)
    {
        QVExcelPDFPageParserOCR parser(document, &cancel);
        // startPage comes first because it provides the page whose run list collectBlocks fills.
        EXPECT_TRUE(parser.startPage(1));
        // The scale is pixels per point, 300 / 72 = 4.1667, so a block at pixel 300 lands at point
        // 72.
        parser.imageScaleX = parser.imageScaleY = 300.0f / 72.0f;
        parser.minConfidence = 50.0f;
        QVArray* blocks = blocksOf(specs);
        parser.collectBlocks(blocks);
        blocks->release();
        std::vector<RunView> runs;
        QVArray* list = parser.page->allRunTextArray;
        for (long i = 0; i < list->count(); ++i) {
            // The parser is a local, so its runs are turned into views before it goes out of
            // scope.
            runs.push_back(viewOf(static_cast<QVExcelRunText*>(list->objectAtIndex(i))));
        }
        return runs;
    }
};

// At 300 dpi, 1 point is 300 / 72 pixels.
constexpr float kPx = 300.0f / 72.0f;

TEST_F(OcrParserTest, BlocksBecomeRunsInPointsAboveTheMinimumConfidence)
{
    const std::vector<RunView> runs = runsOf({
        {"kept", kQVOCRBlockTypeText, 51.0f, QVRectMake(300, 600, 10 * kPx, 12 * kPx), 12, false},
        {"equal", kQVOCRBlockTypeText, 50.0f, QVRectMake(300, 900, 100, 50), 12, false},
        {"picture", kQVOCRBlockTypeImage, 100.0f, QVRectMake(300, 1200, 100, 50), 12, false},
        {"rule", kQVOCRBlockTypeLine, 100.0f, QVRectMake(300, 1500, 100, 50), 12, false},
        {"red", kQVOCRBlockTypeText, 90.0f, QVRectMake(300, 1800, 100, 50), 14, true},
    });
    // A block has to be above the minimum: 51 passes and exactly 50 does not. The picture and the
    // rule are left out in spite of a confidence of 100, because only text blocks become runs.
    ASSERT_EQ(textsOf(runs), (std::vector<std::string>{"kept", "red"}));
    const RunView& kept = runs[0];
    EXPECT_FLOAT_EQ(kept.xLeft, 72.0f);
    EXPECT_FLOAT_EQ(kept.yTop, 144.0f);
    // Without a baseline the middle of the box stands in for it: top 144, height 12, so 150.
    EXPECT_FLOAT_EQ(kept.yBase, 150.0f);
    EXPECT_FLOAT_EQ(kept.yBottom, 156.0f);
    EXPECT_FLOAT_EQ(kept.xRight, 82.0f);
    EXPECT_FLOAT_EQ(kept.width, 10.0f);
    EXPECT_EQ(kept.fontName, "Arial");
    EXPECT_DOUBLE_EQ(kept.fontSize, 12.0);
    // No measured colour: black.
    EXPECT_EQ((std::vector<int>{kept.r, kept.g, kept.b, kept.a}), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{runs[1].r, runs[1].g, runs[1].b}), (std::vector<int>{200, 0, 0}));
    // The index counts the runs that were kept: "red" is the fifth block but the second run.
    EXPECT_EQ(runs[1].index, 1);
}

TEST_F(OcrParserTest, WordsOfOneLineGlueWithinTheWordSpace)
{
    // Size 10: a word 3 points after the last glues with a blank (3 - 10 < 2), 13 points after
    // does not; a middle 2 points lower never glues; touching words glue without a blank.
    const struct {
        float gapPoints;
        float dropPoints;
        std::vector<std::string> texts;
    } cases[] = {
        {3.0f, 0.0f, {"left right"}},  {13.0f, 0.0f, {"left", "right"}},
        {-4.0f, 0.0f, {"left right"}}, {3.0f, 2.0f, {"left", "right"}},
        {1.0f, 1.5f, {"leftright"}},
    };
    for (const auto& c : cases) {
        // The left word starts at 72 points and is 30 wide, so it ends at 102 and the gap is
        // counted from there.
        const float leftEnd = 72.0f + 30.0f;
        const std::vector<RunView> runs = runsOf({
            {"left", kQVOCRBlockTypeText, 90.0f,
             QVRectMake(72 * kPx, 100 * kPx, 30 * kPx, 10 * kPx), 10, false},
            {"right", kQVOCRBlockTypeText, 90.0f,
             QVRectMake((leftEnd + c.gapPoints) * kPx, (100 + c.dropPoints) * kPx, 40 * kPx,
                        10 * kPx),
             10, false},
        });
        EXPECT_EQ(textsOf(runs), c.texts) << c.gapPoints << " " << c.dropPoints;
        // Only a pair glued with a blank has the extra width checked below.
        if (runs.size() == 1 && c.texts[0] == "left right") {
            // For the gap of 3 the right edge is 102 + 3 + 40 = 145. The width is 30 + 10 + 40 =
            // 80, as the blank counts as one font size whatever the gap was; so width is not
            // xRight minus xLeft, which would be 73.
            EXPECT_FLOAT_EQ(runs[0].xRight, leftEnd + c.gapPoints + 40.0f);
            EXPECT_FLOAT_EQ(runs[0].width, 30.0f + 10.0f + 40.0f);
        }
    }
}

TEST_F(OcrParserTest, WordsOnOneBaselineShareItWhateverTheirBoxes)
{
    // Two lines the engine found on one printed line, the second's box stretched 5 points up
    // by a speck: their middles lie 2.5 points apart, their baseline is one.
    const QVRect left = QVRectMake(72 * kPx, 100 * kPx, 30 * kPx, 10 * kPx);
    // Starts 3 points after the left word ends at 102, near enough to glue, so only the vertical
    // position decides. The box runs from 95 to 110 with its middle at 102.5, the left one from
    // 100 to 110 with its middle at 105.
    const QVRect right = QVRectMake(105 * kPx, 95 * kPx, 40 * kPx, 15 * kPx);
    // A baseline of 108 lies inside both boxes and is used; 130 lies below both, so the parser
    // falls back to the middles and the words stay apart as if no baseline had been given.
    const struct {
        const char* name;
        float leftBaseline, rightBaseline; // points; negative: none
        std::vector<std::string> texts;
        float yBase; // of the first run
    } cases[] = {
        {"OneBaseline", 108, 108, {"left right"}, 108},
        // Without baselines the middles stand, too far apart to glue.
        {"NoBaselines", -1, -1, {"left", "right"}, 105},
        // A baseline outside its line's box is not trusted.
        {"BaselineBelowTheBox", 130, 130, {"left", "right"}, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RunView> runs = runsOf({
            {"left", kQVOCRBlockTypeText, 90.0f, left, 10, false,
             c.leftBaseline < 0 ? -1.0f : c.leftBaseline * kPx},
            {"right", kQVOCRBlockTypeText, 90.0f, right, 10, false,
             c.rightBaseline < 0 ? -1.0f : c.rightBaseline * kPx},
        });
        EXPECT_EQ(textsOf(runs), c.texts);
        ASSERT_FALSE(runs.empty());
        // The block keeps its baseline in whole pixels, and one pixel at 300 dpi is 0.24 points,
        // so the tolerance has to cover that loss.
        EXPECT_NEAR(runs[0].yBase, c.yBase, 0.3f);
        // The first run keeps its own top of 100 even when the taller word, whose top is 95, is
        // glued to it.
        EXPECT_FLOAT_EQ(runs[0].yTop, 100.0f);
    }
}

// Runs the whole page conversion. The PDF has one page without content, since the text to
// recognise comes from the picture that gRenderedPage names.
class OcrPageTest : public OcrParserTest {
protected:
    void SetUp() override
    {
        OcrParserTest::SetUp();
        pdf = std::make_unique<ScanDocument>(buildScanPdf({""}));
        options.ocrEnabled = true;
    }
    void TearDown() override
    {
        // The path is a global and points into this test's folder, so it is cleared before another
        // test could read it.
        gRenderedPage.clear();
        pdf.reset();
        OcrParserTest::TearDown();
    }
    std::unique_ptr<ScanDocument> pdf;
};

TEST_F(OcrPageTest, ARenderedScanBecomesTheSheetsRuns)
{
    // Set before the parser runs, because the replaced renderer looks at this path when the page
    // is converted.
    gRenderedPage = folder.path() + "/scan.png";
    const std::string spec = folder.path() + "/scan.json";
    writeText(spec, "{\"out\": \"" + gRenderedPage +
                        "\", \"width\": 900, \"height\": 300, \"dpi\": 300, \"items\": ["
                        "{\"text\": \"Item\", \"x\": 60, \"y\": 40, \"size\": 42},"
                        "{\"text\": \"Amount\", \"x\": 500, \"y\": 40, \"size\": 42},"
                        "{\"text\": \"Paper\", \"x\": 60, \"y\": 160, \"size\": 42},"
                        "{\"text\": \"1234.5\", \"x\": 500, \"y\": 160, \"size\": 42}]}");
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
                  .status,
              0);
    // The test sets no resolution, so the default in the options has to agree with the 300 dpi the
    // picture is drawn at.
    QVExcelPDFPageParserOCR parser(document, &cancel);
    parser.options = &options;
    parser.renderer = &renderFromFile;
    ASSERT_TRUE(parser.convertPDFPage(pdf->page(1), 1, true, true, true))
        << (parser.failureMessage() ? parser.failureMessage() : "");
    auto* sheet = dynamic_cast<QVExcelPage*>(parser.pageModel());
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> texts;
    for (long i = 0; i < sheet->allRunTextArray->count(); ++i) {
        texts.push_back(
            bytes(static_cast<QVExcelRunText*>(sheet->allRunTextArray->objectAtIndex(i))->text));
    }
    // The order of the run list is the blocks' reading order; rows and columns come later.
    std::sort(texts.begin(), texts.end());
    // Sorted by character code, which puts digits before capital letters.
    EXPECT_EQ(texts, (std::vector<std::string>{"1234.5", "Amount", "Item", "Paper"}));
    auto* first = static_cast<QVExcelRunText*>(sheet->allRunTextArray->objectAtIndex(0));
    // 60 pixels at 300 dpi are 14.4 points; the first word of a line starts at the line.
    EXPECT_NEAR(first->xLeft, 14.4f, 2.0f);
    // A page that succeeded must leave no message, since callers read a message as the cause of a
    // failure.
    EXPECT_EQ(parser.failureMessage(), nullptr);
}

TEST_F(OcrPageTest, LoneDigitsInTheirCellsBecomeRunsOfTheirOwn)
{
    // Quantities alone in ruled cells, in 7.5-point type: sparse-text segmentation leaves them
    // out, and the parser has them read again.
    gRenderedPage = folder.path() + "/table.png";
    const std::string spec = folder.path() + "/table.json";
    // The rules form three rows and three columns. The top row stays empty, and the single digits
    // at x 470 stand alone between the rules at 400 and 560. Letters of 21 pixels at 200 dpi are
    // 21 * 72 / 200 = 7.56 points high.
    writeText(spec, "{\"out\": \"" + gRenderedPage +
                        "\", \"width\": 900, \"height\": 260, \"dpi\": 200, \"items\": ["
                        "{\"rule\": [20, 20, 860, 3]}, {\"rule\": [20, 90, 860, 3]},"
                        "{\"rule\": [20, 160, 860, 3]}, {\"rule\": [20, 230, 860, 3]},"
                        "{\"rule\": [20, 20, 3, 213]}, {\"rule\": [400, 20, 3, 213]},"
                        "{\"rule\": [560, 20, 3, 213]}, {\"rule\": [877, 20, 3, 213]},"
                        "{\"text\": \"Paper\", \"x\": 40, \"y\": 108, \"size\": 21},"
                        "{\"text\": \"4\", \"x\": 470, \"y\": 108, \"size\": 21},"
                        "{\"text\": \"12.50\", \"x\": 600, \"y\": 108, \"size\": 21},"
                        "{\"text\": \"Ink\", \"x\": 40, \"y\": 178, \"size\": 21},"
                        "{\"text\": \"2\", \"x\": 470, \"y\": 178, \"size\": 21},"
                        "{\"text\": \"7.25\", \"x\": 600, \"y\": 178, \"size\": 21}]}");
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
                  .status,
              0);
    // Has to match the dpi in the drawing above, as the replaced renderer returns the same pixels
    // for whatever resolution it is asked.
    options.ocrOptions->dpi = 200;
    QVExcelPDFPageParserOCR parser(document, &cancel);
    parser.options = &options;
    parser.renderer = &renderFromFile;
    ASSERT_TRUE(parser.convertPDFPage(pdf->page(1), 1, true, true, true));
    auto* sheet = dynamic_cast<QVExcelPage*>(parser.pageModel());
    ASSERT_NE(sheet, nullptr);
    std::vector<std::string> texts;
    for (long i = 0; i < sheet->allRunTextArray->count(); ++i) {
        texts.push_back(
            bytes(static_cast<QVExcelRunText*>(sheet->allRunTextArray->objectAtIndex(i))->text));
    }
    std::sort(texts.begin(), texts.end());
    // The sort compares text, not numbers, so "12.50" comes before "2". The list is compared
    // whole: a lost digit fails the test, and so does one that was read twice.
    EXPECT_EQ(texts, (std::vector<std::string>{"12.50", "2", "4", "7.25", "Ink", "Paper"}));
}

TEST_F(OcrPageTest, APageThatCannotBeRecognisedFailsWithItsCause)
{
    // Each case spoils one setting and names a word its message must contain, so a page that fails
    // for another reason does not pass. The last case has valid settings and fails only because
    // the renderer returns an empty buffer.
    const struct {
        const char* language;
        int dpi;
        const char* cause;
    } cases[] = {
        {"xyz", 300, "\"xyz\""},
        {"eng", 0, "resolution"},
        {"eng", -72, "resolution"},
        {"eng", 300, "rendered"},
    };
    for (const auto& c : cases) {
        std::strcpy(options.ocrOptions->language, c.language);
        options.ocrOptions->dpi = c.dpi;
        // The first three fail before the page is rendered; the last one renders nothing.
        gRenderedPage.clear();
        // A new parser for each case, so that a message from the case before cannot satisfy the
        // check.
        QVExcelPDFPageParserOCR parser(document, &cancel);
        parser.options = &options;
        parser.renderer = &renderFromFile;
        EXPECT_FALSE(parser.convertPDFPage(pdf->page(1), 1, true, true, true)) << c.cause;
        // ASSERT, because the next line builds a std::string from the message, which must not be
        // null.
        ASSERT_NE(parser.failureMessage(), nullptr) << c.cause;
        EXPECT_NE(std::string(parser.failureMessage()).find(c.cause), std::string::npos)
            << parser.failureMessage();
    }
}

} // namespace
} // namespace exportertest
