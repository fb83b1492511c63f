// The four image callbacks: the delegate's first look at each drawn image, visibility tests, the
// per-page image cache and the export of each image key once per page into "tempMedia".
#include <cstring>
#include <string>

#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/graphics/QVTransform.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/scanner/XPDFScannerSupport.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// The cache key of an image: its key and, for an image object, its reference (different
// names can reduce to one key, and one name can mean different objects in different
// resources). Keys hold no "@", so the two parts cannot run together. Empty for an inline
// image, which is never looked up.
std::string imageCacheKey(const char* key, Object* ref, int inlineImg)
{
    if (inlineImg) {
        return std::string();
    }
    if (!ref || !ref->isRef()) {
        return key;
    }
    return std::string(key) + "@" + std::to_string(ref->getRefNum()) + "_" +
           std::to_string(ref->getRefGen());
}

// Tells the delegate of a drawn image; false when it takes the image over.
bool delegateLeavesImage(XPDFScanner* scanner, GfxState* state, Object* ref, Stream* str,
                         GfxImageColorMap* colorMap, int inlineImg, const char* itemName)
{
    XPDFScannerDelegate* delegate = scanner->getDelegate();
    return !delegate || delegate->XPDFScannerDelegate_willScanImage(
                            scanner, state, ref, str, colorMap, inlineImg != 0, itemName);
}

} // namespace

template <typename Export>
void XPDFScanner::reportImage(GfxState* state, const char* key, Object* ref, int inlineImg,
                              Export exportImage)
{
    const std::string cacheKey = imageCacheKey(key, ref, inlineImg);
    XPDFXObjectImage* cached =
        cacheKey.empty()
            ? nullptr
            : static_cast<XPDFXObjectImage*>(imageCache->objectForKey(cacheKey.c_str()));
    if (cached) {
        if (delegate) {
            delegate->XPDFScannerDelegate_didScanImage(this, state, cached);
        }
        return;
    }
    QVString* path = nullptr;
    if (tempMediaFolder) {
        // The export answers an autoreleased path: keep it, and let everything else the
        // export parked go with this pool rather than with the page.
        QVAutoReleasePoolScope pool;
        path = exportImage();
        if (path) {
            path->retain();
        }
    }
    if (!path || !QVFileManagerIsExistItemS(path, nullptr)) {
        if (path) {
            path->release();
        }
        QV_LOG("解析错误! 因为图片为不存在");
        return;
    }
    XPDFXObjectImage* item = new XPDFXObjectImage();
    item->imagePath = path; // takes the reference made above
    qv_utf8_copy(item->name, sizeof(item->name), key);
    item->ctm = QVTransformFromCTM(state->ctm);
    // An inline image is kept under a key no lookup makes, so that it lives as long as the
    // cached ones.
    const std::string storeKey =
        !cacheKey.empty() ? cacheKey
                          : std::string(key) + "@inline_" + std::to_string(imageCache->count());
    imageCache->setObjectForKey(item, storeKey.c_str());
    XPDFScopedRelease drop(item);
    if (delegate) {
        delegate->XPDFScannerDelegate_didScanImage(this, state, item);
    }
}

void XPDFScanner::xpdf_callBack_didScanImage(GfxState* state, Object* ref, Stream* str, int width,
                                             int height, GfxImageColorMap* colorMap,
                                             int* maskColors, int inlineImg, char* itemName)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanImage(width:%d, height:%d)", width, height);
    if (skipGraphics || !state) {
        return;
    }
    if (!delegateLeavesImage(this, state, ref, str, colorMap, inlineImg, itemName)) {
        return;
    }
    if (xpdfBelowOpacity(state->formOpacity)) {
        QV_LOG("透明填充Form层, 忽略该内容");
        return;
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(itemName, key);
    reportImage(state, key, ref, inlineImg, [&]() {
        return _ExportPDFStreamToImage_Source(str, width, height, colorMap, maskColors, inlineImg,
                                              key, tempMediaFolder);
    });
}

void XPDFScanner::xpdf_callBack_didScanImageMasked(GfxState* state, Object* ref, Stream* str,
                                                   int width, int height,
                                                   GfxImageColorMap* colorMap, Stream* maskStr,
                                                   int maskWidth, int maskHeight,
                                                   GfxImageColorMap* maskColorMap, int maskInvert,
                                                   char* itemName)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanImageMasked(width:%d, height:%d)", width, height);
    if (skipGraphics || !state) {
        return;
    }
    if (!delegateLeavesImage(this, state, ref, str, colorMap, 0, itemName)) {
        return;
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(itemName, key);
    reportImage(state, key, ref, 0, [&]() {
        return _ExportPDFStreamToImage_AfterMasked(str, width, height, colorMap, maskStr, maskWidth,
                                                   maskHeight, maskColorMap, maskInvert, key,
                                                   tempMediaFolder);
    });
}

void XPDFScanner::xpdf_callBack_didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str,
                                                       int width, int height,
                                                       GfxImageColorMap* colorMap, Stream* maskStr,
                                                       int maskWidth, int maskHeight,
                                                       GfxImageColorMap* maskColorMap,
                                                       double* matte, char* itemName)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanImageMaskedSoft(width:%d, height:%d)", width, height);
    if (skipGraphics || !state) {
        return;
    }
    if (!delegateLeavesImage(this, state, ref, str, colorMap, 0, itemName)) {
        return;
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(itemName, key);
    reportImage(state, key, ref, 0, [&]() {
        return _ExportPDFStreamToImage_AfterMaskedSoft(str, width, height, colorMap, maskStr,
                                                       maskWidth, maskHeight, maskColorMap, matte,
                                                       key, tempMediaFolder);
    });
}

void XPDFScanner::xpdf_callBack_didScanImageMask(GfxState* state, Object* ref, Stream* str,
                                                 int width, int height, GfxImageColorMap* colorMap,
                                                 int invert, int inlineImg, GfxRGB fillColor,
                                                 char* itemName)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanImageMask(width:%d, height:%d)", width, height);
    if (skipGraphics || !state) {
        return;
    }
    if (!delegateLeavesImage(this, state, ref, str, colorMap, inlineImg, itemName)) {
        return;
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(itemName, key);
    if (state->fillColorSpace && state->fillColorSpace->isNonMarking()) {
        QV_LOG("isNonMarking");
        return;
    }
    reportImage(state, key, ref, inlineImg, [&]() {
        return _ExportPDFStreamToImage_Mask(str, width, height, colorMap, invert, inlineImg,
                                            fillColor, key, tempMediaFolder);
    });
}
