#pragma once
// The font object of a simple PDF font (Type 1, Type 1C, TrueType, Type 3, unknown type): one
// byte per character code, with a glyph name, Unicode text and advance for each of the 256
// codes, decided once by the constructor.
#include "pdf/fonts/BuiltinFontTables.h"
#include "pdf/fonts/objects/GfxFont.h"

class FoFiTrueType;

class Gfx8BitFont : public GfxFont {
public:
    // Built by GfxFont::makeFont: takes nameA over, copies tagA; fontDict stays the caller's.
    Gfx8BitFont(XRef* xref, const char* tagA, Ref idA, GString* nameA, GfxFontType typeA,
                Ref embFontIDA, Dict* fontDict);
    ~Gfx8BitFont() override;

    GfxFont* copyForResource(const char* tagA, Ref idA) override;
    size_t estimatedSize() override;

    double getBlankSpaceWidth() override;
    using GfxFont::getBlankSpaceWidth;
    // One byte per call: code = the byte, its Unicode values and width; answers 1 (0 when len
    // is 0).
    int getNextChar(const char* s, int len, CharCode* code, Unicode* u, int uSize, int* uLen,
                    double* dx, double* dy, double* ox, double* oy) override;
    bool isUnicodeCompatible() override;
    bool isHaveChar_FullWidth() override;
    bool isHaveChar_ChineseSimplified(bool exclude) override;
    bool isHaveChar_ChineseTraditional(bool exclude) override;
    bool isHaveChar_Korean(bool exclude) override;
    bool isHaveChar_Japanese(bool exclude) override;

    // 256 glyph names (null where a code has none), owned by the font.
    char** getEncoding() { return enc; }
    // For rendering with a TrueType program: 256 glyph ids by code (0 where none), a new array
    // owned by the caller (release with gfree).
    int* getCodeToGIDMap(FoFiTrueType* ff);
    bool getHasEncoding() { return hasEncoding; }
    bool getUsesMacRomanEnc() { return usesMacRomanEnc; }
    // 256 advances in text space per unit of font size, owned by the font.
    double* getWidths() { return widths; }
    double getWidth(unsigned char c) { return widths[c]; }
    // The predefined character set of the base encoding (ids 1 to 7), 0 when none.
    int getPredefinedCharSet() { return predefinedCharSet; }
    // The standard-font row matched by the name, or null; static data.
    const Base14FontMapEntry* getBase14() { return base14; }
    // The Unicode map with one more reference: the caller calls decRefCnt.
    CharCodeToUnicode* getToUnicode();

    // Type 3: the CharProcs dictionary (owned by the font), or null.
    Dict* getCharProcs();
    // Type 3: the glyph procedure named by code's glyph name into proc (the caller frees it);
    // a null object when there is none.
    Object* getCharProc(int code, Object* proc);
    // Type 3: the Resources dictionary (owned by the font), or null.
    Dict* getResources();

private:
    // The copy behind copyForResource.
    Gfx8BitFont(Gfx8BitFont* other, const char* tagA, Ref idA);

    // Sets base14 from the name and answers its standard font (static data), or null.
    BuiltinFont* findBase14();
    void applyBuiltinMetrics(BuiltinFont* builtinFont);
    void readType3(Dict* fontDict);
    // Base encoding, embedded program's name and encoding, Differences.
    void readEncoding(XRef* xref, Dict* fontDict, BuiltinFont* builtinFont);
    // Glyph names to Unicode, ToUnicode, Unicode-to-Unicode.
    void buildToUnicode(Dict* fontDict);
    // Standard-font widths, Widths, substitute widths.
    void readWidths(Dict* fontDict, BuiltinFont* builtinFont);

    const Base14FontMapEntry* base14;
    char* enc[256];
    bool encFree[256];
    bool hasEncoding;
    bool usesMacRomanEnc;
    double widths[256];
    Object charProcs;
    Object resources;
    int predefinedCharSet;
};
