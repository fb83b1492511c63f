// "sh" and the pattern fills that are not painted paths (text and image masks): a shading is
// never rasterised here; one shading fill goes to the scanner with the clip, the CTM and the
// colour space it must be painted with. For a consumer that asks for tiling cells, painted
// paths come here too, and a tiling pattern's cell runs over the area it paints.
#include <cmath>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxPatternColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/patterns/GfxShadingPattern.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "pdf/scan/state/GfxPath.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Tiling cells drawing further tiling cells nest no deeper than this.
constexpr int kMaxTilingCellDepth = 20;

// Clips the state to the shading's own box, which enters the ring of saved clip paths; true
// when it did (the path is then already cleared again).
bool clipToShadingBox(GfxState* state, GfxShading* shading)
{
    if (!shading->hasBBox) {
        return false;
    }
    state->moveTo(shading->xMin, shading->yMin);
    state->lineTo(shading->xMax, shading->yMin);
    state->lineTo(shading->xMax, shading->yMax);
    state->lineTo(shading->xMin, shading->yMax);
    state->closePath();
    state->clip();
    state->saveClipPath(clipNormal);
    return true;
}

// a then b: the matrix that applies a to a point first.
void concatMatrices(const double* a, const double* b, double* out)
{
    out[0] = a[0] * b[0] + a[1] * b[2];
    out[1] = a[0] * b[1] + a[1] * b[3];
    out[2] = a[2] * b[0] + a[3] * b[2];
    out[3] = a[2] * b[1] + a[3] * b[3];
    out[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    out[5] = a[4] * b[1] + a[5] * b[3] + b[5];
}

} // namespace

void Gfx::opShFill(Object args[], int)
{
    QV_LOG("opShFill(%s)", args[0].getName());
    if (!contentVisible) {
        return;
    }
    GfxShading* shading = resourceStack->lookupShading(args[0].getName());
    if (!shading) {
        return;
    }
    GfxState* oldState = saveStateStack();
    try {
        if (clipToShadingBox(state, shading)) {
            notifyClip(clipNormal);
            state->clearPath();
        }
        if (shading->getColorSpace()) {
            state->setFillColorSpace(shading->getColorSpace()->copy());
        }
        sendCallback_didScanShadingFill(state, shading, shading->name);
    } catch (...) {
        restoreStateStack(oldState);
        delete shading;
        throw;
    }
    restoreStateStack(oldState);
    delete shading;
}

void Gfx::doPattern(GfxPattern* pattern, int stroke, int eoFill, int text, const char* use)
{
    if (!pattern) {
        return;
    }
    switch (pattern->getType()) {
    case 1:
        doTilingPatternFill(static_cast<GfxTilingPattern*>(pattern), stroke, eoFill, text);
        break;
    case 2:
        doShadingPatternFill(static_cast<GfxShadingPattern*>(pattern), stroke, eoFill, text);
        break;
    default:
        error(errSyntaxError, getPos(), "Unknown pattern type ({0:d}) in {1:s}", pattern->getType(),
              use);
        break;
    }
}

void Gfx::doPatternFill(int eoFill)
{
    doPattern(state->fillPattern, 0, eoFill, 0, "fill");
}

void Gfx::doPatternText()
{
    doPattern(state->fillPattern, 0, 0, 1, "fill");
}

void Gfx::doPatternImageMask(Object*, Stream*, int, int, int, int)
{
    // The path in force before the image comes back afterwards: the unit square only clips
    // the fill.
    GfxPath* oldPath = state->path->copy();
    saveState();
    try {
        state->clearPath();
        state->moveTo(0, 0);
        state->lineTo(1, 0);
        state->lineTo(1, 1);
        state->lineTo(0, 1);
        state->closePath();
        doPatternFill(0);
    } catch (...) {
        restoreState();
        state->setPath(oldPath);
        throw;
    }
    restoreState();
    state->setPath(oldPath);
}

void Gfx::doShadingPatternFill(GfxShadingPattern* sPat, int stroke, int eoFill, int text)
{
    GfxShading* shading = sPat->shading;
    if (!shading) {
        return;
    }
    GfxState* oldState = saveStateStack();
    try {
        if (stroke) {
            state->clipToStrokePath();
            notifyClipToStrokePath();
        } else if (!text) {
            state->clip();
            notifyClip(eoFill ? clipEO : clipNormal);
        }
        state->clearPath();

        // The pattern lives in the space of the page or form that began, not the current one.
        const double* c = state->ctm;
        const double det = c[0] * c[3] - c[1] * c[2];
        // A CTM that cannot be inverted shows nothing; no fill is sent.
        if (det != 0 && std::isfinite(det)) {
            const double inv[6] = {c[3] / det,
                                   -c[1] / det,
                                   -c[2] / det,
                                   c[0] / det,
                                   (c[2] * c[5] - c[3] * c[4]) / det,
                                   (c[1] * c[4] - c[0] * c[5]) / det};
            const double* p = sPat->matrix;
            const double* b = baseMatrix;
            const double m1[6] = {
                p[0] * b[0] + p[1] * b[2],        p[0] * b[1] + p[1] * b[3],
                p[2] * b[0] + p[3] * b[2],        p[2] * b[1] + p[3] * b[3],
                p[4] * b[0] + p[5] * b[2] + b[4], p[4] * b[1] + p[5] * b[3] + b[5]};
            const double m[6] = {
                m1[0] * inv[0] + m1[1] * inv[2],          m1[0] * inv[1] + m1[1] * inv[3],
                m1[2] * inv[0] + m1[3] * inv[2],          m1[2] * inv[1] + m1[3] * inv[3],
                m1[4] * inv[0] + m1[5] * inv[2] + inv[4], m1[4] * inv[1] + m1[5] * inv[3] + inv[5]};
            state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);

            if (clipToShadingBox(state, shading)) {
                notifyClip(clipNormal);
                state->clearPath();
            }
            if (shading->getColorSpace()) {
                state->setFillColorSpace(shading->getColorSpace()->copy());
            }
            if (shading->hasBackground) {
                state->fillColor = shading->background;
            }
            sendCallback_didScanShadingFill(state, shading, shading->name);
        }
    } catch (...) {
        restoreStateStack(oldState);
        throw;
    }
    restoreStateStack(oldState);
}

