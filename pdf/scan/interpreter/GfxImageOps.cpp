// Images: the image dictionary is checked, the colour maps are built and the stream goes to
// the scanner through one of the four image reports. Nothing is decoded here; a hidden image
// only has its data read past.
#include <cstdint>

#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxImageSupport.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/Stream.h"

using gfximage::isImageBitDepth;
using gfximage::lookupAbbrev;
using gfximage::ScopedObject;

namespace {

// The opCounter grows by an image's area, but by no more than this.
constexpr int64_t kMaxImageOpWeight = 1000;
// Colour-key pairs an image may give (one per component).
constexpr int kMaxColorKeyPairs = 32;

// Reads and drops the bytes a hidden image would have shown; stops early at the data's end.
void skipImageData(Stream* str, uint64_t bytes)
{
    str->reset();
    char buf[4096];
    while (bytes > 0) {
        const int want =
            bytes > sizeof buf ? static_cast<int>(sizeof buf) : static_cast<int>(bytes);
        const int got = str->getBlock(buf, want);
        if (got <= 0) {
            break;
        }
        bytes -= static_cast<uint64_t>(got);
    }
    str->close();
}

// A positive integer entry (long or short key); false when absent or not one.
bool lookupPositiveInt(Dict* dict, const char* longName, const char* shortName, int* out)
{
    ScopedObject obj;
    lookupAbbrev(dict, longName, shortName, obj.get());
    if (!obj->isInt() || obj->getInt() <= 0) {
        return false;
    }
    *out = obj->getInt();
    return true;
}

// Invert flag of a mask's Decode array: its first element is the number 1.
int decodeInverts(Object* decode)
{
    if (!decode->isArray() || decode->arrayGetLength() < 1) {
        return 0;
    }
    Object first;
    decode->arrayGet(0, &first);
    const int invert = first.isNum() && first.getNum() == 1 ? 1 : 0;
    first.free();
    return invert;
}

// The image's or a mask's colour space: a name is looked up in the resources first. Null
// after a message.
GfxColorSpace* parseImageColorSpace(GfxResources* res, Object* csObj)
{
    if (csObj->isName()) {
        Object found;
        res->lookupColorSpace(csObj->getName(), &found);
        if (!found.isNull()) {
            csObj->free();
            *csObj = found;
        } else {
            found.free();
        }
    }
    return GfxColorSpace::parse(csObj);
}

} // namespace

