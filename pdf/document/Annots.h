#pragma once
// The annotations of one page, in the order of its Annots array; built and deleted within one
// page display.
#include <vector>

class Annot;
class Dict;
class Object;
class PDFDoc;
struct Ref;

class Annots {
public:
    // annotsObj is the page's resolved Annots value (not kept); anything but an array gives an
    // empty list.
    Annots(PDFDoc* docA, Object* annotsObj);
    ~Annots();

    Annots(const Annots&) = delete;
    Annots& operator=(const Annots&) = delete;

    int getNumAnnots() { return nAnnots; }
    // Owned by the list; i in 0..getNumAnnots() - 1.
    Annot* getAnnot(int i) { return annots[i]; }
    // The annotation with exactly this reference (owned by the list), or null.
    Annot* findAnnot(Ref* ref);

    // Walks the document's AcroForm field tree for the fields of this page's annotations.
    void generateAppearances();
    // One node of that walk: node (not kept) with its reference ((-1, -1) for a direct
    // dictionary), its parent (or null) and the AcroForm dictionary.
    void scanFieldAppearances(Dict* node, Ref* ref, Dict* parent, Dict* acroForm);

    // Field trees deeper than this are cut off; real forms nest a few levels.
    static constexpr int kMaxFieldDepth = 100;

private:
    void build(Object* annotsObj);
    void scanKids(Object* kids, Dict* parent, Dict* acroForm, int depth);
    void scanNode(Dict* node, Ref* ref, Dict* parent, Dict* acroForm, int depth);
    void append(Annot* annot);

    PDFDoc* doc;
    Annot** annots;
    int size;
    int nAnnots;
    // Field objects entered by the current walk, so that a tree looping back on itself ends.
    std::vector<Ref> visitedFields;
};
