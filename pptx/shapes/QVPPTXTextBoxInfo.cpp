/*
 * Supplies the reference counting and class names for a text box's placement, whose values are
 * plain public fields.
 */
#include "pptx/shapes/QVPPTXTextBoxInfo.h"

#include <typeinfo>

QVPPTXTextBoxInfo* QVPPTXTextBoxInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXTextBoxInfo::idClassName()
{
    return typeid(QVPPTXTextBoxInfo*).name();
}

const char* QVPPTXTextBoxInfo::className()
{
    return "QVPPTXTextBoxInfo";
}
