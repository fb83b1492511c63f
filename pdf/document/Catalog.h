#pragma once
// The document catalog: the page count, the page tree walked lazily (a page is built when it
// is first asked for), the cache of built pages, named destinations, the base URI of links,
// embedded files and the catalog-level objects other parts read.
#include <set>
#include <utility>
#include <vector>

#include "pdf/document/base/CharTypes.h"
#include "pdf/document/objects/Object.h"

class GList;
class GString;
class LinkDest;
class Page;
class PageAttrs;
class PDFDoc;
class XRef;

// A node of the page tree. count is the node's /Count, or 1 when it has none (which is what a
// leaf page looks like from its parent).
class PageTreeNode {
public:
    PageTreeNode(Ref refA, int countA, PageTreeNode* parentA);
    ~PageTreeNode();

    PageTreeNode(const PageTreeNode&) = delete;
    PageTreeNode& operator=(const PageTreeNode&) = delete;

    Ref ref;
    int count;
    PageTreeNode* parent;
    GList* kids;      // of PageTreeNode*, null until expanded; owned
    PageAttrs* attrs; // set when the node is intermediate; owned
};

class EmbeddedFile {
public:
    // Takes nameA (gmalloc'ed) over; copies streamRefA.
    EmbeddedFile(Unicode* nameA, int nameLenA, Object* streamRefA);
    ~EmbeddedFile();

    EmbeddedFile(const EmbeddedFile&) = delete;
    EmbeddedFile& operator=(const EmbeddedFile&) = delete;

    Unicode* name;
    int nameLen;
    Object streamRef;
};

class Catalog {
public:
    // Reads the catalog of the document over xrefA; fileNameA (may be null, not taken over)
    // gives the base URI when the catalog names none. docA and xrefA are not owned.
    Catalog(PDFDoc* docA, XRef* xrefA, GString* fileNameA);
    ~Catalog();

    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    bool isOk() { return ok; }
    PDFDoc* getDoc() { return doc; }
    XRef* getXRef() { return xref; }
    int getNumPages() { return numPages; }

    // Page n (1..getNumPages()), built on first use and owned by the catalog; null outside
    // that range. A page that cannot be built is an empty placeholder.
    Page* getPage(int n);
    // Builds page n again into the cache (deleting a cached one first).
    void loadPage(int n);
    // The reference of page n ((-1, -1) when the walk did not reach the page's own object).
    Ref getPageRef(int n);
    // Deletes the cached page n.
    void doneWithPage(int n);
    // The 1-based number of the page whose object is (num, gen); 0 when none.
    int findPage(int num, int gen);

    // The named destination as a new LinkDest owned by the caller, or null.
    LinkDest* findDest(GString* name);
    // The decoded Metadata stream as a new GString owned by the caller, or null.
    GString* readMetadata();

    // Owned by the catalog.
    GString* getBaseURI() { return baseURI; }
    Object* getMetadata() { return &metadata; }
    Object* getStructTreeRoot() { return &structTreeRoot; }
    Object* getOutline() { return &outline; }
    Object* getAcroForm() { return &acroForm; }
    Object* getOCProperties() { return &ocProperties; }

    int getNumEmbeddedFiles();
    // The name (owned by the catalog) and its length of embedded file i (0-based).
    Unicode* getEmbeddedFileName(int i);
    int getEmbeddedFileNameLength(int i);
    // The file's stream in obj (the caller frees it), or the null object.
    Object* getEmbeddedFileStreamObj(int i, Object* obj);

    // Nesting and chain limits for hostile files: a page tree or name tree deeper than this is
    // cut off (real trees are a handful of levels deep).
    static constexpr int kMaxTreeDepth = 64;

private:
    bool readPageTree(Object* catDict);
    // Object numbers and generations already read in one walk.
    using RefSet = std::set<std::pair<int, int>>;

    int countPageTree(Object* pagesNodeRef, std::vector<Ref>* path, RefSet* seen, int depth);
    void loadPage2(int pg, int relPg, PageTreeNode* node);
    void setPlaceholder(int pg);
    Object* findDestInTree(Object* tree, GString* name, Object* obj, std::vector<Ref>* path);
    void readEmbeddedListFile(Object* catDict);
    void readEmbeddedFileTree(Object* node, RefSet* seen, int depth);
    void readFileAttachmentAnnots(Object* pageNodeRef, std::vector<char>* visited, int depth);
    void readEmbeddedFile(Object* fileSpec, Object* name2);
    void makeBaseURI(GString* fileName);

    PDFDoc* doc;
    XRef* xref;
    PageTreeNode* pageTree;
    Page** pages;
    Ref* pageRefs;
    int numPages;
    Object dests;
    Object nameTree;
    GString* baseURI;
    Object metadata;
    Object structTreeRoot;
    Object outline;
    Object acroForm;
    Object ocProperties;
    GList* embeddedFiles;
    bool ok;
};
