#include "docx/writers/model/QVDocxSeparator.h"

#include <typeinfo>

QVDocxSeparator::QVDocxSeparator() = default;

QVDocxSeparator::~QVDocxSeparator() = default;

QVDocxSeparator* QVDocxSeparator::copy()
{
    return NewDocxSeparator(separatorType);
}

QVDocxSeparator* QVDocxSeparator::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxSeparator::idClassName()
{
    return typeid(QVDocxSeparator*).name();
}

const char* QVDocxSeparator::className()
{
    return "QVDocxSeparator";
}

QVDocxSeparator* QVDocxSeparator::NewDocxSeparator(QVDocxSeparatorType type)
{
    auto* separator = new QVDocxSeparator();
    separator->separatorType = type;
    return separator;
}
