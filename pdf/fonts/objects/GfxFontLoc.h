#pragma once
// Where a renderer would find a font's program: embedded in the PDF, an external file, or a
// font resident in a PostScript printer. No conversion path asks for it today; it stays with
// the font objects for a page renderer.
#include "pdf/document/objects/Object.h"
#include "pdf/fonts/objects/GfxFont.h"

class GString;

enum class GfxFontLocType : int { Embedded = 0, External = 1, Resident = 2 };

class GfxFontLoc {
public:
    GfxFontLoc();
    ~GfxFontLoc();

    GfxFontLoc(const GfxFontLoc&) = delete;
    GfxFontLoc& operator=(const GfxFontLoc&) = delete;

    GfxFontLocType locType;
    GfxFontType fontType;
    Ref embFontID;     // Embedded
    GString* path;     // External: the file; Resident: the PostScript font name (owned)
    GString* encoding; // Resident 16-bit fonts: the encoding name (owned), or null
    int wMode;         // Resident 16-bit fonts
    int substIdx;      // index into the standard substitutes, -1 when none
};
