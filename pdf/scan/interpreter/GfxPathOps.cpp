// Path construction, painting and clipping operators. Painting hands the state with its path
// to the scanner; clips shrink the state's clip box when the path ends.
#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/state/GfxState.h"

namespace {

void logOp(const char* name)
{
    QV_LOG("%s()", name);
}

} // namespace

void Gfx::opMoveTo(Object args[], int)
{
    logOp("opMoveTo");
    state->moveTo(args[0].getNum(), args[1].getNum());
}

void Gfx::opLineTo(Object args[], int)
{
    logOp("opLineTo");
    if (!state->isCurPt()) {
        error(errSyntaxError, getPos(), "No current point in lineto");
        return;
    }
    state->lineTo(args[0].getNum(), args[1].getNum());
}

void Gfx::opCurveTo(Object args[], int)
{
    logOp("opCurveTo");
    if (!state->isCurPt()) {
        error(errSyntaxError, getPos(), "No current point in curveto");
        return;
    }
    state->curveTo(args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(),
                   args[4].getNum(), args[5].getNum());
}

void Gfx::opCurveTo1(Object args[], int)
{
    logOp("opCurveTo1");
    if (!state->isCurPt()) {
        error(errSyntaxError, getPos(), "No current point in curveto1");
        return;
    }
    state->curveTo(state->curX, state->curY, args[0].getNum(), args[1].getNum(), args[2].getNum(),
                   args[3].getNum());
}

void Gfx::opCurveTo2(Object args[], int)
{
    logOp("opCurveTo2");
    if (!state->isCurPt()) {
        error(errSyntaxError, getPos(), "No current point in curveto2");
        return;
    }
    double x3 = args[2].getNum();
    double y3 = args[3].getNum();
    state->curveTo(args[0].getNum(), args[1].getNum(), x3, y3, x3, y3);
}

void Gfx::opRectangle(Object args[], int)
{
    logOp("opRectangle");
    double x = args[0].getNum();
    double y = args[1].getNum();
    double w = args[2].getNum();
    double h = args[3].getNum();
    state->moveTo(x, y);
    state->lineTo(x + w, y);
    state->lineTo(x + w, y + h);
    state->lineTo(x, y + h);
    state->closePath();
}

void Gfx::opClosePath(Object[], int)
{
    logOp("opClosePath");
    if (!state->isCurPt()) {
        error(errSyntaxError, getPos(), "No current point in closepath");
        return;
    }
    state->closePath();
}

void Gfx::opEndPath(Object[], int)
{
    logOp("opEndPath");
    // Only a clip ended by "n" is one the page parsers see in the ring.
    state->saveClipPath(pendingClip);
    doEndPath();
}

void Gfx::opStroke(Object[], int)
{
    logOp("opStroke");
    paintPath(false, true, false, false);
}

void Gfx::opCloseStroke(Object[], int)
{
    logOp("opCloseStroke");
    paintPath(true, true, false, false);
}

void Gfx::opFill(Object[], int)
{
    logOp("opFill");
    paintPath(false, false, true, false);
}

void Gfx::opEOFill(Object[], int)
{
    logOp("opEOFill");
    paintPath(false, false, true, true);
}

void Gfx::opFillStroke(Object[], int)
{
    logOp("opFillStroke");
    paintPath(false, true, true, false);
}

void Gfx::opCloseFillStroke(Object[], int)
{
    logOp("opCloseFillStroke");
    paintPath(true, true, true, false);
}

void Gfx::opEOFillStroke(Object[], int)
{
    logOp("opEOFillStroke");
    paintPath(false, true, true, true);
}

void Gfx::opCloseEOFillStroke(Object[], int)
{
    logOp("opCloseEOFillStroke");
    paintPath(true, true, true, true);
}

void Gfx::opClip(Object[], int)
{
    logOp("opClip");
    pendingClip = clipNormal;
}

void Gfx::opEOClip(Object[], int)
{
    logOp("opEOClip");
    pendingClip = clipEO;
}

void Gfx::paintPath(bool closeFirst, bool stroke, bool fill, bool eoFill)
{
    // Without any current point the operator is a no-op and a pending clip waits for the next
    // path.
    if (!state->isCurPt()) {
        return;
    }
    if (state->isPath()) {
        if (closeFirst) {
            state->closePath();
        }
        if (contentVisible) {
            doDrawPath(stroke, fill, eoFill, "Pattern");
        }
    }
    doEndPath();
}

void Gfx::doDrawPath(bool stroke, bool fill, bool eoFill, const char* name)
{
    bool patternStroke =
        stroke && state->strokeColorSpace && state->strokeColorSpace->getMode() == csPattern;
    bool patternFill =
        fill && state->fillColorSpace && state->fillColorSpace->getMode() == csPattern;
    bool plainStroke = stroke && !patternStroke;
    bool plainFill = fill && !patternFill;

    state->path->setClipType(eoFill ? clipEO : clipNormal);
    if (plainStroke || plainFill) {
        sendCallback_didScanPath(state, plainStroke, plainFill, eoFill);
    }
    if (patternStroke || patternFill) {
        if (consumerWants.tilingCells) {
            doPatternPath(patternStroke, patternFill, eoFill);
        } else {
            sendCallback_didScanPathPattern(state, patternStroke, patternFill, eoFill, name);
        }
    }
}

void Gfx::doEndPath()
{
    if (state->isCurPt() && pendingClip != clipNone) {
        state->clip();
        notifyClip(pendingClip);
    }
    pendingClip = clipNone;
    state->clearPath();
}
