// The OCR page-parser base through a format that records its hooks: the order of a page's
// blocks and the words dropped, a scanned page from render to end, every failure and its
// message, and a cancel at each stage. The page renderer is replaced by pixels made here where
// a case needs pixels of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserOCRBase.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

// A format that keeps nothing but a line per hook: "begin N", the block's text (or "line",
// "picture") with its left and top edges in whole points, "end recognised" / "end failed".
class RecordingOCRParser final : public QVPDFPageParserOCRBase {
public:
    explicit RecordingOCRParser(std::atomic<bool>* cancelFlag)
        : QVPDFPageParserOCRBase(cancelFlag, {.segmentation = kQVOCRPageSegSparseText,
                                              .wordMergeFactor = 0,
                                              .findsPictures = false})
    { }

    QVObject* pageModel() const override { return nullptr; }

    std::vector<std::string> events;
    // Waits this long when the engine asks for a substitute image, after the page's OCR has
    // started.
    int delayMs = 0;
    bool refuseBegin = false;
    bool refuseEnd = false;
    bool cancelOnBegin = false;

    QVOCRImageBuffer QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI* api, unsigned index,
                                                           QVOCRImageBuffer image) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return QVPDFPageParserOCRBase::QVOCRTesseractAPI_GetThresholdedImage(api, index, image);
    }

protected:
    bool beginOCRPage(int pageNumber) override
    {
        events.push_back("begin " + std::to_string(pageNumber));
        if (cancelOnBegin) {
            cancelFlag->store(true);
        }
        return !refuseBegin;
    }
    void collectRecognizedBlock(QVOCRRecognizedBlock* block) override
    {
        std::string what = block->type == kQVOCRBlockTypeLine    ? "line"
                           : block->type == kQVOCRBlockTypeImage ? "picture"
                                                                 : block->text->UTF8String();
        const QVRect points = pointsOfPixels(block->pixBounds);
        events.push_back(what + " " + std::to_string(std::lround(points.origin.x)) + " " +
                         std::to_string(std::lround(points.origin.y)));
    }
    bool endOCRPage(bool recognised) override
    {
        events.push_back(recognised ? "end recognised" : "end failed");
        return !refuseEnd;
    }
};

using Events = std::vector<std::string>;

// What the replaced renderers did: how often they ran, and the flag one of them sets.
int gRenders = 0;
std::atomic<bool>* gCancelDuringRender = nullptr;

// A white page of width x height pixels, as the page renderer would give it.
QVOCRImageBuffer whitePixels(int width, int height, int dpi)
{
    ++gRenders;
    QVOCRImageBuffer buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.bytesPerPixel = 4;
    buffer.bytesPerRow = buffer.width * 4;
    buffer.dpi = dpi;
    const size_t bytes = size_t(buffer.bytesPerRow) * buffer.height;
    buffer.pixels = static_cast<unsigned char*>(std::malloc(bytes));
    std::memset(buffer.pixels, 255, bytes);
    return buffer;
}

QVOCRImageBuffer whitePage(Page*, int dpi)
{
    return whitePixels(300, 200, dpi);
}

// A speck every other pixel of a 700 x 700 page, as a scan of noise: 122,500 marks of ink.
QVOCRImageBuffer speckField(Page*, int dpi)
{
    QVOCRImageBuffer buffer = whitePixels(700, 700, dpi);
    for (int y = 0; y < buffer.height; y += 2) {
        for (int x = 0; x < buffer.width; x += 2) {
            // Black in red, green and blue; alpha stays opaque.
            std::memset(buffer.pixels + size_t(y) * buffer.bytesPerRow + size_t(x) * 4, 0, 3);
        }
    }
    return buffer;
}

QVOCRImageBuffer noPage(Page*, int)
{
    ++gRenders;
    return QVOCRImageBuffer{};
}

// Pixels the engine cannot take: a row count of 0.
QVOCRImageBuffer unusablePage(Page* page, int dpi)
{
    QVOCRImageBuffer buffer = whitePage(page, dpi);
    buffer.height = 0;
    return buffer;
}

QVOCRImageBuffer brokenRenderer(Page*, int)
{
    ++gRenders;
    throw std::runtime_error("the renderer broke");
}

