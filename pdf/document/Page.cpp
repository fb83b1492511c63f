#include "pdf/document/Page.h"

#include "pdf/document/Catalog.h"
#include "pdf/document/Link.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"

void pageInitialCTM(double, double, const PDFRectangle*, int, int, double* ctm)
{
    ctm[0] = 1;
    ctm[1] = 0;
    ctm[2] = 0;
    ctm[3] = 1;
    ctm[4] = 0;
    ctm[5] = 0;
}

namespace {

bool allowedEntryType(Object* obj)
{
    return obj->isNull() || obj->isArray() || obj->isDict() || obj->isRef();
}

} // namespace

Page::Page(Catalog* catalogA, int numA, Dict* pageDict, PageAttrs* attrsA)
    : scanner(nullptr), doc(catalogA->getDoc()), xref(catalogA->getXRef()), num(numA),
      attrs(attrsA), ok(true), catalog(catalogA)
{
    attrs->clipBoxes();

    pageDict->lookupNF("Annots", &annots);
    if (!allowedEntryType(&annots)) {
        error(errSyntaxError, -1, "Page annotations object (page {0:d}) is wrong type ({1:s})", num,
              annots.getTypeName());
        annots.free();
        annots.initNull();
        contents.initNull();
        ok = false;
        return;
    }
    pageDict->lookupNF("Contents", &contents);
    if (!allowedEntryType(&contents)) {
        error(errSyntaxError, -1, "Page contents object (page {0:d}) is wrong type ({1:s})", num,
              contents.getTypeName());
        contents.free();
        contents.initNull();
        ok = false;
    }
}

Page::Page(Catalog* catalogA, int numA)
    : scanner(nullptr), doc(catalogA->getDoc()), xref(catalogA->getXRef()), num(numA),
      attrs(new PageAttrs()), ok(true), catalog(catalogA)
{
    annots.initNull();
    contents.initNull();
}

Page::~Page()
{
    delete attrs;
    annots.free();
    contents.free();
}

Object* Page::getAnnots(Object* obj)
{
    return annots.fetch(xref, obj);
}

Object* Page::getContents(Object* obj)
{
    return contents.fetch(xref, obj);
}

Links* Page::getLinks()
{
    Object obj;
    Links* links = new Links(getAnnots(&obj), catalog->getBaseURI());
    obj.free();
    return links;
}

void Page::makeBox(double hDPI, double vDPI, int rotate, int useMediaBox, int upsideDown,
                   double sliceX, double sliceY, double sliceW, double sliceH, PDFRectangle* box,
                   int* crop)
{
    PDFRectangle* base = useMediaBox ? getMediaBox() : getCropBox();
    if (sliceW >= 0 && sliceH >= 0) {
        double kx = 72.0 / hDPI;
        double ky = 72.0 / vDPI;
        if (rotate == 90) {
            if (upsideDown) {
                box->x1 = base->x1 + ky * sliceY;
                box->x2 = base->x1 + ky * (sliceY + sliceH);
            } else {
                box->x1 = base->x2 - ky * (sliceY + sliceH);
                box->x2 = base->x2 - ky * sliceY;
            }
            box->y1 = base->y1 + kx * sliceX;
            box->y2 = base->y1 + kx * (sliceX + sliceW);
        } else if (rotate == 180) {
            box->x1 = base->x2 - kx * (sliceX + sliceW);
            box->x2 = base->x2 - kx * sliceX;
            if (upsideDown) {
                box->y1 = base->y1 + ky * sliceY;
                box->y2 = base->y1 + ky * (sliceY + sliceH);
            } else {
                box->y1 = base->y2 - ky * (sliceY + sliceH);
                box->y2 = base->y2 - ky * sliceY;
            }
        } else if (rotate == 270) {
            if (upsideDown) {
                box->x1 = base->x2 - ky * (sliceY + sliceH);
                box->x2 = base->x2 - ky * sliceY;
            } else {
                box->x1 = base->x1 + ky * sliceY;
                box->x2 = base->x1 + ky * (sliceY + sliceH);
            }
            box->y1 = base->y2 - kx * (sliceX + sliceW);
            box->y2 = base->y2 - kx * sliceX;
        } else {
            box->x1 = base->x1 + kx * sliceX;
            box->x2 = base->x1 + kx * (sliceX + sliceW);
            if (upsideDown) {
                box->y1 = base->y2 - ky * (sliceY + sliceH);
                box->y2 = base->y2 - ky * sliceY;
            } else {
                box->y1 = base->y1 + ky * sliceY;
                box->y2 = base->y1 + ky * (sliceY + sliceH);
            }
        }
    } else if (useMediaBox) {
        *box = *getMediaBox();
    } else {
        *box = *getCropBox();
        *crop = 0;
    }
}

void Page::getDefaultCTM(double* ctm, double hDPI, double vDPI, int rotate, int useMediaBox,
                         int upsideDown)
{
    int r = PageAttrs::normalizeRotation(rotate % 360 + getRotate());
    pageInitialCTM(hDPI, vDPI, useMediaBox ? getMediaBox() : getCropBox(), r, upsideDown, ctm);
}
