#pragma once
// One annotation of a page: its rectangle, flags, border, normal appearance and optional-content
// entry, read when the page is displayed with annotations and deleted after that display.
#include <cstdio>

#include "pdf/document/AnnotBorderStyle.h"
#include "pdf/document/objects/Object.h"

class Dict;
class GString;
class PDFDoc;
class XRef;

class Annot {
public:
    // Annotation flags (the F entry) that decide whether it is drawn.
    static constexpr unsigned int kFlagHidden = 0x2;
    static constexpr unsigned int kFlagPrint = 0x4;
    static constexpr unsigned int kFlagNoView = 0x20;

    // dict and refA are not kept; refA is (-1, -1) for a dictionary written directly in the
    // page's Annots array.
    Annot(PDFDoc* docA, Dict* dict, Ref* refA);
    ~Annot();

    Annot(const Annot&) = delete;
    Annot& operator=(const Annot&) = delete;

    bool isOk() { return ok; }
    // The annotation's dictionary fetched again into obj (freed by the caller), or the null
    // object for a direct dictionary. Answers obj.
    Object* getObject(Object* obj);
    Ref getRef() { return ref; }
    // Owned by the annotation; null when there is no Subtype name.
    GString* getType() { return type; }
    // Owned by the annotation.
    GString* getAppearanceState() { return appearanceState; }
    // The chosen appearance (owned by the annotation): a reference, or the null object.
    Object* getAppearance() { return &appearance; }
    void getRect(double* x1, double* y1, double* x2, double* y2)
    {
        *x1 = xMin;
        *y1 = yMin;
        *x2 = xMax;
        *y2 = yMax;
    }
    unsigned int getFlags() { return flags; }
    // Owned by the annotation; never null for an annotation that is ok.
    AnnotBorderStyle* getBorderStyle() { return borderStyle; }
    // The OC entry as written (owned by the annotation).
    Object* getOptionalContent() { return &ocObj; }

    // False when the flags, or the document's optional content, hide the annotation for this
    // kind of output.
    bool isVisible(int printing);

    // Hands the resolved appearance to the interpreter under the name "Annot<index>", with the
    // border style for Link annotations only. gfx is any interpreter with drawAnnot.
    template <class Interpreter> void draw(Interpreter* gfx, int printing, int index)
    {
        if (!isVisible(printing)) {
            return;
        }
        char name[128];
        std::snprintf(name, sizeof(name), "Annot%d", index);
        Object obj;
        appearance.fetch(xref, &obj);
        gfx->drawAnnot(&obj, isLink() ? borderStyle : nullptr, xMin, yMin, xMax, yMax, name);
        obj.free();
    }

private:
    bool isLink();
    void readBorderStyle(Dict* dict);
    void readAppearance(Dict* dict);

    PDFDoc* doc;
    XRef* xref;
    Ref ref;
    GString* type;
    GString* appearanceState;
    Object appearance;
    GString* appearanceText;
    double xMin, yMin, xMax, yMax;
    unsigned int flags;
    AnnotBorderStyle* borderStyle;
    Object ocObj;
    bool ok;
};
