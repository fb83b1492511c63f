/*
 * Decides whether a path shows by comparing rectangles: the page rectangle is narrowed by the
 * bounding box of one clip after another, and the path is kept when its own box meets what
 * remains. Clip outlines are not followed here, so a path in the corner of a round clip's box
 * still counts as visible. The visibility test shared with the image clipping runs first and can
 * settle the answer either way before any clip is mapped.
 */
#include "imaging/pictures/XPDFClipPath.h"

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"
#include "imaging/pictures/XPDFPageContext.h"
#include "pdf/scan/paths/XPDFClipVisibility.h"

namespace {

// A running clip rectangle narrower or lower than this has nothing left to intersect.
constexpr double kClipCollapsed = 0.00001;
// The hairline box: a line thinner than the minimum extent is tested as this thin box widened
// by the extent on both sides.
constexpr float kHairlineSize = 0.01f;

bool hasArea(QVRect r)
{
    return r.size.width > 0 && r.size.height > 0;
}

} // namespace

QVPath* XPDFClipPathInContextSize(QVSize contextSize, QVPath* path, float minimumExtent,
                                  QVTransform scale, QVTransform pageTransform,
                                  QVTransform pathTransform, QVArray* clipPaths,
                                  QVRect* outClipRect, const char* name, QVString* folder)
{
    (void)pathTransform;
    (void)name;
    (void)folder;
    if (!path) {
        return nullptr;
    }
    QVRect box = path->boundingBox();
    // A vertical line at x 100 with no width and a minimum extent of 2 is tested as a box from 98
    // with width 4.01. Without this a box with no area could miss every clip.
    if (minimumExtent > box.size.width) {
        box.size.width = kHairlineSize;
        box = QVRectInset(box, -minimumExtent, 0);
    }
    if (minimumExtent > box.size.height) {
        box.size.height = kHairlineSize;
        box = QVRectInset(box, 0, -minimumExtent);
    }

    bool allRectangular = false;
    bool noClipNeeded = false;
    if (!XPDFClipIsContentVisibleInClipContext(contextSize, pageTransform, clipPaths, box,
                                               &allRectangular, &noClipNeeded)) {
        QV_LOG("内容超出裁剪区域, 实际内容为空1:%s", path->pathDescription());
        return nullptr;
    }
    if (noClipNeeded) {
        QV_LOG("矩形裁剪区域已包含内容, 不用裁剪:%s", path->pathDescription());
        return path;
    }

    const XPDFPageContextSize size = XPDFPageContextSizeMake(contextSize, scale);
    if (!XPDFPageContextSizeUsable(size)) {
        QV_LOG("Context Size Zero!\n");
        return nullptr;
    }
    const QVRect scaled = QVRectMake(0, 0, static_cast<float>(size.scaledWidth),
                                     static_cast<float>(size.scaledHeight));
    QVRect clip = scaled;
    const int64_t count = clipPaths ? clipPaths->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        QVPath* clipPath = clipPaths->objectAtIndexAs<QVPath>(i);
        if (!clipPath) {
            continue;
        }
        // The clip's own transform and the page transform are joined to bring its box into
        // page-context coordinates. The copy serves only for that box and is released at once.
        QVPath* copy = clipPath->copyPathByApplyTransform(
            QVTransformConcat(clipPath->transform, pageTransform));
        const QVRect clipBox = copy->boundingBox();
        copy->release();
        // A clip whose box has no area, such as a straight line, is left out and does not narrow
        // the rectangle.
        if (hasArea(clipBox)) {
            clip = QVRectIntersection(clip, clipBox);
        }
        // Further intersections cannot make a collapsed rectangle grow again. Leaving the loop
        // leads to the size test below, which answers null.
        if (static_cast<double>(clip.size.width) < kClipCollapsed ||
            static_cast<double>(clip.size.height) < kClipCollapsed) {
            QV_LOG("裁剪为空白, 直接跳出循环:%s", clipPath->pathDescription());
            break;
        }
    }
    // Less than one unit either way counts as empty, so a clip of 0.9 x 500 hides the path.
    if (clip.size.width < 1 || clip.size.height < 1) {
        QV_LOG("IsClipEmpty - 裁剪区域为空\n");
        return nullptr;
    }
    if (!QVRectIntersectsRect(clip, scaled)) {
        QV_LOG("IsVisibleClipEmpty - 裁剪可视区域为空\n");
        return nullptr;
    }
    // The rectangle is handed out before the last test, so a caller can receive it together with a
    // null answer.
    clip = QVRectIntersection(clip, QVRectMake(0, 0, size.ceiled.width, size.ceiled.height));
    if (outClipRect) {
        *outClipRect = clip;
    }
    if (QVRectContainsRect(clip, box) || QVRectIntersectsRect(clip, box)) {
        QV_LOG("有效 path");
        return path;
    }
    QV_LOG("无效 path, 不可见");
    return nullptr;
}
