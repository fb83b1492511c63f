// The catalog's named destinations, metadata and embedded files.
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/Link.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/maps/PDFDocEncoding.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"

namespace {

bool refOnPath(const std::vector<Ref>& path, Ref r)
{
    for (const Ref& p : path) {
        if (p.num == r.num && p.gen == r.gen) {
            return true;
        }
    }
    return false;
}

} // namespace

EmbeddedFile::EmbeddedFile(Unicode* nameA, int nameLenA, Object* streamRefA)
    : name(nameA), nameLen(nameLenA)
{
    streamRefA->copy(&streamRef);
}

EmbeddedFile::~EmbeddedFile()
{
    gfree(name);
    streamRef.free();
}

LinkDest* Catalog::findDest(GString* name)
{
    Object obj1;
    bool found = false;
    if (dests.isDict()) {
        if (!dests.dictLookup(name->getCString(), &obj1)->isNull()) {
            found = true;
        } else {
            obj1.free();
        }
    }
    if (!found) {
        if (!nameTree.isDict()) {
            return nullptr;
        }
        std::vector<Ref> path;
        if (findDestInTree(&nameTree, name, &obj1, &path)->isNull()) {
            obj1.free();
            return nullptr;
        }
    }

    LinkDest* dest = nullptr;
    if (obj1.isArray()) {
        dest = new LinkDest(obj1.getArray());
    } else if (obj1.isDict()) {
        Object obj2;
        if (obj1.dictLookup("D", &obj2)->isArray()) {
            dest = new LinkDest(obj2.getArray());
        } else {
            error(errSyntaxWarning, -1, "Bad named destination value");
        }
        obj2.free();
    } else {
        error(errSyntaxWarning, -1, "Bad named destination value");
    }
    obj1.free();
    if (dest && !dest->isOk()) {
        delete dest;
        dest = nullptr;
    }
    return dest;
}

Object* Catalog::findDestInTree(Object* tree, GString* name, Object* obj, std::vector<Ref>* path)
{
    if (static_cast<int>(path->size()) > kMaxTreeDepth) {
        return obj->initNull();
    }
    Object names;
    if (tree->dictLookup("Names", &names)->isArray()) {
        bool done = false, found = false;
        for (int i = 0; !done && i + 1 < names.arrayGetLength(); i += 2) {
            Object key;
            if (names.arrayGet(i, &key)->isString()) {
                int cmp = key.getString()->cmp(name);
                if (cmp == 0) {
                    names.arrayGet(i + 1, obj);
                    found = true;
                    done = true;
                } else if (cmp > 0) {
                    done = true;
                }
            }
            key.free();
        }
        names.free();
        if (!found) {
            obj->initNull();
        }
        return obj;
    }
    names.free();

    Object kids;
    bool done = false;
    if (tree->dictLookup("Kids", &kids)->isArray()) {
        for (int i = 0; !done && i < kids.arrayGetLength(); ++i) {
            Object kidRef, kid;
            kids.arrayGetNF(i, &kidRef);
            // A kid that is already on the path from the top would lead round in a circle.
            if (kidRef.isRef() && refOnPath(*path, kidRef.getRef())) {
                kidRef.free();
                continue;
            }
            if (kidRef.fetch(xref, &kid)->isDict()) {
                Object limits, low, high;
                if (kid.dictLookup("Limits", &limits)->isArray() && limits.arrayGetLength() >= 2 &&
                    limits.arrayGet(0, &low)->isString() && limits.arrayGet(1, &high)->isString() &&
                    low.getString()->cmp(name) <= 0 && high.getString()->cmp(name) >= 0) {
                    path->push_back(kidRef.isRef() ? kidRef.getRef() : Ref{-1, -1});
                    findDestInTree(&kid, name, obj, path);
                    path->pop_back();
                    done = true;
                }
                high.free();
                low.free();
                limits.free();
            }
            kid.free();
            kidRef.free();
        }
    }
    kids.free();
    if (!done) {
        obj->initNull();
    }
    return obj;
}

GString* Catalog::readMetadata()
{
    if (!metadata.isStream()) {
        return nullptr;
    }
    Object obj;
    Dict* dict = metadata.streamGetDict();
    if (!dict->lookup("Subtype", &obj)->isName("XML")) {
        error(errSyntaxWarning, -1, "Unknown Metadata type: '{0:s}'",
              obj.isName() ? obj.getName() : "???");
    }
    obj.free();
    GString* s = new GString();
    metadata.streamReset();
    int c;
    while ((c = metadata.streamGetChar()) != EOF) {
        s->append(static_cast<char>(c));
    }
    metadata.streamClose();
    return s;
}

