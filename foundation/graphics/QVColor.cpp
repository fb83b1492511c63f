#include "foundation/graphics/QVColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

constexpr float kEqualTolerance = 0.01f;

// Truncation toward zero. Values beyond the int range (or NaN) would make the conversion
// undefined, so they saturate.
int truncated(float scaled)
{
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= 2147483520.0f) {
        return 2147483520;
    }
    if (scaled <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<int>(scaled);
}

// The 0-255 value of a component: component × 255 truncated, not clamped.
int byteValue(float component)
{
    return truncated(component * 255.0f);
}

bool componentsWithin(const QVColor& a, const QVColor& b, float tolerance)
{
    if (a.kind != b.kind) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (!(std::fabs(a.components[i] - b.components[i]) <= tolerance)) {
            return false;
        }
    }
    return true;
}

QVString* hexString(QVColor* color, bool hash)
{
    QVString* text = new QVString(hash ? "#%02X%02X%02X" : "%02X%02X%02X",
                                  static_cast<unsigned>(byteValue(color->components[0])),
                                  static_cast<unsigned>(byteValue(color->components[1])),
                                  static_cast<unsigned>(byteValue(color->components[2])));
    text->autorelease();
    return text;
}

const char* textOf(QVString* string)
{
    return static_cast<const char*>(*string);
}

} // namespace

QVColor::QVColor()
{
    components[3] = 1.0f;
}

QVColor::QVColor(QVColor* other) : QVObject(other)
{
    if (!other) {
        components[3] = 1.0f;
        return;
    }
    kind = other->kind;
    std::memcpy(components, other->components, sizeof components);
}

QVColor::QVColor(const QVColor& other) : QVObject(), kind(other.kind)
{
    tag = other.tag;
    std::memcpy(components, other.components, sizeof components);
}

QVColor::QVColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    components[0] = static_cast<float>(r) / 255.0f;
    components[1] = static_cast<float>(g) / 255.0f;
    components[2] = static_cast<float>(b) / 255.0f;
    components[3] = static_cast<float>(a) / 255.0f;
}

QVColor::QVColor(int r, int g, int b, int a)
{
    components[0] = static_cast<float>(r) / 255.0f;
    components[1] = static_cast<float>(g) / 255.0f;
    components[2] = static_cast<float>(b) / 255.0f;
    components[3] = static_cast<float>(a) / 255.0f;
}

QVColor::QVColor(float r, float g, float b, float a)
{
    components[0] = r;
    components[1] = g;
    components[2] = b;
    components[3] = a;
}

QVColor::QVColor(double r, double g, double b, double a)
{
    components[0] = static_cast<float>(r);
    components[1] = static_cast<float>(g);
    components[2] = static_cast<float>(b);
    components[3] = static_cast<float>(a);
}

QVColor::~QVColor()
{
    std::free(description_);
}

QVColor* QVColor::retain()
{
    QVObject::retain();
    return this;
}

const char* QVColor::idClassName()
{
    return typeid(QVColor*).name();
}

const char* QVColor::className()
{
    return "QVColor";
}

const char* QVColor::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::free(description_);
    description_ = static_cast<char*>(std::malloc(64));
    if (!description_) {
        return nullptr;
    }
    char* indent = _newTabSpace(level);
    std::snprintf(description_, 64, "%s<%s 0x%p>%02X%02X%02X\n", indent ? indent : "",
                  idClassName(), static_cast<void*>(this),
                  static_cast<unsigned>(truncated(components[0] * 100.0f)),
                  static_cast<unsigned>(truncated(components[1] * 100.0f)),
                  static_cast<unsigned>(truncated(components[2] * 100.0f)));
    std::free(indent);
    return description_;
}

bool QVColor::isEqual(QVColor* other)
{
    return other && componentsWithin(*this, *other, kEqualTolerance);
}

bool QVColor::isEqual(const QVColor& other)
{
    return componentsWithin(*this, other, kEqualTolerance);
}

bool QVColor::isAlmostEqual(QVColor* other, float tolerance)
{
    if (!other) {
        return false;
    }
    return componentsWithin(*this, *other, std::clamp(tolerance, 0.001f, 0.6f));
}

bool QVColor::isRedColor()
{
    return components[0] >= 230.0f / 255.0f && components[1] <= 20.0f / 255.0f &&
           components[2] <= 20.0f / 255.0f;
}

const char* QVColor::rgbHexChars()
{
    return textOf(hexString(this, false));
}

const char* QVColor::rgbHHexChars()
{
    return textOf(hexString(this, true));
}

const char* QVColor::rgbIntChars()
{
    QVString* text = new QVString("%d, %d, %d", byteValue(components[0]), byteValue(components[1]),
                                  byteValue(components[2]));
    text->autorelease();
    return textOf(text);
}

const char* QVColor::rgbFloatChars()
{
    QVString* text =
        new QVString("%0.2f, %0.2f, %0.2f", static_cast<double>(components[0]),
                     static_cast<double>(components[1]), static_cast<double>(components[2]));
    text->autorelease();
    return textOf(text);
}

QVString* QVColor::rgbHexString()
{
    return hexString(this, false);
}

QVString* QVColor2HexString(QVColor* color)
{
    if (!color) {
        QVString* empty = new QVString();
        empty->autorelease();
        return empty;
    }
    return hexString(color, false);
}

float QVDarkenColorCalculateLuminance(int r, int g, int b)
{
    const double sum = 0.299 * r + 0.587 * g;
    return static_cast<float>(sum + 0.114 * b);
}

void QVDarkenColorByPercentageIfNeed(QVColor* color, float percentage)
{
    if (!color) {
        return;
    }
    const int r = byteValue(color->components[0]);
    const int g = byteValue(color->components[1]);
    const int b = byteValue(color->components[2]);
    if (!(QVDarkenColorCalculateLuminance(r, g, b) > 200.0f)) {
        return;
    }
    const float f = 1.0f - percentage;
    const int values[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const float product = f * static_cast<float>(values[i]);
        color->components[i] =
            static_cast<float>(std::max(static_cast<double>(product), 0.0) / 255.0);
    }
}
