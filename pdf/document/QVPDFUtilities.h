#pragma once
// Bridges from the reader's page boxes to the foundation's rectangles, for the page parsers.
#include "foundation/graphics/QVGeometry.h"

class Page;
class PDFRectangle;
class QVColor;
struct GfxRGB;

// Which page box a caller wants; other values come from callers too and mean the crop box.
enum QVPDFMediaBoxType : int {
    QVPDFMediaBox = 0,
    QVPDFCropBox = 1,
    QVPDFBleedBox = 2,
    QVPDFTrimBox = 3,
    QVPDFArtBox = 4,
};

// An engine colour (16.16 fixed point, 65536 full) as bytes (c x 255 + 32768) >> 16, alpha
// 255. Autoreleased; null for null.
QVColor* QVColorFromGfxRGB(GfxRGB* rgb);

// Origin (x1, y1), size (x2 - x1, y2 - y1), as floats.
QVRect QVRectFromPDFRectangle(PDFRectangle* box);

class QVPDFUtilities {
public:
    // The chosen box of the page (type 1 and unknown types: the crop box) as a rectangle; an
    // infinite, null or empty box becomes A4 (0, 0, 595, 842). For an angle of 90 or 270
    // (after reducing it into 0..359, also from negative angles) x and y, width and height are
    // swapped.
    static QVRect GetPDFPageRectRotated(Page* page, QVPDFMediaBoxType type, int angle);
    // The media box, rotated by the page's own rotation.
    static QVRect MediaBoxOfPDFPageRotated(Page* page);
    // The crop box, rotated by the page's own rotation.
    static QVRect CropBoxOfPDFPageRotated(Page* page);
};
