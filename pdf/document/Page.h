#pragma once
// One page of an open document: its inherited attributes, its annotations and contents, and
// the drawing box its content is interpreted in. Pages are built by the catalog.
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/PageAttrs.h"
#include "pdf/document/objects/Object.h"

class Catalog;
class Dict;
class Gfx;
class GfxConsumer;
class Links;
class PDFDoc;
class XPDFScanner;
class XRef;

// The current transformation matrix of a page's initial graphics state. The state starts in
// PDF user space whatever the box, rotation or resolution, so this is the identity; the page
// and the interpreter both take it from here.
void pageInitialCTM(double hDPI, double vDPI, const PDFRectangle* pageBox, int rotate,
                    int upsideDown, double* ctm);

class Page {
public:
    // Page num built from its dictionary; attrsA is taken over. The catalog (not owned) gives
    // the document, its table and the base URI of links.
    Page(Catalog* catalogA, int numA, Dict* pageDict, PageAttrs* attrsA);
    // An empty placeholder for page num, put where a page cannot be built.
    Page(Catalog* catalogA, int numA);
    ~Page();

    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    bool isOk() { return ok; }
    int getNum() { return num; }
    PDFDoc* getDoc() { return doc; }
    XRef* getXRef() { return xref; }
    // Owned by the page.
    PageAttrs* getAttrs() { return attrs; }
    PDFRectangle* getMediaBox() { return attrs->getMediaBox(); }
    PDFRectangle* getCropBox() { return attrs->getCropBox(); }
    bool isCropped() { return attrs->isCropped(); }
    double getMediaWidth() { return attrs->getMediaBox()->x2 - attrs->getMediaBox()->x1; }
    double getMediaHeight() { return attrs->getMediaBox()->y2 - attrs->getMediaBox()->y1; }
    double getCropWidth() { return attrs->getCropBox()->x2 - attrs->getCropBox()->x1; }
    double getCropHeight() { return attrs->getCropBox()->y2 - attrs->getCropBox()->y1; }
    PDFRectangle* getBleedBox() { return attrs->getBleedBox(); }
    PDFRectangle* getTrimBox() { return attrs->getTrimBox(); }
    PDFRectangle* getArtBox() { return attrs->getArtBox(); }
    int getRotate() { return attrs->getRotate(); }
    // Borrowed from the attributes; null when the page has no resource dictionary.
    Dict* getResourceDict() { return attrs->getResourceDict(); }

    // The unresolved Annots and Contents entries (borrowed).
    Object* getAnnotsNF() { return &annots; }
    Object* getContentsNF() { return &contents; }
    // Resolved copies, which the caller frees.
    Object* getAnnots(Object* obj);
    Object* getContents(Object* obj);

    // The scanner that receives this page's events; set by the scanner, not owned.
    XPDFScanner* getScanner() { return scanner; }
    void setScanner(XPDFScanner* scannerA) { scanner = scannerA; }

    // The page's links from its annotations and the catalog's base URI; the caller deletes it.
    Links* getLinks();

    // The drawing box for the given resolutions, rotation (already combined with the page's,
    // 0..359), base box choice and slice (sliceW and sliceH both >= 0 select a slice, in device
    // pixels). Without a slice and without useMediaBox the box is the crop box and *crop is
    // cleared.
    void makeBox(double hDPI, double vDPI, int rotate, int useMediaBox, int upsideDown,
                 double sliceX, double sliceY, double sliceW, double sliceH, PDFRectangle* box,
                 int* crop);

    // Six numbers: the matrix of a fresh graphics state for this page (see pageInitialCTM).
    void getDefaultCTM(double* ctm, double hDPI, double vDPI, int rotate, int useMediaBox,
                       int upsideDown);

    // Runs the page's contents through the content interpreter, the one way into it for the
    // page scanner and the page renderer. The interpreter reports to consumer (borrowed; null:
    // the scanner bound to the page, see setScanner). With annotations their appearances are
    // run after the contents; callers that follow the reader's configuration pass its
    // drawAnnotations. abortCheck (may be null) is polled by the interpreter with
    // abortCheckData. display is displaySlice with no slice (all four -1).
    void display(GfxConsumer* consumer, double hDPI, double vDPI, int rotate, int useMediaBox,
                 int crop, int printing, int (*abortCheck)(void*), void* abortCheckData,
                 int annotations);
    // The same over a slice of the page (sliceW and sliceH both >= 0, in device pixels).
    void displaySlice(GfxConsumer* consumer, double hDPI, double vDPI, int rotate, int useMediaBox,
                      int crop, int sliceX, int sliceY, int sliceW, int sliceH, int printing,
                      int (*abortCheck)(void*), void* abortCheckData, int annotations);
    // Whether the reader's configuration asks for annotations (its drawAnnotations); false
    // without a configuration.
    static bool configuredAnnotations();

private:
    // The annotation pass of displaySlice, after the contents.
    void displayAnnotations(Gfx* gfx, int printing);

    XPDFScanner* scanner; // first field: the scanner stores itself here
    PDFDoc* doc;
    XRef* xref;
    int num;
    PageAttrs* attrs;
    Object annots;
    Object contents;
    bool ok;
    Catalog* catalog;
};
