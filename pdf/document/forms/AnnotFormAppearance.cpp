// Generated appearances of form-field widgets: field lookup, background, border, the value by
// field type, and the appearance stream that replaces the stored one.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "pdf/streams/MemStream.h"

namespace {

constexpr int kFlagMultiline = 0x1000;
constexpr int kFlagRadio = 0x8000;
constexpr int kFlagPushButton = 0x10000;
constexpr int kFlagCombo = 0x20000;
constexpr int kFlagComb = 0x1000000;

// An object freed when it goes out of scope, also when an allocation failure unwinds.
struct ScopedObject {
    Object obj;
    ScopedObject() { obj.initNull(); }
    ~ScopedObject() { obj.free(); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
};

bool isNonEmptyArray(Object* obj)
{
    return obj->isArray() && obj->arrayGetLength() > 0;
}

// The key's value from dict, else along its Parent chain. A chain that comes back to a
// dictionary it has passed, or runs past the depth limit, ends there.
void lookupInChain(Dict* dict, const char* key, Object* obj)
{
    std::vector<Ref> visited;
    ScopedObject current;
    current.obj.initDict(dict);
    for (int depth = 0;; ++depth) {
        if (!current.obj.dictLookup(key, obj)->isNull()) {
            return;
        }
        if (depth >= Annot::kMaxParentChain) {
            error(errSyntaxError, -1, "Form field Parent chain nested too deeply");
            return;
        }
        ScopedObject parentRef, parent;
        if (current.obj.dictLookupNF("Parent", &parentRef.obj)->isRef()) {
            Ref r = parentRef.obj.getRef();
            for (const Ref& v : visited) {
                if (v.num == r.num && v.gen == r.gen) {
                    error(errSyntaxError, -1, "Loop in form field Parent chain");
                    return;
                }
            }
            visited.push_back(r);
        }
        if (!current.obj.dictLookup("Parent", &parent.obj)->isDict()) {
            return;
        }
        current.obj.free();
        current.obj = parent.obj;
        parent.obj.initNull();
    }
}

} // namespace

Object* Annot::fieldLookup(Dict* field, Dict* acroForm, const char* key, Object* obj)
{
    obj->initNull();
    lookupInChain(field, key, obj);
    if (obj->isNull() && acroForm) {
        obj->free();
        lookupInChain(acroForm, key, obj);
    }
    return obj;
}

double Annot::borderWidth()
{
    return borderStyle ? borderStyle->getWidth() : 0;
}

void Annot::generateFieldAppearance(Dict* field, Dict* annotDict, Dict* acroForm)
{
    if (type && std::strcmp(type->getCString(), "Widget") != 0) {
        return;
    }
    // The old stream reads the old text's bytes, so both go together.
    appearance.free();
    appearance.initNull();
    delete appearanceText;
    appearanceText = nullptr;
    appearanceText = new GString();

    double dx = xMax - xMin;
    double dy = yMax - yMin;

    ScopedObject mk;
    Dict* mkDict = annotDict->lookup("MK", &mk.obj)->isDict() ? mk.obj.getDict() : nullptr;
    if (mkDict) {
        ScopedObject bg;
        if (isNonEmptyArray(mkDict->lookup("BG", &bg.obj))) {
            setColor(bg.obj.getArray(), 1, 0);
            appearanceText->appendf("0 0 {0:.2f} {1:.2f} re f\n", dx, dy);
        }
    }

    ScopedObject ft, ff;
    fieldLookup(field, acroForm, "FT", &ft.obj);
    int flags = fieldLookup(field, acroForm, "Ff", &ff.obj)->isInt() ? ff.obj.getInt() : 0;

    ScopedObject caption;
    bool hasCaption = mkDict && mkDict->lookup("CA", &caption.obj)->isString();
    if (mkDict && borderWidth() > 0) {
        drawBorder(mkDict, ft.obj.isName("Btn") && (flags & kFlagRadio), hasCaption);
    }

    ScopedObject dr, fonts;
    std::unique_ptr<GfxFontDict> fontDict;
    if (fieldLookup(field, acroForm, "DR", &dr.obj)->isDict() &&
        dr.obj.dictLookup("Font", &fonts.obj)->isDict()) {
        fontDict.reset(new GfxFontDict(annotDict->getXRef(), nullptr, fonts.obj.getDict()));
    }

    ScopedObject daObj;
    if (fieldLookup(field, acroForm, "DA", &daObj.obj)->isNull() && acroForm) {
        daObj.obj.free();
        acroForm->lookup("DA", &daObj.obj);
    }
    std::unique_ptr<GString> da(daObj.obj.isString() ? daObj.obj.getString()->copy() : nullptr);

    ScopedObject r;
    int rot = mkDict && mkDict->lookup("R", &r.obj)->isInt() ? r.obj.getInt() : 0;

    drawFieldValue(field, mkDict, acroForm, &ft.obj, flags,
                   hasCaption ? caption.obj.getString() : nullptr, da.get(), fontDict.get(), rot);
    installAppearance(&dr.obj);
}

void Annot::drawBorder(Dict* mkDict, bool radio, bool hasCaption)
{
    double dx = xMax - xMin;
    double dy = yMax - yMin;
    double w = borderWidth();
    ScopedObject bc;
    if (!isNonEmptyArray(mkDict->lookup("BC", &bc.obj))) {
        bc.obj.free();
        if (!isNonEmptyArray(mkDict->lookup("BG", &bc.obj))) {
            return;
        }
    }
    Array* color = bc.obj.getArray();
    AnnotBorderType borderType = borderStyle->getType();
    if (borderType == annotBorderDashed) {
        int dashLength = 0;
        double* dash = borderStyle->getDash(&dashLength);
        appearanceText->append("[");
        for (int i = 0; i < dashLength; ++i) {
            appearanceText->appendf(" {0:.2f}", dash[i]);
        }
        appearanceText->append("] 0 d\n");
        borderType = annotBorderSolid;
    }
    bool beveled = borderType == annotBorderBeveled;

    if (radio && !hasCaption) {
        double r = 0.5 * std::fmin(dx, dy);
        if (borderType == annotBorderBeveled || borderType == annotBorderInset) {
            appearanceText->appendf("{0:.2f} w\n", 0.5 * w);
            setColor(color, 0, 0);
            drawCircle(0.5 * dx, 0.5 * dy, r - 0.25 * w, 0);
            setColor(color, 0, beveled ? 1 : -1);
            drawCircleTopLeft(0.5 * dx, 0.5 * dy, r - 0.75 * w);
            setColor(color, 0, beveled ? -1 : 1);
            drawCircleBottomRight(0.5 * dx, 0.5 * dy, r - 0.75 * w);
        } else {
            appearanceText->appendf("{0:.2f} w\n", w);
            setColor(color, 0, 0);
            drawCircle(0.5 * dx, 0.5 * dy, r - 0.5 * w, 0);
        }
        return;
    }

    if (borderType == annotBorderBeveled || borderType == annotBorderInset) {
        setColor(color, 1, beveled ? 1 : -1);
        appearanceText->append("0 0 m\n");
        appearanceText->appendf("0 {0:.2f} l\n", dy);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", dx, dy);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", dx - w, dy - w);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", w, dy - w);
        appearanceText->appendf("{0:.2f} {0:.2f} l\n", w);
        appearanceText->append("f\n");
        setColor(color, 1, beveled ? -1 : 1);
        appearanceText->append("0 0 m\n");
        appearanceText->appendf("{0:.2f} 0 l\n", dx);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", dx, dy);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", dx - w, dy - w);
        appearanceText->appendf("{0:.2f} {1:.2f} l\n", dx - w, w);
        appearanceText->appendf("{0:.2f} {0:.2f} l\n", w);
        appearanceText->append("f\n");
    } else if (borderType == annotBorderUnderlined) {
        appearanceText->appendf("{0:.2f} w\n", w);
        setColor(color, 0, 0);
        appearanceText->appendf("0 0 m {0:.2f} 0 l s\n", dx);
    } else {
        appearanceText->appendf("{0:.2f} w\n", w);
        setColor(color, 0, 0);
        appearanceText->appendf("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re s\n", 0.5 * w, dx - w, dy - w);
    }
    // Text and list items stay inside the border.
    appearanceText->appendf("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re W n\n", w, dx - 2 * w, dy - 2 * w);
}

