// Link actions and the parsing of action dictionaries and file specifications.
#include "pdf/document/Link.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"

LinkAction* LinkAction::parseDest(Object* obj)
{
    LinkAction* action = new LinkGoTo(obj);
    if (!action->isOk()) {
        delete action;
        return nullptr;
    }
    return action;
}

LinkAction* LinkAction::parseAction(Object* obj, GString* baseURI)
{
    if (!obj->isDict()) {
        error(errSyntaxWarning, -1, "Bad annotation action");
        return nullptr;
    }
    Object s, obj2, obj3;
    LinkAction* action = nullptr;
    obj->dictLookup("S", &s);
    if (s.isName("GoTo")) {
        obj->dictLookup("D", &obj2);
        action = new LinkGoTo(&obj2);
    } else if (s.isName("GoToR")) {
        obj->dictLookup("F", &obj2);
        obj->dictLookup("D", &obj3);
        action = new LinkGoToR(&obj2, &obj3);
    } else if (s.isName("Launch")) {
        action = new LinkLaunch(obj);
    } else if (s.isName("URI")) {
        obj->dictLookup("URI", &obj2);
        action = new LinkURI(&obj2, baseURI);
    } else if (s.isName("Named")) {
        obj->dictLookup("N", &obj2);
        action = new LinkNamed(&obj2);
    } else if (s.isName("Movie")) {
        obj->dictLookupNF("Annot", &obj2);
        obj->dictLookup("T", &obj3);
        action = new LinkMovie(&obj2, &obj3);
    } else if (s.isName()) {
        action = new LinkUnknown(s.getName());
    } else {
        error(errSyntaxWarning, -1, "Bad annotation action");
    }
    obj3.free();
    obj2.free();
    s.free();
    if (action && !action->isOk()) {
        delete action;
        action = nullptr;
    }
    return action;
}

GString* LinkAction::getFileSpecName(Object* fileSpecObj)
{
    GString* name = nullptr;
    if (fileSpecObj->isString()) {
        name = fileSpecObj->getString()->copy();
    } else if (fileSpecObj->isDict()) {
        Object obj;
        if (!fileSpecObj->dictLookup("Unix", &obj)->isString()) {
            obj.free();
            fileSpecObj->dictLookup("F", &obj);
        }
        if (obj.isString()) {
            name = obj.getString()->copy();
        } else {
            error(errSyntaxWarning, -1, "Illegal file spec in link");
        }
        obj.free();
    } else {
        error(errSyntaxWarning, -1, "Illegal file spec in link");
    }
    return name;
}

namespace {

// A destination value: a string or name is a named destination, an array a LinkDest.
void readDestination(Object* destObj, LinkDest** dest, GString** namedDest)
{
    *dest = nullptr;
    *namedDest = nullptr;
    if (destObj->isName()) {
        *namedDest = new GString(destObj->getName());
    } else if (destObj->isString()) {
        *namedDest = destObj->getString()->copy();
    } else if (destObj->isArray()) {
        *dest = new LinkDest(destObj->getArray());
        if (!(*dest)->isOk()) {
            delete *dest;
            *dest = nullptr;
        }
    } else {
        error(errSyntaxWarning, -1, "Illegal annotation destination");
    }
}

} // namespace

LinkGoTo::LinkGoTo(Object* destObj)
{
    readDestination(destObj, &dest, &namedDest);
}

LinkGoTo::~LinkGoTo()
{
    delete dest;
    delete namedDest;
}

LinkGoToR::LinkGoToR(Object* fileSpecObj, Object* destObj)
{
    fileName = getFileSpecName(fileSpecObj);
    readDestination(destObj, &dest, &namedDest);
}

LinkGoToR::~LinkGoToR()
{
    delete fileName;
    delete dest;
    delete namedDest;
}

LinkLaunch::LinkLaunch(Object* actionObj) : fileName(nullptr), params(nullptr)
{
    if (!actionObj->isDict()) {
        return;
    }
    Object obj1, obj2;
    if (!actionObj->dictLookup("F", &obj1)->isNull()) {
        fileName = getFileSpecName(&obj1);
    } else {
        obj1.free();
        if (actionObj->dictLookup("Unix", &obj1)->isDict()) {
            obj1.dictLookup("F", &obj2);
            fileName = getFileSpecName(&obj2);
            obj2.free();
            if (obj1.dictLookup("P", &obj2)->isString()) {
                params = obj2.getString()->copy();
            }
            obj2.free();
        } else {
            error(errSyntaxWarning, -1, "Bad launch-type link action");
        }
    }
    obj1.free();
}

LinkLaunch::~LinkLaunch()
{
    delete fileName;
    delete params;
}

LinkURI::LinkURI(Object* uriObj, GString* baseURI) : uri(nullptr)
{
    if (!uriObj->isString()) {
        error(errSyntaxWarning, -1, "Illegal URI-type link");
        return;
    }
    GString* uri2 = uriObj->getString();
    int n = uri2->getLength();
    const char* s = uri2->getCString();
    int colon = -1, slash = -1;
    for (int i = 0; i < n; ++i) {
        if (colon < 0 && s[i] == ':') {
            colon = i;
        }
        if (slash < 0 && s[i] == '/') {
            slash = i;
        }
    }
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        uri = uri2->copy();
    } else if (n >= 4 && !std::strncmp(s, "www.", 4)) {
        uri = new GString("http://");
        uri->append(uri2);
    } else if (baseURI) {
        uri = baseURI->copy();
        int bn = uri->getLength();
        if (bn > 0) {
            char c = uri->getChar(bn - 1);
            if (c != '/' && c != '?') {
                uri->append('/');
            }
        } else {
            uri->append('/');
        }
        if (n > 0 && s[0] == '/') {
            uri->append(s + 1, n - 1);
        } else {
            uri->append(uri2);
        }
    } else {
        uri = uri2->copy();
    }
}

LinkURI::~LinkURI()
{
    delete uri;
}

LinkNamed::LinkNamed(Object* nameObj) : name(nullptr)
{
    if (nameObj->isName()) {
        name = new GString(nameObj->getName());
    }
}

LinkNamed::~LinkNamed()
{
    delete name;
}

LinkMovie::LinkMovie(Object* annotObj, Object* titleObj) : title(nullptr)
{
    annotRef.num = -1;
    annotRef.gen = -1;
    if (annotObj->isRef()) {
        annotRef = annotObj->getRef();
    } else if (titleObj->isString()) {
        title = titleObj->getString()->copy();
    } else {
        error(errSyntaxError, -1, "Movie action is missing both the Annot and T keys");
    }
}

LinkMovie::~LinkMovie()
{
    delete title;
}

LinkUnknown::LinkUnknown(const char* actionA) : action(new GString(actionA))
{ }

LinkUnknown::~LinkUnknown()
{
    delete action;
}
