#include "pdf/document/Annot.h"

#include <cstring>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/OptionalContent.h"

namespace {

// One double per element of a dash array; a non-number counts 1. The array is owned by the
// caller (release with gfree); null for an empty array.
double* readDash(Object* arr, int* length)
{
    int n = arr->arrayGetLength();
    *length = n;
    if (n <= 0) {
        *length = 0;
        return nullptr;
    }
    double* dash = static_cast<double*>(gmallocn(n, sizeof(double)));
    for (int i = 0; i < n; ++i) {
        Object e;
        dash[i] = arr->arrayGet(i, &e)->isNum() ? e.getNum() : 1;
        e.free();
    }
    return dash;
}

} // namespace

Annot::Annot(PDFDoc* docA, Dict* dict, Ref* refA)
    : doc(docA), xref(docA->getXRef()), ref(*refA), type(nullptr), appearanceState(nullptr),
      appearanceText(nullptr), xMin(0), yMin(0), xMax(0), yMax(0), flags(0), borderStyle(nullptr),
      ok(true)
{
    appearance.initNull();
    ocObj.initNull();
    Object obj;

    if (dict->lookup("Subtype", &obj)->isName()) {
        type = new GString(obj.getName());
    }
    obj.free();

    if (dict->lookup("Rect", &obj)->isArray() && obj.arrayGetLength() == 4) {
        double v[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            Object e;
            if (obj.arrayGet(i, &e)->isNum()) {
                v[i] = e.getNum();
            }
            e.free();
        }
        xMin = v[0] < v[2] ? v[0] : v[2];
        xMax = v[0] < v[2] ? v[2] : v[0];
        yMin = v[1] < v[3] ? v[1] : v[3];
        yMax = v[1] < v[3] ? v[3] : v[1];
    } else {
        error(errSyntaxError, -1, "Bad bounding box for annotation");
        ok = false;
    }
    obj.free();

    if (dict->lookup("F", &obj)->isInt()) {
        flags = static_cast<unsigned int>(obj.getInt());
    }
    obj.free();

    readBorderStyle(dict);
    readAppearance(dict);
    dict->lookupNF("OC", &ocObj);
}

void Annot::readBorderStyle(Dict* dict)
{
    AnnotBorderType borderType = annotBorderSolid;
    double width = 1;
    double* dash = nullptr;
    int dashLength = 0;
    Object obj;

    if (dict->lookup("BS", &obj)->isDict()) {
        Object e;
        if (obj.dictLookup("S", &e)->isName()) {
            const char* s = e.getName();
            if (!std::strcmp(s, "D")) {
                borderType = annotBorderDashed;
            } else if (!std::strcmp(s, "B")) {
                borderType = annotBorderBeveled;
            } else if (!std::strcmp(s, "I")) {
                borderType = annotBorderInset;
            } else if (!std::strcmp(s, "U")) {
                borderType = annotBorderUnderlined;
            }
        }
        e.free();
        if (obj.dictLookup("W", &e)->isNum()) {
            width = e.getNum();
        }
        e.free();
        if (obj.dictLookup("D", &e)->isArray()) {
            dash = readDash(&e, &dashLength);
        }
        e.free();
    } else {
        obj.free();
        if (dict->lookup("Border", &obj)->isArray() && obj.arrayGetLength() >= 3) {
            Object e;
            if (obj.arrayGet(2, &e)->isNum()) {
                width = e.getNum();
            }
            e.free();
            if (obj.arrayGetLength() >= 4) {
                if (obj.arrayGet(3, &e)->isArray()) {
                    borderType = annotBorderDashed;
                    dash = readDash(&e, &dashLength);
                } else {
                    width = 0;
                }
                e.free();
            }
        }
    }
    obj.free();

    double r = 0, g = 0, b = 1;
    if (dict->lookup("C", &obj)->isArray() && obj.arrayGetLength() == 3) {
        Object e;
        r = obj.arrayGet(0, &e)->isNum() ? e.getNum() : 0;
        e.free();
        g = obj.arrayGet(1, &e)->isNum() ? e.getNum() : 0;
        e.free();
        b = obj.arrayGet(2, &e)->isNum() ? e.getNum() : 1;
        e.free();
    }
    obj.free();

    borderStyle = new AnnotBorderStyle(borderType, width, dash, dashLength, r, g, b);
}

void Annot::readAppearance(Dict* dict)
{
    Object as, ap, n;
    if (dict->lookup("AS", &as)->isName()) {
        appearanceState = new GString(as.getName());
    }
    as.free();

    if (dict->lookup("AP", &ap)->isDict()) {
        if (!appearanceState) {
            if (ap.dictLookup("N", &n)->isDict() && n.dictGetLength() == 1) {
                appearanceState = new GString(n.dictGetKey(0));
            }
            n.free();
        }
        if (!appearanceState) {
            appearanceState = new GString("Off");
        }
        if (ap.dictLookup("N", &n)->isDict()) {
            Object state;
            if (n.dictLookupNF(appearanceState->getCString(), &state)->isRef()) {
                state.copy(&appearance);
            }
            state.free();
        } else {
            n.free();
            if (ap.dictLookupNF("N", &n)->isRef()) {
                n.copy(&appearance);
            }
        }
        n.free();
    }
    ap.free();

    if (!appearanceState) {
        appearanceState = new GString("Off");
    }
}

Annot::~Annot()
{
    delete type;
    delete appearanceState;
    appearance.free();
    delete appearanceText;
    delete borderStyle;
    ocObj.free();
}

Object* Annot::getObject(Object* obj)
{
    if (ref.num < 0 || !xref) {
        return obj->initNull();
    }
    return xref->fetch(ref.num, ref.gen, obj);
}

bool Annot::isLink()
{
    return type && !std::strcmp(type->getCString(), "Link");
}

bool Annot::isVisible(int printing)
{
    if (flags & kFlagHidden) {
        return false;
    }
    if (printing && !(flags & kFlagPrint)) {
        return false;
    }
    if (!printing && (flags & kFlagNoView)) {
        return false;
    }
    OptionalContent* oc = doc ? doc->getOptionalContent() : nullptr;
    int visible = 1;
    if (oc && oc->evalOCObject(&ocObj, &visible) && !visible) {
        return false;
    }
    return true;
}
