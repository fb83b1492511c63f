#pragma once
// The document catalog: the page list, read from the page tree when the document opens (each
// page is built when it is first asked for), the cache of built pages, named destinations, the
// base URI of links, embedded files and the catalog-level objects other parts read.
#include <memory>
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
    // The catalog of a second document over the same file (xrefA copied from parsed's table):
    // the catalog entries are read again, the page list is taken from parsed without walking
    // the page tree, and the tree nodes a page inherits from are read when the page is first
    // built. parsed is only read, so several threads may copy it at once while its own thread
    // leaves it alone.
    Catalog(PDFDoc* docA, XRef* xrefA, GString* fileNameA, Catalog* parsed);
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
    // The reference of page n's object; (-1, -1) outside 1..getNumPages(). Builds nothing.
    Ref getPageRef(int n);
    // Deletes the cached page n.
    void doneWithPage(int n);
    // The 1-based number of the page whose object is (num, gen); 0 when none. Builds nothing.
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

    // The embedded-file list is read when one of these is first called: finding the files
    // attached to annotations walks every page, which a conversion never needs.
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
    // What the page-tree walk has found so far (Catalog.cpp).
    struct PageTreeWalk;

    // The entries other than the page tree, from the catalog dictionary.
    // Sets the entries to null and fetches the root object into catDict (the caller frees it);
    // true when it is a dictionary.
    bool fetchCatalogDict(Object* catDict);
    void readCatalogEntries(Object* catDict, GString* fileNameA);
    bool readPageTree(Object* catDict);
    // The page list of parsed, its nodes to be read on demand.
    void copyPageList(Catalog* parsed);
    // The attributes of tree node k (made now in a copied catalog), null for k < 0.
    PageAttrs* nodeAttrsOf(int k, int depth);
    // Object numbers and generations already read in one walk.
    using RefSet = std::set<std::pair<int, int>>;

    // Appends the pages under node (the dictionary of object ref) to walk in document order.
    void walkPageTree(Ref ref, Object* node, int inheritedNode, int depth, PageTreeWalk* walk);
    void buildPage(int pg);
    void setPlaceholder(int pg);
    Object* findDestInTree(Object* tree, GString* name, Object* obj, std::vector<Ref>* path);
    // Reads the embedded-file list once, on first use.
    void loadEmbeddedFiles();
    void readEmbeddedListFile(Object* catDict);
    void readEmbeddedFileTree(Object* node, RefSet* seen, int depth);
    void readFileAttachmentAnnots(Object* pageNodeRef, std::vector<char>* visited, int depth);
    void readEmbeddedFile(Object* fileSpec, Object* name2);
    void makeBaseURI(GString* fileName);

    PDFDoc* doc;
    XRef* xref;
    Page** pages;
    Ref* pageRefs;
    // The attributes each page inherits from its parent node; borrowed from nodeAttrs, null
    // for a root that is itself a page.
    PageAttrs** pageParents;
    // One per node of the page tree that has kids (null until needed in a copied catalog),
    // with the node's reference and its parent's index (-1 for the root).
    std::vector<std::unique_ptr<PageAttrs>> nodeAttrs;
    std::vector<Ref> nodeRefs;
    std::vector<int> nodeParents;
    // Per page, the index of the node it inherits from (-1 when none).
    std::vector<int> pageNodes;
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
    bool embeddedFilesRead = false;
    bool ok;
};
