// The recognition driver's events, blocks and merging, on pages drawn at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
#include "imaging/ocr/QVOCRTesseractAPIDelegate.h"
#include "tests/imaging/ocr/OcrTestSupport.h"

namespace {

// Writes down every event; keeps the texts of the blocks it is given.
struct RecordingDelegate : QVOCRTesseractAPIDelegate {
    std::vector<std::string> events;
    std::vector<std::vector<std::string>> texts;
    std::vector<int> pictures;

    void QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI*) override
    {
        events.push_back("start");
    }
    void QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI*, unsigned i) override
    {
        events.push_back("page " + std::to_string(i));
    }
    void QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI*, unsigned i) override
    {
        events.push_back("layout " + std::to_string(i));
    }
    QVOCRImageBuffer QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI*, unsigned i,
                                                           QVOCRImageBuffer) override
    {
        events.push_back("substitute " + std::to_string(i));
        return QVOCRImageBuffer{};
    }
    QVRect* QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI*, unsigned, QVOCRImageBuffer,
                                            unsigned, unsigned* count) override
    {
        events.push_back("rectangles");
        *count = 0;
        return nullptr;
    }
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned i, unsigned) override
    {
        // Progress comes many times: noted once per image.
        const std::string e = "progress " + std::to_string(i);
        if (events.empty() || events.back() != e) {
            events.push_back(e);
        }
    }
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned i, QVArray* blocks) override
    {
        events.push_back("blocks " + std::to_string(i));
        std::vector<std::string> words;
        int images = 0;
        for (int64_t k = 0; k < blocks->count(); ++k) {
            auto* b = blocks->objectAtIndexAs<QVOCRRecognizedBlock>(k);
            if (b->type == kQVOCRBlockTypeImage) {
                ++images;
            } else if (b->text != nullptr) {
                words.emplace_back(b->text->UTF8String());
            }
        }
        texts.push_back(words);
        pictures.push_back(images);
    }
    void QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI*, unsigned i) override
    {
        events.push_back("end " + std::to_string(i));
    }
    void QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI*) override
    {
        events.push_back("done");
    }
};

QVOCRTesseractAPI* newDriver(RecordingDelegate* delegate, int mergeFactor,
                             QVOCRPageSegmentationMode mode = kQVOCRPageSegSparseText)
{
    QVString* data = QVOCRTesseractAPI::GetOCRDefaultRootPath();
    auto* api = new QVOCRTesseractAPI(delegate, "eng", nullptr, nullptr, data->UTF8String(), mode,
                                      kQVOCREngineLSTM);
    data->release();
    api->engine->setSourceResolution(300);
    api->engine->wordMergeFactor = mergeFactor;
    return api;
}

// Two lines of two words: about 11 pixels apart on the first, 80 on the second (line height
// about 38).
const char* const kTwoLines = "\"width\": 700, \"height\": 200, \"dpi\": 300, \"items\": ["
                              "{\"text\": \"alpha\", \"x\": 20, \"y\": 20, \"size\": 40},"
                              "{\"text\": \"beta\", \"x\": 138, \"y\": 20, \"size\": 40},"
                              "{\"text\": \"gamma\", \"x\": 20, \"y\": 110, \"size\": 40},"
                              "{\"text\": \"delta\", \"x\": 250, \"y\": 110, \"size\": 40}]";

