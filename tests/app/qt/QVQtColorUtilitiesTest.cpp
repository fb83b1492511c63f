/*
 * Checks the colour helpers with values worked out by hand: the light or dark decision, packing to
 * and from integers, and one step lighter or darker. Packed values carry red in the highest byte,
 * with alpha, where present, in the lowest.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "app/qt/QVQtColorUtilities.h"

namespace {

TEST(QVQtColorUtilitiesTest, LightnessTests)
{
    // For greys the limit lies between 0xBF and 0xC0. Channels do not count equally: yellow
    // averages 170, less than the dark grey of 191, and is still light.
    const struct {
        uint32_t rgb;
        bool light;
    } cases[] = {{0xFFFFFF, true},  {0x808080, false}, {0xC0C0C0, true},
                 {0xBFBFBF, false}, {0x00FF00, false}, {0xFFFF00, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVQtColorUtilities::isLighterColorWithHXB(c.rgb), c.light) << std::hex << c.rgb;
    }
    // This function draws its line elsewhere: a grey of 0.5 is light here, while 0x808080,
    // slightly brighter at 128/255, is dark above.
    EXPECT_TRUE(QVQtColorUtilities::isLighterColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(QVQtColorUtilities::isLighterColor(QColor::fromRgbF(0.2f, 0.9f, 0.3f)));
}

TEST(QVQtColorUtilitiesTest, PackedValues)
{
    const QColor red = QVQtColorUtilities::colorWithRGBA(0xFF000080);
    EXPECT_FLOAT_EQ(red.redF(), 1.0f);
    EXPECT_FLOAT_EQ(red.greenF(), 0.0f);
    EXPECT_FLOAT_EQ(red.blueF(), 0.0f);
    // The lowest byte, 0x80, is 128 of 255, about 0.502.
    EXPECT_NEAR(red.alphaF(), 128.0 / 255.0, 1e-6);
    EXPECT_EQ(QVQtColorUtilities::rgbaValue(red), 0xFF000080u);

    // Values with three different bytes, such as 0x010203, would expose swapped channels.
    const struct {
        uint32_t rgb;
    } round[] = {{0x000000}, {0x123456}, {0xFEDCBA}, {0xFFFFFF}, {0x010203}};
    for (const auto& c : round) {
        EXPECT_EQ(QVQtColorUtilities::rgbValue(QVQtColorUtilities::colorWithRGB(c.rgb)), c.rgb)
            << std::hex << c.rgb;
    }
    const QColor half = QVQtColorUtilities::colorWithRGB(0x336699, 0.5f);
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-4);
    // Shifting out the alpha byte leaves the three colour bytes.
    EXPECT_EQ(QVQtColorUtilities::rgbaValue(half) >> 8, 0x336699u);
}

TEST(QVQtColorUtilitiesTest, LighterAndDarker)
{
    const QColor grey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    EXPECT_NEAR(QVQtColorUtilities::lighterColor(grey)->redF(), 1.0, 1e-3);
    // A darker step takes three quarters of the brightness: 0.9 x 0.75 = 0.675.
    EXPECT_NEAR(QVQtColorUtilities::darkerColor(grey)->redF(), 0.675, 1e-3);
    EXPECT_NEAR(QVQtColorUtilities::darkerColor(grey)->blueF(), 0.675, 1e-3);
    // White and black step just inside the range.
    EXPECT_NEAR(QVQtColorUtilities::lighterColor(Qt::white)->greenF(), 0.99, 1e-3);
    EXPECT_NEAR(QVQtColorUtilities::darkerColor(Qt::black)->greenF(), 0.01, 1e-3);
    // A hue keeps its hue and saturation; alpha stays.
    const QColor blue = QColor::fromRgbF(0.2f, 0.4f, 0.8f, 0.5f);
    const QColor darker = *QVQtColorUtilities::darkerColor(blue);
    // 0.8 x 0.75 = 0.6 and, for red, 0.2 x 0.75 = 0.15; equal scaling keeps hue and saturation.
    EXPECT_NEAR(darker.blueF(), 0.6, 1e-3);
    EXPECT_NEAR(darker.redF(), 0.15, 1e-3);
    EXPECT_NEAR(darker.alphaF(), 0.5, 1e-3);
    // An invalid colour and a CMYK one give no result, so callers must check before dereferencing.
    EXPECT_FALSE(QVQtColorUtilities::lighterColor(QColor()).has_value());
    EXPECT_FALSE(
        QVQtColorUtilities::darkerColor(QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f)).has_value());
}

} // namespace
