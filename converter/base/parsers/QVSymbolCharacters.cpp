#include "converter/base/parsers/QVSymbolCharacters.h"

#include <cstring>

#include "pdf/fonts/encodings/PredefinedCharSets.h"

namespace {

// Symbol fonts' codes as TrueType symbol fonts map them: the code plus this.
constexpr char32_t kPrivateBase = 0xF000;
constexpr char32_t kFirstPrivate = 0xF020;
constexpr char32_t kLastPrivate = 0xF0FF;

// Wingdings' bullets, pointers, boxes, stars, arrows and marks, by code. Where Unicode holds
// the exact picture only in its newest blocks, the older character every symbol face draws
// stands in for it (an arrowhead, a plain arrow, a check mark).
struct WingdingsCharacter {
    unsigned char code;
    char32_t character;
};
constexpr WingdingsCharacter kWingdings[] = {
    {0x45, U'☜'}, {0x46, U'☞'}, {0x47, U'☝'}, {0x48, U'☟'}, {0x4A, U'☺'}, {0x4C, U'☹'},
    {0x6C, U'●'}, {0x6D, U'❍'}, {0x6E, U'■'}, {0x6F, U'□'}, {0x70, U'□'}, {0x71, U'❑'},
    {0x72, U'❒'}, {0x73, U'⬧'}, {0x74, U'⧫'}, {0x75, U'◆'}, {0x76, U'❖'}, {0x77, U'⬥'},
    {0x78, U'⌧'}, {0x7A, U'⌘'}, {0x9E, U'·'}, {0x9F, U'•'}, {0xA0, U'▪'}, {0xA1, U'○'},
    {0xA4, U'◉'}, {0xA5, U'◎'}, {0xA7, U'▪'}, {0xA8, U'◻'}, {0xAA, U'✦'}, {0xAB, U'★'},
    {0xAC, U'✶'}, {0xAD, U'✴'}, {0xAE, U'✹'}, {0xAF, U'✵'}, {0xD5, U'⌫'}, {0xD6, U'⌦'},
    {0xD8, U'➢'}, {0xDF, U'←'}, {0xE0, U'→'}, {0xE1, U'↑'}, {0xE2, U'↓'}, {0xE3, U'↖'},
    {0xE4, U'↗'}, {0xE5, U'↙'}, {0xE6, U'↘'}, {0xE7, U'⬅'}, {0xE8, U'➡'}, {0xE9, U'⬆'},
    {0xEA, U'⬇'}, {0xEF, U'⇦'}, {0xF0, U'⇨'}, {0xF1, U'⇧'}, {0xF2, U'⇩'}, {0xF3, U'⬄'},
    {0xF4, U'⇳'}, {0xFB, U'✗'}, {0xFC, U'✓'}, {0xFD, U'☒'}, {0xFE, U'☑'},
};

bool containsWord(const char* name, const char* word)
{
    const size_t length = std::strlen(word);
    for (const char* p = name; *p != '\0'; ++p) {
        size_t i = 0;
        // The word is in lower case; the name's letters are compared as lower case.
        while (i < length && p[i] != '\0' && (p[i] | 0x20) == word[i]) {
            ++i;
        }
        if (i == length) {
            return true;
        }
    }
    return false;
}

// Adobe's own private-use codes (its corporate range) are no character a reader draws.
bool isPrivate(char32_t c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// The characters of text faces everywhere (Windows Glyph List 4: Latin, Greek, Cyrillic, the
// punctuation, and the few arrows, mathematical signs and shapes it holds); the rest are
// drawn by symbol faces.
bool isInTextFaces(char32_t c)
{
    if (c <= 0x04FF || (c >= 0x2000 && c <= 0x206F) || (c >= 0x2500 && c <= 0x25A1)) {
        return true;
    }
    constexpr char32_t kOthers[] = {
        0x20AC, 0x2105, 0x2113, 0x2116, 0x2122, 0x2126, 0x212E, 0x2190, 0x2191, 0x2192,
        0x2193, 0x2194, 0x2195, 0x21A8, 0x2202, 0x2206, 0x220F, 0x2211, 0x2212, 0x2215,
        0x2219, 0x221A, 0x221E, 0x221F, 0x2229, 0x222B, 0x2248, 0x2260, 0x2261, 0x2264,
        0x2265, 0x2302, 0x2310, 0x2320, 0x2321, 0x25AA, 0x25AB, 0x25AC, 0x25B2, 0x25BA,
        0x25BC, 0x25C4, 0x25CA, 0x25CB, 0x25CF, 0x25D8, 0x25D9, 0x25E6, 0x263A, 0x263B,
        0x263C, 0x2640, 0x2642, 0x2660, 0x2663, 0x2665, 0x2666, 0x266A, 0x266B};
    for (char32_t other : kOthers) {
        if (c == other) {
            return true;
        }
    }
    return false;
}

// The code point of the UTF-8 sequence at text[i] (its length in *length), or 0 for a byte
// that starts no valid sequence of up to three bytes (the private-use codes take three).
char32_t threeByteCharacterAt(const std::string& text, size_t i, size_t* length)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    if ((b0 & 0xF0) != 0xE0 || i + 2 >= text.size()) {
        *length = 1;
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) {
        *length = 1;
        return 0;
    }
    *length = 3;
    return (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) |
           static_cast<char32_t>(b2 & 0x3F);
}

void appendUTF8(std::string* out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

QVSymbolSet QVSymbolSetOfFont(const char* fontName)
{
    if (fontName == nullptr) {
        return QVSymbolSet::Symbol;
    }
    if (containsWord(fontName, "wingdings")) {
        return QVSymbolSet::Wingdings;
    }
    if (containsWord(fontName, "dingbats") || containsWord(fontName, "d050000l")) {
        return QVSymbolSet::Dingbats;
    }
    return QVSymbolSet::Symbol;
}

char32_t QVSymbolCharacterOf(QVSymbolSet set, char32_t code)
{
    if (code < kFirstPrivate || code > kLastPrivate) {
        return 0;
    }
    const auto byte = static_cast<unsigned char>(code - kPrivateBase);
    char32_t c = 0;
    switch (set) {
    case QVSymbolSet::Symbol:
        c = AdobeSymbolEncoding[byte];
        break;
    case QVSymbolSet::Dingbats:
        c = ZapfEncoding[byte];
        break;
    case QVSymbolSet::Wingdings:
        for (const WingdingsCharacter& entry : kWingdings) {
            if (entry.code == byte) {
                c = entry.character;
                break;
            }
        }
        break;
    }
    return c == 0 || isPrivate(c) ? 0 : c;
}

bool QVSymbolCharactersPresent(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t c = threeByteCharacterAt(text, i, &length);
        if (c >= kFirstPrivate && c <= kLastPrivate) {
            return true;
        }
        i += length;
    }
    return false;
}

bool QVSymbolCharactersReplace(QVSymbolSet set, std::string* text, const char** face)
{
    if (text == nullptr || !QVSymbolCharactersPresent(*text)) {
        return false;
    }
    std::string out;
    out.reserve(text->size());
    bool changed = false;
    bool pictures = false;
    for (size_t i = 0; i < text->size();) {
        size_t length = 1;
        const char32_t code = threeByteCharacterAt(*text, i, &length);
        const char32_t c = QVSymbolCharacterOf(set, code);
        if (c != 0) {
            appendUTF8(&out, c);
            changed = true;
            pictures = pictures || !isInTextFaces(c);
        } else {
            out.append(*text, i, length);
        }
        i += length;
    }
    if (!changed) {
        return false;
    }
    *text = std::move(out);
    if (face != nullptr) {
        *face = pictures ? kQVSymbolPictureFace : kQVSymbolTextFace;
    }
    return true;
}

std::string QVSymbolTextOf(const std::string& text, const std::string& fontName, const char** face)
{
    std::string out = text;
    const char* replacedFace = nullptr;
    QVSymbolCharactersReplace(QVSymbolSetOfFont(fontName.c_str()), &out, &replacedFace);
    if (face != nullptr) {
        *face = replacedFace;
    }
    return out;
}

const char* QVSymbolFaceFor(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        const size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
        if (i + length > text.size()) {
            break;
        }
        char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!isInTextFaces(c)) {
            return kQVSymbolPictureFace;
        }
        i += length;
    }
    return kQVSymbolTextFace;
}
