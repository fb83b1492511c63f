/*
 * Draws an image file's first picture, scaled by nearest sample, into a bitmap of the picture's
 * own pixel size. The drawing size is worked out first, QVImagePlacementRect places it, and the
 * rounded and clipped edges x0, y0, x1 and y1 then bound both the drawing loop and the final cut.
 */
#include "app/images/QVImageCapture.h"

#include <algorithm>
#include <cmath>

#include "app/images/QVBitmapOperations.h"
#include "app/images/QVImageGeometry.h"
#include "app/images/QVImagePreview.h"
#include "app/utilities/QVGeometryText.h"

QVRGBAPicture QVImageCapture::captureImageDocument(const std::string& path, double width,
                                                   double height, double dpiX, double dpiY,
                                                   int scaling, int alignment, bool autoSize,
                                                   bool sizeToFit, bool drawBackground)
{
    // Checked before the file is loaded, because both resolutions are divisors or factors in the
    // sizes below.
    if (!QVImageGeometry::isUsableLength(dpiX) || !QVImageGeometry::isUsableLength(dpiY)) {
        return {};
    }
    const QVRGBAPicture image = QVImagePreview::initImageAtPath(path);
    if (image.isEmpty()) {
        return {};
    }
    const int pw = image.width;
    const int ph = image.height;
    QVDoubleRect drawRect;
    // At 144 dpi, a picture 600 pixels wide gets a drawing width of 300 with autoSize, while a
    // given width of 300 becomes 600.
    if (autoSize) {
        drawRect.size = {pw / dpiX * 72, ph / dpiY * 72};
    } else if (QVImageGeometry::isUsableLength(width) && QVImageGeometry::isUsableLength(height)) {
        drawRect.size = {width * dpiX / 72, height * dpiY / 72};
    } else {
        drawRect.size = {double(pw), double(ph)};
    }
    QVDoubleRect target;
    target.size = {double(pw), double(ph)};
    const QVDoubleRect placed = QVImagePlacementRect(drawRect, target, scaling, alignment);
    // The placement counts up from the bottom; the bitmap's rows count down from the top.
    const double left = placed.origin.x;
    // In a bitmap 100 high, a rectangle at y = 10 with height 30 ends at 40 from the bottom, so
    // its top row is 60.
    const double top = ph - (placed.origin.y + placed.size.height);
    const int x0 = std::max(0, int(std::lround(left)));
    const int y0 = std::max(0, int(std::lround(top)));
    const int x1 = std::min(pw, int(std::lround(left + placed.size.width)));
    const int y1 = std::min(ph, int(std::lround(top + placed.size.height)));
    // A rectangle can also vanish by rounding: left 10.2 with width 0.2 puts both edges at 10.
    if (!(placed.size.width > 0) || !(placed.size.height > 0) || x1 <= x0 || y1 <= y0) {
        return {};
    }
    QVRGBAPicture bitmap = QVBitmapOperations::CreateARGBBitmapContextFromImage(image);
    if (bitmap.isEmpty()) {
        return {};
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            unsigned char* dst = &bitmap.rgba[(size_t(y) * pw + size_t(x)) * 4];
            if (drawBackground) {
                dst[0] = dst[1] = dst[2] = dst[3] = 255;
            }
            // The unrounded placement is used, so a clipped picture keeps its scale. The clamp is
            // needed at rounded edges: with left 0 and width 10.5, the last column is x = 10,
            // whose centre 10.5 maps to exactly pw, one past the end.
            const int sx = std::clamp(int((x + 0.5 - left) / placed.size.width * pw), 0, pw - 1);
            const int sy = std::clamp(int((y + 0.5 - top) / placed.size.height * ph), 0, ph - 1);
            const unsigned char* src = &image.rgba[(size_t(sy) * pw + size_t(sx)) * 4];
            // Straight alpha, source over.
            const unsigned sa = src[3];
            const unsigned da = dst[3];
            // Black at alpha 128 over white gives oa = 128 + 127 = 255 and a colour of 255 * 127 /
            // 255 = 127. An oa of 0 is skipped below, since the colours are divided by it.
            const unsigned oa = sa + da * (255 - sa) / 255;
            if (oa == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                dst[c] = (unsigned char)((src[c] * sa + dst[c] * da * (255 - sa) / 255) / oa);
            }
            dst[3] = (unsigned char)oa;
        }
    }
    if (!sizeToFit) {
        return bitmap;
    }
    // The cut is no larger than the bitmap already made, so it meets the same size limit and needs
    // no check for empty.
    QVRGBAPicture cut = QVBitmapOperations::CreateARGBBitmapContextSize(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        std::copy_n(&bitmap.rgba[(size_t(y) * pw + size_t(x0)) * 4], size_t(x1 - x0) * 4,
                    &cut.rgba[size_t(y - y0) * size_t(x1 - x0) * 4]);
    }
    return cut;
}
