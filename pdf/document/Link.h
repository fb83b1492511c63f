#pragma once
// Link annotations, link actions and destinations.
#include "pdf/document/objects/Object.h"

class Array;
class Dict;
class GString;

enum LinkActionKind {
    actionGoTo,   // 0
    actionGoToR,  // 1
    actionLaunch, // 2
    actionURI,    // 3
    actionNamed,  // 4
    actionMovie,  // 5
    actionUnknown // 6
};

enum LinkDestKind {
    destXYZ,   // 0
    destFit,   // 1
    destFitH,  // 2
    destFitV,  // 3
    destFitR,  // 4
    destFitB,  // 5
    destFitBH, // 6
    destFitBV  // 7
};

class LinkDest {
public:
    // A destination from its array form; see isOk.
    explicit LinkDest(Array* a);
    // A copy of every field.
    explicit LinkDest(LinkDest* dest);

    bool isOk() { return ok; }
    LinkDestKind getKind() { return kind; }
    bool isPageRef() { return pageIsRef; }
    // 1-based page number (when not a reference).
    int getPageNum() { return pageNum; }
    Ref getPageRef() { return pageRef; }
    double getLeft() { return left; }
    double getBottom() { return bottom; }
    double getRight() { return right; }
    double getTop() { return top; }
    double getZoom() { return zoom; }
    bool getChangeLeft() { return changeLeft; }
    bool getChangeTop() { return changeTop; }
    bool getChangeZoom() { return changeZoom; }

private:
    LinkDestKind kind;
    bool pageIsRef;
    Ref pageRef;
    int pageNum;
    double left, bottom, right, top;
    double zoom;
    bool changeLeft, changeTop, changeZoom;
    bool ok;
};

class LinkAction {
public:
    virtual ~LinkAction() { }
    virtual bool isOk() = 0;
    virtual LinkActionKind getKind() = 0;

    // A new LinkGoTo (owned by the caller) for a destination value, or null.
    static LinkAction* parseDest(Object* obj);
    // A new action (owned by the caller) from an action dictionary, or null. baseURI may be null.
    static LinkAction* parseAction(Object* obj, GString* baseURI);
    // A new copy (owned by the caller) of a Filespec dictionary's (or string's) file name, or null.
    static GString* getFileSpecName(Object* fileSpecObj);
};

class LinkGoTo : public LinkAction {
public:
    explicit LinkGoTo(Object* destObj);
    ~LinkGoTo() override;
    bool isOk() override { return dest || namedDest; }
    LinkActionKind getKind() override { return actionGoTo; }
    // Owned by the action; null when absent.
    LinkDest* getDest() { return dest; }
    GString* getNamedDest() { return namedDest; }

private:
    LinkDest* dest;
    GString* namedDest;
};

class LinkGoToR : public LinkAction {
public:
    LinkGoToR(Object* fileSpecObj, Object* destObj);
    ~LinkGoToR() override;
    bool isOk() override { return fileName && (dest || namedDest); }
    LinkActionKind getKind() override { return actionGoToR; }
    GString* getFileName() { return fileName; }
    LinkDest* getDest() { return dest; }
    GString* getNamedDest() { return namedDest; }

private:
    GString* fileName;
    LinkDest* dest;
    GString* namedDest;
};

class LinkLaunch : public LinkAction {
public:
    explicit LinkLaunch(Object* actionObj);
    ~LinkLaunch() override;
    bool isOk() override { return fileName != nullptr; }
    LinkActionKind getKind() override { return actionLaunch; }
    GString* getFileName() { return fileName; }
    GString* getParams() { return params; }

private:
    GString* fileName;
    GString* params;
};

class LinkURI : public LinkAction {
public:
    LinkURI(Object* uriObj, GString* baseURI);
    ~LinkURI() override;
    bool isOk() override { return uri != nullptr; }
    LinkActionKind getKind() override { return actionURI; }
    GString* getURI() { return uri; }

private:
    GString* uri;
};

class LinkNamed : public LinkAction {
public:
    explicit LinkNamed(Object* nameObj);
    ~LinkNamed() override;
    bool isOk() override { return name != nullptr; }
    LinkActionKind getKind() override { return actionNamed; }
    GString* getName() { return name; }

private:
    GString* name;
};

class LinkMovie : public LinkAction {
public:
    LinkMovie(Object* annotObj, Object* titleObj);
    ~LinkMovie() override;
    bool isOk() override { return annotRef.num >= 0 || title != nullptr; }
    LinkActionKind getKind() override { return actionMovie; }
    bool hasAnnotRef() { return annotRef.num >= 0; }
    Ref* getAnnotRef() { return &annotRef; }
    GString* getTitle() { return title; }

private:
    Ref annotRef;
    GString* title;
};

class LinkUnknown : public LinkAction {
public:
    explicit LinkUnknown(const char* actionA);
    ~LinkUnknown() override;
    bool isOk() override { return true; }
    LinkActionKind getKind() override { return actionUnknown; }
    GString* getAction() { return action; }

private:
    GString* action;
};

class Link {
public:
    // A link from its annotation dictionary; baseURI may be null.
    Link(Dict* dict, GString* baseURI);
    ~Link();

    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool isOk() { return ok; }
    bool inRect(double x, double y) { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
    // Owned by the link.
    LinkAction* getAction() { return action; }
    void getRect(double* xa1, double* ya1, double* xa2, double* ya2)
    {
        *xa1 = x1;
        *ya1 = y1;
        *xa2 = x2;
        *ya2 = y2;
    }

private:
    double x1, y1, x2, y2;
    LinkAction* action;
    bool ok;
};

class Links {
public:
    // The links of a page's resolved Annots value; baseURI may be null.
    Links(Object* annots, GString* baseURI);
    ~Links();

    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;

    int getNumLinks() { return numLinks; }
    // Owned by the list.
    Link* getLink(int i) { return links[i]; }
    // The action (owned by the list) of the last link whose rectangle holds (x, y), or null.
    LinkAction* find(double x, double y);
    bool onLink(double x, double y);

private:
    Link** links;
    int size;
    int numLinks;
};
