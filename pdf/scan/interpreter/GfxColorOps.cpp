// Colour operators: device colours, colour spaces by name, and colours and patterns set in
// the current space.
#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/color/spaces/GfxPatternColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Each operator logs its name before its checks, so ignored and rejected operators appear in the
// log too.
void logOp(const char* name)
{
    QV_LOG("%s()", name);
}

// Operands into a colour: names count as 0, components past the operands are 0.
GfxColor colorFromArgs(Object args[], int numArgs)
{
    GfxColor color = {};
    // Both bounds are needed: an operator may bring up to gfxMaxArgs operands, while the colour
    // has room for gfxColorMaxComps. Operands beyond that room are dropped.
    for (int i = 0; i < numArgs && i < gfxColorMaxComps; ++i) {
        // A name keeps its position instead of shifting the rest: 0.5 /X 0.2 gives the components
        // 0.5, 0, 0.2, each number converted by dblToCol.
        color.c[i] = args[i].isNum() ? dblToCol(args[i].getNum()) : 0;
    }
    return color;
}

} // namespace

// Tells the caller to give up, with a warning at the current position, while the state's
// ignoreColorOps flag is set. Callers must ask before they change the state, because nothing is
// undone here.
bool Gfx::ignoringColorOps()
{
    if (state->ignoreColorOps) {
        error(errSyntaxWarning, getPos(),
              "Ignoring color setting in uncolored Type 3 char or tiling pattern");
        return true;
    }
    return false;
}

void Gfx::opSetFillGray(Object args[], int)
{
    logOp("opSetFillGray");
    if (ignoringColorOps()) {
        return;
    }
    // A pattern left from an earlier operator would go on standing for the fill, so it is cleared
    // before the plain colour is set.
    state->setFillPattern(nullptr);
    state->setFillColorSpace(new GfxDeviceGrayColorSpace());
    // Gray has one component, so only c[0] is written; the other components keep their earlier
    // values, unlike in the RGB and CMYK operators, which replace the whole colour.
    state->fillColor.c[0] = dblToCol(args[0].getNum());
}

void Gfx::opSetStrokeGray(Object args[], int)
{
    logOp("opSetStrokeGray");
    if (ignoringColorOps()) {
        return;
    }
    state->setStrokePattern(nullptr);
    state->setStrokeColorSpace(new GfxDeviceGrayColorSpace());
    state->strokeColor.c[0] = dblToCol(args[0].getNum());
}

