// Colours, bold lines, ruling-line widths and picture areas measured on pages drawn in memory.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "tests/imaging/ocr/OcrTestSupport.h"

namespace {

// Each test draws into a memory buffer, hands it over through use() and calls a measuring method
// directly; only the picture test runs recognition first.
class MeasureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = new QVOCRTesseract("eng", nullptr, nullptr, ocrtest::tessdata().c_str(),
                                    kQVOCRPageSegSparseText, kQVOCREngineLSTM);
        ASSERT_TRUE(engine->hasEngine());
        // At 300 dpi a pixel is 72 / 300 = 0.24 point; the stroke widths in points below depend on
        // it.
        engine->setSourceResolution(300);
    }
    void TearDown() override { QVReleaseAndClear(engine); }

    // Hands the page to the engine (which then owns its pixels).
    void use(QVOCRImageBuffer page) { engine->setEngineImage(page); }

    // The caller owns the block and must release it. The image size stays 400 by 300 even in the
    // picture test, whose page is 900 by 700.
    static QVOCRRecognizedBlock* block(QVRect bounds, QVOCRBlockType type = kQVOCRBlockTypeText)
    {
        QVString text(4L, "word");
        return new QVOCRRecognizedBlock(type, &text, bounds, QVSizeMake(400, 300), 90.0f,
                                        kQVOCRLevelWord);
    }
    static int byte(QVColor* c, int i)
    {
        // Components run from 0 to 1. Adding a half rounds to the nearest byte: 127 / 255 scaled
        // back may land just under 127, and plain truncation would give 126.
        return static_cast<int>(c->components[i] * 255.0f + 0.5f);
    }

    QVOCRTesseract* engine = nullptr;
};

// Vertical strokes of the given width every 2 x width pixels across the rectangle.
void strokes(QVOCRImageBuffer& page, int x, int y, int w, int h, int stroke, unsigned char v)
{
    // The condition admits whole strokes only. For x 40, width 100 and stroke 4 they start at 40,
    // 48 and so on to 136: 13 strokes, the last ending flush with the box.
    for (int sx = x; sx + stroke <= x + w; sx += 2 * stroke) {
        ocrtest::fillRect(page, sx, y, stroke, h, v, v, v);
    }
}

TEST_F(MeasureTest, TextAndBackgroundColoursFollowTheRing)
{
    QVOCRImageBuffer page = ocrtest::whitePage(400, 300);
    // Dark blue strokes on white; white strokes on a black band.
    strokes(page, 40, 40, 100, 30, 4, 0);
    // The patch covers 80 pixels beside 1520 black ones. The expected text colour is still exactly
    // black, whereas an average over the ink would raise blue to 8.
    ocrtest::fillRect(page, 50, 45, 4, 20, 20, 30, 160);
    ocrtest::fillRect(page, 0, 150, 400, 80, 0, 0, 0);
    strokes(page, 40, 170, 100, 30, 4, 255);
    use(page);

    struct Case {
        QVRect bounds;
        int text[3];
        int background[3];
    } const cases[] = {
        {QVRectMake(40, 40, 100, 30), {0, 0, 0}, {255, 255, 255}},
        {QVRectMake(40, 170, 100, 30), {255, 255, 255}, {0, 0, 0}},
    };
    // Ink fills 52 of the 100 columns in both boxes, so a plain majority inside the box would take
    // the ink for the background. The surroundings must settle it: white round the first box, the
    // black band round the second.
    for (const Case& c : cases) {
        QVOCRRecognizedBlock* b = block(c.bounds);
        engine->updateBlockColor(b);
        ASSERT_NE(b->textColor, nullptr);
        ASSERT_NE(b->backgroundColor, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(byte(b->textColor, i), c.text[i]) << c.bounds.origin.y;
            EXPECT_EQ(byte(b->backgroundColor, i), c.background[i]) << c.bounds.origin.y;
        }
        b->release();
    }

    // Wholly outside the image: no colours. An inverted box has an empty ring and nothing
    // to sample: grey 127 behind, 128 for the ink.
    QVOCRRecognizedBlock* outside = block(QVRectMake(500, 10, 40, 20));
    engine->updateBlockColor(outside);
    EXPECT_EQ(outside->textColor, nullptr);
    EXPECT_EQ(outside->backgroundColor, nullptr);
    outside->release();
    QVOCRRecognizedBlock* inverted = block(QVRectMake(60, 60, -10, -10));
    engine->updateBlockColor(inverted);
    ASSERT_NE(inverted->backgroundColor, nullptr);
    EXPECT_EQ(byte(inverted->backgroundColor, 0), 127);
    EXPECT_EQ(byte(inverted->textColor, 0), 128);
    inverted->release();
}

// The first two rectangles are equal in size and differ in stroke; the first and third share the
// stroke and differ in height. The fourth has 30 of its 40 rows on the page, and the last, with no
// pixel on it, must answer false.
TEST_F(MeasureTest, BoldFollowsTheMeanStrokeAgainstTheLineHeight)
{
    QVOCRImageBuffer page = ocrtest::whitePage(400, 300);
    strokes(page, 0, 0, 200, 40, 12, 0);   // 2.88 pt strokes on a 40-pixel line
    strokes(page, 0, 60, 200, 40, 4, 0);   // 0.96 pt: below 2.6
    strokes(page, 0, 120, 200, 9, 12, 0);  // a 9-pixel line is never judged
    strokes(page, 220, 0, 160, 30, 12, 0); // reached from a box that starts above the page
    use(page);
    const struct {
        QVRect rect;
        bool bold;
    } cases[] = {
        {QVRectMake(0, 0, 200, 40), true},       {QVRectMake(0, 60, 200, 40), false},
        {QVRectMake(0, 120, 200, 9), false},     {QVRectMake(220, -10, 160, 40), true},
        {QVRectMake(-500, -500, 40, 40), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine->isFontBold(c.rect), c.bold) << c.rect.origin.x << "," << c.rect.origin.y;
    }
}