TEST(QVOCRTesseractAPI, EventsForNoneOneAndTwoImages)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-events");
    const std::string words = ocrtest::drawScan(folder, "words.png", kTwoLines);

    RecordingDelegate none;
    QVOCRTesseractAPI* api = newDriver(&none, 1);
    api->startRecognizeImages(nullptr, 0, 300, false, true);
    EXPECT_EQ(none.events, (std::vector<std::string>{"start", "done"}));
    EXPECT_EQ(api->results->count(), 0);
    delete api;

    RecordingDelegate two;
    api = newDriver(&two, 0);
    QVOCRImageBuffer images[2] = {ocrtest::loadPage(words), ocrtest::whitePage(200, 100)};
    api->startRecognizeImages(images, 2, 300, false, true);
    EXPECT_EQ(two.events, (std::vector<std::string>{"start", "page 0", "substitute 0", "progress 0",
                                                    "blocks 0", "end 0", "page 1", "substitute 1",
                                                    "blocks 1", "end 1", "done"}));
    EXPECT_EQ(api->results->count(), 2);
    ASSERT_EQ(two.texts.size(), 2u);
    EXPECT_EQ(two.texts[0], (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
    EXPECT_TRUE(two.texts[1].empty());
    // Destroying the driver frees the last page (the leak check sees it otherwise).
    delete api;

    // With the orientation fix the layout event follows the substitute request.
    RecordingDelegate fixing;
    api = newDriver(&fixing, 0);
    QVOCRImageBuffer blank = ocrtest::whitePage(160, 80);
    api->startRecognizeImages(&blank, 1, 300, true, true);
    EXPECT_EQ(fixing.events, (std::vector<std::string>{"start", "page 0", "substitute 0",
                                                       "layout 0", "blocks 0", "end 0", "done"}));
    delete api;

    // A driver without a delegate runs and frees its page all the same.
    api = newDriver(nullptr, 0);
    QVOCRImageBuffer alone = ocrtest::whitePage(64, 32);
    api->startRecognizeImages(&alone, 1, 300, false, false);
    EXPECT_EQ(api->results->count(), 1);
    delete api;
}

// Sets the conversion's cancel flag at the engine's first word, as a signal would.
struct CancellingDelegate : RecordingDelegate {
    std::atomic<bool>* flag = nullptr;
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned i,
                                           unsigned progress) override
    {
        RecordingDelegate::QVOCRTesseractAPI_ProcessProgress(api, i, progress);
        flag->store(true);
    }
    using RecordingDelegate::QVOCRTesseractAPI_ProcessProgress;
};

TEST(QVOCRTesseractAPI, ASetCancelFlagStopsTheEngineAtItsNextWord)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-cancel");
    const std::string words = ocrtest::drawScan(folder, "words.png", kTwoLines);
    std::atomic<bool> cancel{false};
    CancellingDelegate cancelling;
    cancelling.flag = &cancel;
    QVOCRTesseractAPI* api = newDriver(&cancelling, 0);
    api->cancelFlag = &cancel;
    QVOCRImageBuffer page = ocrtest::loadPage(words);
    api->startRecognizeImages(&page, 1, 300, false, true);
    // The page's recognition ends at its first word: no blocks, nothing recognised.
    EXPECT_EQ(cancelling.events, (std::vector<std::string>{"start", "page 0", "substitute 0",
                                                           "progress 0", "end 0", "done"}));
    EXPECT_FALSE(api->engine->isRecognized);
    EXPECT_FALSE(api->engine->recognitionPastBudget);
    EXPECT_EQ(api->engine->progressPercent(), 0u);
    delete api;
}

TEST(QVOCRTesseractAPI, WordsOfALineMergeWithinTheGapOfTheFactor)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-merge");
    const std::string words = ocrtest::drawScan(folder, "words.png", kTwoLines);
    auto* engine = new QVOCRTesseract("eng", nullptr, nullptr, ocrtest::tessdata().c_str(),
                                      kQVOCRPageSegAuto, kQVOCREngineLSTM);
    engine->setSourceResolution(300);
    QVOCRImageBuffer image = ocrtest::loadPage(words);
    engine->setEngineImage(image);
    ASSERT_TRUE(engine->recognize());
    const struct {
        int factor;
        std::vector<std::string> texts;
    } cases[] = {
        {0, {"alpha", "beta", "gamma", "delta"}},
        {1, {"alpha beta", "gamma", "delta"}},    // gap 19: 11 pixels join, 80 do not
        {4, {"alpha beta", "gamma delta"}},       // gap 114
        {9, {"alpha", "beta", "gamma", "delta"}}, // an unknown factor merges only touching words
    };
    for (const auto& c : cases) {
        engine->wordMergeFactor = c.factor;
        QVArray* blocks = engine->getRecognizedBlocksByIteratorLevel();
        std::vector<std::string> texts;
        for (int64_t i = 0; i < blocks->count(); ++i) {
            texts.emplace_back(
                blocks->objectAtIndexAs<QVOCRRecognizedBlock>(i)->text->UTF8String());
        }
        EXPECT_EQ(texts, c.texts) << c.factor;
        blocks->release();
    }
    engine->release();
}

