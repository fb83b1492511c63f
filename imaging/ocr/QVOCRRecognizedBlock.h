#pragma once
// One result of recognising a page image: a word or a run of merged words, a ruling line or a
// picture area, with its pixel geometry (image pixels, origin top left, y down), its text, what
// the engine said about its type size, style and language, and the ink and background colours
// measured from the pixels.
//
// The block builder of the engine wrapper and its picture search make blocks; the recognition
// driver hands each page's blocks to the OCR page parsers. Blocks belong to the page worker
// that recognised the page and are never shared between threads.
//
// Ownership: a block owns one reference to its text and to each of its two colours (released
// by the destructor, replaced through the setters). getFontName answers a pointer into the
// block (or into a constant table), valid while the block lives. copy answers a new block with
// one reference for the caller.
#include <cstdint>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "imaging/ocr/QVOCRTypes.h"

class QVColor;
class QVString;

class QVOCRRecognizedBlock : public QVObject {
public:
    // Every field zero, empty or absent.
    QVOCRRecognizedBlock();
    // Keeps a copy of text (none when null); a text block with text learns isCJK and
    // needsWordSpacing from it.
    QVOCRRecognizedBlock(QVOCRBlockType type, QVString* text, QVRect pixBounds, QVSize imageSize,
                         float confidence, QVOCRPageIteratorLevel level);
    ~QVOCRRecognizedBlock() override;

    // A new block (one reference for the caller) with a copy of the text, the receiver's
    // confidence, level, indices, the three rectangles of block, line and word, font name,
    // language and line width, sharing its colours; every other field takes its initial value.
    QVOCRRecognizedBlock* copy() override;
    const char* idClassName() override;
    const char* className() override;
    const char* descriptionN(int level) override;
    // Text hash x 13411 + level + (confidence x 10000, as unsigned 64-bit) x 11813, wrapping.
    uintptr_t hash() override;

    QVRect getPixBounds() const { return pixBounds; }
    bool isHorizontalLine() const { return engineBlockType == kQVOCREngineBlockHorizontalLine; }
    bool isVerticalLine() const { return engineBlockType == kQVOCREngineBlockVerticalLine; }
    // The engine's font name, else the font the language and the style class choose. Borrowed:
    // valid while the block lives.
    const char* getFontName();
    // The width of a blank in points, by style and language; cached after the first call.
    float getSpaceWidth();

    // Appends the next word of the receiver's line (both with text): a blank first when either
    // needs word spacing, then its text; the word and pixel bounds become the unions. The
    // confidence becomes the mean of both weighted by their characters, so that a run is kept
    // or dropped by what most of its text is, not by its first word.
    void mergeWord(const QVOCRRecognizedBlock* word);

    // Retain the new value and release the old one; null clears.
    void setText(QVString* value);
    void setTextColor(QVColor* value);
    void setBackgroundColor(QVColor* value);

    QVString* text = nullptr;
    QVRect pixBounds = QVRectZero;
    float confidence = 0.0f;
    QVOCRPageIteratorLevel level = kQVOCRLevelBlock;
    QVOCRBlockType type = kQVOCRBlockTypeOther;
    int32_t engineBlockType = 0;
    bool isCJK = false;
    bool needsWordSpacing = false;
    int32_t fontsize = 0;
    char fontName[128] = {};
    char language[128] = {};
    float row_height = 0.0f;
    float descenders = 0.0f;
    float ascenders = 0.0f;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderlined = false;
    bool isMonospace = false;
    bool isSerif = false;
    bool isSmallCaps = false;
    // Start x, end x, start y, end y.
    int32_t baseline[4] = {};
    QVSize imageSize = QVSizeZero;
    QVRect wordBounds = QVRectZero;
    int64_t blockIndex = 0;
    QVRect blockBounds = QVRectZero;
    int64_t lineIndex = 0;
    QVRect lineBounds = QVRectZero;
    int64_t wordIndex = 0;
    float lineWidth = 0.0f;
    QVColor* backgroundColor = nullptr;
    QVColor* textColor = nullptr;
    float spaceWidth = 0.0f;

private:
    char* description_ = nullptr;
};

// Reading order over pointers to block pointers (the array sort's slots): a block whose top is
// at or below the other's bottom comes after it; blocks overlapping vertically go by left x.
int Comparator_SortWordBlocks(const void* a, const void* b);
// 1 when the UTF-8 text holds a kana, CJK ideograph or Hangul syllable; 0 for null or empty.
int QVOCRTesseract_has_cjk_chars(const char* utf8);
// 1 when the words of the text are joined with a blank: Hangul, or Latin or Cyrillic letters
// together with a blank or without CJK; 0 for null or empty.
int QVOCRTesseract_needs_word_spacing(const char* utf8);
