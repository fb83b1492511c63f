#pragma once
// Pictures made of images and shapes, saved as PNG files for the word-processing and
// presentation output: an image re-rendered under its clip paths, a group of overlapping
// pictures merged into one, and a group of vector shapes rendered into one picture.
//
// Common arguments: contextSize is the page size in page units; scale maps page units to
// pixels; the canvases here are top-down (y grows downwards, as in the page model), and
// outClipRect (may be null) receives the picture's rectangle in page units with the page
// context's origin, not flipped, also when the crop then fails; outSize (may be null) receives
// the saved picture's size in pixels and is left alone otherwise. name is made safe for a file
// name (at most 127 bytes). folder is an existing folder without a trailing "/".
//
// Paths answered are autoreleased in the calling thread's current pool. Items, shapes and
// clip paths are borrowed and only read. No shared state: page workers call these at the same
// time, into one folder; the random part of each file name keeps the files apart. Never
// throws.
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class Agg2D;
class QVArray;
class QVString;
class XPDFImageFile;
class XPDFShapePath;

// The image file drawn into the unit square mapped by imageTransform (into the page context),
// shown through the clip paths (each mapped by its own transform, then pageTransform), as
// "IMG_<name>_Cliped_<32 random letters and digits>.PNG"; name "Clipped" by default.
// imageRect is the image's display rectangle in page-context units. Three outcomes: a new file
// (its path); imagePath itself when the clips leave the whole image visible (no file written);
// null when nothing of the image is visible or the picture cannot be made. The last argument is
// not used.
QVString* XPDFClipImageInContextSize(QVSize contextSize, QVString* imagePath, QVTransform scale,
                                     QVTransform pageTransform, QVTransform imageTransform,
                                     QVRect imageRect, QVArray* clipPaths, QVRect* outClipRect,
                                     QVSize* outSize, const char* name, QVString* folder,
                                     float quality);

// Two or more XPDFImageFile items drawn in list order (later ones over earlier ones), each with
// its alpha and flips, cropped to the union of their rectangles, as
// "IMG_<name>_ImagesMerged_<32 random letters and digits>.PNG". pageTransform is not used.
// Null for a null list or fewer than two items, and when the picture cannot be made; an item
// that cannot be drawn still widens the union.
QVString* XPDFMergeImagesToImage(QVArray* items, QVSize contextSize, QVTransform scale,
                                 QVTransform pageTransform, QVRect* outClipRect, QVSize* outSize,
                                 const char* name, QVString* folder);

// XPDFShapePath shapes filled and stroked in list order, each through its own clip paths when
// withClipsAndCrop is set, cropped to the union of their display rectangles when it is set and
// saved whole (out rectangle: the ceiled page) otherwise, as
// "IMG_<name>_PathsMerged_<16 random letters and digits>.PNG". Null for a null or empty list,
// and when the picture cannot be made.
QVString* XPDFMergePathsToImage(QVArray* shapes, QVSize contextSize, QVTransform scale,
                                QVTransform pageTransform, bool withClipsAndCrop,
                                QVRect* outClipRect, QVSize* outSize, const char* name,
                                QVString* folder);

// Draws the item's file on the canvas: into its display rectangle under the canvas transform
// (flipY: the image upside down, flipX: mirrored), or, when the item is rotated, into the unit
// square through the item's transform, which then carries the whole placement, mirroring
// included; the canvas transform is restored afterwards. The item's alpha scales the image.
// False for a null item, one without a file, a file that does not load, an alpha of 0 or less
// and a rotated item whose transform has no inverse. The transform and the flag are not used.
bool _XImageFileDrawInContext(Agg2D& canvas, XPDFImageFile* item, QVTransform transform,
                              bool unused);

// Fills and strokes the shape on the canvas with its colours, alphas, line width and dashes;
// a part whose alpha (the shape's alpha times the part's) is 0 or less is not painted. With
// withClips the shape is painted through its own clip paths (each mapped by its own transform,
// then pageTransform) without changing the canvas's clip: later shapes are not limited by
// them. False when nothing was drawn (null shape or path, no paintable part, clips leaving less
// than one unit square, allocation failure).
bool _XShapePathDrawInContext(Agg2D& canvas, XPDFShapePath* shape, QVTransform scale,
                              QVTransform pageTransform, bool withClips);

// The word-processing page's hook for shrinking a picture file: it optimises nothing and
// always answers null (the caller keeps its picture). No file is touched.
QVString* OptimizeImageFileSize(QVString* imagePath, const char* name, QVString* folder, int level,
                                float quality);
