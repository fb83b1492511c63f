#include "pdf/scan/items/XPDFXObject.h"

#include <cstring>
#include <typeinfo>

XPDFXObject::XPDFXObject() : ctm(QVTransformIdentity)
{
    std::memset(name, 0, sizeof(name));
}

XPDFXObject::~XPDFXObject()
{
    std::memset(name, 0, sizeof(name));
}

XPDFXObject* XPDFXObject::retain()
{
    QVObject::retain();
    return this;
}

const char* XPDFXObject::idClassName()
{
    return typeid(XPDFXObject*).name();
}

const char* XPDFXObject::className()
{
    return "XPDFXObject";
}
