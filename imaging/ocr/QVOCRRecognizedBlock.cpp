/*
 * Builds, merges, orders and describes the results of page recognition. The constructor classifies
 * its text with the two UTF-8 tests at the end, which share one code point walker, and mergeWord
 * uses the resulting spacing flag when it joins the words of a line. Font name and blank width are
 * worked out on demand from the language and style fields, so those fields must be set before the
 * first call: a fallback name and a width above zero are kept in the block. Text and colours are
 * counted references, exchanged by the setters and given back by the destructor.
 */
#include "imaging/ocr/QVOCRRecognizedBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

// The font a language gives each style class when the engine names none. Searched in this
// order; "eng" rows are the fallback of languages without rows of their own.
struct FontMapping {
    const char* language;
    int styleClass; // 2 monospace, 1 serif, 0 any other
    const char* fontName;
};

// Where a language field names several codes, the earlier row wins: with "jpn+chi_sim" the chi_sim
// rows are met first. Each style class needs its eng row, since getFontName copies that one when
// no other row matches.
constexpr FontMapping kFontMappings[] = {
    {"eng", 2, "Courier New"},
    {"eng", 1, "Times"},
    {"eng", 0, "Arial"},
    {"chi_sim", 2, "KaiTi"},
    {"chi_sim", 1, "SimSun"},
    {"chi_sim", 0, "SimHei"},
    {"chi_tra", 2, "STKaiti"},
    {"chi_tra", 1, "STSong"},
    {"chi_tra", 0, "MicrosoftYaHei"},
    {"jpn", 2, "Osaka-Mono"},
    {"jpn", 1, "Hiragino Mincho ProN"},
    {"jpn", 0, "Hiragino Kaku Gothic ProN"},
    {"kor", 2, "AppleSDGothicNeo"},
    {"kor", 1, "AppleMyungjo"},
    {"kor", 0, "AppleSDGothicNeo"},
    {"rus", 2, "Courier New"},
    {"rus", 1, "Times"},
    {"rus", 0, "Arial"},
    {"deu", 2, "Courier New"},
    {"deu", 1, "Times"},
    {"deu", 0, "Helvetica"},
    {"fra", 2, "Courier New"},
    {"fra", 1, "Times"},
    {"fra", 0, "Arial"},
};

// Walks the code points of a UTF-8 text. Continuation bytes are taken as they come; a stray
// byte with the high bit set is skipped alone; a sequence running past the end ends the walk.
template <typename Visit> void forEachCodePoint(const char* utf8, Visit&& visit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const size_t n = std::strlen(utf8);
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        size_t length = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            length = 4;
            cp = lead & 0x07u;
        } else {
            ++i;
            continue;
        }
        if (length > n - i) {
            return;
        }
        // Each continuation byte shifts in six bits: E4 B8 AD starts as 0x4, becomes 0x138 and
        // ends as 0x4E2D.
        for (size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        i += length;
        if (!visit(cp)) {
            return;
        }
    }
}

bool inRange(uint32_t cp, uint32_t low, uint32_t high)
{
    return cp >= low && cp <= high;
}

bool isKanaOrIdeograph(uint32_t cp)
{
    return inRange(cp, 0x3040, 0x309F) || inRange(cp, 0x30A0, 0x30FF) ||
           inRange(cp, 0x4E00, 0x9FFF);
}

} // namespace

// Code 4 lies amid the text codes yet falls to other, as does 0, the value a new block starts
// with.
QVOCRBlockType QVOCRBlockTypeForEngineType(int32_t engineBlockType)
{
    switch (engineBlockType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
        return kQVOCRBlockTypeText;
    case 9:
    case 10:
    case 11:
        return kQVOCRBlockTypeImage;
    case 12:
    case 13:
        return kQVOCRBlockTypeLine;
    default:
        return kQVOCRBlockTypeOther;
    }
}

QVOCRRecognizedBlock::QVOCRRecognizedBlock() = default;

void QVOCRRecognizedBlock::mergeWord(const QVOCRRecognizedBlock* word)
{
    if (word == nullptr || word->text == nullptr || text == nullptr) {
        return;
    }
    // Both lengths are taken before anything is appended, or the new characters would count for
    // the receiver too. Confidence 90 over 2 characters merged with 60 over 4 gives (180 + 240) /
    // 6 = 70. Blanks added by earlier merges count as characters of the receiver.
    const auto own = double(text->length());
    const auto added = double(word->text->length());
    if (own + added > 0) {
        confidence = float((confidence * own + word->confidence * added) / (own + added));
    }
    // One side is enough: a word of digits alone has the flag off, yet gets its blank next to a
    // Latin word. The merge leaves the receiver's own flag as it was.
    if (needsWordSpacing || word->needsWordSpacing) {
        text->appendChar(' ');
    }
    text->appendString(word->text);
    wordBounds = QVRectUnion(wordBounds, word->wordBounds);
    pixBounds = QVRectUnion(pixBounds, word->pixBounds);
}

