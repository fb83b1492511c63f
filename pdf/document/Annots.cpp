#include "pdf/document/Annots.h"

#include "pdf/document/Annot.h"
#include "pdf/document/Object.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/gmem.h"

Annots::Annots(PDFDoc* docA, Object* annotsObj) : doc(docA), annots(nullptr), size(0), nAnnots(0)
{
    if (!annotsObj || !annotsObj->isArray()) {
        return;
    }
    // An allocation failure part way frees what was built before it goes on to the caller.
    try {
        build(annotsObj);
    } catch (...) {
        for (int i = 0; i < nAnnots; ++i) {
            delete annots[i];
        }
        gfree(annots);
        annots = nullptr;
        nAnnots = size = 0;
        throw;
    }
}

void Annots::build(Object* annotsObj)
{
    for (int i = 0; i < annotsObj->arrayGetLength(); ++i) {
        Ref ref = {-1, -1};
        Object ref1, obj;
        if (annotsObj->arrayGetNF(i, &ref1)->isRef()) {
            ref = ref1.getRef();
            ref1.fetch(doc->getXRef(), &obj);
        } else {
            ref1.copy(&obj);
        }
        ref1.free();
        if (obj.isDict()) {
            Annot* annot = nullptr;
            try {
                annot = new Annot(doc, obj.getDict(), &ref);
                if (annot->isOk()) {
                    append(annot);
                } else {
                    delete annot;
                }
            } catch (...) {
                delete annot;
                obj.free();
                throw;
            }
        }
        obj.free();
    }
}

Annots::~Annots()
{
    for (int i = 0; i < nAnnots; ++i) {
        delete annots[i];
    }
    gfree(annots);
}

void Annots::append(Annot* annot)
{
    if (nAnnots == size) {
        annots = static_cast<Annot**>(greallocn(annots, size + 16, sizeof(Annot*)));
        size += 16;
    }
    annots[nAnnots++] = annot;
}

Annot* Annots::findAnnot(Ref* ref)
{
    // Direct dictionaries have no reference to match, so (-1, -1) never finds one of them.
    if (ref->num < 0) {
        return nullptr;
    }
    for (int i = 0; i < nAnnots; ++i) {
        Ref r = annots[i]->getRef();
        if (r.num == ref->num && r.gen == ref->gen) {
            return annots[i];
        }
    }
    return nullptr;
}
