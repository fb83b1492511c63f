#pragma once
// The font object of a page's Font resource: turns the bytes of a text string into character
// codes, Unicode values and advances, and carries the font's names, style flags and vertical
// metrics for the scanner and the page parsers. Built on one worker thread and never shared
// between threads. The scanner and the page parsers write their findings back into a font
// (names, flags, blank width), so each resource level gets its own object: the document's
// font cache keeps the font as built and hands out copies (copyForResource).
#include <cstddef>

#include "pdf/document/base/CharTypes.h"
#include "pdf/document/objects/Object.h"

class CharCodeToUnicode;
class GfxFontLoc;
class Dict;
class GString;
class Stream;
class XRef;

// Numeric values are stored and compared: a value above 6 is a composite font.
enum class GfxFontType : int {
    Unknown = 0,     // type not recognised
    Type1 = 1,       // Type 1 (also MMType1)
    Type1C = 2,      // Type 1 program in CFF form
    Type1COT = 3,    // 8-bit CFF program inside an OpenType file
    Type3 = 4,       // glyphs are content procedures
    TrueType = 5,    // TrueType
    TrueTypeOT = 6,  // TrueType inside an OpenType file
    CIDType0 = 7,    // CID-keyed Type 0 font with a Type 1-style program
    CIDType0C = 8,   // CID-keyed font with a CFF program
    CIDType0COT = 9, // CID-keyed CFF inside an OpenType file
    CIDType2 = 10,   // CID-keyed TrueType
    CIDType2OT = 11, // CID-keyed TrueType inside an OpenType file
};

inline bool isCIDFontType(GfxFontType t)
{
    return static_cast<int>(t) > 6;
}

// Bits of the font descriptor's Flags word that the engine reads.
constexpr unsigned int kFontFlagFixedWidth = 1u << 0;
constexpr unsigned int kFontFlagSerif = 1u << 1;
constexpr unsigned int kFontFlagSymbolic = 1u << 2;
constexpr unsigned int kFontFlagItalic = 1u << 6;
constexpr unsigned int kFontFlagAllCap = 1u << 10; // the scanner's all-caps mark
constexpr unsigned int kFontFlagBold = 1u << 18;

// The embedded font program buffer never grows past this: real programs, CJK ones included,
// stay within a few tens of MiB, and a hostile stream must not drive the size towards 2 GiB.
constexpr int kMaxEmbeddedFontFileSize = 64 * 1024 * 1024;

// Size of the resource-name field, terminator included.
constexpr int kFontResourceNameSize = 64;

class GfxFont {
public:
    // A new Gfx8BitFont or GfxCIDFont for the font dictionary, never null; owned by the caller,
    // who tests isOk(). tagA is copied.
    static GfxFont* makeFont(XRef* xref, const char* tagA, Ref idA, Dict* fontDict);

    // The font's type from its dictionary and embedded program; embID gets the program's
    // reference (number -1 when none).
    static GfxFontType getFontType(XRef* xref, Dict* fontDict, Ref* embID);

    // The glyph name of code in a name table, or without a table in predefined set charSet
    // (1 to 7); null otherwise. Static text, not to be freed.
    static const char* GetAdobeCharName(int charSet, const char* const* names, int code);

    // Takes nameA over (may be null); copies tagA.
    GfxFont(const char* tagA, Ref idA, GString* nameA, GfxFontType typeA, Ref embFontIDA);

    GfxFont(const GfxFont&) = delete;
    GfxFont& operator=(const GfxFont&) = delete;

    // Where a renderer would find this font's program: a new record owned by the caller, or
    // null (Type 3 fonts, or nothing found). forPostScript prefers resident printer fonts and
    // follows the configuration's embedding switches.
    GfxFontLoc* locateFont(XRef* xref, bool forPostScript);
    // The file of a standard font (the name is not taken over), identified; null when none.
    static GfxFontLoc* locateBase14Font(GString* base14Name);
    // Identifies the file at path (taken over) and accepts it when its kind (composite or simple)
    // matches cid; null otherwise, the path freed.
    static GfxFontLoc* getExternalFont(GString* path, bool cid);

    //----- virtual operations
    virtual ~GfxFont();
    // A new font equal to this one as it stands, under another tag and id; owned by the caller.
    // Shares the read-only maps (Unicode map, CMap) by reference, copies everything else. Null
    // for a kind of font that cannot be copied (it is then never cached).
    virtual GfxFont* copyForResource(const char* tagA, Ref idA);
    // A rough count of the bytes the font holds, for the cache's bound.
    virtual size_t estimatedSize();
    virtual bool isCIDFont() { return false; }
    // Width of a blank in text space per unit of font size; computed once, then cached.
    virtual double getBlankSpaceWidth();
    // The cached width, narrowed to observed when that is a smaller positive width.
    virtual double getBlankSpaceWidth(double observed);
    // 0 horizontal, 1 vertical.
    virtual int getWMode() { return 0; }
    // Decodes the next character of s (len bytes remain): its code, at most uSize Unicode
    // values in u with their count in uLen, the advance and the origin offset in text space per
    // unit of font size. Answers the number of bytes used (at least 1 when len > 0).
    virtual int getNextChar(const char* s, int len, CharCode* code, Unicode* u, int uSize,
                            int* uLen, double* dx, double* dy, double* ox, double* oy) = 0;
    virtual bool isUnicodeCompatible() { return false; }
    virtual bool isHaveChar_FullWidth();
    virtual bool isHaveChar_ChineseSimplified(bool exclude);
    virtual bool isHaveChar_ChineseTraditional(bool exclude);
    virtual bool isHaveChar_Korean(bool exclude);
    virtual bool isHaveChar_Japanese(bool exclude);

