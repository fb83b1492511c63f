/*
 * Holds the colours, dash array and outline values common to text boxes and text paths, and
 * answers them as markup texts. The three object fields change only through replaceRetained here,
 * which keeps one reference per field until the destructor releases it.
 */
#include "docx/writers/pictures/QVDocxTextShapeInfo.h"

#include "docx/writers/pictures/QVDocxPictureTexts.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"

namespace {

template <typename T> void replaceRetained(T*& field, T* value)
{
    // The new value is retained before the old one is released: when both are the same object,
    // releasing first could destroy it.
    if (value) {
        value->retain();
    }
    QVReleaseAndClear(field);
    field = value;
}

} // namespace

QVDocxTextShapeInfo::~QVDocxTextShapeInfo()
{
    QVReleaseAndClear(fillcolor);
    QVReleaseAndClear(strokecolor);
    QVReleaseAndClear(dashPattern);
}

void QVDocxTextShapeInfo::copyShapeFieldsFrom(const QVDocxTextShapeInfo* source)
{
    // The source must not be null, since its fields are read directly after this call.
    copyBaseFieldsFrom(source);
    filled = source->filled;
    stroked = source->stroked;
    // The setters retain the shared object and release what this info held before; plain
    // assignment would do neither.
    setFillcolor(source->fillcolor);
    setStrokecolor(source->strokecolor);
    strokeweight = source->strokeweight;
    setDashPattern(source->dashPattern);
    dashPhase = source->dashPhase;
    wrapDistance = source->wrapDistance;
    rotation = source->rotation;
}

void QVDocxTextShapeInfo::setFillcolor(QVColor* c)
{
    replaceRetained(fillcolor, c);
}

void QVDocxTextShapeInfo::setStrokecolor(QVColor* c)
{
    replaceRetained(strokecolor, c);
}

void QVDocxTextShapeInfo::setDashPattern(QVArray* dashes)
{
    replaceRetained(dashPattern, dashes);
}

QVRect QVDocxTextShapeInfo::textBoxRect() const
{
    return displayRect();
}

const char* QVDocxTextShapeInfo::fillcolorString()
{
    return QVDocxPictureColorText(fillcolor, filled, true);
}

const char* QVDocxTextShapeInfo::strokecolorString()
{
    return QVDocxPictureColorText(strokecolor, stroked, true);
}

const char* QVDocxTextShapeInfo::strokeDashPhaseString()
{
    // The phase is bounded here, so a dashPhase of 2000000 is written as "999999".
    return QVDocxPictureWholeText(QVDocxDashWhole(static_cast<double>(dashPhase)));
}

const char* QVDocxTextShapeInfo::strokeDashPatternString()
{
    return QVDocxPictureDashText(dashPattern, false);
}
