/*
 * Checks how the engine wrapper loads a language, takes over a page and moves it through layout
 * analysis to recognition, and how limits on time, ink marks and layout blocks stop a page on the
 * way. The recognition tests build an engine with newEngine, set a buffer, call analyzeLayout or
 * fixOrientationIfNeed, then recognize, and compare what wordsOf collects. Setting a page clears
 * the limit results of the last one, so they are read before the next page goes in. Delegates
 * count requests or interrupt the reading from inside. Skew and text resolution are tested through
 * static functions, without an engine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/ocrclass.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractDelegate.h"
#include "tests/imaging/ocr/OcrTestSupport.h"

namespace {

// Counts the substitute-image requests; answers with nothing.
struct CountingDelegate : QVOCRTesseractDelegate {
    // The engine asks once for a page it takes as new, so this counter tells a new page from a
    // repeated one.
    int substituteRequests = 0;
    int progress = 0;
    void QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(QVOCRTesseract*) override
    {
        ++progress;
    }
    bool QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(QVOCRTesseract*) override
    {
        return false;
    }
    QVOCRImageBuffer QVOCRTesseractDelegate_ThresholdedImageForTesseract(QVOCRTesseract*,
                                                                         QVOCRImageBuffer) override
    {
        ++substituteRequests;
        // An empty buffer means no substitute: the engine goes on with the page it was given.
        return QVOCRImageBuffer{};
    }
};

// Returns an object even when the language data fails to load, so callers check hasEngine() where
// they depend on it. The caller owns the object and releases it.
QVOCRTesseract* newEngine(const char* language, const std::string& data = ocrtest::tessdata(),
                          QVOCRPageSegmentationMode mode = kQVOCRPageSegSparseText)
{
    return new QVOCRTesseract(language, nullptr, nullptr, data.c_str(), mode, kQVOCREngineLSTM);
}

// All words of the recognised page joined by blanks, in the blocks' order.
std::string wordsOf(QVOCRTesseract* engine)
{
    // The array may be null; the loop then does not run and the result is an empty string.
    // Otherwise it belongs to this function and is released before returning. Blocks without text
    // are passed over.
    QVArray* blocks = engine->getRecognizedBlocksByIteratorLevel();
    std::string words;
    for (int64_t i = 0; blocks != nullptr && i < blocks->count(); ++i) {
        auto* block = blocks->objectAtIndexAs<QVOCRRecognizedBlock>(i);
        if (block->text != nullptr) {
            words += (words.empty() ? "" : " ") + std::string(block->text->UTF8String());
        }
    }
    QVReleaseAndClear(blocks);
    return words;
}

TEST(QVOCRTesseract, SourceResolutionIsClampedAndKept)
{
    QVOCRTesseract* engine = newEngine("eng");
    ASSERT_TRUE(engine->hasEngine());
    EXPECT_EQ(engine->sourceResolution, 72u);
    // Values outside 70 to 2400 move to the nearer limit (50 becomes 70, 3000 becomes 2400), and
    // the limits themselves pass unchanged.
    const struct {
        unsigned given;
        unsigned kept;
    } cases[] = {{50, 70}, {3000, 2400}, {72, 72}, {300, 300}, {70, 70}, {2400, 2400}};
    for (const auto& c : cases) {
        engine->setSourceResolution(c.given);
        EXPECT_EQ(engine->sourceResolution, c.kept) << c.given;
    }
    engine->release();
}

TEST(QVOCRTesseract, LanguageIsCutAt127AndCjkIsAnExactMatch)
{
    const std::string longName = "eng+" + std::string(200, 'x');
    QVOCRTesseract* longEngine = newEngine(longName.c_str());
    // Whether a usable engine results depends on how the library treats an unknown second
    // language, so either outcome is accepted. Of the 204 bytes given, the first 127 must remain.
    if (longEngine->hasEngine()) {
        EXPECT_EQ(std::string(longEngine->language), longName.substr(0, 127));
    } else {
        // The message names the language as it was tried: cut at 127 bytes.
        ASSERT_NE(longEngine->initFailure(), nullptr);
        const std::string message = longEngine->initFailure();
        // The closing quote right after byte 127 proves the cut; a longer name would have another
        // x there.
        EXPECT_NE(message.find(longName.substr(0, 127) + "\""), std::string::npos) << message;
    }
    longEngine->release();

    const struct {
        const char* language;
        bool cjk;
    } cases[] = {{"chi_sim", true}, {"chi_sim+eng", false}, {"kor", true}, {"jpn_vert", false}};
    // hasEngine() is not asked here: the flag must follow from the name given, whether or not data
    // for that language is installed. A joined name does not count, even when its first part alone
    // would.
    for (const auto& c : cases) {
        QVOCRTesseract* engine = newEngine(c.language);
        EXPECT_EQ(engine->isCJKLanguage, c.cjk) << c.language;
        engine->release();
    }
}

TEST(QVOCRTesseract, MissingLanguageDataLeavesNoEngineAndNamesTheLanguage)
{
    testsupport::TempFolder empty("ocr-nodata");
    // Two ways to fail: a known language in a folder that does not exist, and an unknown language
    // in the right folder.
    const struct {
        const char* language;
        std::string folder;
    } cases[] = {{"eng", empty.path() + "/absent"}, {"xyz", ocrtest::tessdata()}};
    for (const auto& c : cases) {
        QVOCRTesseract* engine = newEngine(c.language, c.folder);
        EXPECT_FALSE(engine->hasEngine());
        // A failed load empties the language and leaves both modes at 1, so the failure message is
        // where the language tried can still be read.
        EXPECT_STREQ(engine->language, "");
        EXPECT_EQ(engine->pageSegmentationMode, 1);
        EXPECT_EQ(engine->engineMode, 1);
        ASSERT_NE(engine->initFailure(), nullptr);
        EXPECT_NE(std::string(engine->initFailure()).find(std::string("\"") + c.language + "\""),
                  std::string::npos);
        // The page given to an engine that cannot use it is freed at once (the leak check
        // sees it), and nothing is recognised.
        QVOCRImageBuffer page = ocrtest::whitePage(64, 32);
        engine->setEngineImage(page);
        EXPECT_EQ(engine->currentImage.pixels, nullptr);
        EXPECT_FALSE(engine->recognize());
        // Without an engine, layout analysis must leave its flag down, and the block query must
        // give null rather than an empty array.
        engine->analyzeLayout();
        EXPECT_FALSE(engine->isLayoutAnalyzed);
        QVArray* blocks = engine->getRecognizedBlocksByIteratorLevel();
        EXPECT_EQ(blocks, nullptr);
        engine->release();
    }
}

TEST(QVOCRTesseract, TheSameBufferIsSetOnceAndANewOneReplacesIt)
{
    QVOCRTesseract* engine = newEngine("eng");
    CountingDelegate delegate;
    engine->delegate = &delegate;
    QVOCRImageBuffer first = ocrtest::whitePage(120, 60);
    engine->setEngineImage(first);
    EXPECT_EQ(delegate.substituteRequests, 1);
    EXPECT_EQ(engine->currentImage.pixels, first.pixels);
    EXPECT_FLOAT_EQ(engine->imageSize.width, 120.0f);
    // The copy is another struct with the same pixel pointer, so the pointer decides whether a
    // page is new. Treating it as new would free the pixels still in use.
    QVOCRImageBuffer again = first;
    engine->setEngineImage(again);
    EXPECT_EQ(delegate.substituteRequests, 1);
    // A new buffer frees the one before (the leak check would see it otherwise).
    QVOCRImageBuffer second = ocrtest::whitePage(90, 40);
    engine->setEngineImage(second);
    EXPECT_EQ(delegate.substituteRequests, 2);
    EXPECT_EQ(engine->currentImage.pixels, second.pixels);
    EXPECT_FLOAT_EQ(engine->recognitionRect.size.width, 90.0f);
    // A buffer without pixels or size is refused; the current one stays.
    QVOCRImageBuffer broken = ocrtest::whitePage(10, 10);
    // The pixels are there and only the height is zero, so a check of the pointer alone would let
    // this buffer through and lose the good page.
    broken.height = 0;
    engine->setEngineImage(broken);
    EXPECT_EQ(engine->currentImage.pixels, second.pixels);
    engine->delegate = nullptr;
    engine->release();
}

// Draws "alpha beta" above "gamma delta" at 300 dpi; the PNG's path.
std::string drawTwoLines(const testsupport::TempFolder& folder)
{
    // The lines start 120 pixels apart at size 40, so sparse layout finds two blocks, a count the
    // block limit cases below rely on.
    return ocrtest::drawScan(folder, "lines.png",
                             "\"width\": 500, \"height\": 260, \"dpi\": 300, \"items\": ["
                             "{\"text\": \"alpha beta\", \"x\": 20, \"y\": 20, \"size\": 40},"
                             "{\"text\": \"gamma delta\", \"x\": 20, \"y\": 140, \"size\": 40}]");
}

// Ends the page's budget at the engine's first word (the engine reads a line of words as
// one), as a page that reads too long would.
struct BudgetEndingDelegate : CountingDelegate {
    void QVOCRTesseractDelegate_ProgressImageRecognitionForTesseract(
        QVOCRTesseract* engine) override
    {
        ++progress;
        // Moves the engine's own deadline into the past instead of sleeping, so the case does not
        // depend on the machine's speed. The engine must then stop while still inside recognize().
        engine->monitor->end_time = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    }
};

// Answers the engine's cancel question with yes from its first word on.
struct CancellingDelegate : CountingDelegate {
    bool QVOCRTesseractDelegate_ShouldCancelImageRecognitionForTesseract(QVOCRTesseract*) override
    {
        return true;
    }
};

TEST(QVOCRTesseract, APagePastItsBudgetOrCancelledIsNotRecognised)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-budget");
    const std::string words = drawTwoLines(folder);
    CountingDelegate reading;
    BudgetEndingDelegate ending;
    CancellingDelegate cancelling;
    // recognize() returns false both for a spent budget and for a cancel; recognitionPastBudget
    // tells them apart. A budget of 0 means no limit, so the second case waits as long as the
    // third and is still read.
    const struct {
        const char* name;
        QVOCRTesseractDelegate* delegate;
        unsigned budgetMs;
        bool waitPastBudget; // the budget ends before recognition starts
        bool recognised;
        bool pastBudget;
    } cases[] = {
        {"within the budget", &reading, QVOCRTesseract::kRecognitionBudgetMs, false, true, false},
        {"without a budget", &reading, 0, true, true, false},
        {"budget spent before recognition", &reading, 1, true, false, true},
        {"budget ends while reading", &ending, QVOCRTesseract::kRecognitionBudgetMs, false, false,
         true},
        {"cancelled while reading", &cancelling, QVOCRTesseract::kRecognitionBudgetMs, false, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVOCRTesseract* engine = newEngine("eng");
        engine->setSourceResolution(300);
        engine->delegate = c.delegate;
        // Goes before setEngineImage, because the budget starts with the page.
        engine->recognitionBudgetMs = c.budgetMs;
        QVOCRImageBuffer page = ocrtest::loadPage(words);
        engine->setEngineImage(page);
        engine->analyzeLayout();
        EXPECT_TRUE(engine->isLayoutAnalyzed);
        if (c.waitPastBudget) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(engine->recognize(), c.recognised);
        EXPECT_EQ(engine->recognitionPastBudget, c.pastBudget);
        if (c.recognised) {
            EXPECT_EQ(wordsOf(engine), "alpha beta gamma delta");
        }
        // A new page starts a new budget.
        engine->recognitionBudgetMs = 0;
        QVOCRImageBuffer blank = ocrtest::whitePage(64, 32);
        engine->setEngineImage(blank);
        EXPECT_FALSE(engine->recognitionPastBudget);
        engine->delegate = nullptr;
        engine->release();
    }
}

// A speck of one pixel every other pixel, as a scan of nothing but noise: 350 x 350 specks,
// more than kMaxInkMarks.
QVOCRImageBuffer speckField()
{
    QVOCRImageBuffer page = ocrtest::whitePage(700, 700);
    // A white pixel lies between neighbours across, down and diagonally, so no two specks join and
    // each counts as a mark of its own: 350 x 350 = 122500.
    for (int y = 0; y < page.height; y += 2) {
        for (int x = 0; x < page.width; x += 2) {
            ocrtest::fillRect(page, x, y, 1, 1, 0, 0, 0);
        }
    }
    return page;
}

TEST(QVOCRTesseract, APageOfNoiseIsNotAnalysedNorRead)
{
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder folder("ocr-noise");
    const std::string lines = drawTwoLines(folder);
    // With a limit of 122500 or more the speck field would no longer exceed it; this check stops
    // the test before its cases fail for a less obvious reason.
    ASSERT_LT(QVOCRTesseract::kMaxInkMarks, 350u * 350u);
    // The two counters hold the full number found, not the excess: 2 blocks against a limit of 1
    // give 2, and 0 means within the limit. A count equal to the limit passes. Too many marks
    // prevent the layout analysis itself, while the page with too many blocks is analysed and then
    // fails in recognize().
    const struct {
        const char* name;
        bool specks;
        bool fixOrientation;
        unsigned maxBlocks;
        bool analysed;
        unsigned marksPastBudget;
        unsigned blocksPastBudget;
        const char* words; // null: not recognised
    } cases[] = {
        {"text lines", false, false, QVOCRTesseract::kMaxLayoutBlocks, true, 0, 0,
         "alpha beta gamma delta"},
        {"text lines turned upright", false, true, QVOCRTesseract::kMaxLayoutBlocks, true, 0, 0,
         "alpha beta gamma delta"},
        // Sparse text makes a block of each line.
        {"text lines within a budget of two blocks", false, false, 2, true, 0, 0,
         "alpha beta gamma delta"},
        {"text lines past a budget of one block", false, false, 1, true, 0, 2, nullptr},
        {"speck field", true, false, QVOCRTesseract::kMaxLayoutBlocks, false, 350 * 350, 0,
         nullptr},
        {"speck field turned upright", true, true, QVOCRTesseract::kMaxLayoutBlocks, false,
         350 * 350, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVOCRTesseract* engine = newEngine("eng");
        engine->setSourceResolution(300);
        engine->maxLayoutBlocks = c.maxBlocks;
        QVOCRImageBuffer page = c.specks ? speckField() : ocrtest::loadPage(lines);
        engine->setEngineImage(page);
        // As the driver does: one or the other.
        if (c.fixOrientation) {
            engine->fixOrientationIfNeed();
        } else {
            engine->analyzeLayout();
        }
        EXPECT_EQ(engine->isLayoutAnalyzed, c.analysed);
        EXPECT_EQ(engine->inkMarksPastBudget, c.marksPastBudget);
        EXPECT_EQ(engine->recognize(), c.words != nullptr);
        EXPECT_EQ(engine->layoutBlocksPastBudget, c.blocksPastBudget);
        if (c.words != nullptr) {
            EXPECT_EQ(wordsOf(engine), c.words);
        }
        // A new page starts within its budgets.
        QVOCRImageBuffer blank = ocrtest::whitePage(64, 32);
        engine->setEngineImage(blank);
        EXPECT_EQ(engine->inkMarksPastBudget, 0u);
        EXPECT_EQ(engine->layoutBlocksPastBudget, 0u);
        engine->release();
    }
}

TEST(QVOCRTesseract, APageWithoutColourReachesTheEngineAsGrey)
{
    // A single mark of 25 pixels among 3200 decides the depth: with equal red, green and blue the
    // page goes in with 8 bits, with a coloured mark it keeps 32.
    const struct {
        const char* name;
        unsigned char r, g, b;
        int depth;
        unsigned char red, blue; // the engine's sample at the mark
    } cases[] = {
        {"grey marks", 90, 90, 90, 8, 90, 90},
        {"one coloured mark", 200, 40, 40, 32, 200, 40},
    };
    for (const auto& c : cases) {
        QVOCRTesseract* engine = newEngine("eng");
        QVOCRImageBuffer page = ocrtest::whitePage(80, 40, 200);
        ocrtest::fillRect(page, 10, 10, 20, 10, 0, 0, 0);
        ocrtest::fillRect(page, 50, 10, 5, 5, c.r, c.g, c.b);
        engine->setEngineImage(page);
        Pix* input = engine->inputImage();
        ASSERT_NE(input, nullptr) << c.name;
        EXPECT_EQ(pixGetDepth(input), c.depth) << c.name;
        EXPECT_EQ(pixGetWidth(input), 80) << c.name;
        EXPECT_EQ(pixGetXRes(input), 200) << c.name;
        // No pixel can give -1, so a failed read shows. The point 52, 12 lies inside the 5 by 5
        // mark at 50, 10.
        l_int32 red = -1, blue = -1;
        if (c.depth == 8) {
            l_uint32 v = 0;
            pixGetPixel(input, 52, 12, &v);
            red = blue = static_cast<l_int32>(v);
        } else {
            l_int32 green = 0;
            pixGetRGBPixel(input, 52, 12, &red, &green, &blue);
        }
        EXPECT_EQ(red, c.red) << c.name;
        EXPECT_EQ(blue, c.blue) << c.name;
        engine->release();
    }
}

TEST(QVOCRTesseract, OnlyASkewBeyondAThirdOfADegreeIsStraightened)
{
    // The limit ignores the sign and is itself still tolerated: 0.3 and -0.3 stay, 0.31 and -0.8
    // are straightened. As a float, 0.3f is slightly more than the double 0.3, so comparing with
    // the double would straighten the fourth case.
    const struct {
        float angle;
        bool straighten;
    } cases[] = {{0.0f, false},  {0.05f, false}, {-0.29f, false}, {0.3f, false},
                 {-0.3f, false}, {0.31f, true},  {-0.8f, true},   {1.5f, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVOCRTesseract::ShouldStraighten(c.angle), c.straighten) << c.angle;
    }
}

// Ink of `count` letter-sized marks: three in five as high as an x-height of xHeight pixels,
// the others half as high again (ascenders), each a little narrower than high.
Pix* letterMarks(int count, int xHeight)
{
    // Marks are four fifths of an x-height wide on a pitch of two, and rows are three x-heights
    // apart, so none touch and each is one component. The caller destroys the image.
    const int pitch = 2 * xHeight;
    const int perRow = 40;
    Pix* ink = pixCreate(perRow * pitch + pitch, (count / perRow + 2) * 3 * xHeight, 1);
    for (int i = 0; i < count; ++i) {
        const int h = i % 5 < 3 ? xHeight : xHeight * 3 / 2;
        const int x = (i % perRow) * pitch + pitch / 2;
        const int baseline = (i / perRow + 1) * 3 * xHeight;
        pixRasterop(ink, x, baseline - h, xHeight * 4 / 5, h, PIX_SET, nullptr, 0, 0);
    }
    return ink;
}

TEST(QVOCRTesseract, TheTextResolutionIsReadOffTheLettersHeights)
{
    // An 11-point x-height is 0.075 inch: 22.5 pixels at 300 dpi, 11 at 150, 7 at 96.
    const struct {
        int xHeight;
        unsigned dpi;
    } cases[] = {{22, 300}, {11, 150}, {45, 600}, {8, 100}};
    for (const auto& c : cases) {
        Pix* ink = letterMarks(200, c.xHeight);
        const unsigned found = QVOCRTesseract::TextResolution(ink);
        pixDestroy(&ink);
        // Heights are whole pixels, so the result is only near the nominal value: 22 / 0.075 is
        // 293, accepted between 240 and 375. The band is narrow enough to tell 300 from 150 and
        // 600.
        EXPECT_GT(found, c.dpi * 0.8) << c.xHeight;
        EXPECT_LT(found, c.dpi * 1.25) << c.xHeight;
    }
}

TEST(QVOCRTesseract, TooFewLettersGiveNoTextResolution)
{
    // These 40 marks have the right height and fail by number alone, while the 200 of the test
    // before suffice.
    Pix* few = letterMarks(40, 22);
    EXPECT_EQ(QVOCRTesseract::TextResolution(few), 0u);
    pixDestroy(&few);
    // Rules, specks and a picture are no letters, however many.
    Pix* marks = pixCreate(2000, 2000, 1);
    // With the picture these make 201 marks, more than the 200 letters that suffice above, so it
    // is their size that rules them out.
    for (int i = 0; i < 100; ++i) {
        pixRasterop(marks, 20, 20 + 15 * i, 600, 3, PIX_SET, nullptr, 0, 0); // rule
        pixRasterop(marks, 700 + 5 * i, 20, 2, 2, PIX_SET, nullptr, 0, 0);   // speck
    }
    pixRasterop(marks, 700, 1000, 800, 800, PIX_SET, nullptr, 0, 0);
    EXPECT_EQ(QVOCRTesseract::TextResolution(marks), 0u);
    pixDestroy(&marks);
    // An 8-bit image is no ink mask and null is no image; both give 0, the same answer as too few
    // letters.
    Pix* grey = pixCreate(100, 100, 8);
    EXPECT_EQ(QVOCRTesseract::TextResolution(grey), 0u);
    pixDestroy(&grey);
    EXPECT_EQ(QVOCRTesseract::TextResolution(nullptr), 0u);
}

TEST(QVOCRTesseract, ATurnedPageIsRecognisedUpright)
{
    testsupport::TempFolder folder("ocr-orient");
    const std::string turned = ocrtest::drawScan(
        folder, "turned.png",
        "\"width\": 1000, \"height\": 360, \"dpi\": 300, \"turn\": 180, \"items\": ["
        "{\"text\": \"Quarterly report\", \"x\": 40, \"y\": 40, \"size\": 56},"
        "{\"text\": \"Revenue grew quickly\", \"x\": 40, \"y\": 180, \"size\": 56}]");
    QVOCRTesseract* engine = newEngine("eng");
    engine->setSourceResolution(300);
    QVOCRImageBuffer upsideDown = ocrtest::loadPage(turned);
    // Kept for comparison only: once the page is turned the engine holds another buffer, and this
    // pointer must not be read through.
    unsigned char* pixels = upsideDown.pixels;
    engine->setEngineImage(upsideDown);
    engine->fixOrientationIfNeed();
    EXPECT_EQ(engine->orientation, 2);
    EXPECT_NE(engine->currentImage.pixels, pixels);
    // Finding the orientation must leave the mode as it was, for recognize() follows directly,
    // without a separate analyzeLayout.
    EXPECT_EQ(engine->pageSegmentationMode, kQVOCRPageSegSparseText);
    ASSERT_TRUE(engine->recognize());
    EXPECT_EQ(wordsOf(engine), "Quarterly report Revenue grew quickly");
    engine->release();
}

TEST(QVOCRTesseract, WithoutOrientationDataTheFixLeavesThePageAndTheMode)
{
    testsupport::TempFolder folder("ocr-noosd");
    const std::string data = folder.file("tessdata");
    // This folder gets the language data alone, so the engine loads but has nothing to detect the
    // orientation with.
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    // The link's target must be an absolute path, since a relative one is looked up from the
    // link's own folder.
    ASSERT_EQ(symlink((ocrtest::tessdata() + "/eng.traineddata").c_str(),
                      (data + "/eng.traineddata").c_str()),
              0);
    const std::string turned = ocrtest::drawScan(
        folder, "turned.png",
        "\"width\": 600, \"height\": 160, \"dpi\": 300, \"turn\": 180, \"items\": ["
        "{\"text\": \"Upside down\", \"x\": 30, \"y\": 40, \"size\": 56}]");
    QVOCRTesseract* engine = newEngine("eng", data);
    ASSERT_TRUE(engine->hasEngine());
    QVOCRImageBuffer page = ocrtest::loadPage(turned);
    unsigned char* pixels = page.pixels;
    engine->setEngineImage(page);
    engine->fixOrientationIfNeed();
    // The same pointer and orientation 0 mean that the page stays upside down and is reported as
    // not turned.
    EXPECT_EQ(engine->currentImage.pixels, pixels);
    EXPECT_EQ(engine->pageSegmentationMode, kQVOCRPageSegSparseText);
    EXPECT_EQ(engine->orientation, 0);
    engine->release();
}

TEST(QVOCRTesseract, OnlyPerEngineVariablesAreAccepted)
{
    QVOCRTesseract* engine = newEngine("eng");
    QVString digits(10L, "0123456789");
    EXPECT_TRUE(engine->setVariableValue(&digits, "tessedit_char_whitelist"));
    // A process-wide parameter would change every other worker's engine: refused.
    QVString one(1L, "1");
    EXPECT_FALSE(engine->setVariableValue(&one, "textord_debug_tabfind"));
    EXPECT_FALSE(engine->setVariableValue(nullptr, "tessedit_char_whitelist"));
    // The cache holds the accepted name and not the refused one; the refused null value does not
    // remove the whitelist's entry.
    EXPECT_TRUE(engine->cachedVariables->hasKey("tessedit_char_whitelist"));
    EXPECT_FALSE(engine->cachedVariables->hasKey("textord_debug_tabfind"));
    engine->release();
}

} // namespace
