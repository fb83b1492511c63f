// Graphics-state operators: save and restore, the CTM, line style, flatness and rendering
// intent, and the glyph-metric operators of Type 3 glyphs.
#include <cmath>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// A number truncated to an int; NaN and values past the int range stay defined.
int truncToInt(double x)
{
    if (!(x == x)) {
        return 0;
    }
    if (x >= 2147483647.0) {
        return 2147483647;
    }
    if (x <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int>(x);
}

} // namespace

void Gfx::opSave(Object[], int)
{
    QV_LOG("opSave()");
    if (state->saveDepth >= pageLimits.savedStates) {
        endPageOverLimit(GfxPageBudget::savedStates,
                         "at " + std::to_string(pageLimits.savedStates) +
                             " graphics states saved at once",
                         "budget of saved states");
        return;
    }
    saveState();
}

void Gfx::opRestore(Object[], int)
{
    QV_LOG("opRestore()");
    restoreState();
}

void Gfx::opConcat(Object args[], int)
{
    QV_LOG("opConcat()");
    state->concatCTM(args[0].getNum(), args[1].getNum(), args[2].getNum(), args[3].getNum(),
                     args[4].getNum(), args[5].getNum());
}

void Gfx::opSetLineWidth(Object args[], int)
{
    QV_LOG("opSetLineWidth(%f)", args[0].getNum());
    state->lineWidth = args[0].getNum();
}

void Gfx::opSetLineCap(Object args[], int)
{
    QV_LOG("opSetLineCap(%d)", args[0].getInt());
    state->lineCap = args[0].getInt();
}

void Gfx::opSetLineJoin(Object args[], int)
{
    QV_LOG("opSetLineJoin(%d)", args[0].getInt());
    state->lineJoin = args[0].getInt();
}

void Gfx::opSetMiterLimit(Object args[], int)
{
    QV_LOG("opSetMiterLimit(%f)", args[0].getNum());
    state->miterLimit = args[0].getNum();
}

void Gfx::opSetDash(Object args[], int)
{
    QV_LOG("opSetDash()");
    setDash(args[0].getArray(), args[1].getNum());
}

void Gfx::setDash(Array* dashArray, double phase)
{
    int length = dashArray->getLength();
    double* dash = nullptr;
    if (length > 0) {
        dash = static_cast<double*>(gmallocn(length, sizeof(double)));
        for (int i = 0; i < length; ++i) {
            Object elem;
            // An element that is not a number is read as an empty dash.
            try {
                dashArray->get(i, &elem);
            } catch (...) {
                gfree(dash);
                throw;
            }
            dash[i] = elem.isNum() ? elem.getNum() : 0;
            elem.free();
        }
    }
    state->setLineDash(dash, length, phase);
}

void Gfx::opSetFlat(Object args[], int)
{
    int flat = truncToInt(args[0].getNum());
    QV_LOG("opSetFlat(%d)", flat);
    state->flatness = flat;
}

int Gfx::parseRenderingIntent(const char* name)
{
    if (!std::strcmp(name, "AbsoluteColorimetric")) {
        return 0;
    }
    if (!std::strcmp(name, "Saturation")) {
        return 2;
    }
    if (!std::strcmp(name, "Perceptual")) {
        return 3;
    }
    return 1;
}

void Gfx::opSetRenderingIntent(Object args[], int)
{
    QV_LOG("opSetRenderingIntent(%s)", args[0].getName());
    if (state->ignoreColorOps) {
        error(errSyntaxWarning, getPos(),
              "Ignoring rendering intent setting in uncolored Type 3 char or tiling pattern");
        return;
    }
    state->renderingIntent = parseRenderingIntent(args[0].getName());
}

void Gfx::opSetCharWidth(Object[], int)
{
    QV_LOG("opSetCharWidth()");
}

void Gfx::opSetCacheDevice(Object[], int)
{
    QV_LOG("opSetCacheDevice()");
    // An uncoloured glyph takes its colour from the text that shows it.
    state->ignoreColorOps = 1;
}
