// A rectangle boxed as an object.
#include "foundation/graphics/QVRectClass.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/text/QVString.h"

QVRectClass::QVRectClass() : rect(QVRectZero)
{ }

QVRectClass::QVRectClass(float x, float y, float width, float height)
    : rect(QVRectMake(x, y, width, height))
{ }

QVRectClass::QVRectClass(QVRect r) : rect(r)
{ }

QVRectClass::~QVRectClass()
{
    std::free(description_);
}

QVRectClass* QVRectClass::copy()
{
    return new QVRectClass(rect);
}

QVRectClass* QVRectClass::retain()
{
    QVObject::retain();
    return this;
}

const char* QVRectClass::idClassName()
{
    return typeid(QVRectClass*).name();
}

const char* QVRectClass::className()
{
    return "QVRectClass";
}

const char* QVRectClass::descriptionN(int level)
{
    char* indent = _newTabSpace(level);
    QVString text("%s<%s 0x%p>{{%f, %f}, {%f, %f}}", indent ? indent : "", idClassName(),
                  static_cast<void*>(this), static_cast<double>(rect.origin.x),
                  static_cast<double>(rect.origin.y), static_cast<double>(rect.size.width),
                  static_cast<double>(rect.size.height));
    std::free(indent);
    std::free(description_);
    const char* chars = QVString::CharsOf(&text);
    description_ = strdup(chars ? chars : "");
    return description_;
}
