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

bool sameRef(Ref a, Ref b)
{
    return a.num == b.num && a.gen == b.gen;
}

bool onPath(const std::vector<Ref>& path, Ref r)
{
    for (const Ref& p : path) {
        if (sameRef(p, r)) {
            return true;
        }
    }
    return false;
}

} // namespace

PageTreeNode::PageTreeNode(Ref refA, int countA, PageTreeNode* parentA)
    : ref(refA), count(countA), parent(parentA), kids(nullptr), attrs(nullptr)
{ }

PageTreeNode::~PageTreeNode()
{
    if (kids) {
        for (int i = 0; i < kids->getLength(); ++i) {
            delete static_cast<PageTreeNode*>(kids->get(i));
        }
        delete kids;
    }
    delete attrs;
}

Catalog::Catalog(PDFDoc* docA, XRef* xrefA, GString* fileNameA)
    : doc(docA), xref(xrefA), pageTree(nullptr), pages(nullptr), pageRefs(nullptr), numPages(0),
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
    delete pageTree;
    if (pages) {
        for (int i = 0; i < numPages; ++i) {
            delete pages[i];
        }
        gfree(pages);
    }
    gfree(pageRefs);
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
    if (top.dictLookup("Count", &obj)->isInt()) {
        numPages = obj.getInt();
        if (numPages == 0) {
            std::vector<Ref> path;
            RefSet seen;
            numPages = countPageTree(&topRef, &path, &seen, 0);
        }
    } else {
        numPages = 1;
    }
    obj.free();
    top.free();
    if (numPages < 0) {
        error(errSyntaxError, -1, "Invalid page count");
        numPages = 0;
        topRef.free();
        return false;
    }
    // Every page is an object of its own: a count above the table's size cannot be real, and
    // the page arrays are sized from it.
    int bound = xref->getLastObjNum() + 1 > 0 ? xref->getLastObjNum() + 1 : 0;
    if (numPages > bound) {
        numPages = bound;
    }
    pageTree = new PageTreeNode(topRef.getRef(), numPages, nullptr);
    topRef.free();
    if (numPages > 0) {
        pages = static_cast<Page**>(gmallocn(numPages, sizeof(Page*)));
        pageRefs = static_cast<Ref*>(gmallocn(numPages, sizeof(Ref)));
        for (int i = 0; i < numPages; ++i) {
            pages[i] = nullptr;
            pageRefs[i].num = -1;
            pageRefs[i].gen = -1;
        }
    }
    return true;
}

int Catalog::countPageTree(Object* pagesNodeRef, std::vector<Ref>* path, RefSet* seen, int depth)
{
    if (depth > kMaxTreeDepth) {
        error(errSyntaxError, -1, "Loop in Pages tree");
        return 0;
    }
    Object node;
    pagesNodeRef->fetch(xref, &node);
    if (!node.isDict()) {
        node.free();
        return 0;
    }
    Object kids;
    int n;
    if (node.dictLookup("Kids", &kids)->isArray()) {
        bool pushed = false;
        if (pagesNodeRef->isRef()) {
            path->push_back(pagesNodeRef->getRef());
            pushed = true;
        }
        n = 0;
        for (int i = 0; i < kids.arrayGetLength(); ++i) {
            Object kid;
            kids.arrayGetNF(i, &kid);
            int n2;
            if (kid.isRef() && onPath(*path, kid.getRef())) {
                error(errSyntaxError, -1, "Loop in Pages tree");
                n2 = 0;
            } else if (kid.isRef() && !seen->insert({kid.getRefNum(), kid.getRefGen()}).second) {
                // A node shared by several parents is counted once: a tree of shared nodes
                // would otherwise cost a number of visits exponential in its depth.
                n2 = 0;
            } else {
                n2 = countPageTree(&kid, path, seen, depth + 1);
            }
            kid.free();
            if (n2 >= INT_MAX - n) {
                error(errSyntaxError, -1, "Page tree contains too many pages");
                n = INT_MAX;
            } else {
                n += n2;
            }
        }
        if (pushed) {
            path->pop_back();
        }
    } else {
        n = 1;
    }
    kids.free();
    node.free();
    return n;
}

