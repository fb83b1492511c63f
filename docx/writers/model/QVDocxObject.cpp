#include "docx/writers/model/QVDocxObject.h"

#include <typeinfo>

QVDocxObject::QVDocxObject() = default;

QVDocxObject::~QVDocxObject()
{
    sectionProperty = nullptr;
}

QVDocxObject* QVDocxObject::copy()
{
    auto* object = new QVDocxObject();
    object->copyObjectFieldsFrom(this);
    return object;
}

QVDocxObject* QVDocxObject::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxObject::idClassName()
{
    return typeid(QVDocxObject*).name();
}

const char* QVDocxObject::className()
{
    return "QVDocxObject";
}

void QVDocxObject::writeWithXMLWriter(QVXMLFileWriter*)
{ }

void QVDocxObject::writeWithWriter_TXT(QVTextFileWriter*, bool)
{ }

void QVDocxObject::writeWithWriter_HTML(QVHTMLFileWriter*, bool)
{ }

void QVDocxObject::copyObjectFieldsFrom(const QVDocxObject* source)
{
    if (!source) {
        return;
    }
    containerFrame = source->containerFrame;
    sectionProperty = source->sectionProperty;
}