QVOCRImageBuffer exhaustedRenderer(Page*, int)
{
    ++gRenders;
    throw std::bad_alloc();
}

QVOCRImageBuffer cancelledRender(Page*, int)
{
    ++gRenders;
    gCancelDuringRender->store(true);
    return QVOCRImageBuffer{};
}

QVOCRImageBuffer cancelledAfterRender(Page* page, int dpi)
{
    gCancelDuringRender->store(true);
    return whitePage(page, dpi);
}

// A one-page PDF with a square drawn on it, 100 x 100 points.
std::string squarePage()
{
    const std::string content = "0 0 1 rg 10 10 50 50 re f";
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
             "\nendstream"});
}

class OCRPageParserBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::setUpEngineConfiguration();
        gRenders = 0;
        gCancelDuringRender = &cancel;
    }
    void TearDown() override { gCancelDuringRender = nullptr; }

    QVAutoReleasePoolScope pool;
    std::atomic<bool> cancel{false};
    QVPDFOptions options;
    ScanDocument square{squarePage()};
};

// A word (or line, or picture) block at (x, y) pixels, 40 x 20, with its confidence.
struct BlockSpec {
    const char* text;
    QVOCRBlockType type;
    float confidence;
    float x, y;
};

TEST_F(OCRPageParserBase, BlocksReachTheFormatInReadingOrderWithoutDoubtfulWords)
{
    // At 144 dpi, 2 pixels make a point. Given out of order: rows go top to bottom, a block
    // that overlaps a row's height is on that row, and a row goes left to right. Words at or
    // below the minimum of 50 (or without a number) are dropped; lines and pictures are the
    // format's to judge, whatever the engine's confidence.
    const std::vector<BlockSpec> specs = {
        {"Total", kQVOCRBlockTypeText, 90.0f, 20, 200},
        {"right", kQVOCRBlockTypeText, 90.0f, 300, 10},
        {"doubt", kQVOCRBlockTypeText, 50.0f, 400, 100},
        {"", kQVOCRBlockTypeLine, 10.0f, 20, 150},
        {"left", kQVOCRBlockTypeText, 50.5f, 20, 20},
        {"nan", kQVOCRBlockTypeText, std::nanf(""), 500, 100},
        {"", kQVOCRBlockTypeImage, 0.0f, 200, 100},
        {"middle", kQVOCRBlockTypeText, 90.0f, 100, 12},
    };
    auto* blocks = new QVArray();
    for (const BlockSpec& s : specs) {
        QVString text(static_cast<long>(std::strlen(s.text)), s.text);
        auto* block =
            new QVOCRRecognizedBlock(s.type, &text, QVRectMake(s.x, s.y, 40, 20),
                                     QVSizeMake(1000, 1000), s.confidence, kQVOCRLevelWord);
        blocks->addObject(block);
        block->release();
    }
    RecordingOCRParser parser(&cancel);
    parser.imageScaleX = parser.imageScaleY = 2.0f;
    parser.minConfidence = 50.0f;
    parser.collectBlocks(blocks);
    blocks->release();
    parser.collectBlocks(nullptr);
    EXPECT_EQ(parser.events, (Events{"left 10 10", "middle 50 6", "right 150 5", "picture 100 50",
                                     "line 10 75", "Total 10 100"}));
}