void Annot::drawFieldValue(Dict* field, Dict* mkDict, Dict* acroForm, Object* ft, int flags,
                           GString* caption, GString* da, GfxFontDict* fontDict, int rot)
{
    double dx = xMax - xMin;
    double dy = yMax - yMin;
    ScopedObject value;
    if (ft->isName("Btn")) {
        if (flags & kFlagRadio) {
            // Only the button whose state the value names shows its mark.
            if (fieldLookup(field, acroForm, "V", &value.obj)->isName() &&
                !std::strcmp(value.obj.getName(), appearanceState->getCString())) {
                if (caption) {
                    drawText(caption, da, fontDict, 0, 0, 1, 0, 1, rot);
                } else if (mkDict) {
                    ScopedObject bc;
                    if (isNonEmptyArray(mkDict->lookup("BC", &bc.obj))) {
                        setColor(bc.obj.getArray(), 1, 0);
                        drawCircle(0.5 * dx, 0.5 * dy, 0.2 * std::fmin(dx, dy), 1);
                    }
                }
            }
        } else if (flags & kFlagPushButton) {
            if (caption) {
                drawText(caption, da, fontDict, 0, 0, 1, 0, 0, rot);
            }
        } else if (fieldLookup(field, acroForm, "V", &value.obj)->isName() &&
                   std::strcmp(value.obj.getName(), "Off") != 0) {
            if (caption) {
                drawText(caption, da, fontDict, 0, 0, 1, 0, 1, rot);
            } else {
                GString check("3");
                drawText(&check, da, fontDict, 0, 0, 1, 0, 1, rot);
            }
        }
    } else if (ft->isName("Tx")) {
        if (!fieldLookup(field, acroForm, "V", &value.obj)->isString()) {
            value.obj.free();
            fieldLookup(field, acroForm, "DV", &value.obj);
        }
        if (value.obj.isString()) {
            ScopedObject maxLen, quad;
            int comb = 0;
            if ((flags & kFlagComb) &&
                fieldLookup(field, acroForm, "MaxLen", &maxLen.obj)->isInt()) {
                comb = maxLen.obj.getInt();
            }
            int quadding =
                fieldLookup(field, acroForm, "Q", &quad.obj)->isInt() ? quad.obj.getInt() : 0;
            drawText(value.obj.getString(), da, fontDict, flags & kFlagMultiline, comb, quadding, 1,
                     0, rot);
        }
    } else if (ft->isName("Ch")) {
        if (flags & kFlagCombo) {
            if (fieldLookup(field, acroForm, "V", &value.obj)->isString()) {
                ScopedObject quad;
                int quadding =
                    fieldLookup(field, acroForm, "Q", &quad.obj)->isInt() ? quad.obj.getInt() : 0;
                drawText(value.obj.getString(), da, fontDict, 0, 0, quadding, 1, 0, rot);
            }
        } else {
            drawListBoxField(field, acroForm, da, fontDict);
        }
    } else if (!ft->isName("Sig")) {
        error(errSyntaxError, -1, "Unknown field type");
    }
}

