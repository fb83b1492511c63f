#pragma once
// The receiver of a page scanner's events, implemented by the page parsers. Every event
// arrives synchronously inside XPDFScanner::scanPageAtIndex, on the scanning thread.
//
// Everything handed to an event is borrowed for the call: the graphics state, the text and
// the path (released by the scanner right after the call; retain them to keep them), the
// shading. The image item lives in the scanner's cache until the next scan or the scanner's
// deletion; retain it to keep it longer.
//
// There is no virtual destructor on purpose: a receiver is never deleted through this
// interface.
#include "foundation/graphics/QVGeometry.h"

class GfxImageColorMap;
class GfxShading;
class GfxState;
class Object;
class QVColor;
class QVPath;
class QVString;
class Stream;
class XPDFScanner;
class XPDFXObjectImage;

class XPDFScannerDelegate {
public:
    // A character code's text (UTF-8, possibly empty) and its advance in text space.
    virtual void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state,
                                                 QVString* text, QVSize advance) = 0;
    // An image the content draws (also inside a form or an annotation), before the scanner
    // tests its visibility or exports it: str is the image's own stream with its dictionary,
    // ref its object (null for an inline image), colorMap the colour map the interpreter built
    // for it, itemName the interpreter's item name. False: the scanner does nothing more with
    // it, so didScanImage does not follow (a receiver that reads the stream itself).
    virtual bool XPDFScannerDelegate_willScanImage(XPDFScanner* scanner, GfxState* state,
                                                   Object* ref, Stream* str,
                                                   GfxImageColorMap* colorMap, bool inlineImg,
                                                   const char* itemName)
    {
        (void)scanner;
        (void)state;
        (void)ref;
        (void)str;
        (void)colorMap;
        (void)inlineImg;
        (void)itemName;
        return true;
    }
    // An image drawn with the state's CTM, exported to image->imagePath.
    virtual void XPDFScannerDelegate_didScanImage(XPDFScanner* scanner, GfxState* state,
                                                  XPDFXObjectImage* image)
    {
        (void)scanner;
        (void)state;
        (void)image;
    }
    // Part of the interface for receivers; the scanner never raises it.
    virtual void XPDFScannerDelegate_didScanTextBox(XPDFScanner* scanner, QVRect rect,
                                                    QVString* text, QVString* fontName,
                                                    QVColor* color, float fontSize, int flags,
                                                    bool bold, bool italic)
    {
        (void)scanner;
        (void)rect;
        (void)text;
        (void)fontName;
        (void)color;
        (void)fontSize;
        (void)flags;
        (void)bold;
        (void)italic;
    }
    // Part of the interface for receivers; the scanner never raises it.
    virtual void XPDFScannerDelegate_didScanPaintShading(XPDFScanner* scanner, void* shading)
    {
        (void)scanner;
        (void)shading;
    }
    // A painted path in the coordinates the content built it in (the CTM is not applied);
    // its fill mode is eoFill.
    virtual void XPDFScannerDelegate_didScanPath(XPDFScanner* scanner, GfxState* state,
                                                 QVPath* path, bool stroke, bool fill, bool eoFill)
    {
        (void)scanner;
        (void)state;
        (void)path;
        (void)stroke;
        (void)fill;
        (void)eoFill;
    }
    // A path painted with a pattern; its fill mode is what its subpaths gave.
    virtual void XPDFScannerDelegate_didScanPathPattern(XPDFScanner* scanner, GfxState* state,
                                                        QVPath* path, bool stroke, bool fill,
                                                        bool eoFill)
    {
        (void)scanner;
        (void)state;
        (void)path;
        (void)stroke;
        (void)fill;
        (void)eoFill;
    }
    // An "sh" fill of the current clip with shading.
    virtual void XPDFScannerDelegate_didScanShadingFill(XPDFScanner* scanner, GfxState* state,
                                                        GfxShading* shading)
    {
        (void)scanner;
        (void)state;
        (void)shading;
    }

protected:
    ~XPDFScannerDelegate() = default;
};
