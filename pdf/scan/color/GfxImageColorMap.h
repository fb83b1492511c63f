#pragma once
// Maps the samples of an image (one byte per component, as ImageStream unpacks them) through
// the image's Decode array and colour space to gray, RGB and CMYK. All per-sample arithmetic,
// including the Indexed palette and the Separation tint transform, is done once per sample
// value at construction; a pixel then costs table reads and one colour-space conversion.
#include "pdf/scan/color/GfxColor.h"

class GfxColorSpace;
class Object;

class GfxImageColorMap {
public:
    // Takes colorSpaceA over, also when the map ends not ok. bitsA must be 1 to 16; samples
    // deeper than 8 bits arrive as their high byte (ImageStream), and the tables are indexed
    // by it. decode is the Decode array or a null object.
    GfxImageColorMap(int bitsA, Object* decode, GfxColorSpace* colorSpaceA);
    ~GfxImageColorMap();

    GfxImageColorMap(const GfxImageColorMap&) = delete;
    GfxImageColorMap& operator=(const GfxImageColorMap&) = delete;

    // A new, independent map owned by the caller.
    GfxImageColorMap* copy() { return new GfxImageColorMap(this); }

    // False when the map could not be built; callers drop it.
    bool isOk() { return ok != 0; }
    // Owned by the map.
    GfxColorSpace* getColorSpace() { return colorSpace; }
    int getNumPixelComps() { return nComps; }
    int getBits() { return bits; }
    double getDecodeLow(int i) { return decodeLow[i]; }
    double getDecodeHigh(int i) { return decodeLow[i] + decodeRange[i]; }

    // x holds one sample per pixel component.
    void getGray(unsigned char* x, GfxGray* gray);
    void getRGB(unsigned char* x, GfxRGB* rgb);
    void getCMYK(unsigned char* x, GfxCMYK* cmyk);
    // The colour of the image's own space for a pixel (no conversion).
    void getColor(unsigned char* x, GfxColor* color);
    // n pixels to 1, 3 or 4 bytes each.
    void getGrayByteLine(unsigned char* in, unsigned char* out, int n);
    void getRGBByteLine(unsigned char* in, unsigned char* out, int n);
    void getCMYKByteLine(unsigned char* in, unsigned char* out, int n);

    GfxColorSpace* colorSpace;
    int bits;
    int nComps;
    GfxColorSpace* colorSpace2; // borrowed from colorSpace: Indexed base or Separation alternate
    int nComps2;
    // 256 entries each (every byte value has an entry, whatever the depth); slots past the
    // component count are null.
    GfxColorComp* lookup[gfxColorMaxComps];
    GfxColorComp* lookup2[gfxColorMaxComps];
    double decodeLow[gfxColorMaxComps];
    double decodeRange[gfxColorMaxComps];
    int ok;

private:
    explicit GfxImageColorMap(GfxImageColorMap* map);
    // The components of a pixel in the space that converts it (colorSpace2 when there is one).
    GfxColorSpace* pixelColor(unsigned char* x, GfxColor* color);
};
