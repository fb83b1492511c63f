// The blocks of a recognised page: one per word the engine is confident about, walked in the
// engine's reading order, with the style of its text line and the colours and line thickness
// measured from the pixels, and with the words of a line merged into runs as wordMergeFactor
// asks; and the words sparse-text segmentation leaves out, read again line by line.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRLineImages.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"

namespace {

// Colours of merged words may differ this much (0..1 per component).
constexpr float kMergeColorTolerance = 0.3f;
// Smallest type size a recognised word gets, in points.
constexpr int kMinWordFontSize = 8;
// CJK glyph boxes fill their em square: the engine's size is a little large for them.
constexpr double kCJKFontSizeScale = 0.95;

// The merge gap as a multiple of the line height, by wordMergeFactor (0 merges nothing).
float mergeGapFactor(int32_t factor)
{
    switch (factor) {
    case 1:
        return 0.5f;
    case 2:
        return 1.0f;
    case 3:
        return 2.0f;
    case 4:
        return 3.0f;
    case 5:
        return 4.0f;
    default:
        return 0.0f;
    }
}

// Words left out by sparse-text segmentation (a lone digit in a table cell is taken for noise)
// are found as ink outside every block, measured against the page's words by their median
// height m. The blocks' boxes are masked off with a margin of kMissedMaskMargin x m: the engine's
// box of a word may end short of its last letter's ink, which is no word of its own.
constexpr float kMissedMaskMargin = 0.3f;
// A mark is part of a letter when its height is kMinMarkShare to kMaxMarkShare of m and its width
// at most kMaxMarkWidth x m; smaller marks are points and specks, larger ones rules and pictures.
constexpr float kMinMarkShare = 0.4f;
constexpr float kMaxMarkShare = 2.0f;
constexpr float kMaxMarkWidth = 3.0f;
// Marks whose boxes overlap vertically and lie within kStretchGap x m of each other form one
// stretch of text, read as one line with a margin of kStretchMargin x m.
constexpr float kStretchGap = 0.6f;
constexpr float kStretchMargin = 0.25f;
// A page with more letter-sized marks outside its words than this holds a picture or a
// pattern, not a few missed words: nothing is read again. At most kMaxStretches are read.
constexpr size_t kMaxMissedMarks = 400;
constexpr size_t kMaxStretches = 64;

struct PixDeleter {
    void operator()(Pix* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct Span {
    l_int32 x0, y0, x1, y1;
};

bool overlapsVertically(const Span& a, const Span& b)
{
    const l_int32 overlap = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return overlap * 2 >= std::min(a.y1 - a.y0, b.y1 - b.y0);
}

// A recognised text reads as something: it holds a letter or a digit.
bool holdsLetterOrDigit(QVString* text)
{
    if (text == nullptr) {
        return false;
    }
    const char* utf8 = text->UTF8String();
    for (const char* c = utf8; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80 || (byte >= '0' && byte <= '9') ||
            ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) {
            return true;
        }
    }
    return false;
}

// Below this confidence a word is read again beside its row's neighbour; words read without
// doubt score 93 to 97. At most kMaxDoubtfulReadings such readings are made on a page: a page
// read with doubt throughout (a poor scan) is not read a second time line by line.
constexpr float kDoubtfulConfidence = 92.0f;
constexpr int kMaxDoubtfulReadings = 64;
// Reads the rectangle (pixels, clipped to width x height) as one text line under the page's
// monitor (its deadline and cancel hook): the engine's iterator over it, owned by the caller,
// or null when nothing was read.
tesseract::ResultIterator* readAsLine(tesseract::TessBaseAPI* engine,
                                      tesseract::ETEXT_DESC* monitor, l_int32 x0, l_int32 y0,
                                      l_int32 x1, l_int32 y1, l_int32 width, l_int32 height)
{
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width, x1);
    y1 = std::min(height, y1);
    if (x1 <= x0 || y1 <= y0) {
        return nullptr;
    }
    engine->SetRectangle(x0, y0, x1 - x0, y1 - y0);
    int result = -1;
    try {
        QVOCRStoredLineImages stored;
        result = engine->Recognize(monitor);
    } catch (const std::exception& e) {
        QV_LOG("QVOCRTesseract: reading a line again threw: %s", e.what());
    }
    tesseract::ResultIterator* it = result == 0 ? engine->GetIterator() : nullptr;
    if (it != nullptr) {
        it->Begin();
        if (it->Empty(tesseract::RIL_WORD)) {
            delete it;
            return nullptr;
        }
    }
    return it;
}

QVRect rectFromBox(int left, int top, int right, int bottom)
{
    return QVRectMake(static_cast<float>(left), static_cast<float>(top),
                      static_cast<float>(right - left), static_cast<float>(bottom - top));
}

QVRect boxAt(const tesseract::PageIterator* it, tesseract::PageIteratorLevel level)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it->BoundingBox(level, &left, &top, &right, &bottom)) {
        return QVRectZero;
    }
    return rectFromBox(left, top, right, bottom);
}

