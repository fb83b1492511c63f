#include "xlsx/package/QVExcelRelationships.h"

#include <typeinfo>

#include "foundation/text/QVString.h"

QVExcelRelationships::QVExcelRelationships(const char* relationshipType,
                                           const char* relationshipTarget)
    : type(new QVString(-1, relationshipType)), target(new QVString(-1, relationshipTarget))
{ }

QVExcelRelationships::~QVExcelRelationships()
{
    QVReleaseAndClear(type);
    QVReleaseAndClear(target);
}

QVExcelRelationships* QVExcelRelationships::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelRelationships::idClassName()
{
    return typeid(QVExcelRelationships*).name();
}

const char* QVExcelRelationships::className()
{
    return "QVExcelRelationships";
}
