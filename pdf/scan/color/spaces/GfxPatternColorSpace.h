#pragma once
// Pattern: painting with a pattern, optionally over an underlying space for uncoloured
// patterns. Its own colours convert to black.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxPatternColorSpace : public GfxColorSpace {
public:
    // Takes underA over; null for none.
    explicit GfxPatternColorSpace(GfxColorSpace* underA);
    ~GfxPatternColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csPattern; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 0; }
    // Leaves the colour unchanged.
    void getDefaultColor(GfxColor*) override { }

    // Owned by this space; null when there is none.
    GfxColorSpace* getUnder() { return under; }

private:
    GfxColorSpace* under;
};
