/*
 * Holds the paint settings and box of one freeform and answers its colours and line cap as
 * strings. The colour setters replace owned copies, which the destructor releases, but they leave
 * hasFill and hasStroke alone; until the matching flag is set, the colour string stays "000000"
 * whatever colour was given.
 */
#include "pptx/freeforms/QVPPTXFreeformInfo.h"

#include <typeinfo>

#include "foundation/graphics/QVColor.h"

namespace {

QVColor* copyOf(QVColor* color)
{
    return color != nullptr ? new QVColor(color) : new QVColor();
}

std::string hexOf(bool painted, QVColor* color)
{
    return painted && color != nullptr ? color->rgbHexChars() : "000000";
}

} // namespace

QVPPTXFreeformInfo::~QVPPTXFreeformInfo()
{
    QVReleaseAndClear(fillColor);
    QVReleaseAndClear(strokeColor);
}

QVPPTXFreeformInfo* QVPPTXFreeformInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXFreeformInfo::idClassName()
{
    return typeid(QVPPTXFreeformInfo*).name();
}

const char* QVPPTXFreeformInfo::className()
{
    return "QVPPTXFreeformInfo";
}

void QVPPTXFreeformInfo::setFillcolor(QVColor* color)
{
    // Copied before the old colour is released, so passing the colour already held still reads a
    // live object.
    QVColor* copied = copyOf(color);
    QVReleaseAndClear(fillColor);
    fillColor = copied;
}

void QVPPTXFreeformInfo::setStrokecolor(QVColor* color)
{
    QVColor* copied = copyOf(color);
    QVReleaseAndClear(strokeColor);
    strokeColor = copied;
}

void QVPPTXFreeformInfo::setStrokeDash(const double* values, int count, double phase)
{
    dashPattern.clear();
    if (values != nullptr && count > 0) {
        dashPattern.assign(values, values + count);
    }
    // The cast drops the fraction towards zero: a phase of 2.7 is kept as 2.
    dashPhase = static_cast<long>(phase);
}

void QVPPTXFreeformInfo::setDisplayRect(QVRect rect)
{
    origin = rect.origin;
    displaySize = rect.size;
}

std::string QVPPTXFreeformInfo::fillcolorString() const
{
    return hexOf(hasFill, fillColor);
}

std::string QVPPTXFreeformInfo::strokecolorString() const
{
    return hexOf(hasStroke, strokeColor);
}

const char* QVPPTXFreeformInfo::lineCapString() const
{
    switch (lineCap) {
    case 0:
        return "flat";
    case 1:
        return "rnd";
    case 2:
        return "sq";
    default:
        return "";
    }
}
