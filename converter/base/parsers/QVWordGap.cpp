#include "converter/base/parsers/QVWordGap.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"

namespace {

// A letter standing alone may sit this share of a blank from the next piece and still belong
// to its word (an initial, a kerned capital); so may wide characters, by this share of an em.
constexpr float kLoneLetterShare = 0.5f;
constexpr float kWideCharacterShare = 0.5f;
// Letter spacing counts as such only while both blanks exceed the gap by this much.
constexpr float kLetterSpacingMargin = 0.1f;
// No blank is read wider than this share of an em: a wider one is a guess for a font that names
// none (a fixed-width font gets a whole em), and a typewriter's word space is narrower.
constexpr float kWidestBlankShare = 0.5f;

// The blank the rule measures a side's gaps by.
float blankOf(const QVWordGapSide& side)
{
    return side.emWidth > 0.0f ? std::fmin(side.blankWidth, kWidestBlankShare * side.emWidth)
                               : side.blankWidth;
}

bool isBlankByte(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int64_t characterCount(std::string_view text)
{
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The blocks of East Asian wide and full-width characters (UAX #11: Hangul, the CJK blocks,
// kana, Yi, the full-width forms), which a line sets without word spaces.
bool isWideCharacter(unicode_t cp)
{
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
           (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// At least half the characters are wide. Other characters of several bytes (a minus sign, a
// dash, a curly quote) are not: they stand between words as a narrow letter does.
bool hasWideCharacters(std::string_view text)
{
    int64_t characters = 0;
    int64_t wide = 0;
    size_t at = 0;
    while (at < text.size()) {
        unicode_t cp = 0;
        const size_t length = codepoint_read(text.data() + at, text.size() - at, &cp);
        if (length == 0) {
            break;
        }
        at += length;
        ++characters;
        wide += isWideCharacter(cp) ? 1 : 0;
    }
    return wide > 0 && 2 * wide >= characters;
}

// A comma or semicolon ends a phrase: what follows a visible gap after it is the next word,
// however narrow the gap (a mathematical thin space, a sixth of an em, before a sign:
// "3.14159, −42").
bool endsPhrase(std::string_view text)
{
    return !text.empty() && (text.back() == ',' || text.back() == ';');
}

} // namespace

float QVWordGapSmallest(const QVWordGapSide& left)
{
    return endsPhrase(left.text) ? kQVWordGapLeast
                                 : std::fmax(blankOf(left) / 3.0f, kQVWordGapLeast);
}

QVWordGapKind QVWordGapOf(float gap, const QVWordGapSide& left, const QVWordGapSide& right,
                          bool severalLines)
{
    if (!(gap >= QVWordGapSmallest(left))) {
        return QVWordGapKind::Touching;
    }
    const float leftBlank = blankOf(left);
    const float rightBlank = blankOf(right);
    const bool loneLetter = characterCount(left.text) == 1 && !endsPhrase(left.text) &&
                            gap < kLoneLetterShare * leftBlank;
    const bool wideCharacters = gap < kWideCharacterShare * left.emWidth &&
                                (hasWideCharacters(left.text) || hasWideCharacters(right.text));
    if (loneLetter || wideCharacters) {
        return QVWordGapKind::Joined;
    }
    // The left piece already sets its letters this far apart: letter spacing, not a word break.
    const bool tight = left.letterSpacing > gap && leftBlank > gap + kLetterSpacingMargin &&
                       rightBlank > gap + kLetterSpacingMargin;
    const bool blankSized = gap < kQVWordGapBlankShare * leftBlank;
    if (gap < kQVWordGapBlankLimit || blankSized || severalLines || tight) {
        const bool blankInText = (!left.text.empty() && isBlankByte(left.text.back())) ||
                                 (!right.text.empty() && isBlankByte(right.text.front()));
        if (tight || left.symbolFont || (blankSized && blankInText)) {
            return QVWordGapKind::Joined;
        }
        return QVWordGapKind::Blank;
    }
    return QVWordGapKind::Wide;
}

bool QVWordGapIsSymbolFontName(std::string_view fontName)
{
    for (std::string_view symbol : {"Symbol", "Wingdings", "Webdings", "Dingbats", "Marlett"}) {
        if (fontName.find(symbol) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool QVWordGapIsLowercaseLetter(uint32_t codePoint)
{
    const uint8_t category = codepoint_category(codePoint);
    if ((category & UnicodeCategoryLetter) == 0 || (category & UnicodeCategoryCased) == 0) {
        return false;
    }
    char in[4];
    char* at = in;
    size_t room = sizeof in;
    const size_t length = codepoint_write(codePoint, &at, &room);
    char out[16];
    int32_t errors = 0;
    const size_t written = utf8toupper(in, length, out, sizeof out, &errors);
    return written > 0 && std::string_view(out, written) != std::string_view(in, length);
}
