#pragma once
// Font-name services shared by the page scanner, the page parsers and the document writers:
// the installed fonts (is a font installed, under which name, how wide is a text in it), the
// compiled-in font book and replacement table with the replacement rules, the font-name
// classifiers and the localized CJK font names.
//
// Names are UTF-8 bytes; lower-casing touches ASCII letters only and "contains" is a byte
// search. Every operation may be called from any number of threads at once: the installed
// list, the two tables and the four localized dictionaries are built once and then only read,
// and the cache of installed-font matches is used under its own lock.
//
// Ownership of answered strings is stated per operation. Members are spread over sources by
// topic: QVPDFFontUtilitiesSystemFonts.cpp (installed fonts), QVPDFFontUtilitiesWidth.cpp
// (text widths), QVPDFFontUtilitiesFontBook.cpp (font book, replacement), ...Classifiers.cpp
// (classifiers, style words) and ...Localized.cpp (localized CJK names).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fonts/QVFontCatalog.h"

class QVString;
class QVArray;
class QVDictionary;

// One installed font file's first face. Every text field is NUL-terminated and cut to fit at
// a character boundary.
struct QVPDFSystemFont {
    char family[128];
    char style[128];
    // The display name; without one, family and style joined by a blank, else the file name.
    char fullName[128];
    // Empty when the face has none.
    char postScriptName[128];
    char path[1024];
    // Always 0: the first face of the file.
    int faceIndex;
};

// A face chosen for measuring text, at a size in points.
struct QVPDFMeasureFont {
    QVFontFace face;
    double size = 0.0;
};

// The installed-font array (owned by the process, never freed) and its count in *count; built
// by the first call from the current catalog. Empty when the catalog lists nothing.
const QVPDFSystemFont* _QVPDFSystemFont_GetSystemFonts(int* count);

// Whether an installed font matches `name` (with `style`, which may be null); on success the
// matched font's family, full name and path are copied into the three buffers (each at least
// kQVFontMatchBufferSize bytes) and its face index into *faceIndex. Any of the outputs may be
// null.
inline constexpr size_t kQVFontMatchBufferSize = 1024;
bool findFontMatchName(const char* name, const char* style, bool fullMatch, char* family,
                       char* fullName, char* path, int* faceIndex);

// Copies into dst (at most size - 1 bytes, always terminated when size > 0) the family when the
// full name contains " Regular", " Bold", " Italic" or " Oblique" and a family is given, else
// the full name; empty when neither is given.
void copyFontNameWithoutStyle(char* dst, size_t size, const char* fullName, const char* family);

// Strips style words from a NUL-terminated name in place (the name only ever gets shorter).
void TrimFontNameStyle(char* buffer);

// The font for measuring: the faces of family `name` (the interface font for a null name or an
// unknown family) with the weight closest to 0.4 when bold, else 0. False when not even the
// interface font exists.
bool CreateCTFontWithBold(const char* name, bool bold, double size, QVPDFMeasureFont* out);
// The face whose weight is closest to `weight` (the first of equal ones; faces without weight
// are passed over; when none has one, the first face). False for an empty list.
bool CreateFontWithClosestWeight(const std::vector<QVFontFace>& faces, double weight, double size,
                                 QVPDFMeasureFont* out);

// One language's table for CreateLocalizedFontNameDict: four classes of up to eight candidate
// font names (null-terminated lists), class 0 fixed-width serif, 1 fixed-width sans, 2 sans,
// 3 serif.
struct QVLocalizedFontTable {
    const char* const* classes[4];
};
// A new dictionary (owned by the caller) from each generic Western name to the class's first
// candidate (with checkInstalled, its first installed candidate; a class without one maps
// nothing). Every key and value has its character count computed, so the dictionary can be
// shared once built.
QVDictionary* CreateLocalizedFontNameDict(const QVLocalizedFontTable& table, bool checkInstalled);