bool isTextEngineType(int32_t type)
{
    return type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8;
}

struct LineStyle {
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    bool monospace = false;
    bool serif = false;
    bool smallCaps = false;
};

bool canMerge(const QVOCRRecognizedBlock* previous, const QVOCRRecognizedBlock* block, float gap)
{
    if (block->type != kQVOCRBlockTypeText || previous == nullptr || previous->text == nullptr ||
        block->text == nullptr) {
        return false;
    }
    if (previous->fontsize - block->fontsize > 1) {
        return false;
    }
    if (previous->isBold != block->isBold || previous->isItalic != block->isItalic ||
        previous->isUnderlined != block->isUnderlined) {
        return false;
    }
    if (previous->textColor == nullptr || block->textColor == nullptr ||
        !previous->textColor->isAlmostEqual(block->textColor, kMergeColorTolerance)) {
        return false;
    }
    QVRect widened = block->wordBounds;
    widened.origin.x -= gap;
    widened.size.width += 2.0f * gap;
    return QVRectIntersectsRect(widened, previous->wordBounds);
}

} // namespace

// Defined here for the block walk; declared for the OCR layer's own use.
QVOCRRecognizedBlock* blockFromIterator(tesseract::ResultIterator* it, QVOCRPageIteratorLevel level,
                                        QVRect lineRect, QVSize imageSize);

