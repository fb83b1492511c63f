/*
 * Converts colours to and from packed integers, tests their lightness and derives hover and
 * pressed variants. The lighter and darker forms differ only in the factor they pass to one HSV
 * scaling routine, packing goes through one byte helper, and the packed-value lightness test
 * unpacks its bytes for the weighted one. Nothing here keeps state.
 */
#include "app/qt/QVQtColorUtilities.h"

#include <algorithm>

namespace {

std::optional<QColor> scaledBrightness(const QColor& color, float factor)
{
    if (!color.isValid() || color.spec() == QColor::Cmyk) {
        return std::nullopt;
    }
    const QColor rgb = color.toRgb();
    const bool opaque = rgb.alphaF() >= 1.0f;
    // White gets a fixed grey because a factor of 1.3 would be cut back to white. The darker form
    // takes this branch too, so it gives 0.99 and not 0.75. Translucent white is scaled normally.
    if (opaque && rgb.redF() >= 1.0f && rgb.greenF() >= 1.0f && rgb.blueF() >= 1.0f) {
        return QColor::fromRgbF(0.99f, 0.99f, 0.99f, 1.0f);
    }
    // Black has value 0, which no factor can change, hence the fixed result.
    if (opaque && rgb.redF() <= 0.0f && rgb.greenF() <= 0.0f && rgb.blueF() <= 0.0f) {
        return QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1.0f);
    }
    float hue = 0;
    float saturation = 0;
    float value = 0;
    float alpha = 0;
    rgb.getHsvF(&hue, &saturation, &value, &alpha);
    // A value of 0.8 becomes 1.04, cut to 1, with 1.3, and 0.6 with 0.75.
    value = std::clamp(value * factor, 0.0f, 1.0f);
    return QColor::fromHsvF(hue, saturation, value, alpha).toRgb();
}

uint32_t byteOf(float component)
{
    // The cast truncates: 0.5 x 255 = 127.5 gives 127.
    return uint32_t(std::clamp(component, 0.0f, 1.0f) * 255.0f) & 0xFF;
}

} // namespace

bool QVQtColorUtilities::isLighterColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return (rgb.redF() + rgb.greenF() + rgb.blueF()) / 3.0f >= 0.5f;
}

bool QVQtColorUtilities::isLighterColorWithRGB(double red, double green, double blue)
{
    // This scale is 0..255 and the limit stricter than the mean test's: grey 0x808080 gives 128
    // and is not light here, while its mean of about 0.502 is light in isLighterColor.
    return 0.299 * red + 0.587 * green + 0.114 * blue >= 192;
}

bool QVQtColorUtilities::isLighterColorWithHXB(uint32_t rgb)
{
    return isLighterColorWithRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::optional<QColor> QVQtColorUtilities::lighterColor(const QColor& color)
{
    return scaledBrightness(color, 1.3f);
}

std::optional<QColor> QVQtColorUtilities::darkerColor(const QColor& color)
{
    return scaledBrightness(color, 0.75f);
}

QColor QVQtColorUtilities::colorWithRGB(uint32_t rgb)
{
    return colorWithRGB(rgb, 1.0f);
}

QColor QVQtColorUtilities::colorWithRGB(uint32_t rgb, float alpha)
{
    return QColor::fromRgbF(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                            float(rgb & 0xFF) / 255.0f, std::clamp(alpha, 0.0f, 1.0f));
}

QColor QVQtColorUtilities::colorWithRGBA(uint32_t rgba)
{
    // Alpha is the lowest byte: 0xFF000080 is red with alpha 128 / 255, about 0.502.
    return QColor::fromRgbF(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                            float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
}

uint32_t QVQtColorUtilities::rgbValue(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return (byteOf(rgb.redF()) << 16) | (byteOf(rgb.greenF()) << 8) | byteOf(rgb.blueF());
}

uint32_t QVQtColorUtilities::rgbaValue(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return (byteOf(rgb.redF()) << 24) | (byteOf(rgb.greenF()) << 16) | (byteOf(rgb.blueF()) << 8) |
           byteOf(rgb.alphaF());
}