Page* Catalog::getPage(int n)
{
    if (n < 1 || n > numPages) {
        return nullptr;
    }
    if (!pages[n - 1]) {
        loadPage2(n, n - 1, pageTree);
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
    loadPage2(n, n - 1, pageTree);
}

Ref Catalog::getPageRef(int n)
{
    Ref none = {-1, -1};
    if (n < 1 || n > numPages) {
        return none;
    }
    if (!pages[n - 1]) {
        loadPage2(n, n - 1, pageTree);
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
    for (int i = 1; i <= numPages; ++i) {
        Ref r = getPageRef(i);
        if (r.num == num && r.gen == gen) {
            return i;
        }
    }
    return 0;
}

void Catalog::setPlaceholder(int pg)
{
    delete pages[pg - 1];
    pages[pg - 1] = new Page(this, pg);
}

void Catalog::loadPage2(int pg, int relPg, PageTreeNode* node)
{
    // The walk descends one level per step; a chain deeper than the limit is hostile.
    int depth = 0;
    while (true) {
        if (relPg >= node->count) {
            error(errSyntaxError, -1, "Internal error in page tree");
            setPlaceholder(pg);
            return;
        }
        // Deeper than any real tree: taken for a loop through distinct objects.
        if (depth > kMaxTreeDepth) {
            error(errSyntaxError, -1, "Loop in Pages tree");
            setPlaceholder(pg);
            return;
        }
        if (!node->kids) {
            for (PageTreeNode* p = node->parent; p; p = p->parent) {
                if (sameRef(p->ref, node->ref)) {
                    error(errSyntaxError, -1, "Loop in Pages tree");
                    setPlaceholder(pg);
                    return;
                }
            }
            Object nodeObj;
            xref->fetch(node->ref.num, node->ref.gen, &nodeObj);
            if (!nodeObj.isDict()) {
                error(errSyntaxError, -1, "Page tree object is wrong type ({0:s})",
                      nodeObj.getTypeName());
                nodeObj.free();
                setPlaceholder(pg);
                return;
            }
            PageAttrs* attrs =
                new PageAttrs(node->parent ? node->parent->attrs : nullptr, nodeObj.getDict());
            Object kids;
            if (nodeObj.dictLookup("Kids", &kids)->isArray()) {
                node->attrs = attrs;
                node->kids = new GList();
                for (int i = 0; i < kids.arrayGetLength(); ++i) {
                    Object kidRef, kid, count;
                    if (!kids.arrayGetNF(i, &kidRef)->isRef()) {
                        error(errSyntaxError, -1, "Page tree reference is wrong type ({0:s})",
                              kidRef.getTypeName());
                    } else if (!kidRef.fetch(xref, &kid)->isDict()) {
                        error(errSyntaxError, -1, "Page tree object is wrong type ({0:s})",
                              kid.getTypeName());
                    } else {
                        int c = kid.dictLookup("Count", &count)->isInt() ? count.getInt() : 1;
                        node->kids->append(new PageTreeNode(kidRef.getRef(), c, node));
                    }
                    count.free();
                    kid.free();
                    kidRef.free();
                }
                kids.free();
                nodeObj.free();
            } else {
                kids.free();
                pageRefs[pg - 1] = node->ref;
                Page* page = new Page(this, pg, nodeObj.getDict(), attrs);
                nodeObj.free();
                delete pages[pg - 1];
                pages[pg - 1] = page;
                if (!page->isOk()) {
                    setPlaceholder(pg);
                }
                return;
            }
        }
        PageTreeNode* next = nullptr;
        for (int i = 0; i < node->kids->getLength(); ++i) {
            PageTreeNode* kid = static_cast<PageTreeNode*>(node->kids->get(i));
            if (relPg < kid->count) {
                next = kid;
                break;
            }
            // A negative kid count would move the index forward; such a kid holds no page.
            if (kid->count > 0) {
                relPg -= kid->count;
            }
        }
        if (!next) {
            error(errSyntaxError, -1, "Invalid page count in page tree");
            setPlaceholder(pg);
            return;
        }
        node = next;
        ++depth;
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