void Annot::installAppearance(Object* dr)
{
    Object appearDict, obj;
    appearDict.initDict(xref);
    try {
        obj.initInt(appearanceText->getLength());
        appearDict.dictAdd(copyString("Length"), &obj);
        obj.initName("Form");
        appearDict.dictAdd(copyString("Subtype"), &obj);
        obj.initArray(xref);
        Object num;
        num.initReal(0);
        obj.arrayAdd(&num);
        num.initReal(0);
        obj.arrayAdd(&num);
        num.initReal(xMax - xMin);
        obj.arrayAdd(&num);
        num.initReal(yMax - yMin);
        obj.arrayAdd(&num);
        appearDict.dictAdd(copyString("BBox"), &obj);
        if (dr->isDict()) {
            dr->copy(&obj);
            appearDict.dictAdd(copyString("Resources"), &obj);
        }
    } catch (...) {
        obj.free();
        appearDict.free();
        throw;
    }
    // The stream takes the dictionary over and reads the text, which lives as long as the
    // annotation does.
    MemStream* stream = nullptr;
    try {
        stream = new MemStream(appearanceText->getCString(), 0,
                               static_cast<unsigned int>(appearanceText->getLength()), &appearDict);
    } catch (...) {
        appearDict.free();
        throw;
    }
    appearance.initStream(stream);
}
