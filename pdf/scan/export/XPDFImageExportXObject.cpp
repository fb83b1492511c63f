// The export of an image XObject whose parameters come from its own stream dictionary (the
// imaging code's tiling-pattern images), with its soft or explicit mask.
#include <cstddef>

#include "foundation/core/QVLog.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/export/XPDFImageDictEntries.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/streams/Stream.h"

namespace {

void badParameters()
{
    QV_LOG("Bad image parameters");
}

// Whether the array's first element is the number 1 (a Decode of [1 0] inverts a mask).
bool decodeInverts(Object* decode)
{
    if (!decode->isArray() || decode->getArray()->getLength() < 1) {
        return false;
    }
    Object first;
    decode->getArray()->get(0, &first);
    bool inverts = first.isNum() && first.getNum() == 1;
    first.free();
    return inverts;
}

// A map over decode, or over [0 1] when decode is not an array. Takes space over; owned by the
// caller; null when not valid.
GfxImageColorMap* makeMap(int bits, Object* decode, GfxColorSpace* space)
{
    Object fallback;
    Object* used = decode;
    if (!decode->isArray()) {
        fallback.initArray(nullptr);
        Object v;
        fallback.getArray()->add(v.initInt(0));
        fallback.getArray()->add(v.initInt(1));
        used = &fallback;
    }
    GfxImageColorMap* map = new GfxImageColorMap(bits, used, space);
    fallback.free();
    if (!map->isOk()) {
        delete map;
        return nullptr;
    }
    return map;
}

// The soft mask's own map (1 gray component); null when a size entry is missing, or after "Bad
// image parameters" when the space or map is not usable.
GfxImageColorMap* readSoftMask(Dict* dict, int imageComps, int* width, int* height)
{
    int bits = 0;
    if (!dict || !xpdfImageDictInt(dict, "Width", "W", width) ||
        !xpdfImageDictInt(dict, "Height", "H", height) ||
        !xpdfImageDictInt(dict, "BitsPerComponent", "BPC", &bits)) {
        return nullptr;
    }
    Object obj;
    GfxColorSpace* space = GfxColorSpace::parse(xpdfImageDictEntry(dict, "ColorSpace", "CS", &obj));
    obj.free();
    if (!space || space->getMode() != csDeviceGray) {
        delete space;
        badParameters();
        return nullptr;
    }
    xpdfImageDictEntry(dict, "Decode", "D", &obj);
    GfxImageColorMap* map = new GfxImageColorMap(bits, &obj, space);
    obj.free();
    if (!map->isOk()) {
        delete map;
        badParameters();
        return nullptr;
    }
    // A matte is checked for the log only; the merge does not un-premultiply.
    dict->lookup("Matte", &obj);
    if (obj.isArray()) {
        bool good = obj.getArray()->getLength() == imageComps;
        for (int i = 0; good && i < obj.getArray()->getLength(); ++i) {
            Object v;
            good = obj.getArray()->get(i, &v)->isNum();
            v.free();
        }
        if (!good && QVLogIsEnabled()) {
            QVLog("Invalid Matte entry in soft mask");
        }
    }
    obj.free();
    return map;
}

// The explicit mask's map and invert flag; null (no message) when an entry is missing.
GfxImageColorMap* readExplicitMask(Dict* dict, int* width, int* height, int* invert)
{
    int bits = 0;
    Object obj;
    if (!dict || !xpdfImageDictInt(dict, "Width", "W", width) ||
        !xpdfImageDictInt(dict, "Height", "H", height) ||
        !xpdfImageDictInt(dict, "BitsPerComponent", "BPC", &bits)) {
        return nullptr;
    }
    xpdfImageDictEntry(dict, "ImageMask", "IM", &obj);
    bool isMask = obj.isBool() && obj.getBool();
    obj.free();
    if (!isMask) {
        return nullptr;
    }
    xpdfImageDictEntry(dict, "Decode", "D", &obj);
    *invert = decodeInverts(&obj) ? 1 : 0;
    GfxColorSpace* space = bits == 1 ? static_cast<GfxColorSpace*>(new GfxDeviceGrayColorSpace())
                                     : static_cast<GfxColorSpace*>(new GfxDeviceRGBColorSpace());
    // The stencil export reads the mask as 1-bit samples whatever this map says; an unusable
    // map is therefore no reason to drop the image.
    GfxImageColorMap* map = new GfxImageColorMap(bits, &obj, space);
    obj.free();
    return map;
}

} // namespace