TEST(QVOCRTesseractAPI, BlocksCarryGeometryStyleAndMeasuredColours)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-blocks");
    const std::string page = ocrtest::drawScan(
        folder, "styled.png",
        "\"width\": 900, \"height\": 500, \"dpi\": 300, \"items\": ["
        "{\"text\": \"Total 1234.5\", \"x\": 40, \"y\": 40, \"size\": 50, \"bold\": true},"
        "{\"text\": \"plain words\", \"x\": 40, \"y\": 160, \"size\": 50,"
        " \"color\": [200, 0, 0]},"
        "{\"box\": [500, 260, 300, 200], \"fill\": [60, 60, 60]}]");
    RecordingDelegate recorder;
    QVOCRTesseractAPI* api = newDriver(&recorder, 1);
    QVOCRImageBuffer image = ocrtest::loadPage(page);
    api->startRecognizeImages(&image, 1, 300, false, false);
    ASSERT_EQ(api->results->count(), 1);
    auto* blocks = api->results->objectAtIndexAs<QVArray>(0);
    ASSERT_EQ(recorder.pictures.size(), 1u);
    EXPECT_EQ(recorder.pictures[0], 1);
    std::vector<std::string> words;
    for (int64_t i = 0; i < blocks->count(); ++i) {
        auto* b = blocks->objectAtIndexAs<QVOCRRecognizedBlock>(i);
        if (b->type != kQVOCRBlockTypeText) {
            continue;
        }
        words.emplace_back(b->text->UTF8String());
        ASSERT_NE(b->textColor, nullptr);
        EXPECT_STREQ(b->language, "eng");
        EXPECT_GE(b->fontsize, 8);
        EXPECT_GT(b->confidence, 50.0f);
        if (words.back() != "plain words") {
            EXPECT_TRUE(b->isBold);
            EXPECT_LT(b->textColor->components[0], 0.3f);
            EXPECT_EQ(b->lineIndex, 0);
            if (words.back() == "Total") {
                EXPECT_NEAR(b->pixBounds.origin.x, 40.0f, 6.0f);
            }
        } else {
            EXPECT_FALSE(b->isBold);
            EXPECT_GT(b->textColor->components[0], 0.6f);
            EXPECT_LT(b->textColor->components[1], 0.3f);
        }
    }
    // 28 pixels apart on a 39-pixel line: beyond the gap of factor 1.
    EXPECT_EQ(words, (std::vector<std::string>{"Total", "1234.5", "plain words"}));
    delete api;
}

// Keeps the words of the page with their boxes.
struct BoxRecordingDelegate : RecordingDelegate {
    std::vector<std::pair<std::string, QVRect>> words;
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned, QVArray* blocks) override
    {
        for (int64_t k = 0; k < blocks->count(); ++k) {
            auto* b = blocks->objectAtIndexAs<QVOCRRecognizedBlock>(k);
            if (b->type == kQVOCRBlockTypeText && b->text != nullptr) {
                words.emplace_back(b->text->UTF8String(), b->pixBounds);
            }
        }
    }
};

