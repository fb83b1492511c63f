#include "xlsx/runs/QVExcelRun.h"

#include <typeinfo>

QVExcelRun::QVExcelRun() = default;

QVExcelRun::~QVExcelRun() = default;

QVExcelRun* QVExcelRun::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelRun::idClassName()
{
    return typeid(QVExcelRun*).name();
}

const char* QVExcelRun::className()
{
    return "QVExcelRun";
}

QVRect QVExcelRun::displayRect()
{
    return QVRectZero;
}

void QVExcelRun::writeWithXMLWriter(QVXMLFileWriter*, bool, bool)
{ }
