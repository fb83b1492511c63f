#include "docx/writers/pictures/QVDocxPathInfo.h"

#include <cstdio>
#include <typeinfo>

#include "docx/writers/pictures/QVDocxPictureTexts.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"

namespace {

// Below this opacity a painted part counts as see-through.
constexpr float kOpaqueEnough = 0.95f;
// A filled shape thinner than this (points) in one direction is a drawn line.
constexpr float kThinBar = 4.0f;

int32_t alphaByte(float alpha)
{
    return static_cast<int32_t>(QVDocxUnitValue(alpha, 1.0f) * 255.0f);
}

QVColor* ownCopy(QVColor* color)
{
    return color ? new QVColor(color) : new QVColor();
}

} // namespace

QVDocxPathInfo::QVDocxPathInfo() = default;

QVDocxPathInfo::~QVDocxPathInfo()
{
    QVReleaseAndClear(fillcolor);
    QVReleaseAndClear(strokecolor);
    QVReleaseAndClear(dashPattern);
}

QVDocxPathInfo* QVDocxPathInfo::copy()
{
    auto* info = new QVDocxPathInfo();
    info->copyBaseFieldsFrom(this);
    info->fillcolor = fillcolor ? new QVColor(fillcolor) : nullptr;
    info->strokecolor = strokecolor ? new QVColor(strokecolor) : nullptr;
    info->fillAlpha = fillAlpha;
    info->strokeAlpha = strokeAlpha;
    info->filled = filled;
    info->stroked = stroked;
    info->strokeweight = strokeweight;
    info->lineCap = lineCap;
    info->dashPattern = dashPattern ? dashPattern->retain() : nullptr;
    info->dashPhase = dashPhase;
    info->strokeDocxColor = strokeDocxColor;
    info->fillDocxColor = fillDocxColor;
    return info;
}

QVDocxPathInfo* QVDocxPathInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxPathInfo::idClassName()
{
    return typeid(QVDocxPathInfo*).name();
}

const char* QVDocxPathInfo::className()
{
    return "QVDocxPathInfo";
}

const char* QVDocxPathInfo::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char details[512];
    {
        QVCLocaleScope cLocale;
        std::snprintf(details, sizeof details,
                      "frame:(%f, %f, %f, %f), stroked:%d, filled:%d, strokeweight:%f, "
                      "strokecolor:%s, fillcolor:%s",
                      static_cast<double>(displayX), static_cast<double>(displayY),
                      static_cast<double>(displayWidth), static_cast<double>(displayHeight),
                      stroked, filled, static_cast<double>(strokeweight),
                      QVDocxPictureColorText(strokecolor, true, false),
                      QVDocxPictureColorText(fillcolor, true, false));
    }
    return describe(level, details);
}

void QVDocxPathInfo::setFillcolor(QVColor* c)
{
    QVColor* replacement = ownCopy(c);
    QVReleaseAndClear(fillcolor);
    fillcolor = replacement;
    fillDocxColor = QVDocxUtilities::QVDocxColorFromQVColor(fillcolor);
    fillDocxColor.alpha = alphaByte(fillAlpha);
}

void QVDocxPathInfo::setFillAlpha(float a)
{
    fillAlpha = QVDocxUnitValue(a, 1.0f);
    fillDocxColor.alpha = alphaByte(fillAlpha);
}

void QVDocxPathInfo::setStrokecolor(QVColor* c)
{
    QVColor* replacement = ownCopy(c);
    QVReleaseAndClear(strokecolor);
    strokecolor = replacement;
    strokeDocxColor = QVDocxUtilities::QVDocxColorFromQVColor(strokecolor);
    strokeDocxColor.alpha = alphaByte(strokeAlpha);
}

void QVDocxPathInfo::setStrokeAlpha(float a)
{
    strokeAlpha = QVDocxUnitValue(a, 1.0f);
    strokeDocxColor.alpha = alphaByte(strokeAlpha);
}

void QVDocxPathInfo::setStrokeDash(const double* values, int count, double phase)
{
    QVReleaseAndClear(dashPattern);
    if (values && count > 0) {
        dashPattern = new QVArray(static_cast<long>(count));
        for (int i = 0; i < count; ++i) {
            dashPattern->addObject(values[i]);
        }
    }
    dashPhase = QVDocxDashWhole(phase);
}

const char* QVDocxPathInfo::fillcolorString(bool withHash)
{
    return QVDocxPictureColorText(fillcolor, filled, withHash);
}

const char* QVDocxPathInfo::strokecolorString(bool withHash)
{
    return QVDocxPictureColorText(strokecolor, stroked, withHash);
}

const char* QVDocxPathInfo::fillAlphaString()
{
    return QVDocxPictureAlphaText(fillAlpha);
}

const char* QVDocxPathInfo::strokeAlphaString()
{
    return QVDocxPictureAlphaText(strokeAlpha);
}

const char* QVDocxPathInfo::strokeDashPhaseString()
{
    return QVDocxPictureWholeText(QVDocxDashWhole(static_cast<double>(dashPhase)));
}

const char* QVDocxPathInfo::strokeDashPatternString()
{
    return QVDocxPictureDashText(dashPattern, true);
}

QVDocx_Border_Style QVDocxPathInfo::BorderStyleForPathInfo(QVDocxPathInfo* info,
                                                           QVDocx_Color background)
{
    if (!info) {
        return QVDocx_Border_Style_Nil;
    }
    if (info->stroked) {
        const int64_t dashes = info->dashPattern ? info->dashPattern->count() : 0;
        if (dashes >= 2) {
            switch (dashes) {
            case 2:
                return QVDocx_Border_Style_Dashed;
            case 3:
                return QVDocx_Border_Style_Dotted;
            case 4:
                return QVDocx_Border_Style_DotDash;
            default:
                return QVDocx_Border_Style_DotDotDash;
            }
        }
        return IsEqualColor(info->strokeDocxColor, background) ? QVDocx_Border_Style_Nil
                                                               : QVDocx_Border_Style_Single;
    }
    const bool thinWide = info->displayWidth < kThinBar;
    const bool thinHigh = info->displayHeight < kThinBar;
    if (info->filled && thinWide != thinHigh) {
        return IsEqualColor(info->fillDocxColor, background) ? QVDocx_Border_Style_Nil
                                                             : QVDocx_Border_Style_Single;
    }
    return QVDocx_Border_Style_Nil;
}

bool QVDocxPathInfo::isTransparent() const
{
    if (alpha < kOpaqueEnough) {
        return true;
    }
    if (filled && stroked) {
        return fillAlpha < kOpaqueEnough && strokeAlpha < kOpaqueEnough;
    }
    if (filled) {
        return fillAlpha < kOpaqueEnough;
    }
    if (stroked) {
        return strokeAlpha < kOpaqueEnough;
    }
    return false;
}
