/*
 * Checks geometry from the scanner's graphics state and turns its shadings and pattern fills into
 * pictures. Both render functions follow one path: charge the page's budget, reject an unusable
 * transform, derive a bottom-up context, carry the clips into it, then hand everything to the kit.
 * The budget is the one object that changes from call to call, and it belongs to the caller; null
 * from a renderer means there is no picture to place.
 */
#include "converter/base/parsers/QVGraphicsEvents.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"
#include "imaging/pictures/XPDFShadingPictures.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// A transform whose determinant is this small maps the page onto (nearly) a line: it has no
// usable inverse.
constexpr double kSingularDeterminant = 1e-12;

// Works in double because the products of two floats fit it exactly, so nearly equal products
// still subtract cleanly.
double determinantOf(QVTransform t)
{
    return static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
}

// The kit paints shadings and patterns on a bottom-up canvas of the ceiled page: display space
// turned upside down about that height is its page context.
QVTransform bottomUpContext(QVTransform pageTransform, QVSize pageSize)
{
    // The flip comes after the page transform. On a page 841.5 high the ceiled height is 842, so
    // display y 100 becomes 742.
    const float height = std::ceil(pageSize.height);
    return QVTransformConcat(pageTransform, QVTransformMake(1, 0, 0, -1, 0, height));
}

// The state's clip paths, each taking the context transform after its own: the kit's
// bottom-up pictures map a clip by its own transform alone. Null for none.
QVArray* clipsInContext(GfxState* state, QVTransform context)
{
    // This array is owned here and must be released on every way out; the caller owns the returned
    // one.
    QVArray* clipPaths = QVGraphicsClipPathsOf(state);
    const int64_t count = clipPaths != nullptr ? clipPaths->count() : 0;
    if (count == 0) {
        if (clipPaths != nullptr) {
            clipPaths->release();
        }
        return nullptr;
    }
    auto* mapped = new QVArray();
    for (int64_t i = 0; i < count; ++i) {
        QVPath* clip = clipPaths->objectAtIndexAs<QVPath>(i);
        if (clip == nullptr) {
            continue;
        }
        // The transform is changed on a copy, so the path in the source array keeps its own. The
        // clip's transform applies first, the context second.
        QVPath* copy = clip->copy();
        copy->transform = QVTransformConcat(clip->transform, context);
        mapped->addObject(copy);
        copy->release();
    }
    clipPaths->release();
    return mapped;
}

struct ReleaseArray {
    void operator()(QVArray* array) const
    {
        if (array != nullptr) {
            array->release();
        }
    }
};
using HeldArray = std::unique_ptr<QVArray, ReleaseArray>;

} // namespace

bool QVGraphicsIsUsableNumber(double value)
{
    // NaN and infinities fail first; the bound itself, 16777216, still passes.
    return std::isfinite(value) && std::fabs(value) <= kQVGraphicsMaxCoordinate;
}

bool QVGraphicsIsUsableRect(QVRect rect)
{
    // The far corner is summed in double: 16777216 plus a width of 1 is 16777217 and fails, while
    // a float sum would round back to 16777216 and pass.
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    return QVGraphicsIsUsableNumber(x) && QVGraphicsIsUsableNumber(y) &&
           QVGraphicsIsUsableNumber(x + rect.size.width) &&
           QVGraphicsIsUsableNumber(y + rect.size.height);
}

bool QVGraphicsIsUsableTransform(QVTransform t)
{
    for (float value : {t.a, t.b, t.c, t.d, t.tx, t.ty}) {
        if (!QVGraphicsIsUsableNumber(value)) {
            return false;
        }
    }
    return true;
}

bool QVGraphicsIsUsablePath(QVPath* path)
{
    if (path == nullptr) {
        return false;
    }
    // A path without elements passes, so callers that need something to draw must check for that
    // themselves.
    const int32_t count = path->elementCount();
    for (int32_t i = 0; i < count; ++i) {
        const QVPathElement* element = path->elementAtIndex(i);
        for (const QVPoint& p : element->points) {
            if (!QVGraphicsIsUsableNumber(p.x) || !QVGraphicsIsUsableNumber(p.y)) {
                return false;
            }
        }
    }
    return true;
}

QVTransform QVGraphicsUserToDisplay(const GfxState* state, QVTransform pageTransform)
{
    return QVTransformConcat(QVTransformFromCTM(state->ctm), pageTransform);
}

QVGraphicsDash QVGraphicsDashOf(const GfxState* state, QVTransform userToDisplay, int maxCount)
{
    QVGraphicsDash dash;
    // A zero or negative stored length ends in the solid line below, as does a null array.
    const int count = std::min(state->lineDashLength, maxCount);
    if (state->lineDash == nullptr || count <= 0) {
        return dash;
    }
    // A dash runs along the path in any direction: its length scales as areas do, by the root
    // of the determinant, not by one column of the matrix (a quarter turn has a + c = 0).
    const double factor = std::sqrt(std::fabs(determinantOf(userToDisplay)));
    // With a uniform scale of 2, dashes 3 and 2 with phase 1 become 6 and 4 with phase 2.
    const double phase = state->lineDashStart * factor;
    bool drawsGaps = false;
    for (int i = 0; i < count; ++i) {
        const double v = state->lineDash[i] * factor;
        if (!std::isfinite(v)) {
            // Lengths already pushed are dropped too, so a half-read pattern is never returned;
            // the phase is still 0 here.
            dash.lengths.clear();
            return dash;
        }
        dash.lengths.push_back(std::max(0.0, v));
        drawsGaps = drawsGaps || v > 0.0;
    }
    if (!drawsGaps || !std::isfinite(phase)) {
        dash.lengths.clear();
        return dash;
    }
    dash.phase = phase;
    return dash;
}

