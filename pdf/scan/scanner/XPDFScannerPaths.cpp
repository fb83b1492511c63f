// Paths, pattern-filled paths and shading fills: visibility tests, conversion to QVPath and the
// splitting of large right-angled paths into their parts.
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/scanner/XPDFScannerSupport.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// A path this narrow or flat in either direction is a rule or a dot: never split.
constexpr float kMaxUnsplitExtent = 5.0f;

bool isNonMarking(GfxColorSpace* space)
{
    return space && space->isNonMarking();
}

// The opacity test shared by plain and pattern-filled paths; true when the path is invisible.
// *why names the log line of the case.
bool paintIsTransparent(GfxState* state, bool stroke, bool fill, const char** why)
{
    const bool fillGone = xpdfBelowOpacity(state->fillOpacity);
    const bool strokeGone = xpdfBelowOpacity(state->strokeOpacity);
    if (stroke && fill) {
        *why = "透明画线和填充颜色，忽略图形";
        return fillGone && strokeGone;
    }
    if (stroke) {
        *why = "透明画线颜色，忽略图形";
        return strokeGone;
    }
    if (fill) {
        *why = "透明填充颜色，忽略图形";
        return fillGone;
    }
    return false;
}

} // namespace

void XPDFScanner::xpdf_callBack_didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanPath(stroke:%d, fill:%d, eoFill:%d)", stroke, fill,
           eoFill);
    if (!state) {
        return;
    }
    // Each painting looks at its own colour space: a /None fill must not hide a visible
    // stroke (table rules drawn with a /None fill would vanish), and a /None stroke adds
    // nothing to a fill.
    const bool fillNone = isNonMarking(state->fillColorSpace);
    const bool strokeNone = isNonMarking(state->strokeColorSpace);
    bool dropped;
    if (stroke && fill) {
        dropped = fillNone && strokeNone;
        if (!dropped && fillNone) {
            fill = false;
        } else if (!dropped && strokeNone) {
            stroke = false;
        }
    } else if (stroke) {
        dropped = strokeNone;
    } else {
        dropped = fillNone;
    }
    if (dropped) {
        QV_LOG("空白颜色NonMarking，忽略图形");
        return;
    }
    if (xpdfBelowOpacity(state->formOpacity)) {
        QV_LOG("透明填充Form层，忽略图形");
        return;
    }
    const char* why = "";
    if (paintIsTransparent(state, stroke, fill, &why)) {
        QV_LOG("%s", why);
        return;
    }
    if (!state->path || !state->isPath()) {
        QV_LOG("解析错误! 为空, isPath = 0，忽略图形");
        return;
    }
    reportPath(state, stroke, fill, eoFill);
}

void XPDFScanner::reportPath(GfxState* state, bool stroke, bool fill, bool eoFill)
{
    QVPath* path = QVPathFromGfxPath(state->path, 1);
    if (!path) {
        QV_LOG("解密后的图形为空!");
        return;
    }
    XPDFScopedRelease releasePath(path);
    path->fillMode = eoFill ? 1 : 0;
    const QVRect box = path->boundingBox();

    QVArray* parts = nullptr;
    const bool small = box.size.width <= kMaxUnsplitExtent || box.size.height <= kMaxUnsplitExtent;
    if (!(stroke && fill) && !small) {
        if (stroke) {
            parts = path->getSubPathsByRightAngle(false);
        } else if (fill && (eoFill || path->getPathDirection() != QVPath::kDirectionMixed)) {
            parts = path->getSubPathsByRightAngle(true);
        }
    }
    XPDFScopedRelease releaseParts(parts);
    if (!delegate) {
        return;
    }
    if (!parts || parts->count() < 2) {
        delegate->XPDFScannerDelegate_didScanPath(this, state, path, stroke, fill, eoFill);
        return;
    }
    const int64_t count = parts->count();
    for (int64_t i = 0; i < count; ++i) {
        QVPath* part = static_cast<QVPath*>(parts->objectAtIndex(i));
        if (part) {
            delegate->XPDFScannerDelegate_didScanPath(this, state, part, stroke, fill, eoFill);
        }
    }
}

void XPDFScanner::xpdf_callBack_didScanPathPattern(GfxState* state, bool stroke, bool fill,
                                                   bool eoFill, char* itemName)
{
    (void)itemName; // the receivers take the pattern from the state
    QV_LOG("XPDFScanner::xpdf_callBack_didScanPathPattern(stroke:%d, fill:%d, eoFill:%d)", stroke,
           fill, eoFill);
    if (skipGraphics || !state) {
        return;
    }
    const char* why = "";
    if (paintIsTransparent(state, stroke, fill, &why)) {
        QV_LOG("透明颜色，忽略纹理图形");
        return;
    }
    if (!state->path || !state->isPath()) {
        QV_LOG("解析错误! 为空, isPath = 0");
        return;
    }
    QVPath* path = QVPathFromGfxPath(state->path, 1);
    if (!path) {
        return;
    }
    XPDFScopedRelease releasePath(path);
    if (delegate) {
        delegate->XPDFScannerDelegate_didScanPathPattern(this, state, path, stroke, fill, eoFill);
    }
}

void XPDFScanner::xpdf_callBack_didScanShadingFill(GfxState* state, GfxShading* shading,
                                                   char* itemName)
{
    QV_LOG("XPDFScanner::xpdf_callBack_didScanShadingFill(nameKey:%s)", itemName ? itemName : "");
    if (skipGraphics || !state) {
        return;
    }
    if (xpdfBelowOpacity(state->fillOpacity)) {
        QV_LOG("透明颜色，忽略过渡色");
        return;
    }
    if ((!state->path || !state->isPath()) && QVLogIsEnabled()) {
        QVLog("解析错误! 为空, isPath = 0");
    }
    if (delegate) {
        delegate->XPDFScannerDelegate_didScanShadingFill(this, state, shading);
    }
}
