// Destinations, link annotations and a page's list of links.
#include "pdf/document/Link.h"

#include <climits>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"

namespace {

enum PositionRead { posNumber, posNull, posBad };

// Element i of a: a number sets *value, null leaves it; anything else is a bad position.
PositionRead readPosition(Array* a, int i, double* value)
{
    Object obj;
    PositionRead r;
    a->get(i, &obj);
    if (obj.isNum()) {
        *value = obj.getNum();
        r = posNumber;
    } else if (obj.isNull()) {
        r = posNull;
    } else {
        r = posBad;
    }
    obj.free();
    return r;
}

} // namespace

LinkDest::LinkDest(Array* a)
    : kind(destFit), pageIsRef(false), pageNum(0), left(0), bottom(0), right(0), top(0), zoom(0),
      changeLeft(false), changeTop(false), changeZoom(false), ok(false)
{
    pageRef.num = -1;
    pageRef.gen = -1;
    int n = a->getLength();
    if (n < 2) {
        error(errSyntaxWarning, -1, "Annotation destination array is too short");
        return;
    }
    Object obj;
    a->getNF(0, &obj);
    if (obj.isRef()) {
        pageIsRef = true;
        pageRef = obj.getRef();
    } else if (obj.isInt() && obj.getInt() >= 0 && obj.getInt() < INT_MAX) {
        pageNum = obj.getInt() + 1;
    } else {
        error(errSyntaxWarning, -1, "Bad annotation destination");
        obj.free();
        return;
    }
    obj.free();

    a->get(1, &obj);
    if (!obj.isName()) {
        error(errSyntaxWarning, -1, "Unknown annotation destination type");
        obj.free();
        return;
    }
    ok = true;
    if (obj.isName("XYZ")) {
        kind = destXYZ;
        double* values[3] = {&left, &top, &zoom};
        bool* flags[3] = {&changeLeft, &changeTop, &changeZoom};
        for (int i = 0; i < 3; ++i) {
            if (2 + i >= n) {
                *flags[i] = false;
                continue;
            }
            PositionRead r = readPosition(a, 2 + i, values[i]);
            if (r == posBad) {
                error(errSyntaxWarning, -1, "Bad annotation destination position");
                ok = false;
                break;
            }
            *flags[i] = r == posNumber;
        }
    } else if (obj.isName("Fit") || obj.isName("FitB")) {
        kind = obj.isName("Fit") ? destFit : destFitB;
    } else if (obj.isName("FitH") || obj.isName("FitBH") || obj.isName("FitV") ||
               obj.isName("FitBV")) {
        bool horizontal = obj.isName("FitH") || obj.isName("FitBH");
        bool bounded = obj.isName("FitBH") || obj.isName("FitBV");
        kind = horizontal ? (bounded ? destFitBH : destFitH) : (bounded ? destFitBV : destFitV);
        if (n < 3) {
            error(errSyntaxWarning, -1, "Annotation destination array is too short");
            ok = false;
        } else {
            PositionRead r = readPosition(a, 2, horizontal ? &top : &left);
            if (r == posNumber) {
                (horizontal ? changeTop : changeLeft) = true;
            } else if (r == posBad) {
                error(errSyntaxWarning, -1, "Bad annotation destination position");
                kind = destFit;
            }
        }
    } else if (obj.isName("FitR")) {
        kind = destFitR;
        if (n < 6) {
            error(errSyntaxWarning, -1, "Annotation destination array is too short");
            ok = false;
        } else {
            double* values[4] = {&left, &bottom, &right, &top};
            for (int i = 0; i < 4; ++i) {
                if (readPosition(a, 2 + i, values[i]) != posNumber) {
                    error(errSyntaxWarning, -1, "Bad annotation destination position");
                    kind = destFit;
                }
            }
        }
    } else {
        error(errSyntaxWarning, -1, "Unknown annotation destination type");
        ok = false;
    }
    obj.free();
}

LinkDest::LinkDest(LinkDest* dest)
{
    *this = *dest;
    ok = true;
}

Link::Link(Dict* dict, GString* baseURI) : x1(0), y1(0), x2(0), y2(0), action(nullptr), ok(false)
{
    Object obj1, obj2;
    if (!dict->lookup("Rect", &obj1)->isArray()) {
        error(errSyntaxError, -1, "Annotation rectangle is wrong type");
        obj1.free();
        return;
    }
    double v[4] = {0, 0, 0, 0};
    bool good = obj1.arrayGetLength() == 4;
    for (int i = 0; good && i < 4; ++i) {
        if (obj1.arrayGet(i, &obj2)->isNum()) {
            v[i] = obj2.getNum();
        } else {
            good = false;
        }
        obj2.free();
    }
    obj1.free();
    if (!good) {
        error(errSyntaxError, -1, "Bad annotation rectangle");
        return;
    }
    x1 = v[0] < v[2] ? v[0] : v[2];
    x2 = v[0] < v[2] ? v[2] : v[0];
    y1 = v[1] < v[3] ? v[1] : v[3];
    y2 = v[1] < v[3] ? v[3] : v[1];

    if (!dict->lookup("Dest", &obj1)->isNull()) {
        action = LinkAction::parseDest(&obj1);
    } else {
        obj1.free();
        if (dict->lookup("A", &obj1)->isDict()) {
            action = LinkAction::parseAction(&obj1, baseURI);
        }
    }
    obj1.free();
    ok = action != nullptr;
}

Link::~Link()
{
    delete action;
}

Links::Links(Object* annots, GString* baseURI) : links(nullptr), size(0), numLinks(0)
{
    if (!annots->isArray()) {
        return;
    }
    for (int i = 0; i < annots->arrayGetLength(); ++i) {
        Object obj1, obj2;
        if (annots->arrayGet(i, &obj1)->isDict() &&
            obj1.dictLookup("Subtype", &obj2)->isName("Link")) {
            Link* link = new Link(obj1.getDict(), baseURI);
            if (link->isOk()) {
                if (numLinks >= size) {
                    size += 16;
                    links = static_cast<Link**>(greallocn(links, size, sizeof(Link*)));
                }
                links[numLinks++] = link;
            } else {
                delete link;
            }
        }
        obj2.free();
        obj1.free();
    }
}

Links::~Links()
{
    for (int i = 0; i < numLinks; ++i) {
        delete links[i];
    }
    gfree(links);
}

LinkAction* Links::find(double x, double y)
{
    for (int i = numLinks - 1; i >= 0; --i) {
        if (links[i]->inRect(x, y)) {
            return links[i]->getAction();
        }
    }
    return nullptr;
}

bool Links::onLink(double x, double y)
{
    for (int i = 0; i < numLinks; ++i) {
        if (links[i]->inRect(x, y)) {
            return true;
        }
    }
    return false;
}