class QVPDFFontUtilities {
public:
    // --- Installed fonts ---
    // The installed name for a font name (the family when the matched face's full name
    // carries a style word), autoreleased; null for a null name, one of at most one character,
    // or no match.
    static QVString* SystemFont_FindFullNameForFontName(QVString* name, bool fullMatch);
    static bool SystemFont_IsFontNameExist(QVString* name, bool fullMatch);
    // The width of `text` set in the installed font `fontName` at fontSize points, bold or not;
    // 0 when it cannot be measured (a name of at most one character, an empty text, a
    // character without glyph, a size that is not a finite number). Characters are the text's
    // code points, a character outside the Basic Multilingual Plane counting once.
    static float SystemFont_GetFontWidthForString(QVString* fontName, float fontSize, bool bold,
                                                  QVString* text);
    // Replaces the catalog the installed-font services read (null: this machine's fontconfig
    // catalog) and forgets what was built from the previous one: the installed list, the match
    // cache and the localized dictionaries. The catalog stays owned by the caller and must
    // live until the next call. Not to be called while other threads use these services.
    static void SystemFont_SetCatalog(QVFontCatalog* catalog);
    // Counts the catalog replacements: answers a caller keeps from these services hold while it
    // stays the same.
    static uint64_t SystemFont_CatalogGeneration();

    // --- Font book and replacement table ---
    // The font book's full name for the face the name denotes (compared byte for byte with
    // each face's full, word and PostScript names); a new string owned by the caller, or null.
    static QVString* FontBook_FindStandardNameByFontName(QVString* name);
    // The replacement family listing the name; a new string owned by the caller, or null.
    static QVString* FontBookReplace_FindReplaceNameByFontName(QVString* name);
    // The first answer for name1, name2, name3 in that order; owned by the caller, or null.
    static QVString* FontBookReplace_FindReplaceNameByFontNames(QVString* name1, QVString* name2,
                                                                QVString* name3);
    // The installed font or the replacement for a PDF font, a reference the caller releases
    // once, or null (a symbol or math font without installed match). Sets the style flags from
    // the base font name (isSerif may also be cleared) and *usedStyleRule when the answer came
    // from the style rules. Any name or flag pointer may be null.
    static QVString* FontBookReplace_FindReplaceNameByFont(QVString* fontName, QVString* familyName,
                                                           bool* isBold, bool* isItalic,
                                                           bool* isFixedWidth, bool* isSerif,
                                                           bool* isAllCap, QVString* baseFontName,
                                                           QVString* embeddedFontName,
                                                           bool* usedStyleRule);

    // --- Classifiers: true when the ASCII-lower-cased name contains a keyword of the class;
    // false for a null or empty name ---
    static bool isSymbolFontName(QVString* name);
    static bool isMathFontName(QVString* name);
    static bool isNarrowFontName(QVString* name);
    static bool isLightFontName(QVString* name);
    static bool isBoldFontName(QVString* name);
    static bool isBoldExtraFontName(QVString* name);
    static bool isItalicFontName(QVString* name);
    static bool isSansSerifFontName(QVString* name);
    static bool isSerifFontName(QVString* name);
    static bool isAllCapFontName(QVString* name);
    static bool isFixedWidthFontName(QVString* name);

    // A new array (owned by the caller) of the name's blank-separated words, each a new string;
    // for a name whose first character is not ASCII, that character alone; empty for null.
    static QVArray* ComponentsSeparatedByWords(QVString* name);

    // --- Localized CJK names: the localized font for a generic Western name (Courier,
    // Consolas, Arial, Times families), borrowed from a dictionary that lives as long as the
    // process (or until SystemFont_SetCatalog), never null. The dictionary is built by the
    // first call, with that call's checkInstalled ---
    static QVString* GetLocalizedFontNameDict_ChineseSimplified(QVString* name,
                                                                bool checkInstalled);
    static QVString* GetLocalizedFontNameDict_ChineseTraditional(QVString* name,
                                                                 bool checkInstalled);
    static QVString* GetLocalizedFontNameDict_Korean(QVString* name, bool checkInstalled);
    static QVString* GetLocalizedFontNameDict_Japanese(QVString* name, bool checkInstalled);
};
