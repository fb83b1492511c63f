/*
 * Manages what a picture run holds: its info, title, relationship id and file path, from setting
 * and copying to release. The setters share one helper that keeps the reference counts balanced,
 * and the destructor gives back what is still held. The writing and merging methods read these
 * fields directly, so an info has to be set before a drawing can be written or the picture can
 * lead a merge.
 */
#include "docx/tables/drawings/QVDocxRunImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVTransform.h"
#include "foundation/text/QVString.h"

namespace {

// Retaining before releasing matters when value is already in the slot: releasing first could
// destroy the object about to be stored.
template <class T> void replaceRetained(T*& slot, T* value)
{
    if (value != nullptr) {
        value->retain();
    }
    QVReleaseAndClear(slot);
    slot = value;
}

template <class T> T* copyOf(T* value)
{
    return value != nullptr ? value->copy() : nullptr;
}

} // namespace

QVDocxRunImage::QVDocxRunImage() = default;

QVDocxRunImage::~QVDocxRunImage()
{
    QV_LOG("QVDocxRunImage-dealloc");
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(runImageTitle);
    QVReleaseAndClear(imageRelationshipId);
    QVReleaseAndClear(imagePath);
}

QVDocxRunImage* QVDocxRunImage::copy()
{
    auto* copied = new QVDocxRunImage();
    copied->rProperty = rProperty;
    copied->ctmInfo = ctmInfo;
    copied->isOCR = isOCR;
    copied->isOCRCJK = isOCRCJK;
    copied->formDepth = formDepth;
    copied->setPdfScanIndex(static_cast<long>(pdfScanIndex));
    // The copies arrive already owned, so they go straight into the fields; the setters would
    // retain them once more and leak them.
    copied->imageRelationshipId = copyOf(imageRelationshipId);
    copied->runImageTitle = copyOf(runImageTitle);
    copied->imagePath = copyOf(imagePath);
    copied->pictInfo = copyOf(pictInfo);
    return copied;
}

QVDocxRunImage* QVDocxRunImage::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunImage::idClassName()
{
    return typeid(QVDocxRunImage*).name();
}

const char* QVDocxRunImage::className()
{
    return "QVDocxRunImage";
}

const char* QVDocxRunImage::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    // The const cast selects the displayRect() const defined here among the overloads the header
    // makes visible.
    const QVRect r = static_cast<const QVDocxRunImage*>(this)->displayRect();
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer,
                  "[runImageTitle:%s][imagePath:%s][pdfScanIndex_original:%d][pdfScanIndex:%d]"
                  "[pictZIndex:%d][rect:%f,%f,%f,%f][image:%d,%d][isShading:%d]",
                  runImageTitle != nullptr ? QVString::CharsOf(runImageTitle) : "",
                  imagePath != nullptr ? QVString::CharsOf(imagePath) : "",
                  static_cast<int>(pdfScanIndex_original), static_cast<int>(pdfScanIndex),
                  static_cast<int>(pictZIndex), r.origin.x, r.origin.y, r.size.width, r.size.height,
                  pictInfo != nullptr ? pictInfo->width : 0,
                  pictInfo != nullptr ? pictInfo->height : 0, isShading);
    // The buffer dies with this call, so the text is handed to keepDescription instead of being
    // returned directly.
    return keepDescription(buffer);
}

QVRect QVDocxRunImage::displayRect() const
{
    if (pictInfo == nullptr) {
        return QVRectZero;
    }
    // A transform taking (x, y) to (200 - 50y, 300 + 100x) turns the unit square into the box at
    // 150, 300, sized 50 by 100. A zero or negative rotation takes the info's rectangle instead.
    if (pictInfo->rotation > 0.0f) {
        return QVRectApplyAffineTransform(QVRectMake(0, 0, 1, 1), pictInfo->transform);
    }
    return pictInfo->displayRect();
}

QVDocxRunPictInfo* QVDocxRunImage::getPictInfo()
{
    return pictInfo;
}

void QVDocxRunImage::setPictInfo(QVDocxImageInfo* info)
{
    replaceRetained(pictInfo, info);
}

void QVDocxRunImage::setRunImageTitle(QVString* title)
{
    replaceRetained(runImageTitle, title);
}

void QVDocxRunImage::setImageRelationshipId(QVString* rId)
{
    replaceRetained(imageRelationshipId, rId);
}

void QVDocxRunImage::setImagePath(QVString* path)
{
    replaceRetained(imagePath, path);
}
