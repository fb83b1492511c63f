#pragma once
// The page scanner: runs one page through the content interpreter and turns its callbacks
// into XPDFScannerDelegate events. It drops what cannot be seen, converts character codes to
// UTF-8 (Latin ligature characters as their letters) and engine paths to QVPath (splitting
// large right-angled paths into parts), and exports every image the page draws into
// "tempMedia" of the work folder.
//
// One scanner per page scan, on the worker thread that converts the page; every event is
// raised inside scanPageAtIndex. Nothing here is shared between threads except the cancel
// flag, which is read atomically.
#include <atomic>

#include "pdf/scan/color/GfxColor.h"

class GfxFont;
class GfxImageColorMap;
class GfxShading;
class GfxState;
class Object;
class Page;
class QVDictionary;
class QVString;
class Stream;
class XPDFScannerDelegate;
class XPDFXObjectImage;

// Results of scanPageAtIndex.
constexpr int kXPDFScanMissingPage = -1;
// The page was run, to its end or until the cancel flag or one of the interpreter's work limits
// (GfxPageLimits) stopped it; what it reported before stands.
constexpr int kXPDFScanDone = -3;
// The run was cut short by an allocation failure or another exception; earlier events stand.
constexpr int kXPDFScanFailed = -4;

// Size of the buffers that hold an item name and an image key (terminator included).
constexpr int kXPDFItemNameSize = 1024;

// The abort check handed to the interpreter; data is the scanner. 1 for a null scanner or a
// set cancel flag, else 0.
int XPDFScanner_Callback_isCancelled(void* data);

// The image key of an item name: the name made a safe file name by QVMakeSafeFileName
// ("invalid_name" for a null or empty one), at most kXPDFItemNameSize - 1 bytes and cut on a
// character boundary. key holds kXPDFItemNameSize bytes.
void XPDFScannerImageKey(const char* itemName, char* key);

class XPDFScanner {
public:
    // delegate and cancelFlag are borrowed and may be null; workFolder is retained. Creates
    // workFolder/tempMedia when missing.
    XPDFScanner(XPDFScannerDelegate* delegate, QVString* workFolder, std::atomic<bool>* cancelFlag);
    ~XPDFScanner();

    XPDFScanner(const XPDFScanner&) = delete;
    XPDFScanner& operator=(const XPDFScanner&) = delete;

    // Scans one page (borrowed) and raises its events. kXPDFScanMissingPage for a null or
    // unusable page, kXPDFScanDone when the page ran (also when cancelled or cut short by a
    // work limit), kXPDFScanFailed when an exception or an allocation failure left the
    // interpreter.
    int scanPageAtIndex(Page* page, int pageIndex, bool skipGraphics, bool withAnnotations);

    // --- Called by the interpreter's dispatch; arguments are borrowed for the call ---
    void xpdf_callBack_didScanFont(GfxState* state, GfxFont* font, float fontSize);
    void xpdf_callBack_didScanText(GfxState* state, unsigned int* unicode, int length, double dx,
                                   double dy);
    void xpdf_callBack_didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill);
    void xpdf_callBack_didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                                          char* itemName);
    void xpdf_callBack_didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName);
    void xpdf_callBack_didScanImage(GfxState* state, Object* ref, Stream* str, int width,
                                    int height, GfxImageColorMap* colorMap, int* maskColors,
                                    int inlineImg, char* itemName);
    void xpdf_callBack_didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width,
                                          int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                          int maskWidth, int maskHeight,
                                          GfxImageColorMap* maskColorMap, int maskInvert,
                                          char* itemName);
    void xpdf_callBack_didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width,
                                              int height, GfxImageColorMap* colorMap,
                                              Stream* maskStr, int maskWidth, int maskHeight,
                                              GfxImageColorMap* maskColorMap, double* matte,
                                              char* itemName);
    void xpdf_callBack_didScanImageMask(GfxState* state, Object* ref, Stream* str, int width,
                                        int height, GfxImageColorMap* colorMap, int invert,
                                        int inlineImg, GfxRGB fillColor, char* itemName);

    int getPageIndex() { return pageIndex; }
    bool getSkipGraphics() { return skipGraphics; }
    // Borrowed.
    QVString* getWorkFolder() { return workFolder; }
    QVString* getTempMediaFolder() { return tempMediaFolder; }
    XPDFScannerDelegate* getDelegate() { return delegate; }
    std::atomic<bool>* getCancelFlag() { return cancelFlag; }
    // Image key to XPDFXObjectImage for the page being scanned; borrowed.
    QVDictionary* getImageCache() { return imageCache; }

private:
    // The shared end of the four image callbacks: a cached item or a fresh export, then the
    // event. exportImage writes the file under key and answers its path (+1) or null. The
    // cache is searched and filled under the key with the image's object reference beside it;
    // inline images, which all share one name, are never looked up there.
    template <typename Export>
    void reportImage(GfxState* state, const char* key, Object* ref, int inlineImg,
                     Export exportImage);
    void reportPath(GfxState* state, bool stroke, bool fill, bool eoFill);

    int pageIndex;
    QVString* workFolder;
    QVString* tempMediaFolder;
    std::atomic<bool>* cancelFlag;
    bool skipGraphics;
    QVDictionary* imageCache;
    XPDFScannerDelegate* delegate;
};
