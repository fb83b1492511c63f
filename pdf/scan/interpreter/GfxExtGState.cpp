// The "gs" operator: line style, blend mode, opacity, overprint, transfer functions and the
// soft mask of a graphics-state parameter dictionary.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Soft masks inside forms nested deeper than this are not looked at.
constexpr int kMaxSoftMaskFormDepth = 20;

// A value in range passes through unchanged, while 1.7 becomes 1 and -0.2 becomes 0.
double clampOpacity(double x)
{
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

// An Object freed when the scope ends, whatever way it ends.
struct ScopedObj {
    // The methods below free obj by hand before using it for another lookup, and the destructor
    // frees it again at the end, so they count on a second free() being harmless.
    Object obj;
    ~ScopedObj() { obj.free(); }
};

// With either name, doSetTransfer sets four null functions and doSoftMaskDict builds no table.
bool isIdentityTransfer(Object* obj)
{
    return obj->isName("Default") || obj->isName("Identity");
}

} // namespace

// Takes the dictionary's name from args[0], which must already be a name object, and applies the
// entries one at a time. An entry that is missing or has the wrong type is passed over and the
// ones after it are still read.
void Gfx::opSetExtGState(Object args[], int)
{
    const char* name = args[0].getName();
    QV_LOG("opSetExtGState(%s)", name);
    ScopedObj gs;
    if (!resourceStack->lookupGState(name, &gs.obj)) {
        return;
    }
    if (!gs.obj.isDict()) {
        error(errSyntaxError, getPos(), "ExtGState '{0:s}' is wrong type", name);
        return;
    }
    Dict* dict = gs.obj.getDict();
    if (printCommands) {
        std::printf("  gfx state dict: ");
        gs.obj.print(stdout);
        std::printf("\n");
    }

    // o1 serves one entry after another, so the value of one lookup is freed before the next fills
    // it. Nothing borrowed from o1 may be used after that free.
    ScopedObj o1, o2;
    if (dict->lookup("LW", &o1.obj)->isNum()) {
        state->lineWidth = o1.obj.getNum();
    }
    o1.obj.free();
    if (dict->lookup("LC", &o1.obj)->isInt()) {
        state->lineCap = o1.obj.getInt();
    }
    o1.obj.free();
    if (dict->lookup("LJ", &o1.obj)->isInt()) {
        state->lineJoin = o1.obj.getInt();
    }
    o1.obj.free();
    if (dict->lookup("ML", &o1.obj)->isNum()) {
        state->miterLimit = o1.obj.getNum();
    }
    o1.obj.free();

    // The entry holds the dash array and the phase together, as in [[3 2] 0]. The dash in force
    // stays unless both parts have the right type.
    if (dict->lookup("D", &o1.obj)->isArray() && o1.obj.arrayGetLength() == 2) {
        o1.obj.arrayGet(0, &o2.obj);
        ScopedObj phase;
        o1.obj.arrayGet(1, &phase.obj);
        if (o2.obj.isArray() && phase.obj.isNum()) {
            setDash(o2.obj.getArray(), phase.obj.getNum());
        }
        o2.obj.free();
    }
    o1.obj.free();

    if (dict->lookup("FL", &o1.obj)->isNum()) {
        // The number is wrapped as an operand so that the flatness takes the same path as the
        // operator's own.
        Object flat;
        flat.initReal(o1.obj.getNum());
        opSetFlat(&flat, 1);
    }
    o1.obj.free();

    if (!dict->lookup("BM", &o1.obj)->isNull()) {
        // The parser writes to a local, so a blend mode it rejects leaves the state's mode alone.
        GfxBlendMode mode = 0;
        if (GfxState::parseBlendMode(&o1.obj, &mode)) {
            state->blendMode = mode;
        } else {
            error(errSyntaxError, getPos(), "Invalid blend mode in ExtGState");
        }
    }
    o1.obj.free();

    if (dict->lookup("ca", &o1.obj)->isNum()) {
        state->fillOpacity = clampOpacity(o1.obj.getNum());
        // A newly set opacity has not been lightened by a mask yet, so doSoftMask may halve it
        // again. With ca 0.5 a mask gives 0.25; a later ca 0.5 brings back 0.5 and the next mask
        // halves that once more.
        state->fillOpacityHalved = 0;
    }
    o1.obj.free();
    if (dict->lookup("CA", &o1.obj)->isNum()) {
        state->strokeOpacity = clampOpacity(o1.obj.getNum());
    }
    o1.obj.free();

    // "op" has to be read before "OP", because "OP" sets the fill as well only when "op" gave no
    // value. /OP true alone turns on both; with /op false beside it, only the stroke overprints.
    bool haveFillOP = false;
    if (dict->lookup("op", &o1.obj)->isBool()) {
        state->fillOverprint = o1.obj.getBool();
        haveFillOP = true;
    }
    o1.obj.free();
    if (dict->lookup("OP", &o1.obj)->isBool()) {
        state->strokeOverprint = o1.obj.getBool();
        if (!haveFillOP) {
            state->fillOverprint = o1.obj.getBool();
        }
    }
    o1.obj.free();
    if (dict->lookup("OPM", &o1.obj)->isInt()) {
        state->overprintMode = o1.obj.getInt();
    }
    o1.obj.free();
    if (dict->lookup("SA", &o1.obj)->isBool()) {
        state->strokeAdjust = o1.obj.getBool();
    }
    o1.obj.free();

    // TR2 takes precedence and TR is looked at only when TR2 is null. With neither present
    // doSetTransfer gets a null object and keeps the functions in force.
    if (dict->lookup("TR2", &o1.obj)->isNull()) {
        o1.obj.free();
        dict->lookup("TR", &o1.obj);
    }
    doSetTransfer(&o1.obj);
    o1.obj.free();

    // The mask comes after "ca", so that a dictionary with both has its own new opacity halved and
    // not the one it replaces.
    if (dict->lookup("SMask", &o1.obj)->isDict()) {
        doSoftMaskDict(o1.obj.getDict());
    } else if (o1.obj.isName("None")) {
        if (consumer && consumerWants.softMaskGroups) {
            consumer->clearSoftMask(state);
        }
    } else if (!o1.obj.isNull()) {
        error(errSyntaxError, getPos(), "Invalid soft mask in ExtGState");
    }
}

