// The crop-box page set-up of the parsers that build a page model (word-processing,
// presentation): rotation, the clamped crop box, the size clamp and the page transform.
#include <algorithm>
#include <cmath>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "pdf/document/QVPDFUtilities.h"

namespace {

// The factor that brings the page's long side down to kPageModelMaxSide, or its short side up
// to kPageModelMinSide; the lift of a thin page stops where its long side reaches the maximum
// (a 0.01 x 400 box would otherwise make a page model 280,000 points long).
double sizeClamp(double width, double height)
{
    // A width that is not a number counts as the height.
    if (std::isnan(width)) {
        width = height;
    }
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0.0) || !(height > 0.0)) {
        return 1.0;
    }
    const double longSide = std::max(width, height);
    const double shortSide = std::min(width, height);
    if (longSide > kPageModelMaxSide) {
        return kPageModelMaxSide / longSide;
    }
    if (shortSide < kPageModelMinSide) {
        return std::min(kPageModelMinSide / shortSide, kPageModelMaxSide / longSide);
    }
    return 1.0;
}

} // namespace

QVCropBoxGeometry QVCropBoxGeometryMake(QVRect rotated, int rotation)
{
    QVCropBoxGeometry g;
    rotation %= 360;
    if (rotation < 0) {
        rotation += 360;
    }
    g.rotation = rotation;
    rotated.origin.x = std::max(rotated.origin.x, 0.0f);
    rotated.origin.y = std::max(rotated.origin.y, 0.0f);
    const double s = sizeClamp(rotated.size.width, rotated.size.height);
    g.scale = static_cast<float>(s);
    g.cropRect = rotated;
    if (s != 1.0) {
        g.cropRect.size.width = static_cast<float>(rotated.size.width * s);
        g.cropRect.size.height = static_cast<float>(rotated.size.height * s);
    }

    // The box in user space, before the rotation exchanged its sides.
    const bool turned = rotation == 90 || rotation == 270;
    const double cx = turned ? rotated.origin.y : rotated.origin.x;
    const double cy = turned ? rotated.origin.x : rotated.origin.y;
    const double cw = turned ? rotated.size.height : rotated.size.width;
    const double ch = turned ? rotated.size.width : rotated.size.height;
    // Written out per quarter turn so that the corners land exactly on the page's edges.
    double a = s, b = 0, c = 0, d = -s, tx = -s * cx, ty = s * (cy + ch);
    switch (rotation) {
    case 90:
        a = 0, b = s, c = s, d = 0, tx = -s * cy, ty = -s * cx;
        break;
    case 180:
        a = -s, b = 0, c = 0, d = s, tx = s * (cx + cw), ty = -s * cy;
        break;
    case 270:
        a = 0, b = -s, c = -s, d = 0, tx = s * (cy + ch), ty = s * (cx + cw);
        break;
    default:
        break;
    }
    g.transform =
        QVTransformMake(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                        static_cast<float>(d), static_cast<float>(tx), static_cast<float>(ty));
    return g;
}

bool QVPDFPageParserBase::setUpCropBoxGeometry(Page* page, int extraAngle)
{
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: pageA ==> NULL");
        return false;
    }
    // In 64 bits: a hostile angle must not overflow the difference.
    long long turn = (static_cast<long long>(page->getRotate()) - extraAngle) % 360;
    if (turn < 0) {
        turn += 360;
    }
    const int angle = static_cast<int>(turn);
    const QVCropBoxGeometry g = QVCropBoxGeometryMake(
        QVPDFUtilities::GetPDFPageRectRotated(page, QVPDFCropBox, angle), angle);
    paintBudget = QVGraphicsPaintBudget();
    rotation = g.rotation;
    mediaRect = QVPDFUtilities::GetPDFPageRectRotated(page, QVPDFMediaBox, angle);
    pageRect = g.cropRect;
    pageScale = g.scale;
    pageTransform = g.transform;
    return true;
}
