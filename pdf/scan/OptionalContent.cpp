#include "pdf/scan/OptionalContent.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/maps/PDFDocEncoding.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"

namespace {

OCUsageState readUsageState(Dict* dict, const char* usageKey, const char* stateKey)
{
    OCUsageState st = ocUsageUnset;
    Object usage, sub, val;
    if (dict->lookup("Usage", &usage)->isDict() && usage.dictLookup(usageKey, &sub)->isDict() &&
        sub.dictLookup(stateKey, &val)->isName()) {
        st = val.isName("ON") ? ocUsageOn : ocUsageOff;
    }
    val.free();
    sub.free();
    usage.free();
    return st;
}

Unicode* copyName(const Unicode* name, int len)
{
    if (!name || len <= 0) {
        return nullptr;
    }
    Unicode* u = static_cast<Unicode*>(gmallocn(len, sizeof(Unicode)));
    std::memcpy(u, name, static_cast<size_t>(len) * sizeof(Unicode));
    return u;
}

} // namespace

//------------------------------------------------------------------------ groups

OptionalContentGroup::OptionalContentGroup(Ref refA, Unicode* nameA, int nameLenA,
                                           OCUsageState viewStateA, OCUsageState printStateA)
    : ref(refA), name(nameA), nameLen(nameLenA), viewState(viewStateA), printState(printStateA),
      state(1)
{ }

OptionalContentGroup::~OptionalContentGroup()
{
    gfree(name);
}

OptionalContentGroup* OptionalContentGroup::parse(Ref* refA, Object* obj)
{
    if (!obj->isDict()) {
        return nullptr;
    }
    Object nameObj;
    if (!obj->dictLookup("Name", &nameObj)->isString()) {
        error(errSyntaxError, -1, "Missing or invalid Name in OCG");
        nameObj.free();
        return nullptr;
    }
    int len = 0;
    Unicode* name = decodePDFTextString(nameObj.getString(), &len);
    nameObj.free();
    OCUsageState view = readUsageState(obj->getDict(), "View", "ViewState");
    OCUsageState print = readUsageState(obj->getDict(), "Print", "PrintState");
    return new OptionalContentGroup(*refA, name, len, view, print);
}

//------------------------------------------------------------------------ display tree

OCDisplayNode::OCDisplayNode() : name(nullptr), nameLen(0), ocg(nullptr), children(nullptr)
{ }

OCDisplayNode::OCDisplayNode(GString* labelA) : nameLen(0), ocg(nullptr), children(nullptr)
{
    name = decodePDFTextString(labelA, &nameLen);
}

OCDisplayNode::OCDisplayNode(OptionalContentGroup* ocgA)
    : nameLen(ocgA->getNameLength()), ocg(ocgA), children(nullptr)
{
    name = copyName(ocgA->getName(), nameLen);
    if (!name) {
        nameLen = 0;
    }
}

OCDisplayNode::~OCDisplayNode()
{
    gfree(name);
    if (children) {
        for (int i = 0; i < children->getLength(); ++i) {
            delete static_cast<OCDisplayNode*>(children->get(i));
        }
        delete children;
    }
}

int OCDisplayNode::getNumChildren()
{
    return children ? children->getLength() : 0;
}

OCDisplayNode* OCDisplayNode::getChild(int i)
{
    return static_cast<OCDisplayNode*>(children->get(i));
}

void OCDisplayNode::addChild(OCDisplayNode* childA)
{
    if (!children) {
        children = new GList();
    }
    children->append(childA);
}

void OCDisplayNode::addChildren(GList* childrenA)
{
    if (!childrenA) {
        return;
    }
    if (!children) {
        children = new GList();
    }
    children->append(childrenA);
    delete childrenA;
}

GList* OCDisplayNode::takeChildren()
{
    GList* list = children;
    children = nullptr;
    return list;
}

OCDisplayNode* OCDisplayNode::parse(Object* obj, OptionalContent* oc, XRef* xref, int recursion)
{
    std::set<std::pair<int, int>> seen;
    return parse2(obj, oc, xref, recursion, &seen);
}

