#pragma once
// The characters of symbol fonts as Unicode text.
//
// A symbol font (Symbol, Wingdings, Zapf Dingbats and their clones) has no Unicode mapping of
// its own: its character codes reach the text as the private-use codes U+F020..U+F0FF (the
// code plus 0xF000, as symbol TrueType fonts map them), which no other face draws, so a
// document shows empty boxes where the bullets, arrows and check marks were. Each such code
// is written as the Unicode character the font draws (U+F0B7 of Symbol is "•", U+F0A7 of
// Wingdings "▪", U+F0FC of Wingdings "✓"), in a face that has it.
//
// Which table applies is told by the font's name; a font that is none of them (a subset font
// without a telling name) reads its codes as Symbol's, the set most documents draw their
// bullets from. Codes without a Unicode character stay as they were.
//
// Pure functions over constant tables: any thread, any time.
#include <string>

enum class QVSymbolSet { Symbol, Wingdings, Dingbats };

// The set whose codes a font named `fontName` draws (a PDF or family name; null counts as
// none): Wingdings for names holding "wingdings", Dingbats for "dingbats" and URW's D050000L,
// else Symbol.
QVSymbolSet QVSymbolSetOfFont(const char* fontName);

// The Unicode character of a private-use code (U+F020..U+F0FF) in the set; 0 when the code is
// outside that range or the set has no character for it.
char32_t QVSymbolCharacterOf(QVSymbolSet set, char32_t code);

// Whether the UTF-8 text holds a private-use code of a symbol font (U+F020..U+F0FF).
bool QVSymbolCharactersPresent(const std::string& text);

// The text with every private-use code of the set that has a character replaced by it; true
// when anything changed. *face (when given and something changed) becomes a face every office
// program finds that draws the new characters: a text face for the symbols of common text
// (bullets, arrows, Greek, mathematics), a symbol face for the pictures (check marks,
// pointers) that text faces lack.
bool QVSymbolCharactersReplace(QVSymbolSet set, std::string* text, const char** face);

// A shown string's text with the symbol codes of its font (named fontName) as Unicode; *face
// (when given) as QVSymbolCharactersReplace sets it, null when nothing changed. For the
// formats whose parsers write a shown string as it comes (slides).
std::string QVSymbolTextOf(const std::string& text, const std::string& fontName, const char** face);

// The face for text in Unicode that a symbol font showed (its own mapping gave Unicode, or the
// codes were replaced): the text face when text faces draw every character, else the symbol
// face.
const char* QVSymbolFaceFor(const std::string& text);

// The two faces QVSymbolCharactersReplace names.
inline constexpr const char* kQVSymbolTextFace = "Times New Roman";
inline constexpr const char* kQVSymbolPictureFace = "Segoe UI Symbol";
