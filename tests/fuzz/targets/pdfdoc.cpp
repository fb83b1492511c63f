// A whole document opened from memory, with and without a password, and everything a
// conversion reads before the content streams: every page's boxes, annotations, form fields,
// links with their destinations, the outline and the optional content.
#include <climits>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/Link.h"
#include "pdf/document/Outline.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Bounds that keep one input to milliseconds; the reader's own limits are what is tested.
constexpr int kMaxPages = 64;
constexpr int kMaxOutlineItems = 512;
constexpr int kMaxEmbeddedFiles = 8;

volatile double sink;

void touchBox(PDFRectangle* r)
{
    if (r) {
        sink = r->x1 + r->y1 + r->x2 + r->y2;
    }
}

void walkDest(Catalog* catalog, LinkDest* dest, GString* named)
{
    LinkDest* found = nullptr;
    if (named) {
        found = catalog->findDest(named);
        dest = found;
    }
    if (dest && dest->isOk()) {
        if (dest->isPageRef()) {
            Ref r = dest->getPageRef();
            sink = catalog->findPage(r.num, r.gen);
        } else {
            sink = dest->getPageNum();
        }
        sink = dest->getLeft() + dest->getTop() + dest->getZoom();
    }
    delete found;
}

void walkAction(Catalog* catalog, LinkAction* action)
{
    if (!action || !action->isOk()) {
        return;
    }
    switch (action->getKind()) {
    case actionGoTo: {
        LinkGoTo* go = static_cast<LinkGoTo*>(action);
        walkDest(catalog, go->getDest(), go->getNamedDest());
        break;
    }
    case actionURI:
        sink = static_cast<LinkURI*>(action)->getURI()->getLength();
        break;
    default:
        break;
    }
}

void walkOutline(Catalog* catalog, GList* items, int depth, int* budget)
{
    if (!items || depth > 32) {
        return;
    }
    for (int i = 0; i < items->getLength() && *budget > 0; ++i, --*budget) {
        OutlineItem* item = static_cast<OutlineItem*>(items->get(i));
        sink = item->getTitleLength();
        walkAction(catalog, item->getAction());
        if (item->hasKids()) {
            item->open();
            walkOutline(catalog, item->getKids(), depth + 1, budget);
            item->close();
        }
    }
}

void walkDisplayTree(OCDisplayNode* node, int depth)
{
    if (!node || depth > 64) {
        return;
    }
    sink = node->getNameLength();
    for (int i = 0; i < node->getNumChildren(); ++i) {
        walkDisplayTree(node->getChild(i), depth + 1);
    }
}

void walkPage(PDFDoc* doc, Catalog* catalog, int n)
{
    Page* page = catalog->getPage(n);
    if (!page) {
        return;
    }
    touchBox(page->getMediaBox());
    touchBox(page->getCropBox());
    touchBox(page->getBleedBox());
    touchBox(page->getTrimBox());
    touchBox(page->getArtBox());
    sink = page->getRotate();

    Object annotsObj;
    page->getAnnots(&annotsObj);
    Annots annots(doc, &annotsObj);
    annotsObj.free();
    OptionalContent* oc = doc->getOptionalContent();
    for (int i = 0; i < annots.getNumAnnots(); ++i) {
        Annot* annot = annots.getAnnot(i);
        sink = annot->getFlags();
        sink = annot->isVisible(0);
        int visible;
        if (oc && oc->evalOCObject(annot->getOptionalContent(), &visible)) {
            sink = visible;
        }
    }
    annots.generateAppearances();

    Links* links = page->getLinks();
    if (links) {
        for (int i = 0; i < links->getNumLinks(); ++i) {
            walkAction(catalog, links->getLink(i)->getAction());
        }
        delete links;
    }
    catalog->doneWithPage(n);
}

void walkDocument(PDFDoc* doc)
{
    Catalog* catalog = doc->getCatalog();
    if (!doc->isOk() || !catalog) {
        return;
    }
    int pages = doc->getNumPages();
    for (int n = 1; n <= pages && n <= kMaxPages; ++n) {
        walkPage(doc, catalog, n);
    }
    if (Outline* outline = doc->getOutline()) {
        int budget = kMaxOutlineItems;
        walkOutline(catalog, outline->getItems(), 0, &budget);
    }
    if (OptionalContent* oc = doc->getOptionalContent()) {
        for (int i = 0; i < oc->getNumOCGs(); ++i) {
            sink = oc->getOCG(i)->getState();
        }
        walkDisplayTree(oc->getDisplayRoot(), 0);
    }
    int embedded = catalog->getNumEmbeddedFiles();
    for (int i = 0; i < embedded && i < kMaxEmbeddedFiles; ++i) {
        int size = 0;
        char* bytes = doc->getEmbeddedFileMem(i, &size);
        sink = size;
        gfree(bytes);
    }
    GString* metadata = catalog->readMetadata();
    delete metadata;
}

void openAndWalk(std::vector<char>* bytes, const char* owner, const char* user)
{
    GString* ownerPW = owner ? new GString(owner) : nullptr;
    GString* userPW = user ? new GString(user) : nullptr;
    Object dict;
    dict.initNull();
    PDFDoc doc(new MemStream(bytes->data(), 0, static_cast<unsigned int>(bytes->size()), &dict),
               ownerPW, userPW, nullptr);
    delete ownerPW;
    delete userPW;
    walkDocument(&doc);
}

} // namespace

VC_FUZZ_TARGET(pdfdoc)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > INT_MAX / 2) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    openAndWalk(&bytes, nullptr, nullptr);
    // The seeds' encrypted fixtures use these passwords; a wrong one walks the refusal path.
    openAndWalk(&bytes, "owner-pw", "user-pw");
    return 0;
}
