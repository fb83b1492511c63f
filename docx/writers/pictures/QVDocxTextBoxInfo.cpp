/*
 * Gives the shared text shape fields a concrete class for text boxes, with its own type name and
 * debug text. It adds no fields, so copy() only needs copyShapeFieldsFrom, and the parent's
 * destructor releases the colours and dash array.
 */
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"

#include <cstdio>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"

QVDocxTextBoxInfo::QVDocxTextBoxInfo() = default;

QVDocxTextBoxInfo::~QVDocxTextBoxInfo() = default;

QVDocxTextBoxInfo* QVDocxTextBoxInfo::copy()
{
    auto* info = new QVDocxTextBoxInfo();
    info->copyShapeFieldsFrom(this);
    return info;
}

QVDocxTextBoxInfo* QVDocxTextBoxInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxTextBoxInfo::idClassName()
{
    return typeid(QVDocxTextBoxInfo*).name();
}

const char* QVDocxTextBoxInfo::className()
{
    return "QVDocxTextBoxInfo";
}

const char* QVDocxTextBoxInfo::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    // The longest possible text is 322 characters: five floats of up to 47, two flags of one digit
    // and the labels.
    char details[384];
    {
        QVCLocaleScope cLocale;
        std::snprintf(details, sizeof details,
                      "displayX: %f, displayY: %f, displayWidth: %f, displayHeight: %f, "
                      "rotation:%f, filled:%d, stroked:%d",
                      static_cast<double>(displayX), static_cast<double>(displayY),
                      static_cast<double>(displayWidth), static_cast<double>(displayHeight),
                      static_cast<double>(rotation), filled, stroked);
    }
    return describe(level, details);
}
