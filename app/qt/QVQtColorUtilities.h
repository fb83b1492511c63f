#pragma once
// The program's colour helpers on Qt colours: packing and unpacking 0xRRGGBB and 0xRRGGBBAA
// values, the lighter/darker variants the views use for hover and pressed states, and the
// "is this a light colour" tests that pick a text colour over a fill.
#include <QColor>

#include <cstdint>
#include <optional>

class QVQtColorUtilities {
public:
    QVQtColorUtilities() = delete;

    // YES when the mean of the colour's red, green and blue is at least 0.5.
    static bool isLighterColor(const QColor& color);
    // YES when 0.299 red + 0.587 green + 0.114 blue (0..255 each) is at least 192.
    static bool isLighterColorWithRGB(double red, double green, double blue);
    static bool isLighterColorWithHXB(uint32_t rgb);

    // Brightness x 1.3 (cut to 1) and x 0.75: hue, saturation and alpha kept. White gives a
    // grey of 0.99 and black one of 0.01 (both opaque). Nothing for an invalid colour or one
    // held in CMYK.
    static std::optional<QColor> lighterColor(const QColor& color);
    static std::optional<QColor> darkerColor(const QColor& color);

    // Bytes / 255 in single precision; alpha 1 unless given.
    static QColor colorWithRGB(uint32_t rgb);
    static QColor colorWithRGBA(uint32_t rgba);
    static QColor colorWithRGB(uint32_t rgb, float alpha);
    // Each component x 255, truncated, in its byte.
    static uint32_t rgbValue(const QColor& color);
    static uint32_t rgbaValue(const QColor& color);
};