QVOCRRecognizedBlock* blockFromIterator(tesseract::ResultIterator* it, QVOCRPageIteratorLevel level,
                                        QVRect lineRect, QVSize imageSize)
{
    if (it == nullptr) {
        return nullptr;
    }
    const auto engineLevel = static_cast<tesseract::PageIteratorLevel>(level);
    const float confidence = it->Confidence(engineLevel);
    if (!(confidence > 0.0f)) {
        return nullptr;
    }
    const QVRect box = boxAt(it, engineLevel);
    // The engine's text buffer is its own allocation: freed however this ends.
    std::unique_ptr<char[]> utf8(it->GetUTF8Text(engineLevel));
    QVString* text = nullptr;
    if (utf8 != nullptr && utf8[0] != '\0') {
        text = new QVString(static_cast<long>(std::strlen(utf8.get())), utf8.get());
        text->trimWhitespace();
        if (text->byteLength() == 0) {
            QVReleaseAndClear(text);
        }
    }
    const auto engineType = static_cast<int32_t>(it->BlockType());
    const QVRect bounds =
        QVRectMake(box.origin.x, lineRect.origin.y, box.size.width, lineRect.size.height);
    auto* block = new QVOCRRecognizedBlock(QVOCRBlockTypeForEngineType(engineType), text, bounds,
                                           imageSize, confidence, level);
    QVReleaseAndClear(text);
    block->wordBounds = box;
    block->engineBlockType = engineType;

    bool bold = false, italic = false, underlined = false, monospace = false, serif = false,
         smallCaps = false;
    int pointSize = 0, fontId = -1;
    const char* fontName = it->WordFontAttributes(&bold, &italic, &underlined, &monospace, &serif,
                                                  &smallCaps, &pointSize, &fontId);
    block->fontsize = pointSize > 0 ? pointSize : kMinWordFontSize;
    if (fontName != nullptr) {
        std::snprintf(block->fontName, sizeof block->fontName, "%s", fontName);
    }
    if (const char* wordLanguage = it->WordRecognitionLanguage()) {
        std::snprintf(block->language, sizeof block->language, "%s", wordLanguage);
    }
    float rowHeight = 0.0f, descenders = 0.0f, ascenders = 0.0f;
    it->RowAttributes(&rowHeight, &descenders, &ascenders);
    block->row_height = rowHeight;
    block->descenders = -descenders;
    block->ascenders = ascenders;
    if (block->isCJK) {
        block->fontsize = static_cast<int32_t>(block->fontsize * kCJKFontSizeScale);
    }
    if (block->fontsize < kMinWordFontSize) {
        block->fontsize = kMinWordFontSize;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (it->Baseline(engineLevel, &x1, &y1, &x2, &y2)) {
        block->baseline[0] = x1;
        block->baseline[1] = x2;
        block->baseline[2] = y1;
        block->baseline[3] = y2;
    }
    if (engineType == kQVOCREngineBlockHorizontalLine) {
        block->lineWidth = box.size.height;
    } else if (engineType == kQVOCREngineBlockVerticalLine) {
        block->lineWidth = box.size.width;
    }
    return block;
}

QVArray* QVOCRTesseract::getRecognizedBlocksByIteratorLevel()
{
    if (!hasEngine()) {
        return nullptr;
    }
    auto* blocks = new QVArray();
    std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
    if (it == nullptr) {
        return blocks;
    }
    it->Begin();
    if (it->Empty(tesseract::RIL_WORD)) {
        return blocks;
    }

    int64_t blockCounter = 0, lineCounter = 0, wordCounter = 0;
    QVRect blockRect = QVRectZero;
    QVRect lineRect = QVRectZero;
    LineStyle style;
    float gap = 0.0f;
    float lineRight = 0.0f;
    int64_t lineFirstWord = 0;
    QVOCRRecognizedBlock* previous = nullptr; // borrowed from blocks
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            blockRect = boxAt(it.get(), tesseract::RIL_BLOCK);
            if (it->BlockType() == kQVOCREngineBlockTable && QVLogIsEnabled()) {
                QV_LOG("getRecognizedBlocksByIteratorLevel - Find Table: {%g, %g, %g, %g}",
                       static_cast<double>(blockRect.origin.x),
                       static_cast<double>(blockRect.origin.y),
                       static_cast<double>(blockRect.size.width),
                       static_cast<double>(blockRect.size.height));
            }
        }
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            lineRect = boxAt(it.get(), tesseract::RIL_TEXTLINE);
            style = LineStyle();
            if (isTextEngineType(static_cast<int32_t>(it->BlockType()))) {
                bool engineBold = false;
                int pointSize = 0, fontId = -1;
                it->WordFontAttributes(&engineBold, &style.italic, &style.underlined,
                                       &style.monospace, &style.serif, &style.smallCaps, &pointSize,
                                       &fontId);
                // The engine's own bold flag is not trusted: the strokes are measured.
                style.bold = isFontBold(lineRect);
            }
            gap = mergeGapFactor(wordMergeFactor) * lineRect.size.height;
            lineRight = lineRect.origin.x + lineRect.size.width;
            lineFirstWord = wordCounter;
            previous = nullptr;
        }
        const bool lastInLine = it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD);
        // Asked only at a line's end: each question copies the engine's iterator.
        const bool lastInBlock =
            lastInLine && it->IsAtFinalElement(tesseract::RIL_BLOCK, tesseract::RIL_WORD);

        QVOCRRecognizedBlock* block =
            blockFromIterator(it.get(), kQVOCRLevelWord, lineRect, imageSize);
        if (block != nullptr) {
            updateBlockColor(block);
            updateBlockPathLineWidth(block);
            block->blockIndex = blockCounter;
            block->lineIndex = lineCounter;
            block->wordIndex = wordCounter;
            block->lineBounds = lineRect;
            block->blockBounds = blockRect;
            if (block->type == kQVOCRBlockTypeText) {
                if (wordCounter == lineFirstWord) {
                    block->pixBounds.origin.x = lineRect.origin.x;
                    block->wordBounds.origin.x = lineRect.origin.x;
                } else if (lastInLine) {
                    const float end = block->pixBounds.origin.x + block->pixBounds.size.width;
                    if (end < lineRight) {
                        block->pixBounds.size.width += lineRight - end;
                        block->wordBounds.size.width += lineRight - end;
                    }
                }
            }
            block->isBold = style.bold;
            block->isItalic = style.italic;
            block->isUnderlined = style.underlined;
            block->isMonospace = style.monospace;
            block->isSerif = style.serif;
            block->isSmallCaps = style.smallCaps;

            if (wordMergeFactor != 0 && canMerge(previous, block, gap)) {
                previous->mergeWord(block);
            } else {
                blocks->addObject(block);
            }
            block->release();
            ++wordCounter;
        }
        if (lastInLine) {
            ++lineCounter;
            if (lastInBlock) {
                ++blockCounter;
            }
            previous = nullptr;
        } else {
            previous = blocks->count() > 0
                           ? dynamic_cast<QVOCRRecognizedBlock*>(blocks->lastObject())
                           : nullptr;
        }
    } while (it->Next(tesseract::RIL_WORD));
    return blocks;
}

