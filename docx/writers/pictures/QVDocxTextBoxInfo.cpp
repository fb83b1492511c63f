#include "docx/writers/pictures/QVDocxTextBoxInfo.h"

#include <cstdio>
#include <typeinfo>

#include "docx/writers/pictures/QVDocxPictureTexts.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"

namespace {

template <typename T> void replaceRetained(T*& field, T* value)
{
    if (value) {
        value->retain();
    }
    QVReleaseAndClear(field);
    field = value;
}

} // namespace

QVDocxTextBoxInfo::QVDocxTextBoxInfo() = default;

QVDocxTextBoxInfo::~QVDocxTextBoxInfo()
{
    QVReleaseAndClear(fillcolor);
    QVReleaseAndClear(strokecolor);
    QVReleaseAndClear(dashPattern);
}

QVDocxTextBoxInfo* QVDocxTextBoxInfo::copy()
{
    auto* info = new QVDocxTextBoxInfo();
    info->copyBaseFieldsFrom(this);
    info->filled = filled;
    info->stroked = stroked;
    info->setFillcolor(fillcolor);
    info->setStrokecolor(strokecolor);
    info->strokeweight = strokeweight;
    info->setDashPattern(dashPattern);
    info->dashPhase = dashPhase;
    info->wrapDistance = wrapDistance;
    info->rotation = rotation;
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

void QVDocxTextBoxInfo::setFillcolor(QVColor* c)
{
    replaceRetained(fillcolor, c);
}

void QVDocxTextBoxInfo::setStrokecolor(QVColor* c)
{
    replaceRetained(strokecolor, c);
}

void QVDocxTextBoxInfo::setDashPattern(QVArray* dashes)
{
    replaceRetained(dashPattern, dashes);
}

QVRect QVDocxTextBoxInfo::textBoxRect() const
{
    return displayRect();
}

const char* QVDocxTextBoxInfo::fillcolorString()
{
    return QVDocxPictureColorText(fillcolor, filled, true);
}

const char* QVDocxTextBoxInfo::strokecolorString()
{
    return QVDocxPictureColorText(strokecolor, stroked, true);
}

const char* QVDocxTextBoxInfo::strokeDashPhaseString()
{
    return QVDocxPictureWholeText(QVDocxDashWhole(static_cast<double>(dashPhase)));
}

const char* QVDocxTextBoxInfo::strokeDashPatternString()
{
    return QVDocxPictureDashText(dashPattern, false);
}
