#include "xlsx/runs/QVExcelStringItemInfo.h"

#include <cmath>
#include <typeinfo>

QVExcelStringItemInfo::QVExcelStringItemInfo() = default;

QVExcelStringItemInfo::~QVExcelStringItemInfo() = default;

QVExcelStringItemInfo* QVExcelStringItemInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStringItemInfo::idClassName()
{
    return typeid(QVExcelStringItemInfo*).name();
}

const char* QVExcelStringItemInfo::className()
{
    return "QVExcelStringItemInfo";
}

QVRect QVExcelStringItemInfo::textBoxRect() const
{
    // std::round rounds halves away from zero.
    return QVRectMake(std::round(rect.origin.x), std::round(rect.origin.y), rect.size.width,
                      rect.size.height);
}
