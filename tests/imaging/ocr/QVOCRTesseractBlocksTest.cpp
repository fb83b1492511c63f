// Reading a sparse-text page again where the engine left words out or read them with doubt:
// pages drawn by make_scan.py, recognised by the engine, then read again.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "tests/imaging/ocr/OcrTestSupport.h"

namespace {

class BlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = new QVOCRTesseract("eng", nullptr, nullptr, ocrtest::tessdata().c_str(),
                                    kQVOCRPageSegSparseText, kQVOCREngineLSTM);
        ASSERT_TRUE(engine->hasEngine());
        engine->setSourceResolution(200);
        engine->wordMergeFactor = 1;
    }
    void TearDown() override
    {
        QVReleaseAndClear(blocks);
        QVReleaseAndClear(engine);
    }

    // Draws the page at 200 dpi, recognises it and keeps its blocks.
    void recognise(const std::string& items, int width, int height)
    {
        const std::string png = ocrtest::drawScan(folder, "page.png",
                                                  "\"width\": " + std::to_string(width) +
                                                      ", \"height\": " + std::to_string(height) +
                                                      ", \"dpi\": 200, " + items);
        QVOCRImageBuffer page = ocrtest::loadPage(png);
        ASSERT_NE(page.pixels, nullptr);
        engine->setEngineImage(page);
        engine->analyzeLayout();
        ASSERT_TRUE(engine->recognize());
        blocks = engine->getRecognizedBlocksByIteratorLevel();
        ASSERT_NE(blocks, nullptr);
    }

    QVOCRRecognizedBlock* blockAt(long i) const
    {
        return dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(i));
    }
    // The page's block whose text holds `text`, or null.
    QVOCRRecognizedBlock* find(const char* text) const
    {
        for (long i = 0; i < blocks->count(); ++i) {
            QVOCRRecognizedBlock* b = blockAt(i);
            if (b->text != nullptr &&
                std::string(b->text->UTF8String()).find(text) != std::string::npos) {
                return b;
            }
        }
        return nullptr;
    }

    testsupport::TempFolder folder{"ocr-blocks"};
    QVAutoReleasePoolScope pool;
    QVOCRTesseract* engine = nullptr;
    QVArray* blocks = nullptr;
};

// A ruled table in 7.5-point type: a header and two rows, each quantity a single digit alone
// in its cell.
const char* const kTable =
    "\"items\": ["
    "{\"rule\": [20, 20, 860, 3]}, {\"rule\": [20, 90, 860, 3]}, {\"rule\": [20, 160, 860, 3]},"
    "{\"rule\": [20, 230, 860, 3]}, {\"rule\": [20, 20, 3, 213]}, {\"rule\": [400, 20, 3, 213]},"
    "{\"rule\": [560, 20, 3, 213]}, {\"rule\": [877, 20, 3, 213]},"
    "{\"text\": \"Item\", \"x\": 40, \"y\": 38, \"size\": 21},"
    "{\"text\": \"Qty\", \"x\": 440, \"y\": 38, \"size\": 21},"
    "{\"text\": \"Amount\", \"x\": 600, \"y\": 38, \"size\": 21},"
    "{\"text\": \"Paper\", \"x\": 40, \"y\": 108, \"size\": 21},"
    "{\"text\": \"4\", \"x\": 470, \"y\": 108, \"size\": 21},"
    "{\"text\": \"12.50\", \"x\": 600, \"y\": 108, \"size\": 21},"
    "{\"text\": \"Ink\", \"x\": 40, \"y\": 178, \"size\": 21},"
    "{\"text\": \"2\", \"x\": 470, \"y\": 178, \"size\": 21},"
    "{\"text\": \"7.25\", \"x\": 600, \"y\": 178, \"size\": 21}]";

