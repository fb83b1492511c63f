#pragma once
// The annotations of one page, in the order of its Annots array; built and deleted within one
// page display.
class Annot;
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

private:
    void build(Object* annotsObj);
    void append(Annot* annot);

    PDFDoc* doc;
    Annot** annots;
    int size;
    int nAnnots;
};
