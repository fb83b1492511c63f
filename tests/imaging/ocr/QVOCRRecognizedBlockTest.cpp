/*
 * Checks a recognized block, and the free functions around it, one behaviour per test and mostly
 * from tables of cases. A block is built by a shared helper, its public fields are then set
 * directly, and the getter, comparator or merge under test is called and compared with the
 * expected result. Fields go in before the first call, because some getters keep what they worked
 * out. Blocks are reference counted, so each test releases the ones it creates.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"

namespace {

// Returns a block that the caller owns and must release. The string lives on the stack and is gone
// on return, yet tests read the block's text afterwards, so the block must not depend on that
// local object.
QVOCRRecognizedBlock* textBlock(const char* text, QVRect bounds = QVRectMake(0, 0, 10, 10))
{
    QVString s(static_cast<long>(std::strlen(text)), text);
    return new QVOCRRecognizedBlock(kQVOCRBlockTypeText, &s, bounds, QVSizeMake(100, 100), 90.0f,
                                    kQVOCRLevelWord);
}

// The returned name and the stored one are listed separately, because getFontName writes only some
// of its choices back to fontName.
struct FontCase {
    const char* language;
    bool monospace;
    bool serif;
    const char* engineName;
    const char* expected;
    const char* storedAfter; // fontName after the call
};

TEST(QVOCRRecognizedBlock, FontNamesByLanguageAndStyle)
{
    // A name already in fontName wins over language and style. Otherwise the language decides
    // first: Korean gives the same font even with both style flags set. Of the names chosen here,
    // Times, Arial and Courier New are stored, while Helvetica and the East Asian fonts are
    // returned with fontName left empty.
    const FontCase cases[] = {
        {"chi_sim", false, true, "", "SimSun", ""},
        {"eng", false, true, "", "Times", "Times"},
        {"jpn", true, false, "", "Osaka-Mono", ""},
        {"deu", false, false, "", "Helvetica", ""},
        {"spa", false, false, "", "Arial", "Arial"},
        {"chi_sim+eng", false, false, "", "SimHei", ""},
        {"kor", true, true, "", "AppleSDGothicNeo", ""},
        {"eng", false, false, "DejaVu Sans", "DejaVu Sans", "DejaVu Sans"},
        {"", true, false, "", "Courier New", "Courier New"},
    };
    for (const FontCase& c : cases) {
        QVOCRRecognizedBlock* block = textBlock("word");
        std::strcpy(block->language, c.language);
        std::strcpy(block->fontName, c.engineName);
        block->isMonospace = c.monospace;
        block->isSerif = c.serif;
        EXPECT_STREQ(block->getFontName(), c.expected) << c.language;
        EXPECT_STREQ(block->fontName, c.storedAfter) << c.language;
        block->release();
    }
}

TEST(QVOCRRecognizedBlock, SpaceWidthsByLanguageAndStyle)
{
    // With a font size of 12, the expected widths are a third of the size (4), half (6) or all of
    // it (12). Monospace takes the full size even for eng, and "eng+fra" gets half, so a combined
    // language is not treated as its first part.
    struct Case {
        const char* language;
        bool monospace;
        float expected;
    } const cases[] = {
        {"eng", false, 4.0f},      {"deu", false, 4.0f}, {"kor", false, 12.0f},
        {"chi_tra", false, 12.0f}, {"ita", false, 6.0f}, {"eng", true, 12.0f},
        {"eng+fra", false, 6.0f},
    };
    for (const Case& c : cases) {
        QVOCRRecognizedBlock* block = textBlock("word");
        // The size must be set before the first getSpaceWidth call, since that call fixes the
        // answer.
        block->fontsize = 12;
        std::strcpy(block->language, c.language);
        block->isMonospace = c.monospace;
        EXPECT_FLOAT_EQ(block->getSpaceWidth(), c.expected) << c.language;
        // Cached: a later change of size does not change the answer.
        block->fontsize = 30;
        // A fresh calculation for eng at size 30 would give 10 instead of 4.
        EXPECT_FLOAT_EQ(block->getSpaceWidth(), c.expected) << c.language;
        block->release();
    }
}

TEST(QVOCRRecognizedBlock, ReadingOrderComparesRowsThenLeftEdges)
{
    // Boxes that merely touch count as separate rows: in the first case a ends at y 10 where b
    // begins, so a comes first although its x is 500. Once the vertical ranges overlap, only the
    // left edges count, and equal ones give 0 whatever the tops and heights.
    struct Case {
        QVRect a;
        QVRect b;
        int expected;
    } const cases[] = {
        {QVRectMake(500, 0, 10, 10), QVRectMake(0, 10, 10, 10), -1}, // a wholly above b
        {QVRectMake(0, 10, 10, 10), QVRectMake(500, 0, 10, 10), 1},  // a wholly below b
        {QVRectMake(0, 0, 10, 10), QVRectMake(40, 5, 10, 10), -1},   // overlapping, b right
        {QVRectMake(40, 5, 10, 10), QVRectMake(0, 0, 10, 10), 1},    // overlapping, a right
        {QVRectMake(7, 0, 10, 10), QVRectMake(7, 3, 10, 30), 0},     // overlapping, same x
    };
    for (const Case& c : cases) {
        QVOCRRecognizedBlock* a = textBlock("a", c.a);
        QVOCRRecognizedBlock* b = textBlock("b", c.b);
        // The comparator takes the addresses of block pointers, the form in which a sort hands
        // over array slots.
        EXPECT_EQ(Comparator_SortWordBlocks(&a, &b), c.expected);
        a->release();
        b->release();
    }

    // Sorting an array through its slots gives rows top to bottom, each left to right.
    QVAutoReleasePoolScope pool;
    auto* blocks = new QVArray();
    const char* words[] = {"d", "b", "c", "a"};
    // "b" starts at y 0 and "a" at y 2, but their rows overlap, so the smaller x puts "a" first.
    // The same holds for "c" at y 62 and "d" at y 60.
    const QVRect rects[] = {QVRectMake(300, 60, 50, 20), QVRectMake(200, 0, 50, 20),
                            QVRectMake(10, 62, 50, 20), QVRectMake(10, 2, 50, 20)};
    for (int i = 0; i < 4; ++i) {
        QVOCRRecognizedBlock* block = textBlock(words[i], rects[i]);
        // The array holds its own reference, so the one from textBlock is given up right after.
        blocks->addObject(block);
        block->release();
    }
    blocks->sortUsingComparator(Comparator_SortWordBlocks);
    std::string order;
    for (int i = 0; i < 4; ++i) {
        order += blocks->objectAtIndexAs<QVOCRRecognizedBlock>(i)->text->UTF8String();
    }
    EXPECT_EQ(order, "abcd");
    blocks->release();
}

TEST(QVOCRRecognizedBlock, CjkAndWordSpacingTests)
{
    // Hangul counts as CJK and still needs spacing, as Korean puts blanks between words.
    // Ideographs followed directly by letters need none, while letters, a blank and an ideograph
    // do. Some literals are split before "ab" or "a" because those letters are hex digits and
    // would otherwise extend the preceding escape.
    struct Case {
        const char* text;
        int cjk;
        int spacing;
    } const cases[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", 1, 0}, // two ideographs
        {"\xEA\xB0\x80\xEB\x82\x98", 1, 1}, // two Hangul syllables
        {"ab", 0, 1},                       // letters only
        {"ab \xE4\xB8\xAD", 1, 1},          // letters, a blank and an ideograph
        {"\xE4\xB8\xAD\xE6\x96\x87"
         "ab",
         1, 0},                             // ideographs then letters, no blank
        {"\xD0\x9C\xD0\xB8\xD1\x80", 0, 1}, // a Cyrillic word
        {"\xE3\x81\x82", 1, 0},             // hiragana
        {"\xF0\xA0\x80\x80", 1, 0},         // U+20000
        {"12 34", 0, 0},                    // digits and a blank: no letters
        {"", 0, 0},
        {"ab\xE4\xB8", 0, 1},           // truncated ideograph at the end
        {"\xE4\xB8\xAD\xE6\x96", 1, 0}, // ideograph then a truncated one
        {"\x80\xFF"
         "a",
         0, 1}, // stray bytes are skipped alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVOCRTesseract_has_cjk_chars(c.text), c.cjk) << c.text;
        EXPECT_EQ(QVOCRTesseract_needs_word_spacing(c.text), c.spacing) << c.text;
    }
    EXPECT_EQ(QVOCRTesseract_has_cjk_chars(nullptr), 0);
    EXPECT_EQ(QVOCRTesseract_needs_word_spacing(nullptr), 0);

    // The constructor learns both for text blocks only.
    QVOCRRecognizedBlock* text = textBlock("\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_TRUE(text->isCJK);
    EXPECT_FALSE(text->needsWordSpacing);
    text->release();
    QVString s(2L, "ab");
    // The text "ab" gives 1 in the table above, so a false flag here comes from the block type and
    // not from the text.
    auto* picture = new QVOCRRecognizedBlock(kQVOCRBlockTypeImage, &s, QVRectZero, QVSizeZero,
                                             100.0f, kQVOCRLevelBlock);
    EXPECT_FALSE(picture->needsWordSpacing);
    picture->release();
}

TEST(QVOCRRecognizedBlock, HashClampsConfidenceAndCopyKeepsTheListedFields)
{
    QVOCRRecognizedBlock* a = textBlock("same");
    QVOCRRecognizedBlock* b = textBlock("same");
    // Confidence is limited to 0 to 100 for hashing: 250 hashes like 100, and -3 like 0.
    a->confidence = 250.0f;
    b->confidence = 100.0f;
    EXPECT_EQ(a->hash(), b->hash());
    a->confidence = -3.0f;
    b->confidence = 0.0f;
    EXPECT_EQ(a->hash(), b->hash());
    // The fraction counts too: 0.5 must not hash like the 0 that -3 is clamped to.
    b->confidence = 0.5f;
    EXPECT_NE(a->hash(), b->hash());

    auto* ink = new QVColor(10, 20, 30, 255);
    a->setTextColor(ink);
    a->lineIndex = 4;
    a->lineWidth = 3.0f;
    a->fontsize = 20;
    std::strcpy(a->language, "eng");
    QVOCRRecognizedBlock* copy = a->copy();
    EXPECT_STREQ(copy->text->UTF8String(), "same");
    // The copy has a string object of its own, whereas the colour below is the same shared object.
    EXPECT_NE(copy->text, a->text);
    EXPECT_EQ(copy->textColor, ink);
    EXPECT_EQ(copy->lineIndex, 4);
    EXPECT_FLOAT_EQ(copy->lineWidth, 3.0f);
    EXPECT_STREQ(copy->language, "eng");
    // Size and type are not carried over: the source has 20 and the text type, the copy 0 and the
    // other type.
    EXPECT_EQ(copy->fontsize, 0);
    EXPECT_EQ(copy->type, kQVOCRBlockTypeOther);
    copy->release();
    ink->release();
    a->release();
    b->release();
}

TEST(QVOCRRecognizedBlock, EngineBlockTypesMapToBlockKinds)
{
    // The index is the engine's type number: 1 to 3 and 5 to 8 are text, 9 to 11 images, 12 and 13
    // lines, and the rest other.
    const QVOCRBlockType expected[] = {
        kQVOCRBlockTypeOther, kQVOCRBlockTypeText,  kQVOCRBlockTypeText,  kQVOCRBlockTypeText,
        kQVOCRBlockTypeOther, kQVOCRBlockTypeText,  kQVOCRBlockTypeText,  kQVOCRBlockTypeText,
        kQVOCRBlockTypeText,  kQVOCRBlockTypeImage, kQVOCRBlockTypeImage, kQVOCRBlockTypeImage,
        kQVOCRBlockTypeLine,  kQVOCRBlockTypeLine,  kQVOCRBlockTypeOther, kQVOCRBlockTypeOther};
    for (int type = 0; type < 16; ++type) {
        EXPECT_EQ(QVOCRBlockTypeForEngineType(type), expected[type]) << type;
    }
    EXPECT_EQ(QVOCRBlockTypeForEngineType(-1), kQVOCRBlockTypeOther);
}

TEST(QVOCRRecognizedBlock, AMergedRunIsAsConfidentAsMostOfItsText)
{
    // The merged confidence is a mean weighted by text length, without the joining blank. For "be"
    // and "Quay Street," it is (2 * 30 + 12 * 96) / 14, about 86.6.
    const struct {
        const char* first;
        float firstConfidence;
        const char* next;
        float nextConfidence;
        const char* text;
        float confidence;
    } cases[] = {
        // An unsure first word no longer decides for the confident line after it.
        {"be", 30.0f, "Quay Street,", 96.0f, "be Quay Street,", (2 * 30.0f + 12 * 96.0f) / 14},
        // Nor does a confident short word carry an unsure long one.
        {"12", 96.0f, "Quxy!Strxt", 20.0f, "12 Quxy!Strxt", (2 * 96.0f + 10 * 20.0f) / 12},
        // Characters, not bytes, weigh: two ideographs joined without a blank.
        {"東京", 90.0f, "大阪", 60.0f, "東京大阪", 75.0f},
    };
    for (const auto& c : cases) {
        QVOCRRecognizedBlock* run = textBlock(c.first, QVRectMake(10, 20, 30, 10));
        QVOCRRecognizedBlock* word = textBlock(c.next, QVRectMake(50, 18, 40, 14));
        run->confidence = c.firstConfidence;
        word->confidence = c.nextConfidence;
        // Both rectangles start out equal, so one expected union serves for the two of them.
        run->wordBounds = run->pixBounds;
        word->wordBounds = word->pixBounds;
        run->mergeWord(word);
        EXPECT_STREQ(run->text->UTF8String(), c.text);
        EXPECT_NEAR(run->confidence, c.confidence, 0.01f) << c.text;
        // The union runs from x 10 to 50 + 40 = 90 and from y 18 to 18 + 14 = 32, which gives 80
        // by 14.
        for (const QVRect& r : {run->pixBounds, run->wordBounds}) {
            EXPECT_EQ((std::vector<float>{r.origin.x, r.origin.y, r.size.width, r.size.height}),
                      (std::vector<float>{10, 18, 80, 14}))
                << c.text;
        }
        // Merging does not take over the caller's reference to the word.
        word->release();
        run->release();
    }
}

} // namespace