OCDisplayNode* OCDisplayNode::parse2(Object* obj, OptionalContent* oc, XRef* xref, int recursion,
                                     std::set<std::pair<int, int>>* seen)
{
    if (recursion > OptionalContent::kMaxRecursion) {
        error(errSyntaxError, -1, "Loop detected in optional content order");
        return nullptr;
    }
    if (obj->isRef()) {
        Ref ref = obj->getRef();
        if (OptionalContentGroup* ocg = oc->findOCG(&ref)) {
            return new OCDisplayNode(ocg);
        }
        if (!seen->insert({ref.num, ref.gen}).second) {
            error(errSyntaxError, -1, "Loop detected in optional content order");
            return nullptr;
        }
    }
    Object arr;
    if (!obj->fetch(xref, &arr)->isArray()) {
        arr.free();
        return nullptr;
    }
    int n = arr.arrayGetLength();
    OCDisplayNode* node;
    int start = 0;
    Object first;
    if (n > 0 && arr.arrayGet(0, &first)->isString()) {
        node = new OCDisplayNode(first.getString());
        start = 1;
    } else {
        node = new OCDisplayNode();
    }
    first.free();
    for (int i = start; i < n; ++i) {
        Object elem;
        arr.arrayGetNF(i, &elem);
        OCDisplayNode* child = parse2(&elem, oc, xref, recursion + 1, seen);
        elem.free();
        if (!child) {
            continue;
        }
        if (child->ocg || child->name) {
            node->addChild(child);
        } else if (node->getNumChildren() > 0) {
            // A nested array without a label holds the children of the entry before it.
            node->getChild(node->getNumChildren() - 1)->addChildren(child->takeChildren());
            delete child;
        } else {
            node->addChild(child);
        }
    }
    arr.free();
    return node;
}

//------------------------------------------------------------------------ configuration

OptionalContent::OptionalContent(XRef* xrefA, Object* ocProperties)
    : xref(xrefA), ocgs(new GList()), displayRoot(nullptr)
{
    Object ocgList;
    if (ocProperties && ocProperties->isDict() &&
        ocProperties->dictLookup("OCGs", &ocgList)->isArray()) {
        for (int i = 0; i < ocgList.arrayGetLength(); ++i) {
            Object ref, obj;
            if (ocgList.arrayGetNF(i, &ref)->isRef()) {
                Ref r = ref.getRef();
                ref.fetch(xref, &obj);
                if (OptionalContentGroup* ocg = OptionalContentGroup::parse(&r, &obj)) {
                    ocgs->append(ocg);
                }
            }
            obj.free();
            ref.free();
        }

        Object def;
        if (!ocProperties->dictLookup("D", &def)->isDict()) {
            error(errSyntaxError, -1, "Missing or invalid default viewing OCCD");
        } else {
            Object off;
            if (def.dictLookup("OFF", &off)->isArray()) {
                for (int i = 0; i < off.arrayGetLength(); ++i) {
                    Object ref;
                    if (off.arrayGetNF(i, &ref)->isRef()) {
                        Ref r = ref.getRef();
                        if (OptionalContentGroup* ocg = findOCG(&r)) {
                            ocg->setState(0);
                        } else {
                            error(errSyntaxError, -1,
                                  "Invalid OCG reference in OFF array in default viewing OCCD");
                        }
                    }
                    ref.free();
                }
            }
            off.free();
            Object order;
            if (def.dictLookupNF("Order", &order)->isRef() || order.isArray()) {
                displayRoot = OCDisplayNode::parse(&order, this, xref, 0);
            }
            order.free();
        }
        def.free();
    }
    ocgList.free();
    if (!displayRoot) {
        displayRoot = new OCDisplayNode();
    }
}

OptionalContent::~OptionalContent()
{
    for (int i = 0; i < ocgs->getLength(); ++i) {
        delete static_cast<OptionalContentGroup*>(ocgs->get(i));
    }
    delete ocgs;
    delete displayRoot;
}

int OptionalContent::getNumOCGs()
{
    return ocgs->getLength();
}

OptionalContentGroup* OptionalContent::getOCG(int i)
{
    if (i < 0 || i >= ocgs->getLength()) {
        return nullptr;
    }
    return static_cast<OptionalContentGroup*>(ocgs->get(i));
}

OptionalContentGroup* OptionalContent::findOCG(Ref* ref)
{
    for (int i = 0; i < ocgs->getLength(); ++i) {
        OptionalContentGroup* ocg = static_cast<OptionalContentGroup*>(ocgs->get(i));
        if (ocg->matches(ref)) {
            return ocg;
        }
    }
    return nullptr;
}

