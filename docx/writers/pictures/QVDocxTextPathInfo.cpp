#include "docx/writers/pictures/QVDocxTextPathInfo.h"

#include <typeinfo>

#include "docx/writers/pictures/QVDocxPictureTexts.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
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

QVDocxTextPathInfo::QVDocxTextPathInfo() : rProperty(QVDocxUtilities::defaultRProperty())
{ }

QVDocxTextPathInfo::~QVDocxTextPathInfo()
{
    QVReleaseAndClear(fillcolor);
    QVReleaseAndClear(strokecolor);
    QVReleaseAndClear(dashPattern);
}

QVDocxTextPathInfo* QVDocxTextPathInfo::copy()
{
    auto* info = new QVDocxTextPathInfo();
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

void QVDocxTextPathInfo::setFillcolor(QVColor* c)
{
    replaceRetained(fillcolor, c);
}

void QVDocxTextPathInfo::setStrokecolor(QVColor* c)
{
    replaceRetained(strokecolor, c);
}

void QVDocxTextPathInfo::setDashPattern(QVArray* dashes)
{
    replaceRetained(dashPattern, dashes);
}

QVRect QVDocxTextPathInfo::textBoxRect() const
{
    return displayRect();
}

const char* QVDocxTextPathInfo::fillcolorString()
{
    return QVDocxPictureColorText(fillcolor, filled, true);
}

const char* QVDocxTextPathInfo::strokecolorString()
{
    return QVDocxPictureColorText(strokecolor, stroked, true);
}

const char* QVDocxTextPathInfo::strokeDashPhaseString()
{
    return QVDocxPictureWholeText(QVDocxDashWhole(static_cast<double>(dashPhase)));
}

const char* QVDocxTextPathInfo::strokeDashPatternString()
{
    return QVDocxPictureDashText(dashPattern, false);
}