// Accepts an identity name, a single function or an array of four. A single function goes in slot
// 0 and leaves the other slots null. Functions handed to setTransfer are not deleted here any
// more; those that never get that far are.
void Gfx::doSetTransfer(Object* obj)
{
    if (obj->isNull()) {
        return;
    }
    Function* funcs[4] = {nullptr, nullptr, nullptr, nullptr};
    // This test must come before the next one, which takes names too and would pass Identity or
    // Default to the function parser.
    if (isIdentityTransfer(obj)) {
        state->setTransfer(funcs);
        return;
    }
    if (obj->isDict() || obj->isStream() || obj->isName()) {
        funcs[0] = Function::parse(obj);
        if (funcs[0]) {
            state->setTransfer(funcs);
        }
        return;
    }
    if (obj->isArray() && obj->arrayGetLength() == 4) {
        try {
            for (int i = 0; i < 4; ++i) {
                ScopedObj elem;
                obj->arrayGet(i, &elem.obj);
                funcs[i] = Function::parse(&elem.obj);
                if (!funcs[i]) {
                    // Slot i is null here, so only the slots before it hold functions. If the
                    // third element fails, i is 2 and slots 0 and 1 are deleted; the transfer
                    // functions in force stay.
                    for (int j = 0; j < i; ++j) {
                        delete funcs[j];
                    }
                    return;
                }
            }
        } catch (...) {
            // Slots not filled yet are still null, and deleting null does nothing.
            for (Function* f : funcs) {
                delete f;
            }
            throw;
        }
        state->setTransfer(funcs);
        return;
    }
    error(errSyntaxError, getPos(), "Invalid transfer function in ExtGState");
}

