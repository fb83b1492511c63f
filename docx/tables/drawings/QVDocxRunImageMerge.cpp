// Pictures that belong together, and their merging into one picture.
#include <cmath>
#include <cstdint>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "imaging/canvas/Agg2D.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "imaging/pictures/XPDFPageContext.h"
#include "pdf/scan/items/XPDFImageFile.h"

namespace {

// Resolution limits of a merged picture, dots per inch.
constexpr int kMinMergeDpi = 72;
constexpr int kMaxMergeDpi = 600;

// The canvas one merge may take. An A4 or US Letter page at the 600-dpi ceiling (133 MiB as
// RGBA) fits; the largest page the model allows (1583 points square) drops to about 290 dpi
// instead of taking 700 MB. The kit's cropped copy can double it for a moment, so eight
// workers merging at once stay under 3 GiB.
constexpr uint64_t kMergeCanvasMaxBytes = uint64_t(160) << 20;
static_assert(kMergeCanvasMaxBytes <= Agg2D::kMaxBufferBytes, "the canvas allocates no more");

// A tall narrow strip (a column of a table, a rule) joins nothing it does not overlap.
constexpr float kStripMinHeight = 32.0f;
constexpr float kStripRatioScale = 128.0f;
constexpr float kStripRatioBase = 1.4f;
// Pictures with a side under this are pieces (strips, tiles) that join neighbours nearby.
constexpr float kPieceSide = 64.0f;
// How near a piece must come to a neighbour to join it.
constexpr float kNeighbourGap = 20.0f;
// A union this much wider than both pictures side by side leaves a gap between them.
constexpr float kWideGapFactor = 1.2f;

float areaOf(QVRect r)
{
    return r.size.width * r.size.height;
}

QVRect infoRect(QVDocxRunImage* image)
{
    return image->pictInfo != nullptr ? image->pictInfo->displayRect() : QVRectZero;
}

bool isTallNarrowStrip(QVRect r)
{
    const float h = r.size.height;
    // h / w > 128 / h + 1.4, without dividing by a zero width.
    return h > kStripMinHeight && h > (kStripRatioScale / h + kStripRatioBase) * r.size.width;
}

bool hasPieceSide(QVRect r)
{
    return r.size.width < kPieceSide || r.size.height < kPieceSide;
}

bool nearEachOther(QVRect a, QVRect b)
{
    return QVRectIntersectsRect(QVRectInset(a, -kNeighbourGap, -kNeighbourGap), b);
}

// Bytes of the kit's canvas for the page at dpi; UINT64_MAX when it cannot be made at all.
uint64_t canvasBytes(QVSize pageSize, int dpi)
{
    const double s = dpi / 72.0;
    const XPDFPageContextSize size = XPDFPageContextSizeMake(pageSize, QVTransformMakeScale(s, s));
    if (!XPDFPageContextSizeUsable(size) || !(size.scaledWidth < 1e9) ||
        !(size.scaledHeight < 1e9)) {
        return UINT64_MAX;
    }
    return uint64_t(size.scaledWidth) * uint64_t(size.scaledHeight) * 4;
}

// The highest resolution up to dpi whose canvas keeps within the budget; 0 when not even the
// lowest does.
int affordableDpi(QVSize pageSize, int dpi)
{
    const uint64_t at = canvasBytes(pageSize, dpi);
    if (at <= kMergeCanvasMaxBytes) {
        return dpi;
    }
    const uint64_t atLowest = canvasBytes(pageSize, kMinMergeDpi);
    if (atLowest > kMergeCanvasMaxBytes) {
        return 0;
    }
    // Bytes grow with the square of the resolution: start from that estimate, then step down
    // past the rounding of the canvas sides.
    int d = static_cast<int>(dpi * std::sqrt(double(kMergeCanvasMaxBytes) / double(at)));
    d = d < kMinMergeDpi ? kMinMergeDpi : (d > dpi ? dpi : d);
    while (d > kMinMergeDpi && canvasBytes(pageSize, d) > kMergeCanvasMaxBytes) {
        --d;
    }
    return d;
}

} // namespace

QVDocxRunImage* QVDocxRunImage::FindBigRectRunImage(QVArray* images)
{
    if (images == nullptr || images->count() == 0) {
        return nullptr;
    }
    QVDocxRunImage* best = nullptr;
    float bestArea = 0;
    for (int64_t i = 0; i < images->count(); ++i) {
        auto* image = images->objectAtIndexAs<QVDocxRunImage>(i);
        if (image == nullptr) {
            continue;
        }
        const float area = areaOf(static_cast<const QVDocxRunImage*>(image)->displayRect());
        if (best == nullptr || area > bestArea) {
            best = image;
            bestArea = area;
        }
    }
    return best;
}

QVDocxRunImage* QVDocxRunImage::isIntersectWithOtherImages(QVArray* group, bool strict)
{
    if (group == nullptr) {
        return nullptr;
    }
    if (strict) {
        bool continues = false;
        for (int64_t i = 0; i < group->count() && !continues; ++i) {
            auto* member = group->objectAtIndexAs<QVDocxRunImage>(i);
            continues = member != nullptr && !member->isShading && isPDFScanIndexContinue(member);
        }
        if (!continues) {
            return nullptr;
        }
    }
    for (int64_t i = 0; i < group->count(); ++i) {
        auto* member = group->objectAtIndexAs<QVDocxRunImage>(i);
        if (member == nullptr || (strict && member->isShading)) {
            continue;
        }
        if (IsIntersect(this, member, strict)) {
            return member;
        }
    }
    return nullptr;
}

