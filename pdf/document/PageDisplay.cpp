// Running a page's contents (and its annotations) through the content interpreter, for the
// page scanner and for any other consumer of its reports.
#include <cstdio>
#include <memory>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/state/GfxState.h"

namespace {

bool printCommands()
{
    return globalParams && globalParams->getPrintCommands();
}

// rotate in 0..359 whatever the caller's and the page's values add up to.
int normalisedRotation(int rotate, int pageRotate)
{
    long long r = (static_cast<long long>(rotate) + pageRotate) % 360;
    if (r < 0) {
        r += 360;
    }
    return static_cast<int>(r);
}

} // namespace

bool Page::configuredAnnotations()
{
    return globalParams && globalParams->getDrawAnnotations();
}

void Page::display(GfxConsumer* consumer, double hDPI, double vDPI, int rotate, int useMediaBox,
                   int crop, int printing, int (*abortCheck)(void*), void* abortCheckData,
                   int annotations)
{
    displaySlice(consumer, hDPI, vDPI, rotate, useMediaBox, crop, -1, -1, -1, -1, printing,
                 abortCheck, abortCheckData, annotations);
}

void Page::displaySlice(GfxConsumer* consumer, double hDPI, double vDPI, int rotate,
                        int useMediaBox, int crop, int sliceX, int sliceY, int sliceW, int sliceH,
                        int printing, int (*abortCheck)(void*), void* abortCheckData,
                        int annotations)
{
    rotate = normalisedRotation(rotate, getRotate());

    PDFRectangle box;
    makeBox(hDPI, vDPI, rotate, useMediaBox, 1, sliceX, sliceY, sliceW, sliceH, &box, &crop);
    PDFRectangle* cropBox = getCropBox();

    if (printCommands()) {
        PDFRectangle* mediaBox = getMediaBox();
        printf("***** MediaBox = ll:%g,%g ur:%g,%g\n", mediaBox->x1, mediaBox->y1, mediaBox->x2,
               mediaBox->y2);
        printf("***** CropBox = ll:%g,%g ur:%g,%g\n", cropBox->x1, cropBox->y1, cropBox->x2,
               cropBox->y2);
        printf("***** Rotate = %d\n", attrs->getRotate());
    }

    // Held so that an allocation failure unwinding from the contents still deletes the
    // interpreter and its states.
    std::unique_ptr<Gfx> gfx(new Gfx(doc, num, attrs->getResourceDict(), hDPI, vDPI, &box,
                                     crop ? cropBox : nullptr, rotate, abortCheck, abortCheckData));
    if (consumer) {
        gfx->setConsumer(consumer);
    }
    Object obj;
    getContents(&obj);
    if (!obj.isNull()) {
        gfx->saveState();
        try {
            gfx->display(&obj);
        } catch (...) {
            obj.free();
            throw;
        }
        gfx->restoreState();
    }
    obj.free();

    if (annotations) {
        displayAnnotations(gfx.get(), printing);
    }
}

void Page::displayAnnotations(Gfx* gfx, int printing)
{
    gfx->getState()->drawingAnnotation = 1;
    Object annotsObj;
    getAnnots(&annotsObj);
    Annots* annotList = nullptr;
    try {
        annotList = new Annots(doc, &annotsObj);
        Catalog* catalog = doc ? doc->getCatalog() : nullptr;
        Object* acroForm = catalog ? catalog->getAcroForm() : nullptr;
        if (acroForm && acroForm->isDict()) {
            Object needAppearances;
            acroForm->dictLookup("NeedAppearances", &needAppearances);
            const bool generate = needAppearances.isBool() && needAppearances.getBool();
            needAppearances.free();
            if (generate) {
                annotList->generateAppearances();
            }
        }
        if (annotList->getNumAnnots() > 0) {
            if (printCommands()) {
                printf("***** Annotations\n");
            }
            for (int i = 0; i < annotList->getNumAnnots(); ++i) {
                annotList->getAnnot(i)->draw(gfx, printing, i);
            }
        }
    } catch (...) {
        delete annotList;
        annotsObj.free();
        gfx->getState()->drawingAnnotation = 0;
        throw;
    }
    delete annotList;
    annotsObj.free();
    gfx->getState()->drawingAnnotation = 0;
}
