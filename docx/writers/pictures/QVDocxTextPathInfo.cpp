/*
 * Extends the shared text shape fields with flips, a fill opacity and a run property, which copy()
 * carries over itself after copyShapeFieldsFrom. Debug texts come from the base descriptionN(),
 * which shows the display fields under this class's type name.
 */
#include "docx/writers/pictures/QVDocxTextPathInfo.h"

#include <typeinfo>

#include "docx/writers/utilities/QVDocxUtilities.h"

QVDocxTextPathInfo::QVDocxTextPathInfo() : rProperty(QVDocxUtilities::defaultRProperty())
{ }

QVDocxTextPathInfo::~QVDocxTextPathInfo() = default;

QVDocxTextPathInfo* QVDocxTextPathInfo::copy()
{
    auto* info = new QVDocxTextPathInfo();
    info->copyShapeFieldsFrom(this);
    info->flipX = flipX;
    info->flipY = flipY;
    info->fillOpacity = fillOpacity;
    info->rProperty = rProperty;
    return info;
}

QVDocxTextPathInfo* QVDocxTextPathInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxTextPathInfo::idClassName()
{
    return typeid(QVDocxTextPathInfo*).name();
}

const char* QVDocxTextPathInfo::className()
{
    return "QVDocxTextPathInfo";
}
