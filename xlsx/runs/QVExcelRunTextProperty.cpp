#include "xlsx/runs/QVExcelRunTextProperty.h"

#include <cmath>
#include <typeinfo>

#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"

namespace {

// Opaque black, the colour of a property that has none.
QVColor& blackColor()
{
    static QVColor black;
    return black;
}

// A copy of the text owned by the caller, or null.
QVString* copiedText(QVString* text)
{
    return text ? text->copy() : nullptr;
}

void replaceRetained(QVString*& slot, QVString* value)
{
    if (slot == value) {
        return;
    }
    if (value) {
        value->retain();
    }
    QVReleaseAndClear(slot);
    slot = value;
}

bool sameText(QVString* a, QVString* b)
{
    const char* left = a ? static_cast<const char*>(*a) : nullptr;
    const char* right = b ? static_cast<const char*>(*b) : nullptr;
    if (!left) {
        left = "";
    }
    if (!right) {
        right = "";
    }
    const int64_t leftLength = a ? a->byteLength() : 0;
    const int64_t rightLength = b ? b->byteLength() : 0;
    if (leftLength != rightLength) {
        return false;
    }
    for (int64_t i = 0; i < leftLength; ++i) {
        if (left[i] != right[i]) {
            return false;
        }
    }
    return true;
}

bool sameColor(QVColor* a, QVColor* b)
{
    QVColor& left = a ? *a : blackColor();
    return left.isEqual(b ? *b : blackColor());
}

} // namespace

QVExcelRunTextProperty::QVExcelRunTextProperty() = default;

QVExcelRunTextProperty::QVExcelRunTextProperty(const QVExcelRunTextProperty* other)
{
    if (!other) {
        return;
    }
    fontSize = other->fontSize;
    italic = other->italic;
    bold = other->bold;
    fontName = copiedText(other->fontName);
    replaceFontName = copiedText(other->replaceFontName);
    familyName = copiedText(other->familyName);
    if (other->color) {
        color = new QVColor(other->color);
    }
}

QVExcelRunTextProperty::~QVExcelRunTextProperty()
{
    QVReleaseAndClear(fontName);
    QVReleaseAndClear(replaceFontName);
    QVReleaseAndClear(familyName);
    QVReleaseAndClear(color);
}

QVExcelRunTextProperty* QVExcelRunTextProperty::copy()
{
    return new QVExcelRunTextProperty(this);
}

QVExcelRunTextProperty* QVExcelRunTextProperty::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelRunTextProperty::idClassName()
{
    return typeid(QVExcelRunTextProperty*).name();
}

const char* QVExcelRunTextProperty::className()
{
    return "QVExcelRunTextProperty";
}

void QVExcelRunTextProperty::setFontName(QVString* name)
{
    replaceRetained(fontName, name);
}

void QVExcelRunTextProperty::setReplaceFontName(QVString* name)
{
    replaceRetained(replaceFontName, name);
}

void QVExcelRunTextProperty::setFamilyName(QVString* name)
{
    replaceRetained(familyName, name);
}

void QVExcelRunTextProperty::setColor(QVColor* newColor)
{
    if (color == newColor) {
        return;
    }
    if (newColor) {
        newColor->retain();
    }
    QVReleaseAndClear(color);
    color = newColor;
}

bool QVExcelRunTextProperty::isEqualToRPr(const QVExcelRunTextProperty* other) const
{
    return isSameToRPr(other) && sameText(familyName, other->familyName);
}

bool QVExcelRunTextProperty::isSameToRPr(const QVExcelRunTextProperty* other) const
{
    if (!other) {
        return false;
    }
    // A hair of slack so that sizes a whole point apart stay equal despite binary rounding.
    return std::fabs(fontSize - other->fontSize) <= 1.0 + 1e-9 && sameColor(color, other->color);
}

void QVExcelRunTextProperty::rgbBytes(int rgb[3]) const
{
    const QVColor& source = color ? *color : blackColor();
    for (int i = 0; i < 3; ++i) {
        const float scaled = source.components[i] * 255.0f;
        // Truncation as the colour's own hex text does; the range check also keeps a NaN or an
        // out-of-range component from reaching the integer conversion.
        int value = 0;
        if (scaled >= 255.0f) {
            value = 255;
        } else if (scaled > 0.0f) {
            value = static_cast<int>(scaled);
        }
        rgb[i] = value;
    }
}