bool QVDocxRunImage::IsIntersect(QVDocxRunImage* a, QVDocxRunImage* b, bool strict)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const QVRect ra = infoRect(a);
    const QVRect rb = infoRect(b);
    const QVRect u = QVRectUnion(ra, rb);
    const float overlap = areaOf(QVRectIntersection(ra, rb));
    if (areaOf(u) > areaOf(ra) + areaOf(rb) && (isTallNarrowStrip(ra) || isTallNarrowStrip(rb))) {
        return false;
    }
    if (overlap > areaOf(rb) / 2 || overlap > areaOf(u) / 2 || overlap > areaOf(ra) / 2) {
        return true;
    }
    if (strict) {
        return hasPieceSide(ra) && hasPieceSide(rb) && nearEachOther(ra, rb);
    }
    const bool apartVertically = u.size.height > ra.size.height && u.size.height > rb.size.height;
    const bool apartHorizontally = u.size.width >= kWideGapFactor * (ra.size.width + rb.size.width);
    if (apartVertically || apartHorizontally) {
        return nearEachOther(ra, rb);
    }
    return true;
}

QVDocxRunImage* QVDocxRunImage::MergeRunImageArray2RunImage(QVArray* images, QVSize pageSize,
                                                            int dpi)
{
    if (images == nullptr || images->count() < 2) {
        return nullptr;
    }
    auto* first = images->objectAtIndexAs<QVDocxRunImage>(0);
    if (first == nullptr || first->pictInfo == nullptr) {
        return nullptr;
    }
    const int wanted =
        dpi <= kMinMergeDpi ? kMinMergeDpi : (dpi > kMaxMergeDpi ? kMaxMergeDpi : dpi);
    const int d = affordableDpi(pageSize, wanted);
    if (d == 0) {
        QV_LOG("合并错误2！");
        return nullptr;
    }
    if (d != wanted) {
        QV_LOG("merged pictures drawn at %d dpi instead of %d to fit the canvas budget", d, wanted);
    }
    const double s = d / 72.0;
    const QVTransform scale = QVTransformMakeScale(s, s);
    // The folder and file texts are autoreleased; a page merges many groups.
    QVAutoReleasePoolScope pool;

    QVString* name = first->pictInfo->imageID;
    QVString* folder = first->imagePath != nullptr
                           ? first->imagePath->stringByDeletingLastPathComponent()
                           : nullptr;
    QVRect rect = QVRectMake(0, 0, pageSize.width, pageSize.height);
    QVSize size = QVSizeMake(0, 0);
    QVString* file =
        MergeRunImageArray2File(images, pageSize, scale, &rect, &size,
                                name != nullptr ? QVString::CharsOf(name) : "", folder);
    if (file == nullptr || !(rect.size.width > 0) || !(rect.size.height > 0)) {
        QV_LOG("合并错误2！");
        return nullptr;
    }

    QVDocxImageInfo* info = first->pictInfo->copy();
    info->displayX = rect.origin.x;
    info->displayY = rect.origin.y;
    info->displayWidth = rect.size.width;
    info->displayHeight = rect.size.height;
    info->width = static_cast<int32_t>(rect.size.width * s);
    info->height = static_cast<int32_t>(rect.size.height * s);
    info->hres = std::round(info->width * 72.0 / rect.size.width);
    info->vres = std::round(info->height * 72.0 / rect.size.height);
    info->flipX = false;
    info->flipY = false;
    info->rotation = 0;

    auto* merged = new QVDocxRunImage();
    merged->isAnnotation = first->isAnnotation;
    merged->formDepth = first->formDepth;
    merged->setPdfScanIndex(static_cast<long>(first->pdfScanIndex));
    merged->rProperty = first->rProperty;
    merged->pictLayer = first->pictLayer;
    merged->pictZIndex = first->pictZIndex;
    first->pictZIndex += 1;
    merged->pdfScanLength = images->count();
    merged->setPictInfo(info);
    info->release();
    if (info->imageID != nullptr) {
        QVString* title = info->imageID->copy();
        merged->setRunImageTitle(title);
        title->release();
    }
    merged->setImagePath(file);
    return merged;
}

QVString* QVDocxRunImage::MergeRunImageArray2File(QVArray* images, QVSize pageSize,
                                                  QVTransform scale, QVRect* rect, QVSize* size,
                                                  const char* name, QVString* folder)
{
    if (images == nullptr || images->count() < 2) {
        return nullptr;
    }
    QVArray* items = _CreateXPDFImageFromRunImageArray(images);
    QVString* file = XPDFMergeImagesToImage(items, pageSize, scale, QVTransformIdentity, rect, size,
                                            name, folder);
    items->release();
    return file;
}

QVArray* QVDocxRunImage::_CreateXPDFImageFromRunImageArray(QVArray* images)
{
    auto* items = new QVArray();
    const int64_t n = images != nullptr ? images->count() : 0;
    for (int64_t i = 0; i < n; ++i) {
        auto* image = images->objectAtIndexAs<QVDocxRunImage>(i);
        if (image == nullptr) {
            continue;
        }
        auto* item = new XPDFImageFile(image->imagePath);
        if (QVDocxImageInfo* info = image->pictInfo) {
            item->transform = info->transform;
            item->displayX = info->displayX;
            item->displayY = info->displayY;
            item->displayWidth = info->displayWidth;
            item->displayHeight = info->displayHeight;
            item->alpha = info->alpha;
            item->rotation = info->rotation;
            item->flipX = info->flipX;
            item->flipY = info->flipY;
            item->resolutionX = info->hres;
            item->resolutionY = info->vres;
        }
        items->addObject(item);
        item->release();
    }
    return items;
}