// Collects the backdrop, the transfer table and the group's colour space, then hands them to
// doSoftMask. The backdrop and the table live on this stack frame, so they are valid only until
// that call returns.
void Gfx::doSoftMaskDict(Dict* maskDict)
{
    ScopedObj obj1, obj2;
    // A subtype other than Luminosity, or none at all, makes an alpha mask.
    const bool luminosity = maskDict->lookup("S", &obj1.obj)->isName("Luminosity");
    obj1.obj.free();
    // The backdrop colour of a luminosity mask, in the group's colour space.
    GfxColor backdrop;
    bool haveBackdrop = false;
    if (maskDict->lookup("BC", &obj1.obj)->isArray()) {
        const int n = obj1.obj.arrayGetLength();
        // The bound keeps the loop inside backdrop.c. An empty or too long array, or one element
        // that is not a number, drops the backdrop as a whole, so a half-filled colour is never
        // passed on.
        haveBackdrop = n > 0 && n <= gfxColorMaxComps;
        for (int i = 0; haveBackdrop && i < n; ++i) {
            ScopedObj elem;
            if (obj1.obj.arrayGet(i, &elem.obj)->isNum()) {
                backdrop.c[i] = dblToCol(elem.obj.getNum());
            } else {
                haveBackdrop = false;
            }
        }
    }
    obj1.obj.free();

    // The function, sampled at the 256 mask values, goes to a consumer that makes the mask.
    Function* transferFunc = nullptr;
    if (!maskDict->lookup("TR", &obj1.obj)->isNull() && !isIdentityTransfer(&obj1.obj)) {
        transferFunc = Function::parse(&obj1.obj);
        // The sampling below passes the address of one double for the input and one for the
        // output, so a function with more of either would run past them.
        if (!transferFunc || transferFunc->getInputSize() != 1 ||
            transferFunc->getOutputSize() != 1) {
            error(errSyntaxError, getPos(), "Invalid transfer function in soft mask in ExtGState");
            delete transferFunc;
            transferFunc = nullptr;
        }
    }
    obj1.obj.free();
    unsigned char transfer[256];
    try {
        // Without a function the loop does not run and the table stays unset, which is why null is
        // passed for it below. With a function answering 1 - x, i = 51 gives in = 0.2 and out =
        // 0.8, stored as 204.
        for (int i = 0; transferFunc && i < 256; ++i) {
            double in = i / 255.0;
            double out = 0;
            transferFunc->transform(&in, &out);
            // A function may answer anything: the mask stays within 0 to 1.
            out = std::isfinite(out) ? std::clamp(out, 0.0, 1.0) : 0.0;
            transfer[i] = static_cast<unsigned char>(std::lround(out * 255));
        }
        // obj1 keeps the mask's stream alive during doSoftMask, and obj2 its group dictionary.
        if (maskDict->lookup("G", &obj1.obj)->isStream() &&
            obj1.obj.streamGetDict()->lookup("Group", &obj2.obj)->isDict()) {
            GfxColorSpace* blendingColorSpace = nullptr;
            ScopedObj entry;
            if (!obj2.obj.dictLookup("CS", &entry.obj)->isNull()) {
                blendingColorSpace = GfxColorSpace::parse(&entry.obj);
            }
            entry.obj.free();
            obj2.obj.dictLookup("I", &entry.obj);
            entry.obj.free();
            obj2.obj.dictLookup("K", &entry.obj);
            entry.obj.free();
            obj2.obj.dictLookup("S", &entry.obj);
            entry.obj.free();
            // doSoftMask takes over the colour space and deletes it, so it must not be used or
            // deleted here afterwards.
            doSoftMask(&obj1.obj, blendingColorSpace, luminosity,
                       haveBackdrop ? &backdrop : nullptr, transferFunc ? transfer : nullptr);
        } else {
            error(errSyntaxError, getPos(), "Invalid soft mask in ExtGState - missing group");
        }
    } catch (...) {
        delete transferFunc;
        throw;
    }
    delete transferFunc;
}