QVString* XPDFExportPDFStreamToImageXObject(Stream* str, int inlineImg, const char* name,
                                            QVString* folder)
{
    Dict* dict = str ? str->getDict() : nullptr;
    if (!dict || !folder) {
        return nullptr;
    }
    int streamBits = 0;
    StreamColorSpaceMode csMode = streamCSNone;
    str->getImageParams(&streamBits, &csMode);

    int width = 0, height = 0;
    if (!xpdfImageDictInt(dict, "Width", "W", &width) ||
        !xpdfImageDictInt(dict, "Height", "H", &height)) {
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        badParameters();
        return nullptr;
    }
    Object obj;
    xpdfImageDictEntry(dict, "ImageMask", "IM", &obj);
    bool isMask = false;
    if (obj.isBool()) {
        isMask = obj.getBool();
    } else if (!obj.isNull()) {
        obj.free();
        return nullptr;
    }
    obj.free();
    int bits = streamBits;
    if (bits == 0 && !xpdfImageDictInt(dict, "BitsPerComponent", "BPC", &bits)) {
        if (!isMask) {
            return nullptr;
        }
        bits = 1;
    }

    if (isMask) {
        if (bits != 1) {
            badParameters();
            return nullptr;
        }
        xpdfImageDictEntry(dict, "Decode", "D", &obj);
        int invert = decodeInverts(&obj) ? 1 : 0;
        GfxImageColorMap* map = makeMap(1, &obj, new GfxDeviceGrayColorSpace());
        obj.free();
        if (!map) {
            badParameters();
            return nullptr;
        }
        GfxRGB black = {0, 0, 0};
        QVString* path = _ExportPDFStreamToImage_Mask(str, width, height, map, invert, inlineImg,
                                                      black, name, folder);
        delete map;
        return path;
    }

    GfxColorSpace* space = nullptr;
    xpdfImageDictEntry(dict, "ColorSpace", "CS", &obj);
    if (!obj.isNull()) {
        space = GfxColorSpace::parse(&obj);
    } else if (csMode == streamCSDeviceGray) {
        space = new GfxDeviceGrayColorSpace();
    } else if (csMode == streamCSDeviceRGB) {
        space = new GfxDeviceRGBColorSpace();
    } else if (csMode == streamCSDeviceCMYK) {
        space = new GfxDeviceCMYKColorSpace();
    }
    obj.free();
    if (!space) {
        badParameters();
        return nullptr;
    }
    const int imageComps = space->getNComps();
    xpdfImageDictEntry(dict, "Decode", "D", &obj);
    GfxImageColorMap* colorMap = new GfxImageColorMap(bits, &obj, space);
    obj.free();
    if (!colorMap->isOk()) {
        delete colorMap;
        badParameters();
        return nullptr;
    }

    Object maskObj, smaskObj;
    GfxImageColorMap* maskMap = nullptr;
    int maskWidth = 0, maskHeight = 0, maskInvert = 0;
    bool soft = false, failed = false;
    dict->lookup("SMask", &smaskObj);
    dict->lookup("Mask", &maskObj);
    if (smaskObj.isStream()) {
        if (inlineImg) {
            badParameters();
            failed = true;
        } else {
            maskMap =
                readSoftMask(smaskObj.getStream()->getDict(), imageComps, &maskWidth, &maskHeight);
            failed = !maskMap;
            soft = true;
        }
    } else if (maskObj.isStream()) {
        if (inlineImg) {
            badParameters();
            failed = true;
        } else {
            maskMap = readExplicitMask(maskObj.getStream()->getDict(), &maskWidth, &maskHeight,
                                       &maskInvert);
            failed = !maskMap;
        }
    }
    // A colour-key "Mask" array is not applied: the image is exported unmasked.

    QVString* path = nullptr;
    if (!failed) {
        QV_LOG("maskBits(%d), maxPixel(%d)", bits, bits > 0 && bits < 31 ? (1 << bits) - 1 : 0);
        if (soft) {
            path = _ExportPDFStreamToImage_AfterMaskedSoft(
                str, width, height, colorMap, smaskObj.getStream(), maskWidth, maskHeight, maskMap,
                nullptr, name, folder);
        } else if (maskMap) {
            path = _ExportPDFStreamToImage_AfterMasked(str, width, height, colorMap,
                                                       maskObj.getStream(), maskWidth, maskHeight,
                                                       maskMap, maskInvert, name, folder);
        } else {
            path = _ExportPDFStreamToImage_Source(str, width, height, colorMap, nullptr, inlineImg,
                                                  name, folder);
        }
    }
    smaskObj.free();
    maskObj.free();
    delete maskMap;
    delete colorMap;
    return path;
}
