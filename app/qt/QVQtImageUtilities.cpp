/*
 * Image operations built on a few shared helpers: a size check before allocation, a transparent
 * canvas, one clipped drawing routine and encoders that work in memory. Saving encodes the whole
 * image first and only then passes the bytes to the atomic writer. The icon data chains fitting,
 * PNG encoding and a container header. A failed step yields a null image or empty bytes, which the
 * next step checks or passes on. No state is kept between calls.
 */
#include "app/qt/QVQtImageUtilities.h"

#include <QBuffer>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "app/images/QVImageGeometry.h"

namespace {

// The largest image these operations make: 16384 x 16384 pixels of 4 bytes, past any icon,
// thumbnail or preview the program draws.
constexpr int kMaxEdge = 16384;

bool usableSize(int width, int height)
{
    // The upper bound also keeps the byte arithmetic within int: a full row is 16384 x 4 = 65536
    // bytes and the largest image 2^30 bytes.
    return width >= 1 && height >= 1 && width <= kMaxEdge && height <= kMaxEdge;
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        // A new QImage has uninitialised pixels, and callers may leave parts of the canvas
        // undrawn.
        image.fill(Qt::transparent);
    }
    return image;
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    // Empty bytes are how the encoders report failure; returning here leaves a file already at
    // path as it was.
    if (bytes.isEmpty()) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a short or
    // failed write does not leave a half-written file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Stretches the image over the whole width x height without keeping its aspect ratio: 100 x 50
// drawn to 64 x 64 fills the square. A radius of 0 or less sets no clip, which leaves the corners
// square.
QImage clippedToRoundedRect(const QImage& image, int width, int height, qreal radius,
                            QPainter::CompositionMode operation)
{
    QImage out = transparentImage(width, height);
    if (out.isNull()) {
        return out;
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (radius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
        painter.setClipPath(path);
    }
    painter.setCompositionMode(operation);
    painter.drawImage(QRectF(0, 0, width, height), image);
    return out;
}

} // namespace

QImage QVQtImageUtilities::imageWithPicture(const QVRGBAPicture& picture)
{
    if (picture.isEmpty() || !usableSize(picture.width, picture.height)) {
        return QImage();
    }
    // This QImage only wraps the picture's memory, with rows packed at width x 4 bytes. The copy
    // returned below owns its pixels and may outlive the picture.
    QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4,
                 QImage::Format_RGBA8888);
    return image.copy();
}

void QVQtImageUtilities::drawInRect(QPainter& painter, const QImage& image, const QRectF& rect,
                                    QPainter::CompositionMode operation, qreal fraction)
{
    if (image.isNull()) {
        return;
    }
    const QVRectD fitted = QVImageGeometry::aspectFitRect(
        image.width(), image.height(), {rect.x(), rect.y(), rect.width(), rect.height()});
    if (fitted.width <= 0 || fitted.height <= 0) {
        return;
    }
    // Saving and restoring gives the caller's painter its own composition mode and opacity back.
    painter.save();
    painter.setCompositionMode(operation);
    painter.setOpacity(fraction);
    painter.drawImage(QRectF(fitted.x, fitted.y, fitted.width, fitted.height), image);
    painter.restore();
}