QVArray* QVGraphicsClipPathsOf(GfxState* state)
{
    // The ring holds at most gfxClipPathRingSize paths, however many were saved.
    const int count = std::min(state->clipPathCount, gfxClipPathRingSize);
    if (count <= 0) {
        return nullptr;
    }
    return QVPathsFromGfxPaths(state->clipPathArray, count, 1);
}

bool QVGraphicsPaintBudget::take(QVSize pageSize, QVTransform* scale)
{
    // A letter page of 612 by 792 points at 300 dpi costs 2550 × 3300 = 8,415,000 pixels. That
    // leaves 8,362,216 of the full allowance, so a second such page drops to 72 dpi, where it
    // costs 484,704.
    const auto pixelsAt = [&](QVTransform s) {
        const double w = std::ceil(double(pageSize.width) * std::fabs(double(s.a)));
        const double h = std::ceil(double(pageSize.height) * std::fabs(double(s.d)));
        const double n = w * h;
        // Converting an oversized or non-finite double to an integer is undefined, so such a
        // canvas gets a cost beyond both default allowances.
        return std::isfinite(n) && n < 1e18 ? uint64_t(n) : UINT64_MAX;
    };
    const uint64_t full = pixelsAt(*scale);
    if (full <= fullLeft) {
        fullLeft -= full;
        return true;
    }
    // The remainder is given up, so a later, smaller paint does not return to full scale after a
    // larger one was reduced.
    fullLeft = 0;
    const uint64_t reduced = pixelsAt(QVTransformIdentity);
    if (!noted) {
        noted = true;
        QV_LOG("The page's shadings and pattern fills passed their rendering budget: the rest "
               "are rendered at 72 dpi, then left out");
    }
    if (reduced <= reducedLeft) {
        reducedLeft -= reduced;
        *scale = QVTransformIdentity;
        return true;
    }
    // Closes this allowance as well; the caller's scale is left unchanged on refusal.
    reducedLeft = 0;
    return false;
}

QVString* QVGraphicsRenderShading(GfxState* state, GfxShading* shading, QVSize pageSize,
                                  QVTransform pageTransform, QVTransform scale, QVString* folder,
                                  QVRect* outRect, QVSize* outPixels, QVGraphicsPaintBudget* budget)
{
    if (state == nullptr || shading == nullptr) {
        return nullptr;
    }
    // Charged before the geometry tests, so a paint rejected further down has still used its
    // pixels. The scale is this call's own copy, so a reduction does not reach the caller.
    if (budget != nullptr && !budget->take(pageSize, &scale)) {
        return nullptr;
    }
    const QVTransform ctm = QVTransformFromCTM(state->ctm);
    const QVTransform userToDisplay = QVTransformConcat(ctm, pageTransform);
    // The inverse taken below needs a determinant that is not close to zero.
    if (!QVGraphicsIsUsableTransform(userToDisplay) ||
        std::fabs(determinantOf(userToDisplay)) < kSingularDeterminant) {
        return nullptr;
    }
    // The page in the shading's space: painted through the CTM it covers the page exactly.
    QVPath page;
    page.addRect(QVRectMake(0, 0, pageSize.width, pageSize.height));
    page.close();
    page.applyTransform(QVTransformInvert(userToDisplay));
    // A transform that passed the determinant test can still be flat enough for its inverse to
    // throw the corners out of range.
    if (!QVGraphicsIsUsablePath(&page)) {
        return nullptr;
    }
    std::unique_ptr<GfxPath> area(GfxPathFromQVPath(&page, 1));
    const QVTransform context = bottomUpContext(pageTransform, pageSize);
    // Holds the clips until the kit returns; a state without clips passes null.
    HeldArray clips(clipsInContext(state, context));
    return XPDFDrawShadingInContextSize(pageSize, area.get(), shading, ctm, scale, context,
                                        clips.get(), outRect, outPixels, nullptr, folder);
}

QVString* QVGraphicsRenderPatternPath(GfxState* state, bool stroke, bool fill, QVSize pageSize,
                                      QVTransform pageTransform, QVTransform scale,
                                      const char* name, QVString* folder, QVRect* outRect,
                                      QVSize* outPixels, QVGraphicsPaintBudget* budget)
{
    if (state == nullptr || state->path == nullptr) {
        return nullptr;
    }
    if (budget != nullptr && !budget->take(pageSize, &scale)) {
        return nullptr;
    }
    const QVTransform ctm = QVTransformFromCTM(state->ctm);
    // No determinant test here: the state's path is already in user space, so nothing is inverted.
    if (!QVGraphicsIsUsableTransform(QVTransformConcat(ctm, pageTransform))) {
        return nullptr;
    }
    const QVTransform context = bottomUpContext(pageTransform, pageSize);
    HeldArray clips(clipsInContext(state, context));
    return XPDFDrawPatternInContextSize(pageSize, state->path, fill ? state->fillPattern : nullptr,
                                        stroke ? state->strokePattern : nullptr, stroke, fill,
                                        false, ctm, scale, context, clips.get(), outRect, outPixels,
                                        name, folder);
}

float QVGraphicsPictureResolution(float pixels, float points)
{
    // 2550 pixels over 612 points give 300; a zero, negative or NaN length falls back before the
    // division.
    if (!std::isfinite(points) || !(points > 0.0f)) {
        return 72.0f;
    }
    const float dpi = std::round(pixels * 72.0f / points);
    return std::isfinite(dpi) ? dpi : 72.0f;
}