TEST_F(MeasureTest, RulingLineWidthIsTheLongestRunOfInkRows)
{
    QVOCRImageBuffer page = ocrtest::whitePage(400, 300);
    ocrtest::fillRect(page, 20, 20, 300, 3, 0, 0, 0);  // 3 rows
    ocrtest::fillRect(page, 20, 60, 300, 1, 0, 0, 0);  // hairline
    ocrtest::fillRect(page, 350, 40, 5, 200, 0, 0, 0); // 5 columns
    use(page);
    // Type 12 goes with the horizontal rules, measured in rows, and 13 with the vertical one,
    // measured in columns. The boxes are larger than the rules, so the 3 must come from the ink
    // and not from the box height of 14. The last case repeats the first box as text.
    const struct {
        QVRect bounds;
        int engineType;
        QVOCRBlockType type;
        float width;
    } cases[] = {
        {QVRectMake(10, 15, 320, 14), 12, kQVOCRBlockTypeLine, 3.0f},
        {QVRectMake(10, 55, 320, 12), 12, kQVOCRBlockTypeLine, 1.0f},
        {QVRectMake(345, 30, 16, 220), 13, kQVOCRBlockTypeLine, 5.0f},
        {QVRectMake(10, 15, 320, 14), 1, kQVOCRBlockTypeText, 0.0f}, // only lines are measured
    };
    for (const auto& c : cases) {
        QVOCRRecognizedBlock* b = block(c.bounds, c.type);
        b->engineBlockType = c.engineType;
        engine->updateBlockPathLineWidth(b);
        EXPECT_FLOAT_EQ(b->lineWidth, c.width) << c.bounds.origin.y;
        b->release();
    }
}

TEST_F(MeasureTest, PictureAreasAreInkAwayFromTextLargerThanASixthOfAnInch)
{
    QVAutoReleasePoolScope pool;
    QVOCRImageBuffer page = ocrtest::whitePage(900, 700);
    ocrtest::fillRect(page, 100, 100, 300, 200, 90, 90, 90); // a photograph
    // A logo whose dilated box (about 20 + 23 pixels) stays below the minimum of 50.
    ocrtest::fillRect(page, 600, 500, 20, 20, 0, 0, 0);
    use(page);
    ASSERT_TRUE(engine->recognize());
    // Starting from 99 shows that the call itself writes the zero. The engine reports no picture
    // here, so the one found next comes from the search for missed graphics.
    unsigned count = 99;
    EXPECT_EQ(engine->imageComponentRectangles(&count), nullptr);
    EXPECT_EQ(count, 0u);

    QVArray* pictures = engine->findMissedGraphics(7);
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->count(), 1);
    auto* picture = pictures->objectAtIndexAs<QVOCRRecognizedBlock>(0);
    EXPECT_EQ(picture->type, kQVOCRBlockTypeImage);
    EXPECT_STREQ(picture->text->UTF8String(), "null");
    EXPECT_EQ(picture->engineBlockType, 9);
    EXPECT_FLOAT_EQ(picture->confidence, 100.0f);
    EXPECT_STREQ(picture->getFontName(), "Times");
    EXPECT_GE(picture->wordIndex, 8);
    // The dilation reaches about 12 pixels beyond the ink.
    const QVRect r = picture->pixBounds;
    EXPECT_NEAR(r.origin.x, 88.0f, 2.0f);
    EXPECT_NEAR(r.origin.y, 88.0f, 2.0f);
    EXPECT_NEAR(r.size.width, 324.0f, 3.0f);
    EXPECT_NEAR(r.size.height, 224.0f, 3.0f);

    // Saved with a white-backed text line over it painted out.
    testsupport::TempFolder folder("ocr-picture");
    QVOCRRecognizedBlock* line = block(QVRectMake(150, 150, 100, 30));
    line->lineBounds = QVRectMake(150, 150, 100, 30);
    auto* white = new QVColor(255, 255, 255, 255);
    line->setBackgroundColor(white);
    white->release();
    // The array now holds the picture itself as well as the line. Its own entry must not be
    // painted out, which the sample at 300, 250 checks.
    pictures->addObject(line);
    line->release();
    const std::string png = folder.file("picture.png");
    ASSERT_TRUE(engine->saveBlockPixImageRecover(picture, pictures, png.c_str()));
    Pix* saved = pixRead(png.c_str());
    ASSERT_NE(saved, nullptr);
    // The saved image holds just the picture's box, so the box's origin is taken off page
    // coordinates: 160 - 88 = 72. Red alone is enough, as the photograph and the white are both
    // grey levels.
    const auto px = [&](int x, int y) {
        l_int32 red = 0, green = 0, blue = 0;
        l_uint32 value = 0;
        pixGetPixel(saved, x, y, &value);
        extractRGBValues(value, &red, &green, &blue);
        return red;
    };
    const int ox = static_cast<int>(r.origin.x), oy = static_cast<int>(r.origin.y);
    EXPECT_EQ(px(160 - ox, 160 - oy), 255); // painted out
    EXPECT_EQ(px(300 - ox, 250 - oy), 90);  // the photograph
    pixDestroy(&saved);
    pictures->release();
}

} // namespace
