// A picture of a Qt image, the reverse of imageWithPicture.
#include "app/qt/QVQtImageUtilities.h"

#include <cstring>

QVRGBAPicture QVQtImageUtilities::pictureWithImage(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return {};
    }
    // Pictures hold straight (not premultiplied) alpha; Qt converts any format to it.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) {
        return {};
    }
    QVRGBAPicture picture;
    picture.width = rgba.width();
    picture.height = rgba.height();
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    picture.pointWidth = picture.width / ratio;
    picture.pointHeight = picture.height / ratio;
    const size_t rowBytes = size_t(picture.width) * 4;
    picture.rgba.resize(rowBytes * size_t(picture.height));
    // Qt's rows may be padded; the picture's are not.
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&picture.rgba[size_t(y) * rowBytes], rgba.constScanLine(y), rowBytes);
    }
    return picture;
}
