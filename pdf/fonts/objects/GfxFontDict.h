#pragma once
// The fonts of one Font resource dictionary, one entry per key in the dictionary's order (an
// entry is null when its font could not be built). Owns its fonts.
#include "pdf/document/objects/Object.h"

class Dict;
class GfxFont;
class XRef;

class GfxFontDict {
public:
    // fontDictRef is the Font dictionary's own reference, or null when it was given directly.
    // Neither it nor fontDict is kept.
    GfxFontDict(XRef* xref, Ref* fontDictRef, Dict* fontDict);
    ~GfxFontDict();

    GfxFontDict(const GfxFontDict&) = delete;
    GfxFontDict& operator=(const GfxFontDict&) = delete;

    // The first font whose tag equals tag exactly (owned by the dictionary), or null.
    GfxFont* lookup(const char* tag);

    int getNumFonts() { return numFonts; }
    // Entry i (owned by the dictionary; may be null), for 0 <= i < getNumFonts().
    GfxFont* getFont(int i) { return fonts[i]; }

private:
    GfxFont** fonts;
    int numFonts;
};