void Gfx::doPatternStroke()
{
    doPattern(state->strokePattern, 1, 0, 0, "stroke");
}

void Gfx::doPatternPath(bool stroke, bool fill, bool eoFill)
{
    // Each pattern works on a copy of the state, so the path is still there for the stroke.
    if (fill) {
        doPatternFill(eoFill ? 1 : 0);
    }
    if (stroke) {
        doPatternStroke();
    }
}

void Gfx::doTilingPatternFill(GfxTilingPattern* tPat, int stroke, int eoFill, int text)
{
    // Without a consumer that asks for cells the cell's content is not run: a tiling pattern
    // reported through text or an image mask shows nothing and leaves the state as it was.
    if (!consumer || !consumerWants.tilingCells || !tPat->contentStream.isStream()) {
        return;
    }
    if (checkAbort()) {
        return;
    }
    if (formDepth > kMaxTilingCellDepth) {
        noteBudget(GfxPageBudget::tilingCellDepth,
                   "pattern cells nested deeper than " + std::to_string(kMaxTilingCellDepth) +
                       " levels, the page's budget of pattern nesting, are left out.");
        return;
    }
    OpenForm self = {{-1, -1}, tPat->contentStream.getStream(), false};
    for (const OpenForm& open : openForms) {
        if (open.str == self.str) {
            return;
        }
    }
    if (!countContentRun(self)) {
        return;
    }
    GfxState* oldState = saveStateStack();
    double oldBaseMatrix[6];
    std::memcpy(oldBaseMatrix, baseMatrix, sizeof(baseMatrix));
    bool pushed = false;
    bool resourcesPushed = false;
    try {
        if (stroke) {
            state->clipToStrokePath();
            notifyClipToStrokePath();
        } else if (!text) {
            state->clip();
            notifyClip(eoFill ? clipEO : clipNormal);
        }
        state->clearPath();

        // The cell lives in the space of the page or form that began, not the current one.
        double cellMatrix[6];
        concatMatrices(tPat->matrix, baseMatrix, cellMatrix);
        state->setCTM(cellMatrix[0], cellMatrix[1], cellMatrix[2], cellMatrix[3], cellMatrix[4],
                      cellMatrix[5]);
        // An uncoloured cell paints in the colour the pattern was set with.
        if (tPat->paintType == 2) {
            GfxColorSpace* space = stroke ? state->strokeColorSpace : state->fillColorSpace;
            GfxColorSpace* under = space && space->getMode() == csPattern
                                       ? static_cast<GfxPatternColorSpace*>(space)->getUnder()
                                       : nullptr;
            if (under) {
                const GfxColor color = stroke ? state->strokeColor : state->fillColor;
                state->setFillPattern(nullptr);
                state->setStrokePattern(nullptr);
                // Both copies are made before the pattern space that owns `under` is replaced.
                GfxColorSpace* fillSpace = under->copy();
                GfxColorSpace* strokeSpace = under->copy();
                state->setFillColorSpace(fillSpace);
                state->setStrokeColorSpace(strokeSpace);
                state->fillColor = color;
                state->strokeColor = color;
            }
            state->ignoreColorOps = 1;
        } else {
            state->setFillPattern(nullptr);
            state->setStrokePattern(nullptr);
            GfxColorSpace* gray = new GfxDeviceGrayColorSpace();
            state->setFillColorSpace(gray);
            state->setStrokeColorSpace(gray->copy());
            gray->getDefaultColor(&state->fillColor);
            gray->getDefaultColor(&state->strokeColor);
        }
        std::memcpy(baseMatrix, state->ctm, sizeof(baseMatrix));
        if (consumer->beginTilingCell(state, tPat, cellMatrix)) {
            pushResources(tPat->resDict.isDict() ? tPat->resDict.getDict() : nullptr);
            resourcesPushed = true;
            pushOpenForm(self);
            pushed = true;
            ++formDepth;
            display(&tPat->contentStream, 0);
            --formDepth;
            popOpenForm();
            pushed = false;
            popResources();
            resourcesPushed = false;
            consumer->endTilingCell(state, tPat);
        }
    } catch (...) {
        if (pushed) {
            --formDepth;
            popOpenForm();
        }
        if (resourcesPushed) {
            popResources();
        }
        std::memcpy(baseMatrix, oldBaseMatrix, sizeof(baseMatrix));
        restoreStateStack(oldState);
        throw;
    }
    std::memcpy(baseMatrix, oldBaseMatrix, sizeof(baseMatrix));
    restoreStateStack(oldState);
}