bool OptionalContent::evalOCObject(Object* obj, int* visible)
{
    if (obj->isNull()) {
        return false;
    }
    if (obj->isRef()) {
        Ref r = obj->getRef();
        if (OptionalContentGroup* ocg = findOCG(&r)) {
            *visible = ocg->getState();
            return true;
        }
    }
    Object dict;
    if (!obj->fetch(xref, &dict)->isDict("OCMD")) {
        dict.free();
        return false;
    }
    Object ve;
    if (dict.dictLookup("VE", &ve)->isArray()) {
        *visible = evalOCVisibilityExpr(&ve, 0);
        ve.free();
        dict.free();
        return true;
    }
    ve.free();

    enum { allOn, anyOn, anyOff, allOff } policy = anyOn;
    Object p;
    if (dict.dictLookup("P", &p)->isName("AllOn")) {
        policy = allOn;
    } else if (p.isName("AnyOff")) {
        policy = anyOff;
    } else if (p.isName("AllOff")) {
        policy = allOff;
    }
    p.free();

    Object ocgsObj;
    if (dict.dictLookupNF("OCGs", &ocgsObj)->isRef()) {
        Ref r = ocgsObj.getRef();
        if (OptionalContentGroup* ocg = findOCG(&r)) {
            int s = ocg->getState();
            *visible = (policy == allOn || policy == anyOn) ? s : !s;
            ocgsObj.free();
            dict.free();
            return true;
        }
    }
    ocgsObj.free();

    int known = 0, on = 0;
    if (dict.dictLookup("OCGs", &ocgsObj)->isArray()) {
        for (int i = 0; i < ocgsObj.arrayGetLength(); ++i) {
            Object ref;
            if (ocgsObj.arrayGetNF(i, &ref)->isRef()) {
                Ref r = ref.getRef();
                if (OptionalContentGroup* ocg = findOCG(&r)) {
                    ++known;
                    on += ocg->getState() ? 1 : 0;
                }
            }
            ref.free();
        }
    }
    ocgsObj.free();
    dict.free();
    if (known == 0) {
        *visible = 1;
    } else {
        switch (policy) {
        case allOn:
            *visible = on == known;
            break;
        case anyOn:
            *visible = on > 0;
            break;
        case anyOff:
            *visible = on < known;
            break;
        case allOff:
            *visible = on == 0;
            break;
        }
    }
    return true;
}

int OptionalContent::evalOCVisibilityExpr(Object* expr, int recursion)
{
    std::map<std::pair<int, int>, int> memo;
    return evalVE(expr, recursion, &memo);
}

int OptionalContent::evalVE(Object* expr, int recursion, std::map<std::pair<int, int>, int>* memo)
{
    if (recursion > kMaxRecursion) {
        error(errSyntaxError, -1, "Loop detected in optional content visibility expression");
        return 1;
    }
    if (expr->isRef()) {
        Ref r = expr->getRef();
        if (OptionalContentGroup* ocg = findOCG(&r)) {
            return ocg->getState();
        }
        auto known = memo->find({r.num, r.gen});
        if (known != memo->end()) {
            return known->second;
        }
    }
    Object arr, op;
    expr->fetch(xref, &arr);
    if (!arr.isArray() || arr.arrayGetLength() < 1 || !arr.arrayGet(0, &op)->isName()) {
        error(errSyntaxError, -1, "Invalid optional content visibility expression");
        op.free();
        arr.free();
        return 1;
    }
    int n = arr.arrayGetLength();
    int result = 1;
    if (op.isName("Not")) {
        if (n != 2) {
            error(errSyntaxError, -1, "Invalid optional content visibility expression");
        } else {
            Object e;
            arr.arrayGetNF(1, &e);
            result = !evalVE(&e, recursion + 1, memo);
            e.free();
        }
    } else if (op.isName("And")) {
        result = 1;
        for (int i = 1; i < n && result; ++i) {
            Object e;
            arr.arrayGetNF(i, &e);
            result = evalVE(&e, recursion + 1, memo);
            e.free();
        }
    } else if (op.isName("Or")) {
        result = 0;
        for (int i = 1; i < n && !result; ++i) {
            Object e;
            arr.arrayGetNF(i, &e);
            result = evalVE(&e, recursion + 1, memo);
            e.free();
        }
    } else {
        error(errSyntaxError, -1, "Invalid optional content visibility expression");
    }
    op.free();
    arr.free();
    if (expr->isRef()) {
        (*memo)[{expr->getRefNum(), expr->getRefGen()}] = result;
    }
    return result;
}
