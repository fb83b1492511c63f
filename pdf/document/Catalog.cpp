// The catalog's reading, page cache and the lazy walk of the page tree.
#include "pdf/document/Catalog.h"

#include <climits>

#include "pdf/document/Page.h"
#include "pdf/document/PageAttrs.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"

namespace {

// Where an object stands in the page-tree walk.
constexpr unsigned char kUnseen = 0;
constexpr unsigned char kOnPath = 1; // a node whose kids are being read
constexpr unsigned char kPlaced = 2;

} // namespace

struct Catalog::PageTreeWalk {
    std::vector<unsigned char> state; // by object number
    std::vector<Ref> refs;
    std::vector<PageAttrs*> parents;

    // The state of object r, or null when its number lies outside the table (such a
    // reference reads as null, which is no page).
    unsigned char* stateOf(Ref r)
    {
        return r.num >= 0 && static_cast<size_t>(r.num) < state.size() ? &state[r.num] : nullptr;
    }
};

Catalog::Catalog(PDFDoc* docA, XRef* xrefA, GString* fileNameA)
    : doc(docA), xref(xrefA), pages(nullptr), pageRefs(nullptr), pageParents(nullptr), numPages(0),
      baseURI(nullptr), embeddedFiles(nullptr), ok(true)
{
    dests.initNull();
    nameTree.initNull();
    metadata.initNull();
    structTreeRoot.initNull();
    outline.initNull();
    acroForm.initNull();
    ocProperties.initNull();

    Object catDict, obj, obj2;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catDict);
    if (!catDict.isDict()) {
        error(errSyntaxError, -1, "Catalog object is wrong type ({0:s})", catDict.getTypeName());
        catDict.free();
        ok = false;
        return;
    }
    if (!readPageTree(&catDict)) {
        catDict.free();
        ok = false;
        return;
    }

    catDict.dictLookup("Dests", &dests);
    if (catDict.dictLookup("Names", &obj)->isDict()) {
        obj.dictLookup("Dests", &nameTree);
    } else {
        nameTree.initNull();
    }
    obj.free();

    if (catDict.dictLookup("URI", &obj)->isDict()) {
        if (obj.dictLookup("Base", &obj2)->isString()) {
            baseURI = obj2.getString()->copy();
        }
        obj2.free();
    }
    obj.free();
    if (!baseURI || baseURI->getLength() == 0) {
        makeBaseURI(fileNameA);
    }

    catDict.dictLookup("Metadata", &metadata);
    catDict.dictLookup("StructTreeRoot", &structTreeRoot);
    catDict.dictLookup("Outlines", &outline);
    catDict.dictLookup("AcroForm", &acroForm);
    catDict.dictLookup("OCProperties", &ocProperties);

    readEmbeddedListFile(&catDict);
    catDict.free();
}

Catalog::~Catalog()
{
    if (pages) {
        for (int i = 0; i < numPages; ++i) {
            delete pages[i];
        }
        gfree(pages);
    }
    gfree(pageRefs);
    gfree(pageParents);
    dests.free();
    nameTree.free();
    delete baseURI;
    metadata.free();
    structTreeRoot.free();
    outline.free();
    acroForm.free();
    ocProperties.free();
    if (embeddedFiles) {
        for (int i = 0; i < embeddedFiles->getLength(); ++i) {
            delete static_cast<EmbeddedFile*>(embeddedFiles->get(i));
        }
        delete embeddedFiles;
    }
}

void Catalog::makeBaseURI(GString* fileName)
{
    delete baseURI;
    baseURI = new GString("file://");
    if (!fileName) {
        baseURI->append('/');
        return;
    }
    GString* folder = grabPath(fileName->getCString());
    makePathAbsolute(folder);
    if (folder->getLength() == 0 || folder->getChar(0) != '/') {
        baseURI->append('/');
    }
    baseURI->append(folder);
    delete folder;
}

bool Catalog::readPageTree(Object* catDict)
{
    Object topRef, top, obj;
    if (!catDict->dictLookupNF("Pages", &topRef)->isRef()) {
        error(errSyntaxError, -1, "Top-level pages reference is wrong type ({0:s})",
              topRef.getTypeName());
        topRef.free();
        return false;
    }
    if (!topRef.fetch(xref, &top)->isDict()) {
        error(errSyntaxError, -1, "Top-level pages object is wrong type ({0:s})",
              top.getTypeName());
        top.free();
        topRef.free();
        return false;
    }
    // The root's Count caps the pages found (a missing one reads as 1, 0 as no cap).
    int cap = 1;
    if (top.dictLookup("Count", &obj)->isInt()) {
        cap = obj.getInt() == 0 ? INT_MAX : obj.getInt();
    }
    obj.free();
    if (cap < 0) {
        error(errSyntaxError, -1, "Invalid page count");
        top.free();
        topRef.free();
        return false;
    }
    PageTreeWalk walk;
    int last = xref->getLastObjNum();
    walk.state.assign(last >= 0 ? static_cast<size_t>(last) + 1 : 0, kUnseen);
    walkPageTree(topRef.getRef(), &top, nullptr, 0, &walk);
    top.free();
    topRef.free();
    // Each page found is an object of its own, so the count is bounded by the table's size.
    numPages =
        static_cast<int>(walk.refs.size() < static_cast<size_t>(cap) ? walk.refs.size() : cap);
    if (numPages > 0) {
        pages = static_cast<Page**>(gmallocn(numPages, sizeof(Page*)));
        pageRefs = static_cast<Ref*>(gmallocn(numPages, sizeof(Ref)));
        pageParents = static_cast<PageAttrs**>(gmallocn(numPages, sizeof(PageAttrs*)));
        for (int i = 0; i < numPages; ++i) {
            pages[i] = nullptr;
            pageRefs[i] = walk.refs[i];
            pageParents[i] = walk.parents[i];
        }
    }
    return true;
}

