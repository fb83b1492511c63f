#include "pdf/document/Outline.h"

#include <set>
#include <utility>

#include "pdf/document/Link.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/maps/PDFDocEncoding.h"
#include "pdf/document/objects/Dict.h"

namespace {

void deleteItems(GList* items)
{
    if (!items) {
        return;
    }
    for (int i = 0; i < items->getLength(); ++i) {
        delete static_cast<OutlineItem*>(items->get(i));
    }
    delete items;
}

} // namespace

Outline::Outline(Object* outlineObj, XRef* xref) : items(nullptr)
{
    if (!outlineObj->isDict()) {
        return;
    }
    Object first, last;
    if (outlineObj->dictLookupNF("First", &first)->isRef() &&
        outlineObj->dictLookupNF("Last", &last)->isRef()) {
        items = OutlineItem::readItemList(&first, &last, xref);
    }
    last.free();
    first.free();
}

Outline::~Outline()
{
    deleteItems(items);
}

OutlineItem::OutlineItem(Dict* dict, XRef* xrefA)
    : xref(xrefA), title(nullptr), titleLen(0), action(nullptr), startsOpen(false), kids(nullptr)
{
    Object obj;
    if (dict->lookup("Title", &obj)->isString()) {
        title = decodePDFTextString(obj.getString(), &titleLen);
    }
    obj.free();

    if (!dict->lookup("Dest", &obj)->isNull()) {
        action = LinkAction::parseDest(&obj);
    } else {
        obj.free();
        if (!dict->lookup("A", &obj)->isNull()) {
            action = LinkAction::parseAction(&obj, nullptr);
        }
    }
    obj.free();

    dict->lookupNF("First", &firstRef);
    dict->lookupNF("Last", &lastRef);
    dict->lookupNF("Next", &nextRef);

    if (dict->lookup("Count", &obj)->isInt() && obj.getInt() > 0) {
        startsOpen = true;
    }
    obj.free();
}

OutlineItem::~OutlineItem()
{
    close();
    gfree(title);
    delete action;
    firstRef.free();
    lastRef.free();
    nextRef.free();
}

GList* OutlineItem::readItemList(Object* firstRef, Object* lastRef, XRef* xrefA)
{
    GList* items = new GList();
    if (!firstRef->isRef() || !lastRef->isRef()) {
        return items;
    }
    // References already read in this list: a Next that leads back to one of them is a loop.
    std::set<std::pair<int, int>> seen;
    seen.insert({firstRef->getRefNum(), firstRef->getRefGen()});
    Object cur;
    firstRef->copy(&cur);
    while (true) {
        Object obj;
        if (!cur.fetch(xrefA, &obj)->isDict()) {
            obj.free();
            break;
        }
        OutlineItem* item = new OutlineItem(obj.getDict(), xrefA);
        obj.free();
        items->append(item);
        if (cur.getRefNum() == lastRef->getRefNum() && cur.getRefGen() == lastRef->getRefGen()) {
            break;
        }
        if (!item->nextRef.isRef()) {
            break;
        }
        if (!seen.insert({item->nextRef.getRefNum(), item->nextRef.getRefGen()}).second) {
            error(errSyntaxError, -1, "Loop detected in outline item list");
            break;
        }
        cur.free();
        item->nextRef.copy(&cur);
    }
    cur.free();
    return items;
}

void OutlineItem::open()
{
    if (!kids) {
        kids = readItemList(&firstRef, &lastRef, xref);
    }
}

void OutlineItem::close()
{
    deleteItems(kids);
    kids = nullptr;
}
