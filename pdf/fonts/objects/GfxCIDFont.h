#pragma once
// The font object of a Type 0 (composite) PDF font: codes of one to four bytes become CIDs
// through the font's CMap; Unicode comes from its ToUnicode stream, the collection's map or the
// identity; advances from the descendant's W and W2 arrays.
#include "pdf/fonts/objects/GfxFont.h"

class CMap_pdf;

struct GfxFontCIDWidthExcep {
    CID first; // this record covers CIDs first to last
    CID last;
    double width; // text space per unit of font size
};

struct GfxFontCIDWidthExcepV {
    CID first;
    CID last;
    double height;
    double vx, vy; // origin offset
};

class GfxCIDFont : public GfxFont {
public:
    // Built by GfxFont::makeFont: takes nameA over, copies tagA; fontDict stays the caller's.
    GfxCIDFont(XRef* xref, const char* tagA, Ref idA, GString* nameA, GfxFontType typeA,
               Ref embFontIDA, Dict* fontDict);
    ~GfxCIDFont() override;

    GfxFont* copyForResource(const char* tagA, Ref idA) override;
    size_t estimatedSize() override;

    bool isCIDFont() override { return true; }
    int getWMode() override;
    // Reads one code through the CMap; the reported code is its CID.
    int getNextChar(const char* s, int len, CharCode* code, Unicode* u, int uSize, int* uLen,
                    double* dx, double* dy, double* ox, double* oy) override;
    bool isUnicodeCompatible() override;
    bool isHaveChar_FullWidth() override;
    bool isHaveChar_ChineseSimplified(bool exclude) override;
    bool isHaveChar_ChineseTraditional(bool exclude) override;
    bool isHaveChar_Korean(bool exclude) override;
    bool isHaveChar_Japanese(bool exclude) override;

    // The Unicode map with one more reference (the caller calls decRefCnt), or null.
    CharCodeToUnicode* getToUnicode();
    // The CMap's collection name (owned by the CMap), or null without a CMap.
    GString* getCollection();
    // The CIDSystemInfo Registry-Ordering (owned by the font), or null.
    GString* getCIDSystemInfoCollection() { return collection; }
    // Borrowed; null only for a font that was not built completely.
    CMap_pdf* getCMap() { return cMap; }
    bool getCTUUsesCharCode() { return ctuUsesCharCode; }

    double getDefWidth() { return defWidth; }
    double getDefHeight() { return defHeight; }
    double getDefVY() { return defVY; }
    // Sorted by first CID; owned by the font.
    const GfxFontCIDWidthExcep* getWidthExceps(int* n)
    {
        *n = nExceps;
        return exceps;
    }
    const GfxFontCIDWidthExcepV* getWidthExcepsV(int* n)
    {
        *n = nExcepsV;
        return excepsV;
    }
    // Horizontal advance of a CID (an exception's width, else defWidth).
    double getWidth(CID cid);
    // CID to glyph id of a CID TrueType program (owned by the font), or null.
    int* getCIDToGID() { return cidToGID; }
    int getCIDToGIDLen() { return cidToGIDLen; }

private:
    // The copy behind copyForResource.
    GfxCIDFont(GfxCIDFont* other, const char* tagA, Ref idA);

    bool readCIDSystemInfo(Dict* desFontDict);
    void readToUnicode(Dict* fontDict);
    void applyUnicodeToUnicode();
    bool readCMap(Dict* fontDict);
    void readCIDToGIDMap(Dict* desFontDict);
    void readWidths(Dict* desFontDict);
    void readVerticalWidths(Dict* desFontDict);
    // The vertical record holding cid (owned by the font), or null.
    const GfxFontCIDWidthExcepV* findExcepV(CID cid);
    // Language test of a composite font: the collection name first, then the map.
    bool haveLanguageChar(LanguageTest lang, bool exclude);

    GString* collection;
    CMap_pdf* cMap; // one reference held by the font
    bool ctuUsesCharCode;
    bool ctuShared = false; // ctu is the configuration's shared collection map
    double defWidth;
    double defHeight;
    double defVY;
    GfxFontCIDWidthExcep* exceps;
    int nExceps;
    GfxFontCIDWidthExcepV* excepsV;
    int nExcepsV;
    int* cidToGID;
    int cidToGIDLen;
};
