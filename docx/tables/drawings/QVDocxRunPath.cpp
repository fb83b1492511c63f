#include "docx/tables/drawings/QVDocxRunPath.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/graphics/QVPointClass.h"
#include "imaging/geometry/QVPDFLineUtilities.h"

namespace {

// Points closer than this are one point drawn twice.
constexpr float kSamePointTolerance = 0.001f;
// How far a rectangle's sides may lean before it stops being axis-aligned.
constexpr float kRectangleSideTolerance = 0.1f;
// A rectangle with no extent at all is no rectangle.
constexpr float kDegenerateSide = 0.0001f;
// Rectangles smaller than this on their larger side are marks (bullets, check boxes, dots of
// a dotted rule) rather than frames or cells.
constexpr float kSmallSquareSide = 7.1f;

} // namespace

const char* const QVHalvernPathTypeStrings[8] = {
    "Shape",        "Horizontal Line", "Vertical Line", "Italic Line",
    "Small Square", "Small Circle",    "Rectangle",     "Unknow",
};

const char* QVDocxPathLineTypeName(int32_t lineType)
{
    return lineType >= 0 && lineType <= kQVDocxPathRectangle ? QVHalvernPathTypeStrings[lineType]
                                                             : QVHalvernPathTypeStrings[7];
}

QVDocxRunPath::QVDocxRunPath() : runQVPath(new QVPath()), runLinePointArray(new QVArray())
{ }

QVDocxRunPath::~QVDocxRunPath()
{
    QV_LOG("QVDocxRunPath-dealloc");
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(runQVPath);
    QVReleaseAndClear(runLinePointArray);
    QVReleaseAndClear(clipPathArray);
    QVReleaseAndClear(subCGPaths);
}

QVDocxRunPath* QVDocxRunPath::copy()
{
    auto* copied = new QVDocxRunPath();
    copied->rProperty = rProperty;
    copied->isOCR = isOCR;
    copied->isOCRCJK = isOCRCJK;
    copied->formDepth = formDepth;
    if (clipPathArray != nullptr) {
        copied->clipPathArray = clipPathArray->copy();
    }
    // The info first and the box after the path: the setters recompute the box, and the copy
    // must keep this run's box (widened to its stroke, or changed in place by the clean-up).
    if (pictInfo != nullptr) {
        copied->pictInfo = pictInfo->retain();
    }
    copied->setRunQVPath(runQVPath);
    copied->boundingBox = boundingBox;
    copied->setRunLinePointArray(runLinePointArray);
    copied->runLineType = runLineType;
    copied->isHaveCurve = isHaveCurve;
    copied->isTableLine = isTableLine;
    return copied;
}

QVDocxRunPath* QVDocxRunPath::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunPath::idClassName()
{
    return typeid(QVDocxRunPath*).name();
}

const char* QVDocxRunPath::className()
{
    return "QVDocxRunPath";
}

const char* QVDocxRunPath::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    const QVRect box = boundingBox;
    const QVRect shown = displayRect();
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "[pdfScanIndex_original:%d][pdfScanIndex:%d][stroked:%d][filled:%d]"
                  "[isHaveCurve:%d][runLineType:%d][isTableLine:%d][boundingBox:%f,%f,%f,%f]"
                  "[displayRect:%f,%f,%f,%f]",
                  static_cast<int>(pdfScanIndex_original), static_cast<int>(pdfScanIndex),
                  pictInfo != nullptr && pictInfo->stroked, pictInfo != nullptr && pictInfo->filled,
                  isHaveCurve, runLineType, isTableLine, box.origin.x, box.origin.y, box.size.width,
                  box.size.height, shown.origin.x, shown.origin.y, shown.size.width,
                  shown.size.height);
    return keepDescription(buffer);
}

QVRect QVDocxRunPath::displayRect()
{
    return pictInfo != nullptr ? pictInfo->displayRect() : QVRectZero;
}

QVDocxRunPictInfo* QVDocxRunPath::getPictInfo()
{
    return pictInfo;
}

void QVDocxRunPath::setRunQVPath(QVPath* path)
{
    QVPath* copied = path != nullptr ? path->copy() : new QVPath();
    QVReleaseAndClear(runQVPath);
    runQVPath = copied;
    updateBoundingBox();
    QVReleaseAndClear(subCGPaths);
    subCGPaths = runQVPath->getSubPaths();
    isHaveCurve = runQVPath->isHasCurve();
}

void QVDocxRunPath::setPictInfo(QVDocxPathInfo* info)
{
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(pictInfo);
    pictInfo = info;
    updateBoundingBox();
}

void QVDocxRunPath::updateBoundingBox()
{
    if (runQVPath == nullptr || runQVPath->elementCount() == 0) {
        boundingBox = QVRectZero;
        return;
    }
    QVRect box = runQVPath->boundingBox();
    if (pictInfo != nullptr && pictInfo->stroked) {
        // A stroked line has the thickness of its stroke.
        const float half = pictInfo->strokeweight / 2.0f;
        if (box.size.width < 0.01f) {
            box.origin.x -= half;
            box.size.width += 2.0f * half;
        }
        if (box.size.height < 0.01f) {
            box.origin.y -= half;
            box.size.height += 2.0f * half;
        }
    }
    boundingBox = box;
}

void QVDocxRunPath::setRunLinePointArray(QVArray* points)
{
    QVArray* copied = points != nullptr ? points->copy() : new QVArray();
    QVReleaseAndClear(runLinePointArray);
    runLinePointArray = copied;
    runLineType = kQVDocxPathShape;
    const int64_t total = runLinePointArray->count();
    if (total == 0) {
        return;
    }
    // The line utilities count in int; a path never holds that many points (QVPath's limit).
    QVPoint* buffer = nullptr;
    if (total <= INT32_MAX) {
        buffer = static_cast<QVPoint*>(std::malloc(static_cast<size_t>(total) * sizeof(QVPoint)));
    }
    if (buffer == nullptr) {
        QV_LOG("错误, setRunLinePointArray:%d",
               static_cast<int>(std::min<int64_t>(total, INT32_MAX)));
        return;
    }
    // A repeated point (a zero-length segment) says nothing about the direction of a line.
    int n = 0;
    for (int64_t i = 0; i < total; ++i) {
        const auto* point = runLinePointArray->objectAtIndexAs<QVPointClass>(i);
        if (point == nullptr) {
            continue;
        }
        if (n > 0 && IsAlmostEqualPoint(buffer[n - 1], point->point, kSamePointTolerance)) {
            continue;
        }
        buffer[n++] = point->point;
    }
    if (n == 0) {
        // Nothing but foreign objects: no points to classify.
    } else if (QVPDFLineUtilities::IsHorizontalLine(buffer, n)) {
        runLineType = kQVDocxPathHorizontalLine;
    } else if (QVPDFLineUtilities::IsVerticalLine(buffer, n)) {
        runLineType = kQVDocxPathVerticalLine;
    } else if (QVPDFLineUtilities::IsItaliclLine(buffer, n)) {
        runLineType = kQVDocxPathItalicLine;
    } else if (n >= 4 &&
               QVPDFLineUtilities::IsHorizontalRectangle(buffer, n, kRectangleSideTolerance)) {
        const float side = QVMaxF(boundingBox.size.width, boundingBox.size.height);
        if (side < kDegenerateSide) {
            runLineType = kQVDocxPathShape;
        } else if (side < kSmallSquareSide) {
            runLineType = kQVDocxPathSmallSquare;
        } else {
            runLineType = kQVDocxPathRectangle;
        }
    }
    std::free(buffer);
}
