#include "pdf/document/Annots.h"

#include "pdf/document/Annot.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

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

void Annots::generateAppearances()
{
    Catalog* catalog = doc ? doc->getCatalog() : nullptr;
    if (!catalog || !catalog->getAcroForm()->isDict()) {
        return;
    }
    Dict* acroForm = catalog->getAcroForm()->getDict();
    Object fields;
    visitedFields.clear();
    if (acroForm->lookup("Fields", &fields)->isArray()) {
        scanKids(&fields, nullptr, acroForm, 0);
    }
    fields.free();
    visitedFields.clear();
}

void Annots::scanFieldAppearances(Dict* node, Ref* ref, Dict* parent, Dict* acroForm)
{
    visitedFields.clear();
    scanNode(node, ref, parent, acroForm, 0);
    visitedFields.clear();
}

void Annots::scanKids(Object* kids, Dict* parent, Dict* acroForm, int depth)
{
    for (int i = 0; i < kids->arrayGetLength(); ++i) {
        Ref ref = {-1, -1};
        Object ref1, obj;
        if (kids->arrayGetNF(i, &ref1)->isRef()) {
            ref = ref1.getRef();
            bool seen = false;
            for (const Ref& r : visitedFields) {
                seen = seen || (r.num == ref.num && r.gen == ref.gen);
            }
            if (seen) {
                error(errSyntaxError, -1, "Loop in form field tree");
                ref1.free();
                continue;
            }
            visitedFields.push_back(ref);
            ref1.fetch(doc->getXRef(), &obj);
        } else {
            ref1.copy(&obj);
        }
        ref1.free();
        if (obj.isDict()) {
            scanNode(obj.getDict(), &ref, parent, acroForm, depth);
        }
        obj.free();
    }
}

void Annots::scanNode(Dict* node, Ref* ref, Dict* parent, Dict* acroForm, int depth)
{
    if (depth > kMaxFieldDepth) {
        error(errSyntaxError, -1, "Form field tree nested too deeply");
        return;
    }
    Object kids;
    if (node->lookup("Kids", &kids)->isArray()) {
        scanKids(&kids, node, acroForm, depth + 1);
        kids.free();
        return;
    }
    kids.free();
    // A terminal field or widget: only fields with an annotation on this page matter.
    Annot* annot = findAnnot(ref);
    if (!annot) {
        return;
    }
    Object parentRef;
    Dict* field = !node->lookupNF("Parent", &parentRef)->isNull() || !parent ? node : parent;
    parentRef.free();
    annot->generateFieldAppearance(field, node, acroForm);
}