QVArray* QVOCRTesseract::recognizeMissedWords(QVArray* blocks)
{
    if (!hasEngine() || !isRecognized || blocks == nullptr) {
        return nullptr;
    }
    auto* found = new QVArray();
    std::vector<float> heights;
    for (long i = 0; i < blocks->count(); ++i) {
        auto* block = dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(i));
        if (block != nullptr && block->type == kQVOCRBlockTypeText && block->text != nullptr) {
            heights.push_back(block->wordBounds.size.height);
        }
    }
    PixPtr ink(recognizedInk != nullptr ? pixClone(recognizedInk) : engine->GetThresholdedImage());
    if (heights.empty() || ink == nullptr) {
        return found;
    }
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2),
                     heights.end());
    const float m = heights[heights.size() / 2];
    const l_int32 width = pixGetWidth(ink.get()), height = pixGetHeight(ink.get());
    PixPtr covered(pixCreate(width, height, 1));
    if (covered == nullptr || m < 1.0f) {
        return found;
    }
    std::vector<QVRect> taken;
    const auto maskMargin = std::max(2, l_int32(kMissedMaskMargin * m));
    for (long i = 0; i < blocks->count(); ++i) {
        auto* block = dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(i));
        if (block == nullptr) {
            continue;
        }
        const QVRect r = QVRectUnion(block->pixBounds, block->wordBounds);
        taken.push_back(r);
        pixRasterop(covered.get(), l_int32(r.origin.x) - maskMargin,
                    l_int32(r.origin.y) - maskMargin, l_int32(r.size.width) + 2 * maskMargin,
                    l_int32(r.size.height) + 2 * maskMargin, PIX_SET, nullptr, 0, 0);
    }
    PixPtr outside(pixSubtract(nullptr, ink.get(), covered.get()));
    Boxa* marks = outside != nullptr ? pixConnCompBB(outside.get(), 8) : nullptr;
    if (marks == nullptr) {
        return found;
    }
    std::vector<Span> letters;
    for (l_int32 i = 0; i < boxaGetCount(marks); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(marks, i, &x, &y, &w, &h) == 0 && h >= kMinMarkShare * m &&
            h <= kMaxMarkShare * m && w <= kMaxMarkWidth * m) {
            letters.push_back(Span{x, y, x + w, y + h});
        }
    }
    boxaDestroy(&marks);
    if (letters.empty() || letters.size() > kMaxMissedMarks) {
        return found;
    }
    // Stretches: marks joined left to right while they overlap vertically and lie close.
    std::sort(letters.begin(), letters.end(),
              [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    std::vector<Span> stretches;
    const auto gap = l_int32(kStretchGap * m);
    for (const Span& mark : letters) {
        bool joined = false;
        for (Span& s : stretches) {
            if (overlapsVertically(s, mark) && mark.x0 - s.x1 <= gap) {
                s = Span{std::min(s.x0, mark.x0), std::min(s.y0, mark.y0), std::max(s.x1, mark.x1),
                         std::max(s.y1, mark.y1)};
                joined = true;
                break;
            }
        }
        if (!joined) {
            stretches.push_back(mark);
        }
    }
    if (stretches.size() > kMaxStretches) {
        stretches.resize(kMaxStretches);
    }

    // Each stretch is read as one line; the page's own results are replaced by the last one's.
    const auto margin = l_int32(kStretchMargin * m);
    int64_t index = blocks->count();
    engine->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (const Span& s : stretches) {
        if (passedBudget()) {
            break;
        }
        std::unique_ptr<tesseract::ResultIterator> it(readAsLine(engine, monitor, s.x0 - margin,
                                                                 s.y0 - margin, s.x1 + margin,
                                                                 s.y1 + margin, width, height));
        if (it == nullptr) {
            continue;
        }
        // The stretch's ink is the line: the engine's boxes of a lone glyph read as a line are
        // loose, and a word read alone takes the ink's box.
        const QVRect ink =
            QVRectMake(float(s.x0), float(s.y0), float(s.x1 - s.x0), float(s.y1 - s.y0));
        std::vector<QVOCRRecognizedBlock*> words;
        do {
            QVOCRRecognizedBlock* block =
                blockFromIterator(it.get(), kQVOCRLevelWord, ink, imageSize);
            if (block == nullptr) {
                continue;
            }
            // A word of the second reading is new: not the page's own word read once more.
            const QVRect box = block->wordBounds;
            const bool known = std::any_of(taken.begin(), taken.end(), [box](const QVRect& r) {
                return QVRectIntersectsRect(r, box);
            });
            if (block->type == kQVOCRBlockTypeText && holdsLetterOrDigit(block->text) && !known) {
                words.push_back(block);
            } else {
                block->release();
            }
        } while (it->Next(tesseract::RIL_WORD));
        for (QVOCRRecognizedBlock* block : words) {
            if (words.size() == 1) {
                block->pixBounds = block->wordBounds = ink;
            }
            updateBlockColor(block);
            block->isBold = isFontBold(ink);
            block->lineBounds = ink;
            block->blockBounds = ink;
            block->blockIndex = block->lineIndex = block->wordIndex = index++;
            found->addObject(block);
            block->release();
        }
    }
    engine->SetPageSegMode(static_cast<tesseract::PageSegMode>(pageSegmentationMode));
    engine->SetRectangle(0, 0, width, height);
    return found;
}

void QVOCRTesseract::rereadDoubtfulWords(QVArray* blocks)
{
    if (!hasEngine() || !isRecognized || blocks == nullptr) {
        return;
    }
    const auto width = l_int32(imageSize.width), height = l_int32(imageSize.height);
    const long count = blocks->count();
    bool read = false;
    int readings = 0;
    for (long i = 0; i < count && readings < kMaxDoubtfulReadings; ++i) {
        auto* word = dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(i));
        if (word == nullptr || word->type != kQVOCRBlockTypeText || word->text == nullptr ||
            !(word->confidence < kDoubtfulConfidence)) {
            continue;
        }
        const QVRect box = word->wordBounds;
        // The nearest word ending left of this one on its row.
        const QVOCRRecognizedBlock* neighbour = nullptr;
        for (long j = 0; j < count; ++j) {
            auto* other = dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(j));
            if (other == nullptr || other == word || other->type != kQVOCRBlockTypeText ||
                other->text == nullptr) {
                continue;
            }
            const QVRect o = other->wordBounds;
            const float overlap =
                std::fmin(o.origin.y + o.size.height, box.origin.y + box.size.height) -
                std::fmax(o.origin.y, box.origin.y);
            if (overlap * 2.0f < std::fmin(o.size.height, box.size.height) ||
                o.origin.x + o.size.width > box.origin.x) {
                continue;
            }
            if (neighbour == nullptr ||
                o.origin.x + o.size.width >
                    neighbour->wordBounds.origin.x + neighbour->wordBounds.size.width) {
                neighbour = other;
            }
        }
        if (neighbour == nullptr) {
            continue;
        }
        if (!read) {
            if (recognizedInk == nullptr) {
                recognizedInk = engine->GetThresholdedImage();
            }
            engine->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            read = true;
        }
        ++readings;
        const QVRect both = QVRectUnion(box, neighbour->wordBounds);
        const auto margin = l_int32(kStretchMargin * box.size.height);
        if (passedBudget()) {
            break;
        }
        std::unique_ptr<tesseract::ResultIterator> it(readAsLine(
            engine, monitor, l_int32(both.origin.x) - margin, l_int32(both.origin.y) - margin,
            l_int32(both.origin.x + both.size.width) + margin,
            l_int32(both.origin.y + both.size.height) + margin, width, height));
        if (it == nullptr) {
            continue;
        }
        // The second reading's words whose centres lie in this word's box make its new text.
        // Their confidence is the mean weighted by characters, as for merged words.
        std::string text;
        double weighted = 0.0;
        size_t characters = 0;
        do {
            const QVRect found = boxAt(it.get(), tesseract::RIL_WORD);
            const float cx = found.origin.x + found.size.width * 0.5f;
            const float cy = found.origin.y + found.size.height * 0.5f;
            if (cx < box.origin.x || cx > box.origin.x + box.size.width || cy < box.origin.y ||
                cy > box.origin.y + box.size.height) {
                continue;
            }
            std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
            if (utf8 == nullptr || utf8[0] == '\0') {
                continue;
            }
            const size_t length = std::strlen(utf8.get());
            if (!text.empty()) {
                text += ' ';
            }
            text += utf8.get();
            weighted += double(it->Confidence(tesseract::RIL_WORD)) * double(length);
            characters += length;
        } while (it->Next(tesseract::RIL_WORD));
        const float confidence = characters > 0 ? float(weighted / double(characters)) : 0.0f;
        if (text.empty() || !(confidence > word->confidence)) {
            continue;
        }
        auto* better = new QVString(static_cast<long>(text.size()), text.c_str());
        better->trimWhitespace();
        word->setText(better);
        better->release();
        word->confidence = confidence;
    }
    if (read) {
        engine->SetPageSegMode(static_cast<tesseract::PageSegMode>(pageSegmentationMode));
        engine->SetRectangle(0, 0, width, height);
    }
}
