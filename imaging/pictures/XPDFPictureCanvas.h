#pragma once
// The procedure the picture functions of the image kit share: size the page canvas, clip it,
// work out the clip rectangle, report the picture's place, crop, name and save it as a PNG file.
// Each member function is one step; the picture functions call them in order and paint between
// the clip and the report.
//
// Pixels: the canvas holds premultiplied RGBA over transparent black (what the canvas's
// source-over blending produces); the saved PNG holds straight RGBA, as the format requires.
//
// One object per picture call, on the calling thread; nothing is shared between objects, so
// page workers make pictures at the same time. Never throws by itself; agg may throw
// std::bad_alloc from the canvas, which the picture functions catch.
#include <cstdint>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"
#include "imaging/canvas/Agg2D.h"
#include "imaging/pictures/XPDFPageContext.h"

class QVArray;
class QVPath;
class QVString;

class XPDFPictureCanvas {
public:
    // Bottom-up: device row 0 is the last row of the buffer, y points up as in page user space,
    // and the reported rectangle is flipped to a top-left origin. Top-down: y points down and
    // the rectangle is reported as it is.
    enum Orientation { BottomUp, TopDown };
    // The alphabet of the random part of the file name.
    enum RandomAlphabet { LettersAndDigits, UpperCaseAndDigits };
    // What the crop made of the canvas.
    enum CropResult { CropFailed, CropWholeCanvas, CropCopied };

    explicit XPDFPictureCanvas(Orientation orientation);
    // Releases whatever pixels are still held.
    ~XPDFPictureCanvas();
    XPDFPictureCanvas(const XPDFPictureCanvas&) = delete;
    XPDFPictureCanvas& operator=(const XPDFPictureCanvas&) = delete;

    // Sizes, then a canvas of the scaled size: pixels allocated (under Agg2D's size limit),
    // attached, cleared to transparent black, the scale transform concatenated. False, with
    // nothing allocated, when a scaled dimension is below 1 ("Context Size Zero!") or the canvas
    // would be too large for the limit.
    bool begin(QVSize contextSize, QVTransform scale);

    Agg2D& canvas() { return canvas_; }
    const XPDFPageContextSize& size() const { return size_; }
    QVTransform scale() const { return scale_; }

    // Clips the canvas with a path already in the canvas's user space, every subpath closed
    // when asked, by the non-zero rule. A path whose box has no area is skipped (false).
    bool clipToPath(QVPath* path, bool closeSubpaths);
    // Clips with each path of the list in order, copied through its own transform and then,
    // when given, the page transform; paths without area are skipped (logged).
    void clipToPaths(QVArray* clipPaths, const QVTransform* pageTransform);

    // The canvas clip box in page units: mapped through the inverse scale, origin rounded to
    // whole numbers (halves away from zero), size rounded up. A clip that leaves no pixel
    // paintable, or a box without area, gives the zero rectangle.
    QVRect clipRect();

    // The clip rectangle cut to the ceiled page, written to out (may be null) with a top-left
    // origin (flipped for a bottom-up canvas) and answered as cut, before any flip.
    QVRect reportRect(QVRect clip, QVRect* out) const;

    // The pixel rectangle of the reported rectangle, rounded; the picture becomes the whole
    // canvas when the rectangle is exactly the canvas, else a top-row-first copy of it clamped
    // to the canvas, after which the canvas pixels are released. CropFailed for a width of 0 or
    // less (logged with widthLog) or an empty copy.
    CropResult crop(QVRect reported, const char* widthLog);
    // The whole canvas becomes the picture without cropping.
    void useWholeCanvas();

    // Names and writes the picture: folder + pattern, the pattern's first %s the name made safe
    // for a file name (at most 127 bytes), the second a random part of randomLength (at most
    // 32) characters. Answers the path, autoreleased in the calling thread's current pool, and
    // writes the picture's pixel size to outSize (may be null); null when there is no picture,
    // no folder, or the file cannot be written (nothing is left behind). The picture's pixels
    // are released in every case.
    QVString* save(QVString* folder, const char* pattern, const char* name, int randomLength,
                   RandomAlphabet alphabet, QVSize* outSize);
    // The common ending: reportRect(clip, outClipRect), crop, then save; null when the crop
    // fails or the save does.
    QVString* cropAndSave(QVRect clip, QVRect* outClipRect, const char* widthLog, QVString* folder,
                          const char* pattern, const char* name, int randomLength,
                          RandomAlphabet alphabet, QVSize* outSize);

private:
    void releaseCanvasPixels();
    void releasePicture();

    Orientation orientation_;
    Agg2D canvas_;
    XPDFPageContextSize size_{};
    QVTransform scale_ = QVTransformIdentity;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned char* canvasPixels_ = nullptr; // owned, malloc'd
    agg::rendering_buffer picture_;
    unsigned char* picturePixels_ = nullptr; // owned, malloc'd
};
