// Form XObjects and annotation appearances: their content runs through the same operator loop
// with their own resources, matrix and bounding-box clip, and the state carries the form's
// name and depth so that what they report is named after them.
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/AnnotBorderStyle.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxImageSupport.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/Stream.h"

using gfximage::readNumbers;
using gfximage::ScopedObject;

namespace {

// Opacity a transparency group is drawn with at most.
constexpr float kMaxGroupOpacity = 0.8f;

void identity(double* m)
{
    m[0] = 1;
    m[1] = 0;
    m[2] = 0;
    m[3] = 1;
    m[4] = 0;
    m[5] = 0;
}

// Sets the state's form name, answering the one it replaces.
void setFormName(GfxState* s, const char* name, char* previous)
{
    // The whole array is copied, so previous must be at least as large as formName.
    std::memcpy(previous, s->formName, sizeof(s->formName));
    std::strncpy(s->formName, name ? name : "", sizeof(s->formName) - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    s->formName[sizeof(s->formName) - 1] = '\0';
}

} // namespace

// Decides whether the form may run, reads its box, matrix, resources and group, and leaves the
// drawing to drawForm. The depth, form name and visibility changed here are put back after the
// form.
void Gfx::doForm(Object* str, char* name, Object* ref)
{
    // formDepth counts the forms already open. With a limit of 2, a form met at depth 2 is still
    // drawn and one met at depth 3 is left out.
    if (formDepth > pageLimits.formDepth) {
        noteBudget(GfxPageBudget::formDepth,
                   "forms nested deeper than " + std::to_string(pageLimits.formDepth) +
                       " levels, the page's budget of form nesting, are left out.");
        return;
    }
    // A form reached again while it is being drawn would draw itself without end (and forms
    // drawing each other twice would take exponential time): it is skipped silently, like
    // forms nested too deep.
    OpenForm self = {{-1, -1}, str->getStream(), false};
    // A form with a reference is known by its object and generation numbers, and its stream
    // pointer is cleared. It is then recognised even if the object was loaded again into another
    // stream.
    if (ref && ref->isRef()) {
        self.ref = ref->getRef();
        self.str = nullptr;
    }
    for (const OpenForm& open : openForms) {
        if (self.ref.num >= 0 ? open.ref.num == self.ref.num && open.ref.gen == self.ref.gen
                              : open.str == self.str) {
            return;
        }
    }
    // Comes after the recursion test, so a form skipped there is not counted.
    if (!countContentRun(self)) {
        return;
    }

    Dict* dict = str->streamGetDict();
    {
        ScopedObject formType;
        dict->lookup("FormType", formType.get());
        if (!formType->isNull() && !(formType->isInt() && formType->getInt() == 1)) {
            error(errSyntaxError, getPos(), "Unknown form type");
        }
    }

    // Visibility is only ever turned off here, never on, so a form inside a hidden one stays
    // hidden. The content of a hidden form still runs.
    const int oldVisible = contentVisible;
    {
        ScopedObject oc;
        // lookupNF does not follow a reference, so evalOCObject gets the entry as it stands in the
        // dictionary.
        dict->lookupNF("OC", oc.get());
        OptionalContent* optContent = documentRef ? documentRef->getOptionalContent() : nullptr;
        int visible = 1;
        if (!oc->isNull() && optContent && optContent->evalOCObject(oc.get(), &visible) &&
            !visible) {
            contentVisible = 0;
        }
    }

    double bbox[4];
    {
        ScopedObject bboxObj;
        dict->lookup("BBox", bboxObj.get());
        if (!readNumbers(bboxObj.get(), 4, bbox)) {
            error(errSyntaxError, getPos(), "Bad form bounding box");
            // This return comes after the optional-content test, so the visibility it may have
            // changed has to be put back first.
            contentVisible = oldVisible;
            return;
        }
    }
    double m[6];
    {
        ScopedObject matrixObj;
        dict->lookup("Matrix", matrixObj.get());
        if (!readNumbers(matrixObj.get(), 6, m)) {
            // All six values are overwritten, whatever a failed read left in m.
            identity(m);
        }
    }
    // Stays in scope until the form is drawn, because resDict is borrowed from it.
    ScopedObject resObj;
    dict->lookup("Resources", resObj.get());
    Dict* resDict = resObj->isDict() ? resObj->getDict() : nullptr;

    int transpGroup = 0;
    GfxColorSpace* blendingColorSpace = nullptr;
    // Both flags stay false unless the dictionary holds a boolean true for them.
    TransparencyGroup groupAttrs = {nullptr, false, false};
    {
        ScopedObject group;
        dict->lookup("Group", group.get());
        if (group->isDict()) {
            ScopedObject s;
            group->dictLookup("S", s.get());
            if (s->isName("Transparency")) {
                transpGroup = 1;
                ScopedObject cs;
                group->dictLookup("CS", cs.get());
                if (!cs->isNull()) {
                    blendingColorSpace = GfxColorSpace::parse(cs.get());
                }
                ScopedObject isolated;
                ScopedObject knockout;
                group->dictLookup("I", isolated.get());
                group->dictLookup("K", knockout.get());
                groupAttrs.isolated = isolated->isBool() && isolated->getBool();
                groupAttrs.knockout = knockout->isBool() && knockout->getBool();
            }
        }
    }

    ++formDepth;
    state->formDepth = formDepth;
    // The enclosing form's name comes back afterwards, so that what follows the nested form
    // is still named after the form it belongs to.
    char outerName[sizeof(state->formName)];
    // The name is set before drawForm saves the state, so restoring that save brings back this
    // form's name and not the outer one. That is why outerName is copied back by hand below.
    setFormName(state, name, outerName);
    pushOpenForm(self);
    try {
        groupAttrs.blendingSpace = blendingColorSpace;
        // The attributes go along only for a transparency group; with null, drawForm sends no
        // group events. The blending space stays owned here and is deleted on both ways out.
        drawForm(str, resDict, m, bbox, transpGroup, transpGroup ? &groupAttrs : nullptr);
    } catch (...) {
        popOpenForm();
        delete blendingColorSpace;
        throw;
    }
    popOpenForm();
    delete blendingColorSpace;

    std::memcpy(state->formName, outerName, sizeof(state->formName));
    --formDepth;
    state->formDepth = formDepth;
    contentVisible = oldVisible;
}

// Runs a form's content in a state of its own. Resources, state, parser and baseMatrix are taken
// over on entry and put back on both the normal and the exception path, so a change to the setup
// needs its counterpart in both.
void Gfx::drawForm(Object* str, Dict* resDict, double* matrix, double* bbox, int transpGroup,
                   const TransparencyGroup* group)
{
    pushResources(resDict);
    GfxState* oldState = saveStateStack();
    // A path the enclosing content has begun would otherwise become part of the box that is
    // clipped to.
    state->clearPath();
    Parser* oldParser = parser;
    double oldBaseMatrix[6];
    std::memcpy(oldBaseMatrix, baseMatrix, sizeof(baseMatrix));
    bool groupOpen = false;
    // Saves the content left open end on the group's side, before the group does.
    const auto endGroup = [&] {
        // Must run while the group's state is still current, before restoreStateStack. Otherwise
        // the consumer would get endTransparencyGroup with saves from inside the group still open.
        while (state->hasSaves()) {
            restoreState();
        }
        consumer->endTransparencyGroup(state);
    };
    try {
        // The matrix comes first because the box is given in the form's own space.
        state->concatCTM(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);

        // The box holds two opposite corners: 0 0 100 50 is drawn through (0,0), (100,0), (100,50)
        // and (0,50).
        state->moveTo(bbox[0], bbox[1]);
        state->lineTo(bbox[2], bbox[1]);
        state->lineTo(bbox[2], bbox[3]);
        state->lineTo(bbox[0], bbox[3]);
        state->closePath();
        state->clip();
        // The consumer reads the clip from the state's current path, so it is told before
        // clearPath empties it.
        notifyClip(clipNormal);
        state->saveClipPath(clipNormal);
        state->clearPath();

        if (transpGroup && state->formOpacity > kMaxGroupOpacity) {
            state->formOpacity = kMaxGroupOpacity;
        }
        // Multiplies the opacities down through nested forms. A group reached with form opacity 1
        // and fill opacity 0.5 is capped at 0.8 and ends at 0.4. This must come before a group
        // resets the fill opacity to 1.
        state->formOpacity = static_cast<float>(state->formOpacity * state->fillOpacity);

        // A consumer that paints the group whole takes its opacity and blend mode; inside, the
        // content starts from the initial ones.
        if (group && consumer && consumerWants.transparencyGroups &&
            consumer->beginTransparencyGroup(state, group->blendingSpace, group->isolated,
                                             group->knockout)) {
            // Set only once the consumer has accepted, so a group it declined, or one whose begin
            // threw, gets no end event.
            groupOpen = true;
            state->fillOpacity = 1;
            state->strokeOpacity = 1;
            state->blendMode = 0;
        }

        // From here baseMatrix holds the space the form starts in, its matrix included, and does
        // not follow the CTM changes the content makes.
        std::memcpy(baseMatrix, state->ctm, sizeof(baseMatrix));
        display(str, 0);
    } catch (...) {
        if (groupOpen) {
            endGroup();
        }
        std::memcpy(baseMatrix, oldBaseMatrix, sizeof(baseMatrix));
        // The enclosing content goes on reading from its own parser, so that pointer must be back
        // before control returns to it.
        parser = oldParser;
        restoreStateStack(oldState);
        popResources();
        throw;
    }
    if (groupOpen) {
        endGroup();
    }
    std::memcpy(baseMatrix, oldBaseMatrix, sizeof(baseMatrix));
    parser = oldParser;
    restoreStateStack(oldState);
    popResources();
}

// Draws the appearance stream, if there is one, fitted into the rectangle, then strokes the border
// over it. A rectangle without width or height gets neither.
void Gfx::drawAnnot(Object* str, AnnotBorderStyle* borderStyle, double xMin, double yMin,
                    double xMax, double yMax, char* name)
{
    QV_LOG("drawAnnot(%s)", name ? name : "");
    if (xMin == xMax || yMin == yMax) {
        return;
    }

    if (str->isStream()) {
        OpenForm self = {{-1, -1}, str->getStream(), false};
        if (!countContentRun(self)) {
            return;
        }
        Dict* dict = str->streamGetDict();
        double bbox[4];
        {
            ScopedObject bboxObj;
            dict->lookup("BBox", bboxObj.get());
            if (!readNumbers(bboxObj.get(), 4, bbox)) {
                error(errSyntaxError, getPos(), "Bad form bounding box");
                return;
            }
        }
        double m[6];
        {
            ScopedObject matrixObj;
            dict->lookup("Matrix", matrixObj.get());
            // A matrix that cannot be read counts as the identity, as in doForm.
            if (!readNumbers(matrixObj.get(), 6, m)) {
                identity(m);
            }
        }

        // The appearance's box under its matrix is fitted into the annotation's rectangle.
        const double xs[4] = {bbox[0], bbox[2], bbox[2], bbox[0]};
        const double ys[4] = {bbox[1], bbox[1], bbox[3], bbox[3]};
        double fxMin = 0;
        double fyMin = 0;
        double fxMax = 0;
        double fyMax = 0;
        // All four corners are mapped, since under a rotating matrix any of them may be the
        // outermost. The first one starts the minimum and maximum, so the zeros set above never
        // count.
        for (int i = 0; i < 4; ++i) {
            const double x = xs[i] * m[0] + ys[i] * m[2] + m[4];
            const double y = xs[i] * m[1] + ys[i] * m[3] + m[5];
            if (i == 0 || x < fxMin) {
                fxMin = x;
            }
            if (i == 0 || x > fxMax) {
                fxMax = x;
            }
            if (i == 0 || y < fyMin) {
                fyMin = y;
            }
            if (i == 0 || y > fyMax) {
                fyMax = y;
            }
        }
        // A box that is flat in one direction keeps scale 1 there, which avoids a division by
        // zero. A box of 0 0 100 50 under the identity, fitted into a rectangle from (10,20) to
        // (60,120), gives scales 0.5 and 2 and offsets 10 and 20, so its corner (100,50) lands on
        // (60,120).
        const double sx = fxMax == fxMin ? 1 : (xMax - xMin) / (fxMax - fxMin);
        const double sy = fyMax == fyMin ? 1 : (yMax - yMin) / (fyMax - fyMin);
        const double tx = xMin - fxMin * sx;
        const double ty = yMin - fyMin * sy;
        // The appearance's matrix followed by the fit: x terms are scaled by sx, y terms by sy,
        // and the offsets are added last.
        double finalMatrix[6] = {m[0] * sx, m[1] * sy,      m[2] * sx,
                                 m[3] * sy, m[4] * sx + tx, m[5] * sy + ty};

        ScopedObject resObj;
        dict->lookup("Resources", resObj.get());
        Dict* resDict = resObj->isDict() ? resObj->getDict() : nullptr;

        ++formDepth;
        state->formDepth = formDepth;
        char outerName[sizeof(state->formName)];
        setFormName(state, name, outerName);
        pushOpenForm(self);
        try {
            // The 0 keeps the cap on group opacity from applying to an appearance.
            drawForm(str, resDict, finalMatrix, bbox, 0);
        } catch (...) {
            popOpenForm();
            throw;
        }
        popOpenForm();
        std::memcpy(state->formName, outerName, sizeof(state->formName));
        --formDepth;
        state->formDepth = formDepth;
    }

    if (borderStyle && borderStyle->getWidth() > 0) {
        // The border colour comes as red, green and blue, so the stroke needs a device RGB space,
        // and no pattern, before the components are written.
        if (!state->strokeColorSpace || state->strokeColorSpace->getMode() != csDeviceRGB) {
            state->setStrokePattern(nullptr);
            state->setStrokeColorSpace(new GfxDeviceRGBColorSpace());
        }
        double r = 0;
        double g = 0;
        double b = 0;
        borderStyle->getColor(&r, &g, &b);
        state->strokeColor.c[0] = dblToCol(r);
        state->strokeColor.c[1] = dblToCol(g);
        state->strokeColor.c[2] = dblToCol(b);
        state->lineWidth = borderStyle->getWidth();
        int dashLength = 0;
        double* dash = borderStyle->getDash(&dashLength);
        if (borderStyle->getType() == annotBorderDashed && dash && dashLength > 0) {
            // The dash array belongs to the border style, so the state is given a copy, which is
            // not freed here.
            double* dashCopy = static_cast<double*>(gmallocn(dashLength, sizeof(double)));
            std::memcpy(dashCopy, dash, static_cast<size_t>(dashLength) * sizeof(double));
            state->setLineDash(dashCopy, dashLength, 0);
        }
        state->clearPath();
        state->moveTo(xMin, yMin);
        state->lineTo(xMax, yMin);
        // An underlined border is the bottom edge alone; the other types go round the whole
        // rectangle.
        if (borderStyle->getType() != annotBorderUnderlined) {
            state->lineTo(xMax, yMax);
            state->lineTo(xMin, yMax);
            state->closePath();
        }
        // Reported as a stroke with no fill, under the form name that was in force before the
        // appearance.
        sendCallback_didScanPath(state, true, false, false);
    }
}
