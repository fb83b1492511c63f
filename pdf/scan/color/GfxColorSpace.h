#pragma once
// A PDF colour space: its number of components, default colour and image decode ranges, and
// the conversion of its colours to gray, RGB and CMYK in 16.16 fixed point. No colour
// management: calibrated and ICC-based spaces convert like their device counterparts or
// through their alternate; only Lab has a real conversion. Immutable after parsing.
#include "pdf/scan/color/GfxColor.h"

class Object;

enum GfxColorSpaceMode {
    csDeviceGray, // 0
    csCalGray,    // 1
    csDeviceRGB,  // 2
    csCalRGB,     // 3
    csDeviceCMYK, // 4
    csLab,        // 5
    csICCBased,   // 6
    csIndexed,    // 7
    csSeparation, // 8
    csDeviceN,    // 9
    csPattern     // 10
};

// Colour spaces nest (Indexed bases, alternates, Pattern underlying spaces) at most this many
// levels below the one a caller parses.
constexpr int gfxColorSpaceMaxDepth = 8;

class GfxColorSpace {
public:
    GfxColorSpace();
    virtual ~GfxColorSpace();

    GfxColorSpace(const GfxColorSpace&) = delete;
    GfxColorSpace& operator=(const GfxColorSpace&) = delete;

    // A new space owned by the caller, or null after an error() message. Callers pass
    // recursion 0; nested spaces are parsed one deeper.
    static GfxColorSpace* parse(Object* csObj, int recursion = 0);

    // A new, independent space owned by the caller.
    virtual GfxColorSpace* copy() = 0;
    virtual GfxColorSpaceMode getMode() = 0;
    virtual void getGray(GfxColor* color, GfxGray* gray) = 0;
    virtual void getRGB(GfxColor* color, GfxRGB* rgb) = 0;
    virtual void getCMYK(GfxColor* color, GfxCMYK* cmyk) = 0;
    virtual int getNComps() = 0;
    virtual void getDefaultColor(GfxColor* color) = 0;
    // For image decoding: low 0 and range 1 per component unless the family differs.
    virtual void getDefaultRanges(double* decodeLow, double* decodeRange, int maxImgPixel);
    virtual bool isNonMarking() { return false; }

    // Bit 0 cyan, 1 magenta, 2 yellow, 3 black.
    unsigned int getOverprintMask() { return overprintMask; }

    static int getNumColorSpaceModes();
    // A static name; "" outside 0 .. getNumColorSpaceModes() - 1.
    static const char* getColorSpaceModeName(int mode);

protected:
    unsigned int overprintMask;
};