void Gfx::doSoftMask(Object* maskStream, GfxColorSpace* blendingColorSpace, bool luminosity,
                     const GfxColor* backdrop, const unsigned char* transfer)
{
    // Unless the consumer runs mask groups, the mask's content is not run: its only trace is
    // a lighter fill.
    struct OwnedSpace {
        // Deletes the space on every way out of doSoftMask, early returns and exceptions included.
        // A consumer may therefore use it only while the mask is being run.
        GfxColorSpace* cs;
        ~OwnedSpace() { delete cs; }
    } owned{blendingColorSpace};

    if (formDepth > kMaxSoftMaskFormDepth) {
        return;
    }
    Dict* dict = maskStream->streamGetDict();
    ScopedObj obj;
    // An unknown form type is reported but does not stop the mask, unlike a missing box.
    if (!dict->lookup("FormType", &obj.obj)->isNull() &&
        !(obj.obj.isInt() && obj.obj.getInt() == 1)) {
        error(errSyntaxError, getPos(), "Unknown form type");
    }
    obj.obj.free();
    if (!dict->lookup("BBox", &obj.obj)->isArray()) {
        error(errSyntaxError, getPos(), "Bad form bounding box");
        return;
    }
    // A consumer that builds the mask itself must not get the lighter fill as well, or the mask
    // would count twice.
    if (consumer && consumerWants.softMaskGroups) {
        runSoftMaskGroup(maskStream, blendingColorSpace, luminosity, backdrop, transfer);
        return;
    }
    // One mask halves the fill once: the same mask set again leaves it as it is.
    if (state->fillOpacity < 1 && !state->fillOpacityHalved) {
        state->fillOpacity /= 2;
        state->fillOpacityHalved = 1;
    }
    state->formDepth = formDepth;
}

// Once beginSoftMask has answered true, endSoftMask follows on every path, even when the box is
// unusable or the group is refused. The consumer then sees a mask with no content.
void Gfx::runSoftMaskGroup(Object* maskStream, GfxColorSpace* blendingColorSpace, bool luminosity,
                           const GfxColor* backdrop, const unsigned char* transfer)
{
    if (!consumer->beginSoftMask(state, luminosity, blendingColorSpace, backdrop, transfer)) {
        return;
    }
    // The group runs like a form, in the space current when the mask was set; the state of
    // the page around it is back afterwards, and the mask belongs to that state.
    const double formMatrix[6] = {1, 0, 0, 1, 0, 0};
    double bbox[4] = {0, 0, 0, 0};
    double m[6];
    Dict* dict = maskStream->streamGetDict();
    ScopedObj obj;
    dict->lookup("BBox", &obj.obj);
    bool usable = obj.obj.isArray() && obj.obj.arrayGetLength() == 4;
    for (int i = 0; usable && i < 4; ++i) {
        ScopedObj elem;
        usable = obj.obj.arrayGet(i, &elem.obj)->isNum();
        bbox[i] = usable ? elem.obj.getNum() : 0;
    }
    obj.obj.free();
    // Starts from the identity, so an element that is not a number keeps its identity value and an
    // array of another length changes nothing.
    std::memcpy(m, formMatrix, sizeof(m));
    if (dict->lookup("Matrix", &obj.obj)->isArray() && obj.obj.arrayGetLength() == 6) {
        for (int i = 0; i < 6; ++i) {
            ScopedObj elem;
            if (obj.obj.arrayGet(i, &elem.obj)->isNum()) {
                m[i] = elem.obj.getNum();
            }
        }
    }
    obj.obj.free();
    ScopedObj resObj;
    dict->lookup("Resources", &resObj.obj);
    Dict* resDict = resObj.obj.isDict() ? resObj.obj.getDict() : nullptr;
    // No reference is at hand here, so the mask is identified by its stream alone.
    OpenForm self = {{-1, -1}, maskStream->getStream(), false};
    bool recursive = false;
    for (const OpenForm& open : openForms) {
        recursive = recursive || open.str == self.str;
    }
    // countContentRun is asked last, so a mask that is left out for its box or for recursion is
    // not counted as a run.
    if (usable && !recursive && countContentRun(self)) {
        ++formDepth;
        pushOpenForm(self);
        try {
            drawForm(maskStream, resDict, m, bbox, 1);
        } catch (...) {
            // Undone in reverse order before the exception goes on, so that the form list, the
            // depth and the consumer's begin and end still match.
            popOpenForm();
            --formDepth;
            consumer->endSoftMask(state);
            throw;
        }
        popOpenForm();
        --formDepth;
    }
    consumer->endSoftMask(state);
}