// The wrapper's current image holds one grey byte a pixel, each equal to the engine's input.
void expectCurrentImageIsTheEnginesPage(QVOCRTesseract* engine)
{
    const QVOCRImageBuffer& image = engine->currentImage;
    Pix* input = engine->inputImage();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(image.bytesPerPixel, 1);
    ASSERT_EQ(pixGetDepth(input), 8);
    ASSERT_EQ(pixGetWidth(input), image.width);
    ASSERT_EQ(pixGetHeight(input), image.height);
    long differing = 0;
    for (int y = 0; y < image.height; ++y) {
        const l_uint32* line = pixGetData(input) + int64_t(y) * pixGetWpl(input);
        for (int x = 0; x < image.width; ++x) {
            differing += image.pixels[int64_t(y) * image.bytesPerRow + x] != GET_DATA_BYTE(line, x);
        }
    }
    EXPECT_EQ(differing, 0);
}

// Two rows of a table, their words far apart across the page: turned by 1.5 degrees, each row
// climbs by 45 pixels from its first word to its last, more than the height of its line.
std::string tableRows(double skew)
{
    return "\"width\": 1800, \"height\": 440, \"dpi\": 300, \"skew\": " + std::to_string(skew) +
           ", \"items\": ["
           "{\"text\": \"Flour\", \"x\": 60, \"y\": 120, \"size\": 44},"
           "{\"text\": \"sacks\", \"x\": 560, \"y\": 120, \"size\": 44},"
           "{\"text\": \"delivered\", \"x\": 1000, \"y\": 120, \"size\": 44},"
           "{\"text\": \"86.00\", \"x\": 1560, \"y\": 120, \"size\": 44},"
           "{\"text\": \"Oven\", \"x\": 60, \"y\": 270, \"size\": 44},"
           "{\"text\": \"gloves\", \"x\": 560, \"y\": 270, \"size\": 44},"
           "{\"text\": \"returned\", \"x\": 1000, \"y\": 270, \"size\": 44},"
           "{\"text\": \"14.50\", \"x\": 1560, \"y\": 270, \"size\": 44}]";
}

TEST(QVOCRTesseractAPI, ASkewedPageIsStraightenedWhetherOrNotOrientationIsFixed)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-skew");
    const std::vector<std::vector<std::string>> rows = {{"Flour", "sacks", "delivered", "86.00"},
                                                        {"Oven", "gloves", "returned", "14.50"}};
    const struct {
        double skew;         // degrees, counter-clockwise as drawn
        bool fixOrientation; // the request's orientation fix
        float turn;          // the straightening expected (clockwise), 0: the page is kept
    } cases[] = {
        {0.0, false, 0.0f}, {1.5, false, 1.5f}, {-1.5, true, -1.5f}, {0.8, true, 0.8f},
        {0.0, true, 0.0f},  {0.2, false, 0.0f}, // below the skew worth a resample
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("skew " + std::to_string(c.skew) + (c.fixOrientation ? " fixed" : ""));
        const std::string name = "rows" + std::to_string(&c - cases) + ".png";
        const std::string scan = ocrtest::drawScan(folder, name, tableRows(c.skew));
        BoxRecordingDelegate recorder;
        QVOCRTesseractAPI* api = newDriver(&recorder, 0);
        QVOCRImageBuffer image = ocrtest::loadPage(scan);
        unsigned char* given = image.pixels;
        api->startRecognizeImages(&image, 1, 300, c.fixOrientation, true);
        if (c.turn == 0.0f) {
            EXPECT_EQ(api->engine->straighteningAngle, 0.0f);
            EXPECT_EQ(api->engine->currentImage.pixels, given);
        } else {
            EXPECT_NEAR(api->engine->straighteningAngle, c.turn, 0.15f);
            // The straightened page keeps the size of the page given.
            EXPECT_EQ(api->engine->currentImage.width, 1800);
            EXPECT_EQ(api->engine->currentImage.height, 440);
            // The current image is the straightened grey page the engine read, byte for byte
            // (its block may be the one given, reused).
            expectCurrentImageIsTheEnginesPage(api->engine);
        }
        // Every word is read, and the words of a row stand on one line: their line boxes'
        // middles lie within a quarter of the line height (about 40 pixels).
        for (const std::vector<std::string>& row : rows) {
            std::vector<float> middles;
            for (const std::string& word : row) {
                for (const auto& [text, box] : recorder.words) {
                    if (text == word) {
                        middles.push_back(box.origin.y + box.size.height / 2.0f);
                    }
                }
            }
            ASSERT_EQ(middles.size(), row.size()) << row[0];
            const auto [low, high] = std::minmax_element(middles.begin(), middles.end());
            EXPECT_LT(*high - *low, 10.0f) << row[0];
        }
        delete api;
    }
}