    // The script of the font's text: 1 (ASCII only or nothing counted), 2 to 24 (a row of the
    // script table; 14 to 17 Chinese Simplified, Chinese Traditional, Korean, Japanese) or 25
    // (no Unicode data). Computed on the first call, then cached.
    int getFontLanguage();

    //----- fields
    bool isOk() { return ok; }
    // Owned by the font.
    GString* getTag() { return tag; }
    bool matches(const char* tagA);
    Ref* getID() { return &id; }
    // Owned by the font; may be null.
    GString* getName() { return name; }
    GString* getNameReplace() { return nameReplace; }
    // Take the new string over (may be null) and free the previous one.
    void setName(GString* nameA);
    void setNameReplace(GString* nameReplaceA);
    GfxFontType getType() { return type; }
    unsigned int getFlags() { return flags; }
    // The scanner writes its all-caps and style marks back.
    void setFlags(unsigned int flagsA) { flags = flagsA; }
    bool isFixedWidth() { return (flags & kFontFlagFixedWidth) != 0; }
    bool isSerif() { return (flags & kFontFlagSerif) != 0; }
    bool isSymbolic() { return (flags & kFontFlagSymbolic) != 0; }
    bool isItalic() { return (flags & kFontFlagItalic) != 0; }
    bool isBold() { return (flags & kFontFlagBold) != 0; }
    // Owned by the font; may be null.
    GString* getEmbeddedFontName() { return embeddedFontName; }
    GString* getCharSet() { return charSet; }
    // The embedded program's reference; number -1 when the font has none.
    Ref getEmbFontID() { return embFontID; }
    bool getEmbeddedFontID(Ref* embID)
    {
        *embID = embFontID;
        return embFontID.num >= 0;
    }
    // Six values, owned by the font.
    double* getFontMatrix() { return fontMat; }
    // Four values (left, bottom, right, top), owned by the font.
    double* getFontBBox() { return fontBBox; }
    double getMissingWidth() { return missingWidth; }
    double getAscent() { return ascent; }
    double getDescent() { return descent; }
    // The interpreter's last look-up name; owned by the font.
    const char* getResourceName() { return resourceName; }
    // Copies at most kFontResourceNameSize - 1 bytes.
    void setResourceName(const char* nameA);
    // The font's Unicode map, borrowed (no reference taken); may be null.
    CharCodeToUnicode* getCTU() { return ctu; }

    // The whole embedded program: a gmalloc buffer owned by the caller (null when the stream
    // is empty or missing) and its length. Stops with a message at kMaxEmbeddedFontFileSize.
    char* readEmbFontFile(XRef* xref, int* len);
    // The rest of an open stream in a gmalloc buffer owned by the caller (null when nothing is
    // left), at most maxLen bytes: a longer stream reports "Embedded font file is too large".
    static char* readFontProgram(Stream* str, int maxLen, int* len);

protected:
    // The fields of GfxFont copied from other (strings duplicated; ctu shared with one more
    // reference), the tag and id replaced.
    void copyBaseFrom(GfxFont* other);

    // Flags, names, missing width, ascent, descent and box of the FontDescriptor of fontDict.
    void readFontDescriptor(XRef* xref, Dict* fontDict);
    // The ToUnicode stream of fontDict merged into ctuA (then answered), or parsed into a new
    // map (one reference for the caller); null, ctuA untouched, when there is no stream.
    CharCodeToUnicode* readToUnicodeCMap(Dict* fontDict, int nBits, CharCodeToUnicode* ctuA);
    // For the log lines: the name, or "".
    const char* nameForLog();

    char resourceName[kFontResourceNameSize];
    GString* tag;
    Ref id;
    GString* name;
    GString* nameReplace;
    GfxFontType type;
    unsigned int flags;
    GString* embeddedFontName;
    GString* charSet;
    Ref embFontID;
    double fontMat[6];
    double fontBBox[4];
    double missingWidth;
    double ascent;
    double descent;
    bool ok;
    CharCodeToUnicode* ctu; // one reference held by the font; may be null
    double blankSpaceWidth;
    int fontLanguage;

    // The four languages of the isHaveChar_ tests.
    enum class LanguageTest { ChineseSimplified, ChineseTraditional, Korean, Japanese };
    // True when the first Unicode value of some code of ctu lies in the language's ranges
    // (and, with exclude, in none of its exclusion ranges). logClass prefixes the log lines
    // (none when null).
    bool ctuHasLanguageChar(LanguageTest lang, bool exclude, const char* logClass);
};
