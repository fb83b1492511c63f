// A whole document opened from memory, with and without a password, and everything a
// conversion reads before the content streams: every page's boxes, annotations, form fields,
// links with their destinations, the outline, the optional content, and the fonts of every
// page and of the forms and Type 3 glyphs it draws, each font decoding every code.
#include <climits>
#include <set>
#include <string>
#include <utility>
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
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Bounds that keep one input to milliseconds; the reader's own limits are what is tested.
constexpr int kMaxPages = 64;
constexpr int kMaxOutlineItems = 512;
constexpr int kMaxEmbeddedFiles = 8;
// Forms inside forms (and Type 3 glyphs' resources) are followed this deep.
constexpr int kMaxResourceDepth = 8;
// getNextChar calls per input: every 8-bit code, and as many multi-byte codes as this allows.
constexpr long kMaxDecodedChars = 70000;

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

// Decodes every code of the font: the 256 bytes, then two-byte codes for composite fonts.
void decodeFont(GfxFont* font, long* budget)
{
    std::string codes;
    if (font->isCIDFont()) {
        for (int c = 0; c < 0x10000 && static_cast<long>(codes.size()) / 2 < *budget; ++c) {
            codes += static_cast<char>(c >> 8);
            codes += static_cast<char>(c & 0xff);
        }
    } else {
        for (int c = 0; c < 256; ++c) {
            codes += static_cast<char>(c);
        }
    }
    const char* p = codes.data();
    int len = static_cast<int>(codes.size());
    while (len > 0 && *budget > 0) {
        CharCode code;
        Unicode u[8];
        int uLen;
        double dx, dy, ox, oy;
        int used = font->getNextChar(p, len, &code, u, 8, &uLen, &dx, &dy, &ox, &oy);
        if (used < 1 || used > len) {
            __builtin_trap(); // a font must consume at least one byte and never more than remain
        }
        sink = code + uLen + dx + dy + ox + oy;
        p += used;
        len -= used;
        --*budget;
    }
    sink = font->getBlankSpaceWidth(0.25) + font->getAscent() + font->getDescent();
    sink = font->getFontLanguage() + font->isUnicodeCompatible() + font->getWMode();
    sink = font->isHaveChar_ChineseSimplified(true) + font->isHaveChar_ChineseTraditional(false) +
           font->isHaveChar_Korean(false) + font->isHaveChar_Japanese(true);
}

struct FontWalk {
    XRef* xref;
    std::set<std::pair<int, int>> visited; // forms met by reference
    long budget;                           // getNextChar calls left for the whole document
};

void walkResources(FontWalk* walk, Dict* resources, int depth);

// A resource entry given by reference is followed once per document.
bool firstVisit(FontWalk* walk, Object* raw)
{
    return !raw->isRef() || walk->visited.insert({raw->getRefNum(), raw->getRefGen()}).second;
}

void walkFonts(FontWalk* walk, Dict* resources, int depth)
{
    Object raw, fontDict;
    resources->lookupNF("Font", &raw);
    if (raw.fetch(walk->xref, &fontDict)->isDict()) {
        Ref ref = raw.isRef() ? raw.getRef() : Ref{-1, -1};
        GfxFontDict fonts(walk->xref, raw.isRef() ? &ref : nullptr, fontDict.getDict());
        for (int i = 0; i < fonts.getNumFonts(); ++i) {
            GfxFont* font = fonts.getFont(i);
            if (!font) {
                continue;
            }
            decodeFont(font, &walk->budget);
            sink = fonts.lookup(font->getTag()->getCString()) != nullptr;
            if (!font->isCIDFont()) {
                Dict* glyphResources = static_cast<Gfx8BitFont*>(font)->getResources();
                if (glyphResources && depth < kMaxResourceDepth) {
                    walkResources(walk, glyphResources, depth + 1);
                }
            }
        }
    }
    fontDict.free();
    raw.free();
}

void walkResources(FontWalk* walk, Dict* resources, int depth)
{
    walkFonts(walk, resources, depth);
    if (depth >= kMaxResourceDepth) {
        return;
    }
    Object xObjects;
    if (resources->lookup("XObject", &xObjects)->isDict()) {
        for (int i = 0; i < xObjects.dictGetLength(); ++i) {
            Object raw, xObject;
            xObjects.dictGetValNF(i, &raw);
            if (firstVisit(walk, &raw) && raw.fetch(walk->xref, &xObject)->isStream()) {
                Object sub, formResources;
                Dict* dict = xObject.streamGetDict();
                if (dict->lookup("Subtype", &sub)->isName("Form") &&
                    dict->lookup("Resources", &formResources)->isDict()) {
                    walkResources(walk, formResources.getDict(), depth + 1);
                }
                formResources.free();
                sub.free();
            }
            xObject.free();
            raw.free();
        }
    }
    xObjects.free();
}

void walkPage(PDFDoc* doc, Catalog* catalog, int n, long* decodeBudget)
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

    if (Dict* resources = page->getResourceDict()) {
        FontWalk walk;
        walk.xref = doc->getXRef();
        walk.budget = *decodeBudget;
        walkResources(&walk, resources, 0);
        *decodeBudget = walk.budget;
    }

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
    long decodeBudget = kMaxDecodedChars;
    for (int n = 1; n <= pages && n <= kMaxPages; ++n) {
        walkPage(doc, catalog, n, &decodeBudget);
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