// The page list is the tree's leaves in document order, each object counted once: a Kids entry
// naming an object the walk has already met is skipped unread, whether it repeats an earlier
// entry (a page named twice, or under a second parent, keeps its first place) or names the
// node itself or one of its ancestors (a loop). Each entry costs one look-up by object number
// and each node is read once, so a node listing itself or one page a million times costs a
// million look-ups and gives at most one page.
void Catalog::walkPageTree(Ref ref, Object* node, PageAttrs* inherited, int depth,
                           PageTreeWalk* walk)
{
    Object kids;
    if (!node->dictLookup("Kids", &kids)->isArray()) {
        kids.free();
        walk->refs.push_back(ref);
        walk->parents.push_back(inherited);
        return;
    }
    // Deeper than any real tree: taken for a loop through distinct objects.
    if (depth > kMaxTreeDepth) {
        error(errSyntaxError, -1, "Loop in Pages tree");
        kids.free();
        return;
    }
    nodeAttrs.push_back(std::make_unique<PageAttrs>(inherited, node->getDict()));
    PageAttrs* attrs = nodeAttrs.back().get();
    unsigned char* own = walk->stateOf(ref);
    if (own) {
        *own = kOnPath;
    }
    bool loop = false;
    bool repeated = false;
    for (int i = 0; i < kids.arrayGetLength(); ++i) {
        Object kidRef, kid;
        if (!kids.arrayGetNF(i, &kidRef)->isRef()) {
            error(errSyntaxError, -1, "Page tree reference is wrong type ({0:s})",
                  kidRef.getTypeName());
        } else if (unsigned char* st = walk->stateOf(kidRef.getRef()); st && *st != kUnseen) {
            loop = loop || *st == kOnPath;
            repeated = repeated || *st == kPlaced;
        } else {
            if (st) {
                *st = kPlaced;
            }
            if (!kidRef.fetch(xref, &kid)->isDict()) {
                error(errSyntaxError, -1, "Page tree object is wrong type ({0:s})",
                      kid.getTypeName());
            } else {
                walkPageTree(kidRef.getRef(), &kid, attrs, depth + 1, walk);
            }
        }
        kid.free();
        kidRef.free();
    }
    kids.free();
    // The state vector does not move during the walk: own is still valid.
    if (own) {
        *own = kPlaced;
    }
    if (loop) {
        error(errSyntaxError, -1, "Loop in Pages tree");
    }
    if (repeated) {
        error(errSyntaxError, -1, "Page tree names an object more than once");
    }
}

Page* Catalog::getPage(int n)
{
    if (n < 1 || n > numPages) {
        return nullptr;
    }
    if (!pages[n - 1]) {
        buildPage(n);
    }
    return pages[n - 1];
}

void Catalog::loadPage(int n)
{
    if (n < 1 || n > numPages) {
        return;
    }
    delete pages[n - 1];
    pages[n - 1] = nullptr;
    buildPage(n);
}

Ref Catalog::getPageRef(int n)
{
    Ref none = {-1, -1};
    if (n < 1 || n > numPages) {
        return none;
    }
    return pageRefs[n - 1];
}

void Catalog::doneWithPage(int n)
{
    if (n < 1 || n > numPages) {
        return;
    }
    delete pages[n - 1];
    pages[n - 1] = nullptr;
}

int Catalog::findPage(int num, int gen)
{
    for (int i = 0; i < numPages; ++i) {
        if (pageRefs[i].num == num && pageRefs[i].gen == gen) {
            return i + 1;
        }
    }
    return 0;
}

void Catalog::setPlaceholder(int pg)
{
    delete pages[pg - 1];
    pages[pg - 1] = new Page(this, pg);
}

void Catalog::buildPage(int pg)
{
    Object pageObj;
    xref->fetch(pageRefs[pg - 1].num, pageRefs[pg - 1].gen, &pageObj);
    if (!pageObj.isDict()) {
        error(errSyntaxError, -1, "Page tree object is wrong type ({0:s})", pageObj.getTypeName());
        pageObj.free();
        setPlaceholder(pg);
        return;
    }
    Page* page = new Page(this, pg, pageObj.getDict(),
                          new PageAttrs(pageParents[pg - 1], pageObj.getDict()));
    pageObj.free();
    delete pages[pg - 1];
    pages[pg - 1] = page;
    if (!page->isOk()) {
        setPlaceholder(pg);
    }
}

int Catalog::getNumEmbeddedFiles()
{
    return embeddedFiles ? embeddedFiles->getLength() : 0;
}

Unicode* Catalog::getEmbeddedFileName(int i)
{
    if (i < 0 || i >= getNumEmbeddedFiles()) {
        return nullptr;
    }
    return static_cast<EmbeddedFile*>(embeddedFiles->get(i))->name;
}

int Catalog::getEmbeddedFileNameLength(int i)
{
    if (i < 0 || i >= getNumEmbeddedFiles()) {
        return 0;
    }
    return static_cast<EmbeddedFile*>(embeddedFiles->get(i))->nameLen;
}

Object* Catalog::getEmbeddedFileStreamObj(int i, Object* obj)
{
    if (i < 0 || i >= getNumEmbeddedFiles()) {
        return obj->initNull();
    }
    static_cast<EmbeddedFile*>(embeddedFiles->get(i))->streamRef.fetch(xref, obj);
    if (!obj->isStream()) {
        obj->free();
        obj->initNull();
    }
    return obj;
}