// Draws a scan of four words on two lines, 600 x 300 pixels at 150 dpi: a page of 288 x 144
// points, written out of reading order. The PDF's path.
std::string drawFourWords(const testsupport::TempFolder& folder)
{
    const std::string pdf = folder.file("scan.pdf");
    const std::string spec = folder.file("scan.json");
    EXPECT_TRUE(testsupport::writeFile(
        spec, "{\"out\": \"" + pdf +
                  "\", \"width\": 600, \"height\": 300, \"dpi\": 150, \"pdfImage\": \"flate1\", "
                  "\"items\": ["
                  "{\"text\": \"Paper\", \"x\": 40, \"y\": 170, \"size\": 40},"
                  "{\"text\": \"Amount\", \"x\": 340, \"y\": 40, \"size\": 40},"
                  "{\"text\": \"Total\", \"x\": 340, \"y\": 170, \"size\": 40},"
                  "{\"text\": \"Item\", \"x\": 40, \"y\": 40, \"size\": 40}]}"));
    EXPECT_EQ(testsupport::runProgram(
                  {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/ocr/make_scan.py", spec})
                  .status,
              0);
    return pdf;
}

TEST_F(OCRPageParserBase, AScannedPageArrivesWordByWordBetweenBeginAndEnd)
{
    testsupport::TempFolder folder("ocr-base");
    ScanDocument scan(testsupport::readFile(drawFourWords(folder)));
    // Drawn at the scan's own 150 dpi, not the 300 asked for: the words come back where the scan
    // put them, in points.
    RecordingOCRParser parser(&cancel);
    parser.options = &options;
    ASSERT_TRUE(parser.convertPDFPage(scan.page(1), 7, true, true, true))
        << (parser.failureMessage() != nullptr ? parser.failureMessage() : "");
    EXPECT_EQ(parser.failureMessage(), nullptr);
    ASSERT_EQ(parser.events.size(), 6u) << ::testing::PrintToString(parser.events);
    EXPECT_EQ(parser.events.front(), "begin 7");
    EXPECT_EQ(parser.events.back(), "end recognised");
    // 40 pixels at 150 dpi are 19.2 points. The ink of a 40-pixel line starts about 10 pixels
    // below where the line is drawn from, and a word's box starts at the top of its line's ink.
    const struct {
        const char* word;
        long x, y;
    } words[] = {{"Item", 19, 24}, {"Amount", 163, 24}, {"Paper", 19, 86}, {"Total", 163, 86}};
    for (size_t i = 0; i < 4; ++i) {
        long x = 0, y = 0;
        char text[32] = {};
        ASSERT_EQ(std::sscanf(parser.events[i + 1].c_str(), "%31s %ld %ld", text, &x, &y), 3);
        EXPECT_STREQ(text, words[i].word);
        EXPECT_NEAR(x, words[i].x, 2) << text;
        EXPECT_NEAR(y, words[i].y, 2) << text;
    }
    EXPECT_FLOAT_EQ(parser.imageScaleX, 150.0f / 72.0f);
    EXPECT_FLOAT_EQ(parser.pageSize().width, 288.0f);
    EXPECT_FLOAT_EQ(parser.pageSize().height, 144.0f);
}

TEST_F(OCRPageParserBase, ALayoutOfMoreBlocksThanItsBudgetIsNotRead)
{
    testsupport::TempFolder folder("ocr-blocks");
    ScanDocument scan(testsupport::readFile(drawFourWords(folder)));
    const struct {
        unsigned maxBlocks;
        const char* message; // null: read
    } cases[] = {
        {QVOCRTesseract::kMaxLayoutBlocks, nullptr},
        // Sparse text makes a block of each word standing apart.
        {4, nullptr},
        {3, "OCR of the page found 4 text blocks, more than its budget of 3: the page looks like "
            "noise, not text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBlocks);
        RecordingOCRParser parser(&cancel);
        parser.options = &options;
        parser.maxLayoutBlocks = c.maxBlocks;
        EXPECT_EQ(parser.convertPDFPage(scan.page(1), 1, true, true, true), c.message == nullptr);
        if (c.message != nullptr) {
            ASSERT_NE(parser.failureMessage(), nullptr);
            EXPECT_STREQ(parser.failureMessage(), c.message);
            EXPECT_EQ(parser.events, (Events{"begin 1", "end failed"}));
        } else {
            EXPECT_EQ(parser.events.size(), 6u) << ::testing::PrintToString(parser.events);
        }
    }
}

TEST_F(OCRPageParserBase, EachFailureSaysWhyAndEndsWhatItBegan)
{
    const Events closed = {"begin 1", "end failed"};
    const struct {
        const char* name;
        bool noPage;
        bool refuseBegin;
        bool refuseEnd;
        int dpi;
        const char* language;
        QVPDFPageParserOCRBase::PageRenderFunction renderer;
        const char* message;
        Events events;
        int renders;
        unsigned budgetMs = QVOCRTesseract::kRecognitionBudgetMs;
    } cases[] = {
        {"no page",
         true,
         false,
         false,
         300,
         "eng",
         &whitePage,
         "The page could not be read.",
         {},
         0},
        {"begin refused",
         false,
         true,
         false,
         300,
         "eng",
         &whitePage,
         "The page model could not be started.",
         {"begin 1"},
         0},
        {"no resolution", false, false, false, 0, "eng", &whitePage,
         "The OCR resolution must be positive (0).", closed, 0},
        {"negative resolution", false, false, false, -72, "eng", &whitePage,
         "The OCR resolution must be positive (-72).", closed, 0},
        {"no language data", false, false, false, 300, "zzmissing", &whitePage,
         "The OCR language data for \"zzmissing\" could not be loaded.", closed, 0},
        {"no pixels", false, false, false, 300, "eng", &noPage,
         "The page could not be rendered for OCR.", closed, 1},
        {"unusable pixels", false, false, false, 300, "eng", &unusablePage,
         "The page could not be recognised.", closed, 1},
        {"renderer throws", false, false, false, 300, "eng", &brokenRenderer, "the renderer broke",
         closed, 1},
        {"out of memory", false, false, false, 300, "eng", &exhaustedRenderer, "Out of memory.",
         closed, 1},
        {"end refused",
         false,
         false,
         true,
         300,
         "eng",
         &whitePage,
         "The recognised page could not be completed.",
         {"begin 1", "end recognised"},
         1},
        {"past the budget", false, false, false, 300, "eng", &whitePage,
         "OCR of the page passed its time budget of 0.001 seconds.", closed, 1, 1},
        {"a page of noise", false, false, false, 300, "eng", &speckField,
         "OCR of the page found 122500 marks of ink, more than its budget of 100000: the page "
         "looks like noise, not text.",
         closed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gRenders = 0;
        options.ocrOptions->dpi = c.dpi;
        std::snprintf(options.ocrOptions->language, sizeof options.ocrOptions->language, "%s",
                      c.language);
        RecordingOCRParser parser(&cancel);
        parser.options = &options;
        parser.renderer = c.renderer;
        parser.refuseBegin = c.refuseBegin;
        parser.refuseEnd = c.refuseEnd;
        parser.recognitionBudgetMs = c.budgetMs;
        // The page's OCR outlasts a budget shorter than this wait.
        parser.delayMs = 2;
        EXPECT_FALSE(
            parser.convertPDFPage(c.noPage ? nullptr : square.page(1), 1, true, true, true));
        ASSERT_NE(parser.failureMessage(), nullptr);
        EXPECT_STREQ(parser.failureMessage(), c.message);
        EXPECT_EQ(parser.events, c.events);
        EXPECT_EQ(gRenders, c.renders);
    }
}

TEST_F(OCRPageParserBase, ACancelStopsThePageWithoutAFailure)
{
    const Events closed = {"begin 1", "end failed"};
    const struct {
        const char* name;
        bool before;
        bool onBegin;
        QVPDFPageParserOCRBase::PageRenderFunction renderer;
        Events events;
        int renders;
        bool recognitionRan;
    } cases[] = {
        // Nothing is begun, started or rendered for a page that comes after the cancel.
        {"before the page", true, false, &whitePage, {}, 0, false},
        // The page renderer polls the flag: the square is never drawn, nothing recognised.
        {"before the render", false, true, nullptr, closed, 0, false},
        {"during the render", false, false, &cancelledRender, closed, 1, false},
        // A white page holds no word at which the engine would stop: it is recognised, but
        // not completed.
        {"during recognition", false, false, &cancelledAfterRender, closed, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gRenders = 0;
        cancel = c.before;
        RecordingOCRParser parser(&cancel);
        parser.options = &options;
        parser.renderer = c.renderer;
        parser.cancelOnBegin = c.onBegin;
        EXPECT_FALSE(parser.convertPDFPage(square.page(1), 1, true, true, true));
        EXPECT_EQ(parser.failureMessage(), nullptr) << parser.failureMessage();
        EXPECT_EQ(parser.events, c.events);
        EXPECT_EQ(gRenders, c.renders);
        const bool ran = parser.ocrDriver != nullptr && parser.ocrDriver->results != nullptr;
        EXPECT_EQ(ran, c.recognitionRan);
    }
}

} // namespace
