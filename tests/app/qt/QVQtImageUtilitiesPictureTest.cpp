#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/qt/QVQtImageUtilities.h"

namespace {

// Rows of an odd width are padded in Qt's 24-bit images; the picture's rows are not.
TEST(QVQtImageUtilitiesPictureTest, PictureHoldsTheImagesPixelsUnpadded)
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(2, 1, QColor(200, 100, 50));
    ASSERT_GT(image.bytesPerLine(), 9);
    const QVRGBAPicture picture = QVQtImageUtilities::pictureWithImage(image);
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgba.size(), 24u);
    EXPECT_EQ(picture.pixel(0, 0), 0x0A141EFFu);
    EXPECT_EQ(picture.pixel(2, 1), 0xC86432FFu);
    EXPECT_EQ(picture.pointWidth, 3);

    // And back again, pixel for pixel.
    const QImage back = QVQtImageUtilities::imageWithPicture(picture);
    EXPECT_EQ(back.pixelColor(2, 1), QColor(200, 100, 50));
}

// Premultiplied pixels come out straight; the device pixel ratio sets the size in points.
TEST(QVQtImageUtilitiesPictureTest, AlphaIsStraightAndPointsFollowThePixelRatio)
{
    QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 0, 128));
    image.setDevicePixelRatio(2.0);
    const QVRGBAPicture picture = QVQtImageUtilities::pictureWithImage(image);
    EXPECT_EQ(picture.pixel(1, 1), 0xFF000080u);
    EXPECT_EQ(picture.pointWidth, 2);
    EXPECT_EQ(picture.pointHeight, 1);
    EXPECT_TRUE(QVQtImageUtilities::pictureWithImage(QImage()).isEmpty());
}

} // namespace