TEST_F(BlocksTest, LoneDigitsLeftOutOfTheTableAreReadAgain)
{
    recognise(kTable, 900, 260);
    ASSERT_NE(find("Paper"), nullptr);
    QVArray* missed = engine->recognizeMissedWords(blocks);
    ASSERT_NE(missed, nullptr);
    std::vector<std::string> texts;
    for (long i = 0; i < missed->count(); ++i) {
        auto* b = dynamic_cast<QVOCRRecognizedBlock*>(missed->objectAtIndex(i));
        texts.push_back(b->text->UTF8String());
        // Each in the quantity column, on its row, as a word of its own.
        EXPECT_GT(b->pixBounds.origin.x, 400.0f);
        EXPECT_LT(b->pixBounds.origin.x + b->pixBounds.size.width, 560.0f);
        EXPECT_GT(b->confidence, 50.0f);
        EXPECT_EQ(b->type, kQVOCRBlockTypeText);
        EXPECT_NE(b->textColor, nullptr);
    }
    std::sort(texts.begin(), texts.end());
    // Whatever the engine itself found of the two; nothing else (no piece of a rule).
    std::vector<std::string> expected;
    for (const char* digit : {"2", "4"}) {
        bool kept = false;
        for (long i = 0; i < blocks->count(); ++i) {
            kept = kept || (blockAt(i)->text != nullptr &&
                            std::string(blockAt(i)->text->UTF8String()) == digit);
        }
        if (!kept) {
            expected.push_back(digit);
        }
    }
    // The engine leaves both out (were it to find them, this test would show nothing).
    EXPECT_EQ(expected, (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(texts, expected);
    missed->release();
    // Read again, every word is found: nothing is left out twice.
    for (const char* word : {"Item", "Qty", "Amount", "Paper", "12.50", "Ink", "7.25"}) {
        EXPECT_NE(find(word), nullptr) << word;
    }
}

TEST_F(BlocksTest, NothingIsReadAgainWithoutARecognisedPageOrWords)
{
    EXPECT_EQ(engine->recognizeMissedWords(nullptr), nullptr);
    auto* none = new QVArray();
    // No page recognised yet.
    EXPECT_EQ(engine->recognizeMissedWords(none), nullptr);
    engine->rereadDoubtfulWords(none);
    none->release();
}

TEST_F(BlocksTest, ADoubtfulWordIsReadAgainBesideItsRowsNeighbour)
{
    recognise("\"items\": [{\"text\": \"Subtotal\", \"x\": 40, \"y\": 40, \"size\": 21},"
              "{\"text\": \"732.25\", \"x\": 640, \"y\": 40, \"size\": 21},"
              "{\"text\": \"Total\", \"x\": 40, \"y\": 140, \"size\": 21}]",
              900, 220);
    QVOCRRecognizedBlock* number = find("32.25");
    QVOCRRecognizedBlock* label = find("Subtotal");
    QVOCRRecognizedBlock* alone = find("Total");
    ASSERT_NE(number, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(alone, label);
    // As the engine reads some numbers alone on their line: a wrong digit, with doubt. A sure
    // word and a doubtful word without a neighbour on its left are not read again.
    const struct {
        QVOCRRecognizedBlock* block;
        const char* text;
        float confidence;
    } tampered[] = {{number, "132.25", 60.0f}, {label, "Subtota1", 97.0f}, {alone, "Tota1", 60.0f}};
    for (const auto& t : tampered) {
        auto* text = new QVString(static_cast<long>(std::strlen(t.text)), t.text);
        t.block->setText(text);
        text->release();
        t.block->confidence = t.confidence;
    }
    engine->rereadDoubtfulWords(blocks);
    EXPECT_STREQ(number->text->UTF8String(), "732.25");
    EXPECT_GT(number->confidence, 60.0f);
    EXPECT_STREQ(label->text->UTF8String(), "Subtota1");
    EXPECT_STREQ(alone->text->UTF8String(), "Tota1");
    EXPECT_FLOAT_EQ(alone->confidence, 60.0f);
}

} // namespace
