// The interpreter's only way out: each report polls the abort check, finds its receiver (a
// consumer set on the interpreter, else the scanner of the page being run) and hands the
// arguments on with the resource name turned into an item name.
#include <cstdio>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxScannerConsumer.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Item names live in buffers of this size; longer names are cut.
constexpr int kItemNameSize = 1024;

} // namespace

// A consumer set on the interpreter wins outright, and the document is then not consulted.
// Otherwise the scanner is found anew for each event by walking document, catalog and page; a null
// at any link of that chain ends in a null result, which the senders treat as nobody listening.
GfxConsumer* Gfx::findReceiver()
{
    if (consumer) {
        return consumer;
    }
    Catalog* catalog = documentRef ? documentRef->getCatalog() : nullptr;
    Page* page = catalog ? catalog->getPage(pageNum) : nullptr;
    XPDFScanner* scanner = page ? page->getScanner() : nullptr;
    if (!scanner) {
        return nullptr;
    }
    // The one adapter is reused for every event and pointed at the scanner just found, so it
    // cannot go on reporting to a scanner looked up earlier. The returned pointer stays the
    // interpreter's; callers use it for the event at hand and do not delete it.
    scannerConsumer->setScanner(scanner);
    return scannerConsumer;
}

// The abort check runs before the lookup, so after a cancel the page and its scanner are not even
// asked for.
GfxConsumer* Gfx::receiverForEvent()
{
    // Cancellation is polled before every event.
    return checkAbort() ? nullptr : findReceiver();
}

// The pattern must take an int and two strings, in that order, and out must hold kItemNameSize
// bytes. With form depth 2, form name "Fm0" and resource name "Im1", the pattern "Depth%d_%s_%s"
// gives "Depth2_Fm0_Im1"; at depth 0 the pattern is not used and the result is plain "Im1".
void Gfx::makeItemName(GfxState* s, const char* pattern, const char* name, char* out)
{
    // Zeroing the whole buffer is what terminates the strncpy result below: that call copies at
    // most 1023 bytes and adds no terminator when the name is longer.
    std::memset(out, 0, kItemNameSize);
    // A null name counts as empty, since neither strncpy nor a %s conversion may be given a null
    // pointer.
    if (!name) {
        name = "";
    }
    if (s->formDepth >= 1) {
        // The form name is read only up to its field's end, terminated or not; snprintf cuts
        // at the buffer's end and the terminator always fits.
        char formName[sizeof(s->formName) + 1];
        std::memcpy(formName, s->formName, sizeof(s->formName));
        formName[sizeof(s->formName)] = '\0';
        std::snprintf(out, kItemNameSize, pattern, s->formDepth, formName, name);
    } else {
        std::strncpy(out, name, kItemNameSize - 1);
    }
}

void Gfx::sendCallback_didScanFont(GfxState* s, GfxFont* font, float fontSize)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    receiver->didScanFont(s, font, fontSize);
}

void Gfx::sendCallback_didScanText(GfxState* s, unsigned int* unicode, int length, double dx,
                                   double dy)
{
    // An ordinary run carries the current text-object and show counters. A caller that has to
    // report under other numbers, such as those kept in GfxActualTextSpan, needs sendTextRun
    // itself.
    sendTextRun(s, unicode, length, dx, dy, textObjectCount, showTextCount);
}

void Gfx::sendTextRun(GfxState* s, unsigned int* unicode, int length, double dx, double dy,
                      int textObject, int show)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    // A run without a font is logged and dropped before the state is stamped, so receivers of text
    // runs can rely on s->font being set. The test comes after the abort poll, so a cancelled page
    // logs nothing here.
    if (!s->font) {
        QV_LOG("sendCallback_didScanText()===>Error, no Font, End\n");
        return;
    }
    // The numbers travel inside the state rather than as arguments, so they must be written before
    // the call. They are not put back afterwards: s keeps them until the next run sent with it.
    s->textObjectNumber = textObject;
    s->showTextNumber = show;
    receiver->didScanText(s, unicode, length, dx, dy);
}

void Gfx::sendCallback_didScanPath(GfxState* s, bool stroke, bool fill, bool eoFill)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    receiver->didScanPath(s, stroke, fill, eoFill);
}

void Gfx::sendCallback_didScanPathPattern(GfxState* s, bool stroke, bool fill, bool eoFill,
                                          const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    // The name is built in a local buffer that ends with this call, so a receiver that keeps the
    // name has to copy it. The same holds for the reports below.
    char itemName[kItemNameSize];
    // The kind tag shows up only inside forms: pattern "P0" in form "Fm1" at depth 1 becomes
    // "Depth1_Fm1_PathPattern_P0", while on the page itself it is just "P0".
    makeItemName(s, "Depth%d_%s_PathPattern_%s", name, itemName);
    receiver->didScanPathPattern(s, stroke, fill, eoFill, itemName);
}

void Gfx::sendCallback_didScanShadingFill(GfxState* s, GfxShading* shading, const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    char itemName[kItemNameSize];
    makeItemName(s, "Depth%d_%s_ShadingFill_%s", name, itemName);
    receiver->didScanShadingFill(s, shading, itemName);
}

void Gfx::sendCallback_didScanImage(GfxState* s, Object* ref, Stream* str, int width, int height,
                                    GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                                    const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    char itemName[kItemNameSize];
    // The image reports share this pattern and add no kind tag, so one resource name in one form
    // gives the same item name whether the image comes plain, masked, soft-masked or as a stencil.
    makeItemName(s, "Depth%d_%s_%s", name, itemName);
    receiver->didScanImage(s, ref, str, width, height, colorMap, maskColors, inlineImg, itemName);
}

void Gfx::sendCallback_didScanImageMasked(GfxState* s, Object* ref, Stream* str, int width,
                                          int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                          int maskWidth, int maskHeight,
                                          GfxImageColorMap* maskColorMap, int maskInvert,
                                          const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    char itemName[kItemNameSize];
    makeItemName(s, "Depth%d_%s_%s", name, itemName);
    receiver->didScanImageMasked(s, ref, str, width, height, colorMap, maskStr, maskWidth,
                                 maskHeight, maskColorMap, maskInvert, itemName);
}

void Gfx::sendCallback_didScanImageMaskedSoft(GfxState* s, Object* ref, Stream* str, int width,
                                              int height, GfxImageColorMap* colorMap,
                                              Stream* maskStr, int maskWidth, int maskHeight,
                                              GfxImageColorMap* maskColorMap, double* matte,
                                              const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    char itemName[kItemNameSize];
    makeItemName(s, "Depth%d_%s_%s", name, itemName);
    receiver->didScanImageMaskedSoft(s, ref, str, width, height, colorMap, maskStr, maskWidth,
                                     maskHeight, maskColorMap, matte, itemName);
}

void Gfx::sendCallback_didScanImageMask(GfxState* s, Object* ref, Stream* str, int width,
                                        int height, GfxImageColorMap* colorMap, int invert,
                                        int inlineImg, GfxRGB fillColor, const char* name)
{
    GfxConsumer* receiver = receiverForEvent();
    if (!receiver) {
        return;
    }
    char itemName[kItemNameSize];
    makeItemName(s, "Depth%d_%s_%s", name, itemName);
    receiver->didScanImageMask(s, ref, str, width, height, colorMap, invert, inlineImg, fillColor,
                               itemName);
}
