#pragma once
// One annotation of a page: its rectangle, flags, border, normal appearance and optional-content
// entry, read when the page is displayed with annotations and deleted after that display.
#include <cstdio>

#include "pdf/document/AnnotBorderStyle.h"
#include "pdf/document/objects/Object.h"

class Array;
class Dict;
class GString;
class GfxFont;
class GfxFontDict;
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
    // Content text of the generated appearance (owned by the annotation; the appearance stream
    // reads its bytes); null until an appearance has been generated.
    GString* getAppearanceText() { return appearanceText; }

    //----- generated form-field appearances (pdf/document/forms/)

    // Writes a new appearance for a form-field widget from the field's value and installs it as
    // this annotation's appearance, replacing what it held. field, annotDict (the widget) and
    // acroForm are not kept; acroForm may be null. Does nothing for a type other than Widget.
    void generateFieldAppearance(Dict* field, Dict* annotDict, Dict* acroForm);

    // The value of key (resolved) from field, else from its Parent chain, else from acroForm
    // (and its own Parent chain); the null object when found nowhere. A Parent chain that loops
    // or runs deeper than kMaxParentChain ends where it turns back. Answers obj, which the
    // caller frees.
    static Object* fieldLookup(Dict* field, Dict* acroForm, const char* key, Object* obj);

    // One line of text from byte start: the line's end (exclusive) in *end, its width at
    // fontSize in *width and the start of the next line in *next (after the line's trailing
    // spaces and one line break). font may be null (every byte then counts 0.5). Whenever
    // start is inside the text, *next is past start.
    static void getNextLine(GString* text, int start, GfxFont* font, double fontSize, double wMax,
                            int* end, double* width, int* next);

    // Parent chains longer than this are cut off; real forms nest a few levels.
    static constexpr int kMaxParentChain = 100;
    // A list box stops adding options once its appearance text is this long: some ten thousand
    // options of the usual size, where real lists hold a few hundred.
    static constexpr int kMaxListBoxText = 1024 * 1024;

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

    // Appearance writers; each appends to appearanceText.
    void drawBorder(Dict* mkDict, bool radio, bool hasCaption);
    void drawFieldValue(Dict* field, Dict* mkDict, Dict* acroForm, Object* ft, int flags,
                        GString* caption, GString* da, GfxFontDict* fontDict, int rot);
    void drawListBoxField(Dict* field, Dict* acroForm, GString* da, GfxFontDict* fontDict);
    void installAppearance(Object* dr);
    void setColor(Array* a, int fill, int adjust);
    void drawCircle(double cx, double cy, double r, int fill);
    void drawCircleTopLeft(double cx, double cy, double r);
    void drawCircleBottomRight(double cx, double cy, double r);
    void drawText(GString* text, GString* da, GfxFontDict* fontDict, int multiline, int comb,
                  int quadding, int txField, int forceZapfDingbats, int rot);
    void drawListBox(GString** text, int* selection, int nOptions, int topIdx, GString* da,
                     GfxFontDict* fontDict, int quadding);
    // The text between parentheses of a string operand, escaped.
    void appendEscaped(const char* s, int n);
    double borderWidth();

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