void Catalog::readEmbeddedListFile(Object* catDict)
{
    Object names, efTree;
    if (catDict->dictLookup("Names", &names)->isDict()) {
        if (names.dictLookup("EmbeddedFiles", &efTree)->isDict()) {
            RefSet seen;
            readEmbeddedFileTree(&efTree, &seen, 0);
        }
        efTree.free();
    }
    names.free();

    int last = xref->getLastObjNum();
    if (last >= 0) {
        std::vector<char> visited(static_cast<size_t>(last) + 1, 0);
        Object pagesRef;
        catDict->dictLookupNF("Pages", &pagesRef);
        readFileAttachmentAnnots(&pagesRef, &visited, 0);
        pagesRef.free();
    }
}

void Catalog::readEmbeddedFileTree(Object* node, RefSet* seen, int depth)
{
    if (depth > kMaxTreeDepth) {
        return;
    }
    Object kids;
    if (node->dictLookup("Kids", &kids)->isArray()) {
        for (int i = 0; i < kids.arrayGetLength(); ++i) {
            Object kidRef, kid;
            kids.arrayGetNF(i, &kidRef);
            // Each node is read once: a kid met again is a loop or a shared node, and walking
            // shared nodes again would cost visits exponential in the depth.
            bool fresh =
                !kidRef.isRef() || seen->insert({kidRef.getRefNum(), kidRef.getRefGen()}).second;
            if (fresh && kidRef.fetch(xref, &kid)->isDict()) {
                readEmbeddedFileTree(&kid, seen, depth + 1);
            }
            kid.free();
            kidRef.free();
        }
    } else {
        Object names;
        if (node->dictLookup("Names", &names)->isArray()) {
            for (int i = 0; i + 1 < names.arrayGetLength(); i += 2) {
                Object key, fileSpec;
                names.arrayGet(i, &key);
                names.arrayGet(i + 1, &fileSpec);
                readEmbeddedFile(&fileSpec, &key);
                fileSpec.free();
                key.free();
            }
        }
        names.free();
    }
    kids.free();
}

void Catalog::readFileAttachmentAnnots(Object* pageNodeRef, std::vector<char>* visited, int depth)
{
    if (depth > kMaxTreeDepth) {
        return;
    }
    Object pageNode;
    if (pageNodeRef->isRef()) {
        int num = pageNodeRef->getRefNum();
        if (num < 0 || num >= static_cast<int>(visited->size()) || (*visited)[num]) {
            return;
        }
        (*visited)[num] = 1;
        pageNodeRef->fetch(xref, &pageNode);
    } else {
        pageNodeRef->copy(&pageNode);
    }
    if (pageNode.isDict()) {
        Object kids;
        if (pageNode.dictLookup("Kids", &kids)->isArray()) {
            for (int i = 0; i < kids.arrayGetLength(); ++i) {
                Object kid;
                kids.arrayGetNF(i, &kid);
                readFileAttachmentAnnots(&kid, visited, depth + 1);
                kid.free();
            }
        } else {
            Object annots;
            if (pageNode.dictLookup("Annots", &annots)->isArray()) {
                for (int i = 0; i < annots.arrayGetLength(); ++i) {
                    Object annot, subtype;
                    if (annots.arrayGet(i, &annot)->isDict() &&
                        annot.dictLookup("Subtype", &subtype)->isName("FileAttachment")) {
                        Object fs, contents;
                        annot.dictLookup("FS", &fs);
                        annot.dictLookup("Contents", &contents);
                        readEmbeddedFile(&fs, &contents);
                        contents.free();
                        fs.free();
                    }
                    subtype.free();
                    annot.free();
                }
            }
            annots.free();
        }
        kids.free();
    }
    pageNode.free();
}

void Catalog::readEmbeddedFile(Object* fileSpec, Object* name2)
{
    if (!fileSpec->isDict()) {
        return;
    }
    Object uf, f;
    GString* nameStr = nullptr;
    if (fileSpec->dictLookup("UF", &uf)->isString()) {
        nameStr = uf.getString();
    } else if (fileSpec->dictLookup("F", &f)->isString()) {
        nameStr = f.getString();
    } else if (name2->isString()) {
        nameStr = name2->getString();
    }
    Unicode* name;
    int nameLen = 0;
    name = nameStr ? decodePDFTextString(nameStr, &nameLen) : nullptr;
    if (!nameStr) {
        name = static_cast<Unicode*>(gmallocn(1, sizeof(Unicode)));
        name[0] = '?';
        nameLen = 1;
    }
    f.free();
    uf.free();

    Object ef, fileRef;
    if (fileSpec->dictLookup("EF", &ef)->isDict() && ef.dictLookupNF("F", &fileRef)->isRef()) {
        if (!embeddedFiles) {
            embeddedFiles = new GList();
        }
        embeddedFiles->append(new EmbeddedFile(name, nameLen, &fileRef));
        name = nullptr;
    }
    fileRef.free();
    ef.free();
    gfree(name);
}
