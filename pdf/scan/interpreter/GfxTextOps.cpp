// Text-state and text-positioning operators. Positioning works on the text matrix itself:
// every move multiplies into it and starts a new line, so the line offset (which the shown
// glyphs advance) is reset to (0, 0).
#include <cfloat>
#include <cstdio>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/state/GfxState.h"

namespace {

void logOp(const char* name)
{
    QV_LOG("%s()", name);
}

// The font callback carries the size in single precision; a hostile size past its range is
// clamped instead of converted out of range.
float fontSizeAsFloat(double size)
{
    if (size > FLT_MAX) {
        return FLT_MAX;
    }
    if (size < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(size);
}

void startLine(GfxState* state)
{
    state->lineX = 0;
    state->lineY = 0;
}

} // namespace

void Gfx::opBeginText(Object[], int)
{
    logOp("opBeginText");
    // Saturates: the count only groups runs, and a hostile stream must not overflow it.
    if (textObjectCount < 2147483647) {
        ++textObjectCount;
    }
    state->setTextMat(1, 0, 0, 1, 0, 0);
    startLine(state);
}

void Gfx::opEndText(Object[], int)
{
    logOp("opEndText");
    if (consumer && consumerWants.glyphs) {
        consumer->didEndText(state);
    }
}

void Gfx::opSetCharSpacing(Object args[], int)
{
    logOp("opSetCharSpacing");
    state->charSpace = args[0].getNum();
}

void Gfx::opSetWordSpacing(Object args[], int)
{
    logOp("opSetWordSpacing");
    state->wordSpace = args[0].getNum();
}

void Gfx::opSetHorizScaling(Object args[], int)
{
    logOp("opSetHorizScaling");
    state->horizScaling = args[0].getNum() * 0.01;
}

void Gfx::opSetTextLeading(Object args[], int)
{
    logOp("opSetTextLeading");
    state->leading = args[0].getNum();
}

void Gfx::opSetTextRise(Object args[], int)
{
    logOp("opSetTextRise");
    state->rise = args[0].getNum();
}

void Gfx::opSetTextRender(Object args[], int)
{
    logOp("opSetTextRender");
    state->render = args[0].getInt();
}

void Gfx::opSetFont(Object args[], int)
{
    QV_LOG("opSetFont(%s)", args[0].getName());
    GfxFont* font = resourceStack->lookupFont(args[0].getName());
    if (!font) {
        return;
    }
    const double size = args[1].getNum();
    if (printCommands) {
        std::printf("  font: tag=%s name='%s' %g\n", font->getTag()->getCString(),
                    font->getName() ? font->getName()->getCString() : "???", size);
        std::fflush(stdout);
    }
    state->setFont(font, size);
    // Sent whether or not content is visible: the scanner names every font a page selects.
    sendCallback_didScanFont(state, font, fontSizeAsFloat(size));
}

void Gfx::opSetTextMatrix(Object args[], int)
{
    QV_LOG("opSetTextMatrix(%f, %f, %f, %f, %f, %f)", args[0].getNum(), args[1].getNum(),
           args[2].getNum(), args[3].getNum(), args[4].getNum(), args[5].getNum());
    state->setTextMat(args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(),
                      args[4].getNum(), args[5].getNum());
    startLine(state);
}

void Gfx::opTextMove(Object args[], int)
{
    logOp("opTextMove");
    state->concatTextMat(1, 0, 0, 1, args[0].getNum(), args[1].getNum());
    startLine(state);
}

void Gfx::opTextMoveSet(Object args[], int)
{
    logOp("opTextMoveSet");
    state->leading = -args[1].getNum();
    state->concatTextMat(1, 0, 0, 1, args[0].getNum(), args[1].getNum());
    startLine(state);
}

void Gfx::opTextNextLine(Object[], int)
{
    logOp("opTextNextLine");
    moveToNextLine();
}

void Gfx::moveToNextLine()
{
    state->concatTextMat(1, 0, 0, 1, 0, -state->leading);
    startLine(state);
}

void Gfx::opBeginIgnoreUndef(Object[], int)
{
    logOp("opBeginIgnoreUndef");
    if (ignoreUndefDepth < 2147483647) {
        ++ignoreUndefDepth;
    }
}

void Gfx::opEndIgnoreUndef(Object[], int)
{
    logOp("opEndIgnoreUndef");
    if (ignoreUndefDepth > 0) {
        --ignoreUndefDepth;
    }
}