QVOCRRecognizedBlock::QVOCRRecognizedBlock(QVOCRBlockType typeA, QVString* textA, QVRect bounds,
                                           QVSize size, float confidenceA,
                                           QVOCRPageIteratorLevel levelA)
    : pixBounds(bounds), confidence(confidenceA), level(levelA), type(typeA)
{
    if (textA != nullptr) {
        text = textA->copy();
    }
    imageSize = size;
    if (type == kQVOCRBlockTypeText && text != nullptr) {
        isCJK = QVOCRTesseract_has_cjk_chars(text->UTF8String()) != 0;
        needsWordSpacing = QVOCRTesseract_needs_word_spacing(text->UTF8String()) != 0;
    }
}

QVOCRRecognizedBlock::~QVOCRRecognizedBlock()
{
    QVReleaseAndClear(text);
    QVReleaseAndClear(backgroundColor);
    QVReleaseAndClear(textColor);
    std::free(description_);
}

QVOCRRecognizedBlock* QVOCRRecognizedBlock::copy()
{
    auto* other = new QVOCRRecognizedBlock();
    if (text != nullptr) {
        other->text = text->copy();
    }
    other->confidence = confidence;
    other->level = level;
    other->blockIndex = blockIndex;
    other->lineIndex = lineIndex;
    other->wordIndex = wordIndex;
    other->blockBounds = blockBounds;
    other->lineBounds = lineBounds;
    other->wordBounds = wordBounds;
    std::memcpy(other->fontName, fontName, sizeof fontName);
    std::memcpy(other->language, language, sizeof language);
    other->lineWidth = lineWidth;
    // The setters give the copy its own reference to each colour; with a bare pointer both
    // destructors would release the same one.
    other->setBackgroundColor(backgroundColor);
    other->setTextColor(textColor);
    return other;
}

const char* QVOCRRecognizedBlock::idClassName()
{
    return typeid(QVOCRRecognizedBlock).name();
}

const char* QVOCRRecognizedBlock::className()
{
    return "QVOCRRecognizedBlock";
}

// With logging on, each call builds the text anew and frees the one before, so a pointer from an
// earlier call must not be used after the next.
const char* QVOCRRecognizedBlock::descriptionN(int indent)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char detail[1024];
    std::snprintf(
        detail, sizeof detail,
        "(%.2f%%) '%s', Type:%zd, pixBounds:(%0.0f, %0.0f, %0.0f, %0.0f), fontsize:%d, "
        "row_height:%f, descenders:%f, ascenders:%f",
        static_cast<double>(confidence), text != nullptr ? text->UTF8String() : "",
        static_cast<ssize_t>(type), static_cast<double>(pixBounds.origin.x),
        static_cast<double>(pixBounds.origin.y), static_cast<double>(pixBounds.size.width),
        static_cast<double>(pixBounds.size.height), fontsize, static_cast<double>(row_height),
        static_cast<double>(descenders), static_cast<double>(ascenders));
    char* tabs = _newTabSpace(indent);
    // The first pass has no buffer and only measures; the second writes the same arguments into
    // needed + 1 bytes, the extra one for the terminator. If measuring or allocating fails, the
    // description of an earlier call stays and is returned.
    const int needed = std::snprintf(nullptr, 0, "%s<%s 0x%p>%s", tabs, idClassName(),
                                     static_cast<void*>(this), detail);
    char* built =
        needed >= 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1)) : nullptr;
    if (built != nullptr) {
        std::snprintf(built, static_cast<size_t>(needed) + 1, "%s<%s 0x%p>%s", tabs, idClassName(),
                      static_cast<void*>(this), detail);
        std::free(description_);
        description_ = built;
    }
    std::free(tabs);
    return description_ != nullptr ? description_ : idClassName();
}

uintptr_t QVOCRRecognizedBlock::hash()
{
    // A confidence outside 0..100 (or not a number) would make the unsigned conversion
    // undefined: it is brought into range first.
    float c = confidence;
    // The negated test also catches a NaN, for which c > 0 is false, and turns it into 0.
    if (!(c > 0.0f)) {
        c = 0.0f;
    } else if (c > 100.0f) {
        c = 100.0f;
    }
    const uint64_t textHash = text != nullptr ? static_cast<uint64_t>(text->hash()) : 0u;
    const auto scaled = static_cast<uint64_t>(c * 10000.0f);
    const uint64_t h =
        textHash * 13411u + static_cast<uint64_t>(static_cast<int64_t>(level)) + scaled * 11813u;
    return static_cast<uintptr_t>(h);
}

