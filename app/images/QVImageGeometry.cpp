#include "app/images/QVImageGeometry.h"

#include <cmath>
#include <limits>

bool QVImageGeometry::isUsableLength(double value)
{
    return std::isfinite(value) && value > 0;
}

QVRectD QVImageGeometry::aspectFitRect(double imageWidth, double imageHeight, const QVRectD& target)
{
    if (!isUsableLength(imageWidth) || !isUsableLength(imageHeight) ||
        !isUsableLength(target.width) || !isUsableLength(target.height) ||
        !std::isfinite(target.x) || !std::isfinite(target.y)) {
        return {};
    }
    const float ratio = float(imageWidth) / float(imageHeight);
    double drawnWidth = target.width;
    double drawnHeight = target.height;
    if (target.width / target.height >= ratio) {
        drawnWidth = std::round(target.height * ratio);
    } else {
        drawnHeight = std::round(target.width / ratio);
    }
    return {target.x + (target.width - drawnWidth) / 2,
            target.y + (target.height - drawnHeight) / 2, drawnWidth, drawnHeight};
}

QVSizeI QVImageGeometry::coverDrawingSize(int pixelWidth, int pixelHeight, int maxWidth,
                                          int maxHeight)
{
    if (pixelWidth <= 0 || pixelHeight <= 0 || maxWidth <= 0 || maxHeight <= 0) {
        return {};
    }
    if (pixelWidth <= maxWidth && pixelHeight <= maxHeight) {
        return {pixelWidth, pixelHeight};
    }
    const float pw = float(pixelWidth);
    const float ph = float(pixelHeight);
    const float mw = float(maxWidth);
    const float mh = float(maxHeight);
    float width = 0;
    float height = 0;
    if (pw / mw > ph / mh) {
        width = pw * mh / ph;
        height = mh;
    } else {
        width = mw;
        height = ph * mw / pw;
    }
    // The cut region must fit inside what was drawn, whatever the rounding did.
    int w = int(width);
    int h = int(height);
    if (w < maxWidth) {
        w = maxWidth;
    }
    if (h < maxHeight) {
        h = maxHeight;
    }
    return {w, h};
}

QVSizeI QVImageGeometry::pixelSizeAtDPI(double boxWidth, double boxHeight, double dpi,
                                        unsigned long long maxBytes)
{
    if (!isUsableLength(boxWidth) || !isUsableLength(boxHeight) || !isUsableLength(dpi)) {
        return {};
    }
    const double w = std::floor(boxWidth * dpi / 72.0);
    const double h = std::floor(boxHeight * dpi / 72.0);
    const double intMax = double(std::numeric_limits<int>::max());
    if (!(w >= 1 && h >= 1 && w <= intMax && h <= intMax)) {
        return {};
    }
    if (w * h * 4.0 > double(maxBytes)) {
        return {};
    }
    return {int(w), int(h)};
}

QVAffine QVImageGeometry::CGAffineTransformFromRect(const QVRectD& source, const QVRectD& toRect)
{
    if (!isUsableLength(source.width) || !isUsableLength(source.height) ||
        !std::isfinite(toRect.width) || !std::isfinite(toRect.height)) {
        return {};
    }
    return ::CGAffineTransformFromRect(source, toRect);
}

QVRectD QVImageGeometry::MediaBoxOfPDFPage(const QVRectD& mediaBox, int rotation)
{
    double w = std::fabs(mediaBox.width);
    double h = std::fabs(mediaBox.height);
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(mediaBox.x) ||
        !std::isfinite(mediaBox.y) || w == 0 || h == 0) {
        w = 595;
        h = 842;
    }
    int angle = rotation % 360;
    if (angle < 0) {
        angle += 360;
    }
    if (angle % 90 == 0) {
        if (angle == 90 || angle == 270) {
            std::swap(w, h);
        }
        return {0, 0, w, h};
    }
    const double r = angle * M_PI / 180.0;
    const double cw = std::fabs(w * std::cos(r)) + std::fabs(h * std::sin(r));
    const double ch = std::fabs(w * std::sin(r)) + std::fabs(h * std::cos(r));
    return {0, 0, cw, ch};
}
