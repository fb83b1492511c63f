#pragma once
// What the word-processing and presentation page parsers share when they turn the page
// scanner's graphics events (paths, images, shadings, pattern fills) into shapes and pictures:
// the test that keeps unusable geometry out, the dash pattern in display space, the state's
// clip paths, and the rendering of a shading or a pattern-painted path into a picture of the
// page at the kit's render scale.
//
// Display space is the parser's page space (pageTransform of QVPDFPageParserBase: points, top-
// left origin, y growing downwards). userToDisplay is the state's CTM followed by the page
// transform.
//
// Stateless; safe on any thread. Engine objects (state, shading) are borrowed for the call.
#include <cstdint>
#include <vector>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class GfxShading;
class GfxState;
class QVArray;
class QVPath;
class QVString;

// 300 dots per inch: the scale from page points to the pixels of a rendered picture.
constexpr float kQVGraphicsRenderScale = 300.0f / 72.0f;
// Coordinates beyond this many points (2^24, where a float stops holding every whole point)
// belong to no page: geometry reaching past them is dropped, as text is.
constexpr float kQVGraphicsMaxCoordinate = 16777216.0f;

// What one page may spend on rendering shadings and pattern fills. Each one is painted on a
// canvas of the whole page, so a page that fills itself with a pattern hundreds of times would
// take minutes for one picture per fill. The first kQVGraphicsPaintFullPixels canvas pixels are
// rendered at the scale asked for (about two letter pages at 300 dpi), the next
// kQVGraphicsPaintReducedPixels at 72 dpi (a gradient still reads as one; some seventeen
// letter pages); past both a paint is left out, and the page says so once in the log.
constexpr uint64_t kQVGraphicsPaintFullPixels = uint64_t(16) << 20;
constexpr uint64_t kQVGraphicsPaintReducedPixels = uint64_t(8) << 20;

struct QVGraphicsPaintBudget {
    uint64_t fullLeft = kQVGraphicsPaintFullPixels;
    uint64_t reducedLeft = kQVGraphicsPaintReducedPixels;
    bool noted = false;
    // Charges one paint of a page of pageSize at *scale: keeps *scale while the full-scale
    // pixels last, else sets it to 72 dpi (the identity) while the reduced ones do; false, the
    // paint to be left out, when neither pays for it.
    bool take(QVSize pageSize, QVTransform* scale);
};

// A finite number within ±kQVGraphicsMaxCoordinate.
bool QVGraphicsIsUsableNumber(double value);
// Both corners usable.
bool QVGraphicsIsUsableRect(QVRect rect);
// All six entries usable.
bool QVGraphicsIsUsableTransform(QVTransform t);
// Every point of every element usable; false for a null path.
bool QVGraphicsIsUsablePath(QVPath* path);

// The state's CTM followed by pageTransform.
QVTransform QVGraphicsUserToDisplay(const GfxState* state, QVTransform pageTransform);

// A dash pattern in display space: no lengths for a solid line.
struct QVGraphicsDash {
    std::vector<double> lengths;
    double phase = 0.0;
};

// The state's dash array, its first maxCount values, and its phase, each scaled by
// sqrt(|ad − bc|) of userToDisplay (the factor by which the transform scales lengths whatever
// it turns, mirrors included), a negative value counting as 0. Two patterns draw a solid line
// and give no lengths: one whose values are all 0, and one with a value or phase that does not
// scale to a finite number (no finite pattern stands for it; solid keeps the line visible).
QVGraphicsDash QVGraphicsDashOf(const GfxState* state, QVTransform userToDisplay, int maxCount);

// The state's clip paths as QVPaths (QVPathsFromGfxPaths with degenerate subpaths skipped),
// each carrying the CTM current when it was set. New array (+1, the caller releases it); null
// when the state has none.
QVArray* QVGraphicsClipPathsOf(GfxState* state);

// The shading of an "sh" fill painted over the page inside the state's clip paths (none: the
// whole page, as "sh" paints the whole clip region), as a PNG file in folder. outRect receives
// the picture's rectangle in display space, outPixels its size in pixels. Null when the
// transform is unusable or the picture cannot be made. The path is autoreleased in the calling
// thread's current pool.
// budget (may be null: no limit) is charged first; a paint it refuses gives null.
QVString* QVGraphicsRenderShading(GfxState* state, GfxShading* shading, QVSize pageSize,
                                  QVTransform pageTransform, QVTransform scale, QVString* folder,
                                  QVRect* outRect, QVSize* outPixels,
                                  QVGraphicsPaintBudget* budget = nullptr);

// The state's current path filled with its fill pattern (when fill) and stroked with its
// stroke pattern (when stroke), inside the state's clip paths, as a PNG file in folder named
// after name (borrowed; null or empty: the kit's default), which the kit makes safe; the same
// outputs and ownership as QVGraphicsRenderShading.
QVString* QVGraphicsRenderPatternPath(GfxState* state, bool stroke, bool fill, QVSize pageSize,
                                      QVTransform pageTransform, QVTransform scale,
                                      const char* name, QVString* folder, QVRect* outRect,
                                      QVSize* outPixels, QVGraphicsPaintBudget* budget = nullptr);

// The dots per inch of `pixels` shown over `points`: pixels × 72 / points to the nearest whole
// number, halves away from zero; 72 when the length is not a positive finite number.
float QVGraphicsPictureResolution(float pixels, float points);
