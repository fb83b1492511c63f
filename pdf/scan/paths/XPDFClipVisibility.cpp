#include "pdf/scan/paths/XPDFClipVisibility.h"

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"

#include <cstdio>

namespace {

// Content smaller than this in both directions is not worth clipping by a non-rectangular clip.
constexpr float smallContentSize = 5.1f;

std::string rectText(QVRect r)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "{{%f, %f}, {%f, %f}}", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

bool hasArea(QVRect r)
{
    return r.size.width > 0 && r.size.height > 0;
}

} // namespace

bool XPDFClipIsContentVisibleInClipContext(QVSize contextSize, QVTransform transform,
                                           QVArray* clipPaths, QVRect contentRect,
                                           bool* allClipsRectangular, bool* noClipNeeded)
{
    bool logging = QVLogIsEnabled();
    if (logging) {
        QVLog("XPDFClipIsContentVisibleInClipContext====>");
    }
    if (allClipsRectangular) {
        *allClipsRectangular = false;
    }
    if (noClipNeeded) {
        *noClipNeeded = false;
    }
    QVRect context = QVRectMake(0, 0, contextSize.width, contextSize.height);
    if (!QVRectIntersectsRect(contentRect, context)) {
        if (logging) {
            QVLog("错误：不在context的可视区域: contentRectA=%s", rectText(contentRect).c_str());
        }
        return false;
    }
    if (logging) {
        QVLog("在context的可视区域: contentRectA=%s", rectText(contentRect).c_str());
    }
    bool rectangular = true;
    QVRect clipArea = context;
    int64_t count = clipPaths ? clipPaths->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        QVPath* clip = dynamic_cast<QVPath*>(clipPaths->objectAtIndex(static_cast<long>(i)));
        if (!clip) {
            continue;
        }
        if (!clip->isRectangle(0.1f)) {
            rectangular = false;
        }
        QVPath* mapped =
            clip->copyPathByApplyTransform(QVTransformConcat(clip->transform, transform));
        QVRect box = mapped->boundingBox();
        mapped->release();
        clipArea = QVRectIntersection(clipArea, box);
        if (hasArea(box) && !hasArea(QVRectIntersection(box, contentRect))) {
            if (logging) {
                QVLog("clipPathA[%d/%d]:%s", static_cast<int>(i), static_cast<int>(count),
                      clip->pathDescription());
                QVLog("错误：不在裁剪的可视区域[%d/%d]: newPathBound=%s", static_cast<int>(i),
                      static_cast<int>(count), rectText(box).c_str());
            }
            if (allClipsRectangular) {
                *allClipsRectangular = rectangular;
            }
            return false;
        }
        if (logging) {
            QVLog("在裁剪的可视区域[%d/%d]: newPathBound=%s", static_cast<int>(i),
                  static_cast<int>(count), rectText(box).c_str());
        }
    }
    if (allClipsRectangular) {
        *allClipsRectangular = rectangular;
    }
    if (!allClipsRectangular || !noClipNeeded) {
        if (logging) {
            QVLog("XPDFClipIsContentVisibleInClipContext====<End");
        }
        return true;
    }
    if (!rectangular && (contentRect.size.width >= smallContentSize ||
                         contentRect.size.height >= smallContentSize)) {
        if (logging) {
            QVLog("XPDFClipIsContentVisibleInClipContext====<End");
        }
        return true;
    }
    if (logging && !rectangular) {
        QVLog("内容很小, 就不裁剪了\n");
    }
    if (QVRectContainsRect(QVRectInset(clipArea, -2, -2), contentRect)) {
        *noClipNeeded = true;
        if (logging) {
            QVLog("裁剪区域包含原图, 不需要裁剪\n");
        }
    }
    if (logging) {
        QVLog("XPDFClipIsContentVisibleInClipContext====<End");
    }
    return true;
}

std::vector<QVRect> XPDFClipBoxesInContext(QVTransform transform, QVArray* clipPaths)
{
    std::vector<QVRect> boxes;
    const int64_t count = clipPaths != nullptr ? clipPaths->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        auto* clip = dynamic_cast<QVPath*>(clipPaths->objectAtIndex(static_cast<long>(i)));
        if (clip == nullptr) {
            continue;
        }
        QVPath* mapped =
            clip->copyPathByApplyTransform(QVTransformConcat(clip->transform, transform));
        const QVRect box = mapped->boundingBox();
        mapped->release();
        if (hasArea(box)) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

bool XPDFClipBoxesAdmitContent(QVSize contextSize, const std::vector<QVRect>& clipBoxes,
                               QVRect contentRect)
{
    if (!QVRectIntersectsRect(contentRect,
                              QVRectMake(0, 0, contextSize.width, contextSize.height))) {
        return false;
    }
    for (const QVRect& box : clipBoxes) {
        if (!hasArea(QVRectIntersection(box, contentRect))) {
            return false;
        }
    }
    return true;
}