void Gfx::opSetFillRGBColor(Object args[], int numArgs)
{
    logOp("opSetFillRGBColor");
    if (ignoringColorOps()) {
        return;
    }
    state->setFillPattern(nullptr);
    state->setFillColorSpace(new GfxDeviceRGBColorSpace());
    // The whole colour is replaced, so components after the third become 0 and nothing of a
    // previous four-component colour remains.
    state->fillColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetStrokeRGBColor(Object args[], int numArgs)
{
    logOp("opSetStrokeRGBColor");
    if (ignoringColorOps()) {
        return;
    }
    state->setStrokePattern(nullptr);
    state->setStrokeColorSpace(new GfxDeviceRGBColorSpace());
    state->strokeColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetFillCMYKColor(Object args[], int numArgs)
{
    logOp("opSetFillCMYKColor");
    if (ignoringColorOps()) {
        return;
    }
    state->setFillPattern(nullptr);
    state->setFillColorSpace(new GfxDeviceCMYKColorSpace());
    state->fillColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetStrokeCMYKColor(Object args[], int numArgs)
{
    logOp("opSetStrokeCMYKColor");
    if (ignoringColorOps()) {
        return;
    }
    state->setStrokePattern(nullptr);
    state->setStrokeColorSpace(new GfxDeviceCMYKColorSpace());
    state->strokeColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetFillColorSpace(Object args[], int)
{
    logOp("opSetFillColorSpace");
    setColorSpace(args, false);
}

void Gfx::opSetStrokeColorSpace(Object args[], int)
{
    logOp("opSetStrokeColorSpace");
    setColorSpace(args, true);
}

// Selects a space by name for "cs" and "CS" and starts it at its default colour. The pattern is
// cleared before the name is resolved, so after a bad name the pattern is gone while the old space
// and colour stay in force.
void Gfx::setColorSpace(Object args[], bool stroke)
{
    if (ignoringColorOps()) {
        return;
    }
    if (stroke) {
        state->setStrokePattern(nullptr);
    } else {
        state->setFillPattern(nullptr);
    }
    Object obj;
    resourceStack->lookupColorSpace(args[0].getName(), &obj);
    GfxColorSpace* colorSpace;
    // The looked-up object has to be released by hand on both ways out: the handler frees it when
    // parsing throws and passes the exception on, and the normal path frees it right after.
    try {
        // A name the resources do not define may still be a device space.
        colorSpace = GfxColorSpace::parse(obj.isNull() ? &args[0] : &obj);
    } catch (...) {
        obj.free();
        throw;
    }
    obj.free();
    if (!colorSpace) {
        error(errSyntaxError, getPos(),
              stroke ? "Bad color space (stroke)" : "Bad color space (fill)");
        return;
    }
    // The colour is reset together with the space, because components chosen for the old space
    // have no meaning in the new one, which may even have a different number of them.
    GfxColor color = {};
    colorSpace->getDefaultColor(&color);
    if (stroke) {
        state->setStrokeColorSpace(colorSpace);
        state->strokeColor = color;
    } else {
        state->setFillColorSpace(colorSpace);
        state->fillColor = color;
    }
}

void Gfx::opSetFillColor(Object args[], int numArgs)
{
    logOp("opSetFillColor");
    if (ignoringColorOps()) {
        return;
    }
    // The count is checked before anything changes, so a wrong one leaves pattern and colour as
    // they were. In an RGB space, a single operand fails here as 1 against 3.
    if (numArgs != state->fillColorSpace->getNComps()) {
        error(errSyntaxError, getPos(), "Incorrect number of arguments in 'sc' command");
        return;
    }
    state->setFillPattern(nullptr);
    state->fillColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetStrokeColor(Object args[], int numArgs)
{
    logOp("opSetStrokeColor");
    // No test of ignoreColorOps here: "SC" always applies.
    if (numArgs != state->strokeColorSpace->getNComps()) {
        error(errSyntaxError, getPos(), "Incorrect number of arguments in 'SC' command");
        return;
    }
    state->setStrokePattern(nullptr);
    state->strokeColor = colorFromArgs(args, numArgs);
}

void Gfx::opSetFillColorN(Object args[], int numArgs)
{
    logOp("opSetFillColorN");
    setColorN(args, numArgs, false);
}

void Gfx::opSetStrokeColorN(Object args[], int numArgs)
{
    logOp("opSetStrokeColorN");
    setColorN(args, numArgs, true);
}

// Serves "scn" and "SCN" in two ways: in a Pattern space the last operand names a pattern and
// those before it colour it; in any other space the operands are plain components and end the use
// of a pattern.
void Gfx::setColorN(Object args[], int numArgs, bool stroke)
{
    if (ignoringColorOps()) {
        return;
    }
    const char* message = stroke ? "Incorrect number of arguments in 'SCN' command"
                                 : "Incorrect number of arguments in 'scn' command";
    GfxColorSpace* colorSpace = stroke ? state->strokeColorSpace : state->fillColorSpace;
    // This points into the state itself, so the assignments through it below change the current
    // colour directly.
    GfxColor* color = stroke ? &state->strokeColor : &state->fillColor;

    if (colorSpace->getMode() == csPattern) {
        if (numArgs >= 2) {
            // The cast rests on the csPattern mode just tested. A null underlying space means that
            // the pattern takes no colour components, so operands before the name are refused.
            GfxColorSpace* under = static_cast<GfxPatternColorSpace*>(colorSpace)->getUnder();
            // The name is not a component, hence the minus one: 1 0 0 /P1 has numArgs 4 and needs
            // an underlying space of three components.
            if (!under || under->getNComps() != numArgs - 1) {
                error(errSyntaxError, getPos(), message);
                return;
            }
            *color = colorFromArgs(args, numArgs - 1);
        }
        // The count is tested first so that an empty operand list never reads args[-1]; with no
        // operands in a Pattern space nothing changes.
        if (numArgs > 0 && args[numArgs - 1].isName()) {
            GfxPattern* pattern = resourceStack->lookupPattern(args[numArgs - 1].getName());
            // When the lookup finds nothing, the previous pattern stays set and no error is given
            // here, though colour components before the name have already been stored.
            if (pattern) {
                if (stroke) {
                    state->setStrokePattern(pattern);
                } else {
                    state->setFillPattern(pattern);
                }
            }
        }
        return;
    }
    if (numArgs != colorSpace->getNComps()) {
        error(errSyntaxError, getPos(), message);
        return;
    }
    if (stroke) {
        state->setStrokePattern(nullptr);
    } else {
        state->setFillPattern(nullptr);
    }
    *color = colorFromArgs(args, numArgs);
}
