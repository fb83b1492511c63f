#pragma once
// Shadings and pattern-painted paths as PNG pictures. Word-processing and presentation pages
// cannot hold a PDF shading or pattern, so their page parsers have the kit paint one on a
// page-sized canvas under the clip paths in force, crop it to what is visible and save it.
//
// Shadings of every type paint through the page renderer's shading painter
// (imaging/render/ShadingPainter.h), so a picture shows what a page render shows. A tiling
// pattern whose resources hold an image XObject paints by repeating the last such image, one
// image pixel per unit of pattern space; any other cell is drawn by the page renderer
// (PageRenderer::paintTilingPattern: no text, an uncoloured cell black). An axial shading whose
// axis is shorter than 0.01 both ways saves a transparent picture, which is not a failure.
//
// Common arguments: contextSize is the page size in page units; scale maps page units to
// pixels (the parsers pass 4.1666665, 300 pixels per inch); pageTransform maps user space into
// the page context; clipPaths is a QVArray of QVPath, each in the page context through its own
// transform; outClipRect (may be null) receives the picture's rectangle in page units with a
// top-left origin, also when the crop then fails; outSize (may be null) receives the saved
// picture's size in pixels. name (null or empty: the member's default) and the PDF names
// appended to it are made safe for a file name. folder is an existing folder without a
// trailing "/".
//
// Answers the PNG file's path, autoreleased in the calling thread's current pool, or null.
// Engine objects are borrowed for the call. No shared state: page workers call these at the
// same time, into one folder; the random part of each file name keeps the files apart.
// Never throws.
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class Agg2D;
class GfxAxialShading;
class GfxPath;
class GfxPattern;
class GfxShading;
class GfxShadingPattern;
class GfxTilingPattern;
class QVArray;
class QVString;

// The shading painted inside `area` (in the shading's user space, mapped by shadingTransform
// before the page transform) as "IMG_<name>_Shading_<32 random letters and digits>.PNG"; name
// "Shading" by default. Null for a null shading, and in the failures of every picture (page
// size, crop, save).
QVString* XPDFDrawShadingInContextSize(QVSize contextSize, GfxPath* area, GfxShading* shading,
                                       QVTransform shadingTransform, QVTransform scale,
                                       QVTransform pageTransform, QVArray* clipPaths,
                                       QVRect* outClipRect, QVSize* outSize, const char* name,
                                       QVString* folder);

// The path (mapped by pathTransform before the page transform) filled with fillPattern when
// `fill`, then stroked with strokePattern when `stroke`, painted inside the path's own outline,
// as "IMG_<name>[_<fill pattern name>][_<stroke pattern name>]_<16 random upper-case letters
// and digits>.PNG" (name part at most 127 bytes); name "Pattern" by default. evenOdd is not
// used. A tiling pattern's image is exported into the folder as "IMG_<name>_<pattern name>...".
// Strokes with a pattern paint nothing. Null when both patterns are null, and in the failures
// of every picture.
QVString* XPDFDrawPatternInContextSize(QVSize contextSize, GfxPath* path, GfxPattern* fillPattern,
                                       GfxPattern* strokePattern, bool stroke, bool fill,
                                       bool evenOdd, QVTransform pathTransform, QVTransform scale,
                                       QVTransform pageTransform, QVArray* clipPaths,
                                       QVRect* outClipRect, QVSize* outSize, const char* name,
                                       QVString* folder);

// --- Painters on a canvas set up by the functions above; the path is in the canvas's user
// space. The transform, names and folder are what the functions pass on. ---

// Paints the shading inside the area (non-zero) and the canvas's clip, opaque; an axial one as
// _DrawShading_AxialShFill.
void _DrawShading_ShFill(Agg2D& canvas, GfxPath* area, GfxShading* shading, QVTransform transform,
                         const char* name, QVString* folder);
// Paints the axial shading inside the area: its colour function along the axis, extended as
// its Extend says; an axis shorter than 0.01 in both directions paints nothing.
void _DrawShading_AxialShFill(Agg2D& canvas, GfxPath* area, GfxAxialShading* shading,
                              QVTransform transform, const char* name, QVString* folder);
// By pattern type: 1 tiling, 2 shading, others nothing.
void _DrawPattern(Agg2D& canvas, GfxPath* path, GfxPattern* pattern, bool stroke, bool unused,
                  QVTransform transform, const char* tileName, QVString* folder);
// The pattern's Matrix applies while this pattern paints and is undone afterwards. The shading
// fills the path (also for a stroke), as _DrawShading_ShFill.
void _DrawPattern_Shading(Agg2D& canvas, GfxPath* path, GfxShadingPattern* pattern, bool stroke,
                          bool unused, QVTransform transform, const char* tileName,
                          QVString* folder);
// A cell whose resources hold image XObjects: exports them under tileName into the folder and
// repeats the last one over the path. Any other cell: drawn by the page renderer and repeated
// inside the path (a fill; a stroke paints nothing), the pattern's Matrix on top of the
// canvas's CTM.
void _DrawPattern_Tiling(Agg2D& canvas, GfxPath* path, GfxTilingPattern* pattern, bool stroke,
                         bool unused, QVTransform transform, const char* tileName,
                         QVString* folder);