// A ruled table of amounts drawn at 300 dpi (text of 10.5 points), its amounts and counts set
// close to the column rules.
std::string ruledAmounts()
{
    std::string items;
    for (int x : {40, 700, 1100, 1700}) {
        items += "{\"rule\": [" + std::to_string(x) + ", 40, 4, 724]},";
    }
    const char* rows[][3] = {{"Flour", "4", "732.25"},    {"Trays", "2", "171.50"},
                             {"Gloves", "1", "14.50"},    {"Labels", "12", "229.90"},
                             {"Service", "4", "1500.00"}, {"Bags", "2", "86.00"}};
    for (int r = 0; r < 6; ++r) {
        const int y = 40 + 120 * r;
        items += "{\"rule\": [40, " + std::to_string(y) + ", 1664, 4]},";
        items += "{\"text\": \"" + std::string(rows[r][0]) +
                 "\", \"x\": 70, \"y\": " + std::to_string(y + 40) + ", \"size\": 44},";
        items += "{\"text\": \"" + std::string(rows[r][1]) +
                 "\", \"x\": " + std::to_string(1070 - 28 * int(std::strlen(rows[r][1]))) +
                 ", \"y\": " + std::to_string(y + 40) + ", \"size\": 44},";
        items += "{\"text\": \"" + std::string(rows[r][2]) +
                 "\", \"x\": " + std::to_string(1672 - 28 * int(std::strlen(rows[r][2]))) +
                 ", \"y\": " + std::to_string(y + 40) + ", \"size\": 44},";
    }
    items += "{\"rule\": [40, 760, 1664, 4]}";
    return "\"width\": 1760, \"height\": 820, \"dpi\": 300, \"items\": [" + items + "]";
}

TEST(QVOCRTesseractAPI, AScanDeclaredCoarserThanItsTextIsReadAtTheTextsResolution)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-declared");
    const std::string scan = ocrtest::drawScan(folder, "ruled.png", ruledAmounts());
    // (A count of one digit alone in its cell the engine's sparse-text reading passes over at
    // any resolution.)
    const std::vector<std::string> amounts = {"732.25",  "171.50", "14.50", "229.90",
                                              "1500.00", "86.00",  "12"};
    const struct {
        unsigned given;           // the resolution the page is drawn at
        unsigned ceiling;         // the resolution asked for
        unsigned lowest, highest; // the resolution the engine is told
    } cases[] = {
        // Pixels of a 300-dpi scan wrapped at 96 per inch: read as the scan they are.
        {96, 300, 250, 300},
        // Without a finer resolution asked for, the one given stands (and the engine, taking
        // the digits' strokes beside the rules for rules, loses every amount).
        {96, 0, 96, 96},
        // A scan at its own resolution keeps it.
        {300, 300, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.given) + " dpi, up to " + std::to_string(c.ceiling));
        BoxRecordingDelegate recorder;
        QVOCRTesseractAPI* api = newDriver(&recorder, 0);
        api->engine->setSourceResolution(c.given);
        api->engine->textResolutionCeiling = c.ceiling;
        QVOCRImageBuffer image = ocrtest::loadPage(scan);
        api->startRecognizeImages(&image, 1, c.given, false, true);
        EXPECT_GE(api->engine->engineResolution(), c.lowest);
        EXPECT_LE(api->engine->engineResolution(), c.highest);
        if (c.ceiling != 0) {
            for (const std::string& amount : amounts) {
                EXPECT_TRUE(std::any_of(recorder.words.begin(), recorder.words.end(),
                                        [&](const auto& word) { return word.first == amount; }))
                    << amount;
            }
        }
        delete api;
    }
}

} // namespace
