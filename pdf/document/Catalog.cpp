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
    std::vector<int> parents; // node index, -1 for none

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
    Object catDict;
    if (!fetchCatalogDict(&catDict)) {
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
    readCatalogEntries(&catDict, fileNameA);
    catDict.free();
}

Catalog::Catalog(PDFDoc* docA, XRef* xrefA, GString* fileNameA, Catalog* parsed)
    : doc(docA), xref(xrefA), pages(nullptr), pageRefs(nullptr), pageParents(nullptr), numPages(0),
      baseURI(nullptr), embeddedFiles(nullptr), ok(true)
{
    Object catDict;
    if (!fetchCatalogDict(&catDict) || !parsed || !parsed->ok) {
        catDict.free();
        ok = false;
        return;
    }
    copyPageList(parsed);
    readCatalogEntries(&catDict, fileNameA);
    catDict.free();
}

bool Catalog::fetchCatalogDict(Object* catDict)
{
    dests.initNull();
    nameTree.initNull();
    metadata.initNull();
    structTreeRoot.initNull();
    outline.initNull();
    acroForm.initNull();
    ocProperties.initNull();
    xref->fetch(xref->getRootNum(), xref->getRootGen(), catDict);
    return catDict->isDict();
}

void Catalog::readCatalogEntries(Object* catDictA, GString* fileNameA)
{
    Object& catDict = *catDictA;
    Object obj, obj2;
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
}

void Catalog::copyPageList(Catalog* parsed)
{
    numPages = parsed->numPages;
    nodeRefs = parsed->nodeRefs;
    nodeParents = parsed->nodeParents;
    pageNodes = parsed->pageNodes;
    nodeAttrs.resize(nodeRefs.size());
    if (numPages > 0) {
        pages = static_cast<Page**>(gmallocn(numPages, sizeof(Page*)));
        pageRefs = static_cast<Ref*>(gmallocn(numPages, sizeof(Ref)));
        pageParents = static_cast<PageAttrs**>(gmallocn(numPages, sizeof(PageAttrs*)));
        for (int i = 0; i < numPages; ++i) {
            pages[i] = nullptr;
            pageRefs[i] = parsed->pageRefs[i];
            pageParents[i] = nullptr;
        }
    }
}

PageAttrs* Catalog::nodeAttrsOf(int k, int depth)
{
    if (k < 0 || static_cast<size_t>(k) >= nodeAttrs.size() || depth > kMaxTreeDepth + 1) {
        return nullptr;
    }
    if (!nodeAttrs[k]) {
        // Parents come first in the walk, so the chain always ends at the root.
        const int parent = nodeParents[k] < k ? nodeParents[k] : -1;
        PageAttrs* inherited = nodeAttrsOf(parent, depth + 1);
        Object node;
        if (xref->fetch(nodeRefs[k].num, nodeRefs[k].gen, &node)->isDict()) {
            nodeAttrs[k] = std::make_unique<PageAttrs>(inherited, node.getDict());
        } else {
            node.free();
            node.initDict(xref);
            nodeAttrs[k] = std::make_unique<PageAttrs>(inherited, node.getDict());
        }
        node.free();
    }
    return nodeAttrs[k].get();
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
    walkPageTree(topRef.getRef(), &top, -1, 0, &walk);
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
            pageParents[i] = walk.parents[i] >= 0 ? nodeAttrs[walk.parents[i]].get() : nullptr;
        }
        pageNodes.assign(walk.parents.begin(), walk.parents.begin() + numPages);
    }
    return true;
}

// The page list is the tree's leaves in document order, each object counted once: a Kids entry
// naming an object the walk has already met is skipped unread, whether it repeats an earlier
// entry (a page named twice, or under a second parent, keeps its first place) or names the
// node itself or one of its ancestors (a loop). Each entry costs one look-up by object number
// and each node is read once, so a node listing itself or one page a million times costs a
// million look-ups and gives at most one page.
void Catalog::walkPageTree(Ref ref, Object* node, int inheritedNode, int depth, PageTreeWalk* walk)
{
    Object kids;
    if (!node->dictLookup("Kids", &kids)->isArray()) {
        kids.free();
        walk->refs.push_back(ref);
        walk->parents.push_back(inheritedNode);
        return;
    }
    // Deeper than any real tree: taken for a loop through distinct objects.
    if (depth > kMaxTreeDepth) {
        error(errSyntaxError, -1, "Loop in Pages tree");
        kids.free();
        return;
    }
    PageAttrs* inherited = inheritedNode >= 0 ? nodeAttrs[inheritedNode].get() : nullptr;
    nodeAttrs.push_back(std::make_unique<PageAttrs>(inherited, node->getDict()));
    nodeRefs.push_back(ref);
    nodeParents.push_back(inheritedNode);
    const int self = static_cast<int>(nodeAttrs.size()) - 1;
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
                walkPageTree(kidRef.getRef(), &kid, self, depth + 1, walk);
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
    if (!pageParents[pg - 1] && static_cast<size_t>(pg - 1) < pageNodes.size()) {
        // A copied catalog reads a page's tree nodes when the page is first built.
        pageParents[pg - 1] = nodeAttrsOf(pageNodes[pg - 1], 0);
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

void Catalog::loadEmbeddedFiles()
{
    if (embeddedFilesRead || !ok) {
        return;
    }
    embeddedFilesRead = true;
    Object catDict;
    if (xref->fetch(xref->getRootNum(), xref->getRootGen(), &catDict)->isDict()) {
        readEmbeddedListFile(&catDict);
    }
    catDict.free();
}

int Catalog::getNumEmbeddedFiles()
{
    loadEmbeddedFiles();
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
