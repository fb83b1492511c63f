#pragma once
// The program's image operations on Qt images: converting the core's pictures, fitting,
// rounding and thumbnailing, scaled JPEG saving, PNG and JPEG data, the grey filter and the
// icon file. Everything runs on the GUI thread and reports failure by a null image, empty data
// or false; nothing raises or shows a message.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include "app/images/QVRGBAPicture.h"

class QVQtImageUtilities {
public:
    QVQtImageUtilities() = delete;

    // A new image of the picture's pixels (copied); null for an empty picture.
    static QImage imageWithPicture(const QVRGBAPicture& picture);
    // The reverse: the image's pixels as R, G, B, A bytes not premultiplied, its size in points
    // (pixels over the device pixel ratio); empty for a null image.
    static QVRGBAPicture pictureWithImage(const QImage& image);

    // A new transparent image of the size into which the image is drawn with drawInRect over
    // the whole size (source-over, fraction 1, smooth); null for an unusable size.
    static QImage imageToFitSize(const QImage& image, const QSize& size);
    // Draws all of the image into rect keeping its aspect ratio, centred; nothing for an image
    // or rectangle without area.
    static void drawInRect(QPainter& painter, const QImage& image, const QRectF& rect,
                           QPainter::CompositionMode operation, qreal fraction);
    // The image clipped to a rounded rectangle of that radius; null for a null image.
    static QImage roundedCornersImage(const QImage& image, qreal radius);
    // A square of that edge holding the image resized to it; null for a null image or an edge
    // below 1. The second form clips it to a rounded square.
    static QImage thumbnailImage(const QImage& image, int edge);
    static QImage thumbnailImage(const QImage& image, int edge, qreal radius);

    // Decodes the image data, scales it to cover maxWidth x maxHeight (when larger), cuts the
    // centred maxWidth x maxHeight region and writes it as JPEG (quality 0.85 for 0 or less,
    // 1.0 above 1) atomically to path. False for data that does not decode, a maximum size of
    // 0 or less, or a failed write.
    static bool scaleAndSaveAsJPEG(const QByteArray& data, int maxWidth, int maxHeight,
                                   float quality, const QString& path);
    // PNG of the image written atomically to path (the quality is not used by PNG).
    static bool saveAtPath(const QImage& image, const QString& path, float quality);

    // "Original" gives the image itself; "CIColorMatrix" with the luminance rows is the grey
    // filter; any other filter name gives a null image.
    static QImage filterImageWithFilterName(const QImage& image, const QString& name);
    // Every pixel the grey of 0.2125 R + 0.7154 G + 0.0721 B; alpha kept.
    static QImage filterGrayImage(const QImage& image);

    // A complete icon file (the "icns" container) with one element of PNG data: ic07 for 128,
    // ic08 for 256, ic09 for 512; empty for any other width or a null image.
    static QByteArray icnsDataWithWidth(const QImage& image, int width);

    // JPEG data of the image with a quality factor 0..1 (x 100); PNG data.
    static QByteArray QVJPEGDataFromImage(const QImage& image, float quality);
    static QByteArray QVPNGDataFromImage(const QImage& image);
};
