#include "pdf/scan/color/GfxColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/spaces/GfxCalGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxCalRGBColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceNColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/color/spaces/GfxICCBasedColorSpace.h"
#include "pdf/scan/color/spaces/GfxIndexedColorSpace.h"
#include "pdf/scan/color/spaces/GfxLabColorSpace.h"
#include "pdf/scan/color/spaces/GfxPatternColorSpace.h"
#include "pdf/scan/color/spaces/GfxSeparationColorSpace.h"

namespace {

const char* const gfxColorSpaceModeNames[] = {
    "DeviceGray", "CalGray", "DeviceRGB",  "CalRGB",  "DeviceCMYK", "Lab",
    "ICCBased",   "Indexed", "Separation", "DeviceN", "Pattern",
};
constexpr int kModeCount = sizeof(gfxColorSpaceModeNames) / sizeof(gfxColorSpaceModeNames[0]);

// The device space of a name (with its short spellings), or null.
GfxColorSpace* deviceSpace(Object* name)
{
    if (name->isName("DeviceGray") || name->isName("G")) {
        return new GfxDeviceGrayColorSpace();
    }
    if (name->isName("DeviceRGB") || name->isName("RGB")) {
        return new GfxDeviceRGBColorSpace();
    }
    if (name->isName("DeviceCMYK") || name->isName("CMYK")) {
        return new GfxDeviceCMYKColorSpace();
    }
    return nullptr;
}

} // namespace

GfxColorSpace::GfxColorSpace() : overprintMask(0x0f)
{ }

GfxColorSpace::~GfxColorSpace()
{ }

GfxColorSpace* GfxColorSpace::parse(Object* csObj, int recursion)
{
    if (recursion > gfxColorSpaceMaxDepth) {
        error(errSyntaxError, -1, "Loop detected in color space objects");
        return nullptr;
    }
    if (csObj->isName()) {
        if (GfxColorSpace* cs = deviceSpace(csObj)) {
            return cs;
        }
        if (csObj->isName("Pattern")) {
            return new GfxPatternColorSpace(nullptr);
        }
        error(errSyntaxError, -1, "Bad color space '{0:s}'", csObj->getName());
        return nullptr;
    }
    if (csObj->isArray() && csObj->arrayGetLength() > 0) {
        Array* arr = csObj->getArray();
        Object name;
        csObj->arrayGet(0, &name);
        GfxColorSpace* cs = nullptr;
        if (!name.isName()) {
            error(errSyntaxError, -1, "Bad color space");
        } else if ((cs = deviceSpace(&name))) {
        } else if (name.isName("CalGray")) {
            cs = GfxCalGrayColorSpace::parse(arr, recursion);
        } else if (name.isName("CalRGB")) {
            cs = GfxCalRGBColorSpace::parse(arr, recursion);
        } else if (name.isName("Lab")) {
            cs = GfxLabColorSpace::parse(arr, recursion);
        } else if (name.isName("ICCBased")) {
            cs = GfxICCBasedColorSpace::parse(arr, recursion);
        } else if (name.isName("Indexed") || name.isName("I")) {
            cs = GfxIndexedColorSpace::parse(arr, recursion);
        } else if (name.isName("Separation")) {
            cs = GfxSeparationColorSpace::parse(arr, recursion);
        } else if (name.isName("DeviceN")) {
            cs = GfxDeviceNColorSpace::parse(arr, recursion);
        } else if (name.isName("Pattern")) {
            cs = GfxPatternColorSpace::parse(arr, recursion);
        } else {
            error(errSyntaxError, -1, "Bad color space");
        }
        name.free();
        return cs;
    }
    error(errSyntaxError, -1, "Bad color space - expected name or array");
    return nullptr;
}

void GfxColorSpace::getDefaultRanges(double* decodeLow, double* decodeRange, int)
{
    for (int i = 0; i < getNComps(); ++i) {
        decodeLow[i] = 0;
        decodeRange[i] = 1;
    }
}

int GfxColorSpace::getNumColorSpaceModes()
{
    return kModeCount;
}

const char* GfxColorSpace::getColorSpaceModeName(int mode)
{
    return mode >= 0 && mode < kModeCount ? gfxColorSpaceModeNames[mode] : "";
}
