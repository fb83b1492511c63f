#pragma once
// The document's optional-content groups (layers) with their default on/off state, the
// display order tree, and the evaluation of optional-content entries met on a page.
#include <map>
#include <set>
#include <utility>

#include "pdf/document/base/CharTypes.h"
#include "pdf/document/objects/Object.h"

class GList;
class GString;
class OptionalContent;
class XRef;

enum OCUsageState {
    ocUsageOn,   // 0
    ocUsageOff,  // 1
    ocUsageUnset // 2
};

class OptionalContentGroup {
public:
    // A new group (owned by the caller) from a group dictionary, or null.
    static OptionalContentGroup* parse(Ref* refA, Object* obj);
    ~OptionalContentGroup();

    OptionalContentGroup(const OptionalContentGroup&) = delete;
    OptionalContentGroup& operator=(const OptionalContentGroup&) = delete;

    bool matches(Ref* refA) { return refA->num == ref.num && refA->gen == ref.gen; }
    Ref getRef() { return ref; }
    // Owned by the group.
    Unicode* getName() { return name; }
    int getNameLength() { return nameLen; }
    OCUsageState getViewState() { return viewState; }
    OCUsageState getPrintState() { return printState; }
    // 1 on, 0 off.
    int getState() { return state; }
    void setState(int stateA) { state = stateA; }

private:
    OptionalContentGroup(Ref refA, Unicode* nameA, int nameLenA, OCUsageState viewStateA,
                         OCUsageState printStateA);

    Ref ref;
    Unicode* name;
    int nameLen;
    OCUsageState viewState;
    OCUsageState printState;
    int state;
};

class OCDisplayNode {
public:
    // A new node (owned by the caller) from an Order array or group reference, or null.
    static OCDisplayNode* parse(Object* obj, OptionalContent* oc, XRef* xref, int recursion);
    OCDisplayNode();
    // A label node; labelA is decoded, not taken over.
    explicit OCDisplayNode(GString* labelA);
    // A group node: copies the group's name, keeps the group (borrowed).
    explicit OCDisplayNode(OptionalContentGroup* ocgA);
    ~OCDisplayNode();

    OCDisplayNode(const OCDisplayNode&) = delete;
    OCDisplayNode& operator=(const OCDisplayNode&) = delete;

    // Owned by the node; may be null.
    Unicode* getName() { return name; }
    int getNameLength() { return nameLen; }
    // Borrowed; null for a label node.
    OptionalContentGroup* getOCG() { return ocg; }
    int getNumChildren();
    // Owned by the node.
    OCDisplayNode* getChild(int i);

    // Takes childA over.
    void addChild(OCDisplayNode* childA);
    // Appends the nodes of childrenA and deletes the list.
    void addChildren(GList* childrenA);
    // Hands the child list over (the caller owns it and its nodes); leaves none.
    GList* takeChildren();

private:
    // parse with the array references already read: an Order array is read once, so a loop or
    // an array shared many times cannot multiply the work.
    static OCDisplayNode* parse2(Object* obj, OptionalContent* oc, XRef* xref, int recursion,
                                 std::set<std::pair<int, int>>* seen);

    Unicode* name;
    int nameLen;
    OptionalContentGroup* ocg;
    GList* children;
};

class OptionalContent {
public:
    // Reads the catalog's optional-content properties (ocProperties, not taken over) with the
    // document's table (not owned).
    OptionalContent(XRef* xrefA, Object* ocProperties);
    ~OptionalContent();

    OptionalContent(const OptionalContent&) = delete;
    OptionalContent& operator=(const OptionalContent&) = delete;

    int getNumOCGs();
    // Owned by this object.
    OptionalContentGroup* getOCG(int i);
    OptionalContentGroup* findOCG(Ref* ref);
    OCDisplayNode* getDisplayRoot() { return displayRoot; }

    // False when obj is not an entry this can evaluate; otherwise true with *visible 1 or 0.
    bool evalOCObject(Object* obj, int* visible);
    // 1 visible, 0 hidden.
    int evalOCVisibilityExpr(Object* expr, int recursion);

    // Nesting beyond this in an Order tree or a visibility expression is taken for a loop.
    static constexpr int kMaxRecursion = 50;

private:
    // evalOCVisibilityExpr with the values of the expression references already evaluated, so
    // that sub-expressions shared many times are evaluated once.
    int evalVE(Object* expr, int recursion, std::map<std::pair<int, int>, int>* memo);

    XRef* xref;
    GList* ocgs;
    OCDisplayNode* displayRoot;
};
