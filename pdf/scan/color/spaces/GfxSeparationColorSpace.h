#pragma once
// Separation: one tint of a named colorant, converted through the tint transform into the
// alternate space.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;
class Function;
class GString;

class GfxSeparationColorSpace : public GfxColorSpace {
public:
    // Takes nameA, altA and funcA over.
    GfxSeparationColorSpace(GString* nameA, GfxColorSpace* altA, Function* funcA);
    GfxSeparationColorSpace(GString* nameA, GfxColorSpace* altA, Function* funcA, int nonMarkingA,
                            unsigned int overprintMaskA);
    ~GfxSeparationColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csSeparation; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 1; }
    void getDefaultColor(GfxColor* color) override { color->c[0] = gfxColorComp1; }
    bool isNonMarking() override { return nonMarking != 0; }

    // All owned by this space.
    GString* getName() { return name; }
    GfxColorSpace* getAlt() { return alt; }
    Function* getFunc() { return func; }

    // The alternate colour of a tint transform's outputs: one component per alternate
    // component, times 65536 and truncated; components the function did not give are 0.
    static void tintToAlt(Function* func, double* in, GfxColorSpace* alt, GfxColor* altColor);

private:
    GString* name;
    GfxColorSpace* alt;
    Function* func;
    int nonMarking;
};
