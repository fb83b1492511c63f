#pragma once
// The document outline (bookmarks). The first level is read with the outline; deeper levels
// are read when an item is opened.
#include "pdf/document/base/CharTypes.h"
#include "pdf/document/objects/Object.h"

class Dict;
class GList;
class LinkAction;
class XRef;

class OutlineItem {
public:
    OutlineItem(Dict* dict, XRef* xrefA);
    ~OutlineItem();

    OutlineItem(const OutlineItem&) = delete;
    OutlineItem& operator=(const OutlineItem&) = delete;

    // The items from firstRef to lastRef along their Next links, as a new list of new items
    // (the caller owns both).
    static GList* readItemList(Object* firstRef, Object* lastRef, XRef* xrefA);

    // Reads the children once; close deletes them.
    void open();
    void close();

    // Owned by the item.
    Unicode* getTitle() { return title; }
    int getTitleLength() { return titleLen; }
    LinkAction* getAction() { return action; }
    bool isOpen() { return startsOpen; }
    bool hasKids() { return firstRef.isRef(); }
    // Of OutlineItem*, owned by the item; null while closed.
    GList* getKids() { return kids; }

private:
    XRef* xref;
    Unicode* title;
    int titleLen;
    LinkAction* action;
    Object firstRef;
    Object lastRef;
    Object nextRef;
    bool startsOpen;
    GList* kids;
};

class Outline {
public:
    // From the catalog's Outlines object.
    Outline(Object* outlineObj, XRef* xref);
    ~Outline();

    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    // Of OutlineItem*, owned by the outline; null when there is no outline.
    GList* getItems() { return items; }

private:
    GList* items;
};
