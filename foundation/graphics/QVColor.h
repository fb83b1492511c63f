#pragma once
// The engine's colour value: a kind (0 for every constructed colour) and eight float
// components, red, green, blue and alpha in 0 to 1 first, then four further ones. QVColor keeps
// the base copy(), which answers a plain QVObject: duplicate colours with the copying
// constructors.
#include <cstdint>

#include "foundation/core/QVObject.h"

class QVString;

class QVColor : public QVObject {
public:
    // Opaque black.
    QVColor();
    // Same kind and all eight components; null gives opaque black.
    explicit QVColor(QVColor* other);
    QVColor(const QVColor& other);
    // Bytes and integers are divided by 255 (integers are not clamped).
    QVColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    QVColor(int r, int g, int b, int a);
    QVColor(float r, float g, float b, float a);
    QVColor(double r, double g, double b, double a);
    ~QVColor() override;

    QVColor* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // Debug text while logging is on, else idClassName(); owned by the colour and valid until
    // the next call or its destruction.
    const char* descriptionN(int level) override;

    // False for null or another kind; otherwise every component within 0.01 of the other's.
    // The inherited isEqual(QVObject*) stays identity.
    using QVObject::isEqual;
    bool isEqual(QVColor* other);
    bool isEqual(const QVColor& other);
    // As isEqual with the tolerance, clamped to 0.001 .. 0.6, in place of 0.01.
    bool isAlmostEqual(QVColor* other, float tolerance);
    // Red at least 230/255, green and blue at most 20/255.
    bool isRedColor();

    // Texts of the 0-255 values (each component times 255, truncated toward zero, not
    // clamped). Each lives in an autoreleased QVString: valid until the calling thread's
    // current pool ends.
    const char* rgbHexChars();  // "FF8000"
    const char* rgbHHexChars(); // "#FF8000"
    const char* rgbIntChars();  // "255, 128, 0"
    // Red, green and blue as stored, "%0.2f, %0.2f, %0.2f".
    const char* rgbFloatChars();
    // An autoreleased string holding the rgbHexChars text.
    QVString* rgbHexString();

    int32_t kind = 0;
    float components[8] = {};

private:
    char* description_ = nullptr;
};

// An autoreleased string "RRGGBB" of the colour's 0-255 values; null colour: empty string.
QVString* QVColor2HexString(QVColor* color);
// 0.299 r + 0.587 g + 0.114 b of 0-255 values, in double precision, answered as a float.
float QVDarkenColorCalculateLuminance(int r, int g, int b);
// When the colour's luminance is above 200, scales red, green and blue by 1 - percentage
// (never below 0); alpha and the other components stay. Null does nothing.
void QVDarkenColorByPercentageIfNeed(QVColor* color, float percentage);
