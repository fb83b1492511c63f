// A point boxed as an object.
#include "foundation/graphics/QVPointClass.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/text/QVString.h"

QVPointClass::QVPointClass() : point(QVPointZero)
{ }

QVPointClass::QVPointClass(float x, float y) : point(QVPointMake(x, y))
{ }

QVPointClass::QVPointClass(QVPoint p) : point(p)
{ }

QVPointClass::~QVPointClass()
{
    std::free(description_);
}

QVPointClass* QVPointClass::copy()
{
    return new QVPointClass(point);
}

QVPointClass* QVPointClass::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPointClass::idClassName()
{
    return typeid(QVPointClass*).name();
}

const char* QVPointClass::className()
{
    return "QVPointClass";
}

const char* QVPointClass::descriptionN(int level)
{
    char* indent = _newTabSpace(level);
    QVString text("%s<%s 0x%p>{%f, %f}", indent ? indent : "", idClassName(),
                  static_cast<void*>(this), static_cast<double>(point.x),
                  static_cast<double>(point.y));
    std::free(indent);
    std::free(description_);
    const char* chars = QVString::CharsOf(&text);
    description_ = strdup(chars ? chars : "");
    return description_;
}