void Gfx::doImage(Object* ref, Stream* str, int inlineImg, const char* name)
{
    Dict* dict = str->getDict();
    GfxImageColorMap* colorMap = nullptr;
    GfxImageColorMap* maskColorMap = nullptr;
    bool ok = false;

    try {
        do {
            if (!dict) {
                break;
            }
            int streamBits = 0;
            StreamColorSpaceMode csMode = streamCSNone;
            str->getImageParams(&streamBits, &csMode);

            int width = 0;
            int height = 0;
            if (!lookupPositiveInt(dict, "Width", "W", &width) ||
                !lookupPositiveInt(dict, "Height", "H", &height)) {
                break;
            }

            bool mask = false;
            {
                ScopedObject obj;
                lookupAbbrev(dict, "ImageMask", "IM", obj.get());
                if (obj->isBool()) {
                    mask = obj->getBool();
                } else if (!obj->isNull()) {
                    break;
                }
            }

            int bits = streamBits;
            if (bits == 0) {
                ScopedObject obj;
                lookupAbbrev(dict, "BitsPerComponent", "BPC", obj.get());
                if (obj->isInt()) {
                    bits = obj->getInt();
                } else if (mask) {
                    bits = 1;
                } else {
                    break;
                }
            }
            // Samples of other depths cannot be unpacked; the colour maps reject them too.
            if (!isImageBitDepth(bits)) {
                break;
            }

            if (mask) {
                if (bits != 1) {
                    break;
                }
                ScopedObject decode;
                lookupAbbrev(dict, "Decode", "D", decode.get());
                int invert = 0;
                if (decode->isArray()) {
                    invert = decodeInverts(decode.get());
                } else if (!decode->isNull()) {
                    break;
                }
                colorMap = new GfxImageColorMap(1, decode.get(), new GfxDeviceGrayColorSpace());
                if (!colorMap->isOk()) {
                    break;
                }
                if (contentVisible) {
                    GfxRGB fillRGB = {0, 0, 0};
                    GfxColorSpace* fillSpace = state->fillColorSpace;
                    if (fillSpace) {
                        fillSpace->getRGB(&state->fillColor, &fillRGB);
                    }
                    if (fillSpace && fillSpace->getMode() == csPattern) {
                        doPatternImageMask(ref, str, width, height, invert, inlineImg);
                    } else {
                        sendCallback_didScanImageMask(state, ref, str, width, height, colorMap,
                                                      invert, inlineImg, fillRGB, name);
                    }
                } else {
                    skipImageData(str, (static_cast<uint64_t>(width) + 7) / 8 *
                                           static_cast<uint64_t>(height));
                }
            } else {
                GfxColorSpace* colorSpace = nullptr;
                {
                    ScopedObject csObj;
                    lookupAbbrev(dict, "ColorSpace", "CS", csObj.get());
                    if (csObj->isNull()) {
                        switch (csMode) {
                        case streamCSDeviceGray:
                            colorSpace = new GfxDeviceGrayColorSpace();
                            break;
                        case streamCSDeviceRGB:
                            colorSpace = new GfxDeviceRGBColorSpace();
                            break;
                        case streamCSDeviceCMYK:
                            colorSpace = new GfxDeviceCMYKColorSpace();
                            break;
                        default:
                            break;
                        }
                    } else {
                        colorSpace = parseImageColorSpace(resourceStack, csObj.get());
                    }
                }
                if (!colorSpace) {
                    break;
                }
                {
                    ScopedObject decode;
                    lookupAbbrev(dict, "Decode", "D", decode.get());
                    colorMap = new GfxImageColorMap(bits, decode.get(), colorSpace);
                }
                if (!colorMap->isOk()) {
                    break;
                }

                ScopedObject maskObj;
                ScopedObject smaskObj;
                dict->lookup("Mask", maskObj.get());
                dict->lookup("SMask", smaskObj.get());

                bool haveSoftMask = false;
                bool haveExplicitMask = false;
                bool haveColorKey = false;
                int maskColors[2 * kMaxColorKeyPairs];
                double matte[gfxColorMaxComps];
                bool haveMatte = false;
                Stream* maskStr = nullptr;
                int maskWidth = 0;
                int maskHeight = 0;
                int maskInvert = 0;

                if (smaskObj->isStream()) {
                    if (inlineImg) {
                        break;
                    }
                    maskStr = smaskObj->getStream();
                    Dict* maskDict = smaskObj->streamGetDict();
                    int maskBits = 0;
                    if (!lookupPositiveInt(maskDict, "Width", "W", &maskWidth) ||
                        !lookupPositiveInt(maskDict, "Height", "H", &maskHeight) ||
                        !lookupPositiveInt(maskDict, "BitsPerComponent", "BPC", &maskBits) ||
                        !isImageBitDepth(maskBits)) {
                        break;
                    }
                    GfxColorSpace* maskSpace;
                    {
                        ScopedObject csObj;
                        lookupAbbrev(maskDict, "ColorSpace", "CS", csObj.get());
                        maskSpace = parseImageColorSpace(resourceStack, csObj.get());
                    }
                    if (!maskSpace || maskSpace->getMode() != csDeviceGray) {
                        delete maskSpace;
                        break;
                    }
                    {
                        ScopedObject decode;
                        lookupAbbrev(maskDict, "Decode", "D", decode.get());
                        maskColorMap = new GfxImageColorMap(maskBits, decode.get(), maskSpace);
                    }
                    if (!maskColorMap->isOk()) {
                        break;
                    }
                    ScopedObject matteObj;
                    maskDict->lookup("Matte", matteObj.get());
                    if (matteObj->isArray()) {
                        const int nComps = colorMap->getColorSpace()->getNComps();
                        if (matteObj->arrayGetLength() == nComps && nComps <= gfxColorMaxComps) {
                            for (int i = 0; i < nComps; ++i) {
                                Object elem;
                                matteObj->arrayGet(i, &elem);
                                if (elem.isNum()) {
                                    matte[i] = elem.getNum();
                                } else {
                                    error(errSyntaxError, -1, "Invalid Matte entry in soft mask");
                                    matte[i] = 0;
                                }
                                elem.free();
                            }
                            haveMatte = true;
                        } else {
                            error(errSyntaxError, -1, "Invalid Matte entry in soft mask");
                        }
                    }
                    haveSoftMask = true;
                } else if (maskObj->isStream()) {
                    if (inlineImg) {
                        break;
                    }
                    maskStr = maskObj->getStream();
                    Dict* maskDict = maskObj->streamGetDict();
                    int maskBits = 0;
                    if (!lookupPositiveInt(maskDict, "Width", "W", &maskWidth) ||
                        !lookupPositiveInt(maskDict, "Height", "H", &maskHeight) ||
                        !lookupPositiveInt(maskDict, "BitsPerComponent", "BPC", &maskBits) ||
                        !isImageBitDepth(maskBits)) {
                        break;
                    }
                    GfxColorSpace* maskSpace = nullptr;
                    {
                        ScopedObject csObj;
                        lookupAbbrev(maskDict, "ColorSpace", "CS", csObj.get());
                        if (!csObj->isNull()) {
                            maskSpace = parseImageColorSpace(resourceStack, csObj.get());
                        } else if (maskBits == 1) {
                            maskSpace = new GfxDeviceGrayColorSpace();
                        } else if (maskBits == 8) {
                            maskSpace = new GfxDeviceRGBColorSpace();
                        }
                    }
                    if (!maskSpace) {
                        break;
                    }
                    {
                        ScopedObject imObj;
                        lookupAbbrev(maskDict, "ImageMask", "IM", imObj.get());
                        if (!imObj->isBool() || !imObj->getBool()) {
                            delete maskSpace;
                            break;
                        }
                    }
                    ScopedObject decode;
                    lookupAbbrev(maskDict, "Decode", "D", decode.get());
                    if (decode->isArray()) {
                        maskInvert = decodeInverts(decode.get());
                    } else if (!decode->isNull()) {
                        delete maskSpace;
                        break;
                    }
                    maskColorMap = new GfxImageColorMap(maskBits, decode.get(), maskSpace);
                    // The scanner unpacks the mask through this map: one that cannot be built
                    // fails the image like the image's own map.
                    if (!maskColorMap->isOk()) {
                        break;
                    }
                    haveExplicitMask = true;
                } else if (maskObj->isArray()) {
                    const int length = maskObj->arrayGetLength();
                    const int64_t maxValue = (int64_t{1} << bits) - 1;
                    haveColorKey = length >= 2;
                    for (int i = 0; haveColorKey && i + 1 < length && i / 2 < kMaxColorKeyPairs;
                         i += 2) {
                        Object lo;
                        Object hi;
                        maskObj->arrayGet(i, &lo);
                        maskObj->arrayGet(i + 1, &hi);
                        if (!lo.isInt() || !hi.isInt() || lo.getInt() < 0 || hi.getInt() < 0 ||
                            lo.getInt() > maxValue || hi.getInt() > maxValue ||
                            hi.getInt() < lo.getInt()) {
                            haveColorKey = false;
                        } else {
                            maskColors[i] = lo.getInt();
                            maskColors[i + 1] = hi.getInt();
                        }
                        lo.free();
                        hi.free();
                    }
                }
                if (contentVisible) {
                    if (haveSoftMask) {
                        sendCallback_didScanImageMaskedSoft(
                            state, ref, str, width, height, colorMap, maskStr, maskWidth,
                            maskHeight, maskColorMap, haveMatte ? matte : nullptr, name);
                    } else if (haveExplicitMask) {
                        sendCallback_didScanImageMasked(state, ref, str, width, height, colorMap,
                                                        maskStr, maskWidth, maskHeight,
                                                        maskColorMap, maskInvert, name);
                    } else {
                        sendCallback_didScanImage(state, ref, str, width, height, colorMap,
                                                  haveColorKey ? maskColors : nullptr, inlineImg,
                                                  name);
                    }
                } else {
                    const uint64_t comps = static_cast<uint64_t>(colorMap->getNumPixelComps());
                    const uint64_t rowBits =
                        comps * static_cast<uint64_t>(width) * static_cast<uint64_t>(bits);
                    skipImageData(str, (rowBits + 7) / 8 * static_cast<uint64_t>(height));
                }
            }

            const int64_t area = static_cast<int64_t>(width) * height;
            opCounter += static_cast<int>(area < kMaxImageOpWeight ? area : kMaxImageOpWeight);
            ok = true;
        } while (false);
    } catch (...) {
        delete maskColorMap;
        delete colorMap;
        throw;
    }

    delete maskColorMap;
    delete colorMap;
    if (!ok) {
        error(errSyntaxError, getPos(), "Bad image parameters");
    }
}
