// Running pages of a document through the content interpreter.
#include <cstdio>

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/config/GlobalParams.h"

namespace {

bool printCommands()
{
    return globalParams && globalParams->getPrintCommands();
}

} // namespace

void PDFDoc::displayPage(int page, double hDPI, double vDPI, int rotate, int useMediaBox, int crop,
                         int printing, int (*abortCheck)(void*), void* abortCheckData)
{
    if (printCommands()) {
        printf("***** page %d *****\n", page);
    }
    Page* p = catalog ? catalog->getPage(page) : nullptr;
    if (!p) {
        return;
    }
    p->display(nullptr, hDPI, vDPI, rotate, useMediaBox, crop, printing, abortCheck, abortCheckData,
               Page::configuredAnnotations());
}

void PDFDoc::displayPages(int firstPage, int lastPage, double hDPI, double vDPI, int rotate,
                          int useMediaBox, int crop, int printing, int (*abortCheck)(void*),
                          void* abortCheckData)
{
    if (!catalog) {
        return;
    }
    // Pages outside the document display nothing: walking them all would only spin.
    const int first = firstPage < 1 ? 1 : firstPage;
    const int last = lastPage > getNumPages() ? getNumPages() : lastPage;
    for (int page = first; page <= last; ++page) {
        displayPage(page, hDPI, vDPI, rotate, useMediaBox, crop, printing, abortCheck,
                    abortCheckData);
        catalog->doneWithPage(page);
    }
}

void PDFDoc::displayPageSlice(int page, double hDPI, double vDPI, int rotate, int useMediaBox,
                              int crop, int printing, int sliceX, int sliceY, int sliceW,
                              int sliceH, int (*abortCheck)(void*), void* abortCheckData)
{
    Page* p = catalog ? catalog->getPage(page) : nullptr;
    if (!p) {
        return;
    }
    p->displaySlice(nullptr, hDPI, vDPI, rotate, useMediaBox, crop, sliceX, sliceY, sliceW, sliceH,
                    printing, abortCheck, abortCheckData, Page::configuredAnnotations());
}
