#pragma once
// A receiver of what the interpreter reports, in content order. The page scanner is reached
// through the page by default; another consumer (a page renderer, a test) joins by handing one
// of these to Gfx::setConsumer, without any operator changing.
//
// Ownership: everything passed in is borrowed for the call. Item names are already built
// (form depth and name around the resource name) and at most 1023 bytes.
//
// Beyond the scanner's reports a consumer that draws asks for more through wants(): what it
// does not ask for is not run, so the page scanner (which asks for nothing) sees exactly the
// events it always saw. The state and clip events further down reach only a consumer set on
// the interpreter, never the scanner.
#include "pdf/scan/color/GfxColor.h"
#include "pdf/scan/state/GfxClipType.h"

class GfxColorSpace;
class GfxFont;
class GfxImageColorMap;
class GfxShading;
class GfxState;
class GfxTilingPattern;
class Object;
class Stream;

// What a consumer asks the interpreter to run or report besides the scanner's events; all off
// by default.
struct GfxConsumerWants {
    // A path, text or image mask painted with a tiling pattern runs the pattern's cell between
    // beginTilingCell and endTilingCell (else a painted path is reported as a pattern path and
    // nothing else runs).
    bool tilingCells = false;
    // A soft mask set by "gs" runs its group between beginSoftMask and endSoftMask (else the
    // mask only lightens the fill opacity, once).
    bool softMaskGroups = false;
    // Every character code shown is also reported through didShowGlyph.
    bool glyphs = false;
    // The glyph procedures of Type 3 fonts run, each between beginType3Glyph and endType3Glyph.
    bool type3Glyphs = false;
    // A form that is a transparency group runs between beginTransparencyGroup and
    // endTransparencyGroup.
    bool transparencyGroups = false;
};

// One shown character code, as the glyph event reports it.
struct GfxGlyph {
    // The code's bytes read big-endian, and how many there were (1 to 4).
    unsigned int code;
    int codeBytes;
    // The CID for a composite font, else the code.
    unsigned int cid;
    // The glyph id where the font's CIDToGIDMap gives one, else -1.
    int gid;
    // Text matrix, CTM and text rendering mode in force; the glyph's origin in text space
    // (text-line offset and rise applied, before the matrix) and its displacement.
    double textMat[6];
    double ctm[6];
    int render;
    double x, y;
    double dx, dy;
};

class GfxConsumer {
public:
    virtual ~GfxConsumer() = default;

    virtual void didScanFont(GfxState* state, GfxFont* font, float fontSize) = 0;
    virtual void didScanText(GfxState* state, unsigned int* unicode, int length, double dx,
                             double dy) = 0;
    virtual void didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill) = 0;
    virtual void didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                                    char* itemName) = 0;
    virtual void didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName) = 0;
    virtual void didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                              GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                              char* itemName) = 0;
    virtual void didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width,
                                    int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                    int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                    int maskInvert, char* itemName) = 0;
    virtual void didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width,
                                        int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                        int maskWidth, int maskHeight,
                                        GfxImageColorMap* maskColorMap, double* matte,
                                        char* itemName) = 0;
    virtual void didScanImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                  GfxImageColorMap* colorMap, int invert, int inlineImg,
                                  GfxRGB fillColor, char* itemName) = 0;

    // --- Asked for through wants(); none reaches the page scanner. ---
    virtual GfxConsumerWants wants() { return GfxConsumerWants(); }

    // The state was saved ("q", a form or a pattern begins) or restored to the saved one.
    // Saves and restores always pair up, also when a page ends early.
    virtual void didSaveState(GfxState*) { }
    virtual void didRestoreState(GfxState*) { }
    // The clip was narrowed to the state's current path under its CTM, filled by the rule.
    virtual void didClip(GfxState*, GfxClipType) { }
    // The clip was narrowed to the outline of the current path stroked with the state's line.
    virtual void didClipToStrokePath(GfxState*) { }

    // A tiling pattern's cell is about to run. cellMatrix maps pattern space to the page's
    // user space (the pattern's own matrix in the space of the content that began it); the
    // area to paint is the clip as the events above left it. False: the cell is not run and
    // endTilingCell does not follow.
    virtual bool beginTilingCell(GfxState*, GfxTilingPattern*, const double* /*cellMatrix*/)
    {
        return false;
    }
    virtual void endTilingCell(GfxState*, GfxTilingPattern*) { }

    // A soft mask's group is about to run (luminosity: the group's luminosity over the
    // backdrop colour, given in the group's space, makes the mask; else its alpha). transfer,
    // when not null, maps each of the 256 mask values to the one used (the mask's /TR). The
    // mask replaces any earlier one in the current state. False: the group is not run and
    // endSoftMask does not follow.
    virtual bool beginSoftMask(GfxState*, bool /*luminosity*/, GfxColorSpace* /*backdropSpace*/,
                               const GfxColor* /*backdrop*/, const unsigned char* /*transfer*/)
    {
        return false;
    }
    virtual void endSoftMask(GfxState*) { }
    // "gs" with /SMask /None: the current state has no soft mask any more.
    virtual void clearSoftMask(GfxState*) { }

    // A transparency group's content is about to run: the state still holds the opacity and
    // blend mode the group as a whole is painted with, and the clip already holds its box. True:
    // the content runs with opacities 1 and blend mode Normal, and endTransparencyGroup follows
    // (also when the page ends early) before the state saved around the form comes back.
    virtual bool beginTransparencyGroup(GfxState*, GfxColorSpace* /*blendingSpace*/,
                                        bool /*isolated*/, bool /*knockout*/)
    {
        return false;
    }
    virtual void endTransparencyGroup(GfxState*) { }

    virtual void didShowGlyph(GfxState*, GfxFont*, const GfxGlyph&) { }
    // "ET": the text object ended (asked for with glyphs); its clip modes clip now.
    virtual void didEndText(GfxState*) { }
    // A Type 3 glyph's procedure is about to run with the state's CTM set to the glyph's
    // space. False: it is not run and endType3Glyph does not follow.
    virtual bool beginType3Glyph(GfxState*, GfxFont*, const GfxGlyph&) { return false; }
    virtual void endType3Glyph(GfxState*) { }
};