// A null image with a usable size gives a fully transparent canvas, not a null image, because
// drawInRect then draws nothing.
QImage QVQtImageUtilities::imageToFitSize(const QImage& image, const QSize& size)
{
    if (!usableSize(size.width(), size.height())) {
        return QImage();
    }
    QImage out = transparentImage(size.width(), size.height());
    if (out.isNull()) {
        return out;
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawInRect(painter, image, QRectF(0, 0, size.width(), size.height()),
               QPainter::CompositionMode_SourceOver, 1.0);
    return out;
}

QImage QVQtImageUtilities::roundedCornersImage(const QImage& image, qreal radius)
{
    if (image.isNull()) {
        return QImage();
    }
    return clippedToRoundedRect(image, image.width(), image.height(), radius,
                                QPainter::CompositionMode_SourceOver);
}

QImage QVQtImageUtilities::thumbnailImage(const QImage& image, int edge)
{
    return thumbnailImage(image, edge, 0);
}

QImage QVQtImageUtilities::thumbnailImage(const QImage& image, int edge, qreal radius)
{
    if (image.isNull() || !usableSize(edge, edge)) {
        return QImage();
    }
    return clippedToRoundedRect(image, edge, edge, radius, QPainter::CompositionMode_Source);
}

bool QVQtImageUtilities::scaleAndSaveAsJPEG(const QByteArray& data, int maxWidth, int maxHeight,
                                            float quality, const QString& path)
{
    if (!usableSize(maxWidth, maxHeight)) {
        return false;
    }
    QImage source;
    if (!source.loadFromData(data) || source.isNull()) {
        return false;
    }
    const QVSizeI drawing =
        QVImageGeometry::coverDrawingSize(source.width(), source.height(), maxWidth, maxHeight);
    // A very long, narrow source can need a drawing far larger than the requested region on one
    // side, so the computed size is checked as well.
    if (!usableSize(drawing.width, drawing.height)) {
        return false;
    }
    // The capture: the centred maxWidth x maxHeight region of the drawn image; white where a
    // smaller image leaves it uncovered (JPEG has no transparency).
    QImage capture(maxWidth, maxHeight, QImage::Format_RGB32);
    if (capture.isNull()) {
        return false;
    }
    capture.fill(Qt::white);
    {
        QPainter painter(&capture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half the excess is cut from each side: a drawing 400 wide for a maxWidth of 200 gives
        // 100 and is drawn from x = -100. One 100 wide gives -50, so it starts at x = 50 with
        // white on both sides.
        const int originX = (drawing.width - maxWidth) / 2;
        const int originY = (drawing.height - maxHeight) / 2;
        painter.drawImage(QRectF(-originX, -originY, drawing.width, drawing.height), source);
    }
    float q = quality;
    // Written as a negated test so that NaN takes the default too.
    if (!(q > 0)) {
        q = 0.85f;
    } else if (q > 1) {
        q = 1.0f;
    }
    return writeAtomically(path, QVJPEGDataFromImage(capture, q));
}

bool QVQtImageUtilities::saveAtPath(const QImage& image, const QString& path, float)
{
    if (image.isNull()) {
        return false;
    }
    return writeAtomically(path, QVPNGDataFromImage(image));
}

QImage QVQtImageUtilities::filterImageWithFilterName(const QImage& image, const QString& name)
{
    if (name == QLatin1String("Original")) {
        return image;
    }
    if (name == QLatin1String("CIColorMatrix")) {
        return filterGrayImage(image);
    }
    // Other filters of the platform have no published arithmetic to follow.
    return QImage();
}

QImage QVQtImageUtilities::filterGrayImage(const QImage& image)
{
    if (image.isNull()) {
        return QImage();
    }
    // This format fixes the byte order at R, G, B, A on every machine and holds straight alpha, so
    // the weights below apply to the true colours. The caller's image is not changed.
    QImage out = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            uchar* p = row + x * 4;
            // The weights add up to 1, so white stays 255; pure green gives 0.7154 x 255 = 182.4,
            // stored as 182. The alpha byte p[3] is not written.
            const double grey = 0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2];
            const uchar v = uchar(std::clamp(std::lround(grey), 0L, 255L));
            p[0] = p[1] = p[2] = v;
        }
    }
    return out;
}

QByteArray QVQtImageUtilities::icnsDataWithWidth(const QImage& image, int width)
{
    const char* type = nullptr;
    switch (width) {
    case 128:
        type = "ic07";
        break;
    case 256:
        type = "ic08";
        break;
    case 512:
        type = "ic09";
        break;
    default:
        return QByteArray();
    }
    if (image.isNull()) {
        return QByteArray();
    }
    // An image that is not square is centred, with transparent bars filling the rest.
    const QImage square = imageToFitSize(image, QSize(width, width));
    const QByteArray png = QVPNGDataFromImage(square.convertToFormat(QImage::Format_ARGB32));
    if (png.isEmpty()) {
        return QByteArray();
    }
    // The container's lengths are big-endian whatever the host's byte order: 1016 is written as 00
    // 00 03 F8.
    auto appendBigEndian = [](QByteArray& out, quint32 value) {
        out.append(char(value >> 24));
        out.append(char((value >> 16) & 0xFF));
        out.append(char((value >> 8) & 0xFF));
        out.append(char(value & 0xFF));
    };
    // The icon file: "icns", the file's length, then each element as its type, its length
    // (header included) and its data.
    const quint32 elementLength = quint32(png.size()) + 8;
    QByteArray out("icns");
    appendBigEndian(out, elementLength + 8);
    out.append(type, 4);
    appendBigEndian(out, elementLength);
    out.append(png);
    return out;
}

QByteArray QVQtImageUtilities::QVJPEGDataFromImage(const QImage& image, float quality)
{
    if (image.isNull()) {
        return QByteArray();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Rounding matters because a float such as 0.29 lies just below its decimal value and would
    // truncate to 28. The clamp also keeps out negative numbers, since Qt reads -1 as its default
    // quality.
    const int q = std::clamp(int(std::lround(double(quality) * 100.0)), 0, 100);
    if (!image.save(&buffer, "JPEG", q)) {
        return QByteArray();
    }
    return bytes;
}

QByteArray QVQtImageUtilities::QVPNGDataFromImage(const QImage& image)
{
    if (image.isNull()) {
        return QByteArray();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // No quality is passed: PNG is lossless, so Qt's default affects only the compression.
    if (!image.save(&buffer, "PNG")) {
        return QByteArray();
    }
    return bytes;
}
