#include "xlsx/document/QVExcelDocument.h"

#include <typeinfo>

#include "xlsx/styles/QVExcelStyle.h"

QVExcelDocument::QVExcelDocument() : style_(new QVExcelStyle())
{ }

QVExcelDocument::~QVExcelDocument()
{
    QVReleaseAndClear(style_);
}

QVExcelDocument* QVExcelDocument::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelDocument::idClassName()
{
    return typeid(QVExcelDocument*).name();
}

const char* QVExcelDocument::className()
{
    return "QVExcelDocument";
}