const char* QVOCRRecognizedBlock::getFontName()
{
    if (fontName[0] != '\0') {
        return fontName;
    }
    const int styleClass = isMonospace ? 2 : (isSerif ? 1 : 0);
    const char* fallback = nullptr;
    for (const FontMapping& row : kFontMappings) {
        if (row.styleClass != styleClass) {
            continue;
        }
        // An eng row is only remembered, so a later row can still win: for "eng+deu" and style
        // class 0 the answer is Helvetica, not Arial.
        if (std::strcmp(row.language, "eng") == 0) {
            fallback = row.fontName;
        } else if (std::strstr(language, row.language) != nullptr) {
            return row.fontName;
        }
    }
    // The fallback is stored, so later calls stop at the first test even if language or style
    // change afterwards. A row matched above is not stored and is searched for again.
    qv_utf8_copy(fontName, sizeof fontName, fallback);
    return fontName;
}

float QVOCRRecognizedBlock::getSpaceWidth()
{
    // Zero means not yet worked out, so with a font size of 0 the width is computed again on the
    // next call.
    if (spaceWidth > 0.0f) {
        return spaceWidth;
    }
    float width = 0.0f;
    // The language tests below compare the whole field, unlike the substring search in
    // getFontName. At size 12 a proportional blank is 4 for eng, 12 for jpn and 6 for rus.
    if (isMonospace) {
        width = static_cast<float>(fontsize);
    } else if (std::strcmp(language, "eng") == 0 || std::strcmp(language, "deu") == 0 ||
               std::strcmp(language, "fra") == 0) {
        width = static_cast<float>(fontsize) / 3.0f;
    } else if (std::strcmp(language, "chi_sim") == 0 || std::strcmp(language, "chi_tra") == 0 ||
               std::strcmp(language, "jpn") == 0 || std::strcmp(language, "kor") == 0) {
        width = static_cast<float>(fontsize);
    } else {
        width = static_cast<float>(static_cast<double>(fontsize) * 0.5);
    }
    spaceWidth = width;
    return width;
}

void QVOCRRecognizedBlock::setText(QVString* value)
{
    // The new value is retained before the old one is released: setting the text the block already
    // holds could otherwise drop its last reference first. The colour setters rely on the same
    // order.
    if (value != nullptr) {
        value->retain();
    }
    QVReleaseAndClear(text);
    text = value;
}

void QVOCRRecognizedBlock::setTextColor(QVColor* value)
{
    if (value != nullptr) {
        value->retain();
    }
    QVReleaseAndClear(textColor);
    textColor = value;
}

void QVOCRRecognizedBlock::setBackgroundColor(QVColor* value)
{
    if (value != nullptr) {
        value->retain();
    }
    QVReleaseAndClear(backgroundColor);
    backgroundColor = value;
}

int Comparator_SortWordBlocks(const void* a, const void* b)
{
    const auto* first = *static_cast<QVOCRRecognizedBlock* const*>(a);
    const auto* second = *static_cast<QVOCRRecognizedBlock* const*>(b);
    const QVRect ra = first->pixBounds;
    const QVRect rb = second->pixBounds;
    // Touching edges count as separate lines: a block with top 10 and height 20 ends at 30, and
    // one with top 30 comes after it.
    if (rb.origin.y >= ra.origin.y + ra.size.height) {
        return -1;
    }
    if (ra.origin.y >= rb.origin.y + rb.size.height) {
        return 1;
    }
    if (rb.origin.x > ra.origin.x) {
        return -1;
    }
    if (ra.origin.x > rb.origin.x) {
        return 1;
    }
    return 0;
}

int QVOCRTesseract_has_cjk_chars(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0') {
        return 0;
    }
    bool found = false;
    // Plain assignment is enough because the walk stops at the first match; if it went on, a later
    // letter would overwrite found.
    forEachCodePoint(utf8, [&](uint32_t cp) {
        found = isKanaOrIdeograph(cp) || inRange(cp, 0x3400, 0x4DBF) ||
                inRange(cp, 0xAC00, 0xD7AF) || inRange(cp, 0x20000, 0x2FFFF);
        return !found;
    });
    return found ? 1 : 0;
}

int QVOCRTesseract_needs_word_spacing(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0') {
        return 0;
    }
    bool latin = false, blank = false, hangul = false, cjk = false;
    forEachCodePoint(utf8, [&](uint32_t cp) {
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || inRange(cp, 0x0400, 0x04FF)) {
            latin = true;
        } else if (cp == ' ' || cp == '\t') {
            blank = true;
        } else if (inRange(cp, 0x1100, 0x11FF) || inRange(cp, 0x3130, 0x318F) ||
                   inRange(cp, 0xAC00, 0xD7AF)) {
            hangul = true;
        } else if (isKanaOrIdeograph(cp)) {
            cjk = true;
        }
        return true;
    });
    // "Hello" gives 1, a Latin letter directly followed by an ideograph gives 0, and the same two
    // with a blank between them give 1. Digits and punctuation set no flag, so "2024" gives 0.
    return (hangul || (latin && blank) || (latin && !cjk)) ? 1 : 0;
}
