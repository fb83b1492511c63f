// The tests of one path against a rectangle or other paths, and of groups of paths.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"

namespace {

// Overlaps of a point or less across are boxes that merely touch.
constexpr float kHideOverlap = 1.0f;
constexpr float kAreaOverlap = 1.0f;
constexpr float kIntersectOverlap = 0.01f;
// Room around an alone rectangle that nothing else may reach into.
constexpr float kAloneMargin = 1.1f;
// Slack, in square points, for two rectangles that together fill their common box: a gap of
// a point along a 5-point side still merges.
constexpr float kAdjacentAreaSlack = 7.1f;
// Line pieces a little apart still continue each other.
constexpr float kLineExtentReach = 3.1f;
constexpr float kLineThicknessSlack = 0.25f;
constexpr float kLineSpreadSlack = 0.2f;
constexpr float kSameBoxTolerance = 0.1f;
// A group has more points than a few per 7.1 points of its size: rendering it is cheaper
// than writing it.
constexpr double kComplexPointSpacing = 7.1;
constexpr double kComplexPointAllowance = 6.0;

const QVDocx_Color kNoPaintColor = {0, 0, 0, 1};

bool hasElements(const QVDocxRunPath* path)
{
    return path->runQVPath != nullptr && path->runQVPath->elementCount() > 0;
}

bool isFilled(const QVDocxRunPath* path)
{
    return path->pictInfo != nullptr && path->pictInfo->filled;
}

bool isStroked(const QVDocxRunPath* path)
{
    return path->pictInfo != nullptr && path->pictInfo->stroked;
}

float lineWidthOf(const QVDocxRunPath* path)
{
    return path->pictInfo != nullptr ? path->pictInfo->strokeweight : 0.0f;
}

// The colour a test compares: the fill or the stroke colour, the one named first when it is
// painted; black with alpha 1 for a path that paints neither.
QVDocx_Color paintColorOf(const QVDocxRunPath* path, bool fillFirst)
{
    const QVDocxPathInfo* info = path->pictInfo;
    if (info == nullptr) {
        return kNoPaintColor;
    }
    if (fillFirst ? info->filled : info->stroked) {
        return fillFirst ? info->fillDocxColor : info->strokeDocxColor;
    }
    if (fillFirst ? info->stroked : info->filled) {
        return fillFirst ? info->strokeDocxColor : info->fillDocxColor;
    }
    return kNoPaintColor;
}

// Both paths paint the same colour; a path that paints nothing takes the other's.
bool isSamePaint(const QVDocxRunPath* path, const QVDocxRunPath* other, bool fillFirst)
{
    const QVDocx_Color mine = paintColorOf(path, fillFirst);
    const QVDocx_Color theirs =
        isFilled(other) || isStroked(other) ? paintColorOf(other, fillFirst) : mine;
    return IsEqualColor(mine, theirs);
}

// An empty box is worked out once more from the path; false when it stays empty.
bool hasUsableBox(QVDocxRunPath* path)
{
    if (QVRectIsEmpty(path->boundingBox)) {
        path->updateBoundingBox();
    }
    return !QVRectIsEmpty(path->boundingBox);
}

float areaOf(QVRect r)
{
    return r.size.width * r.size.height;
}

bool overlapsBeyond(QVRect a, QVRect b, float least)
{
    const QVRect common = QVRectIntersection(a, b);
    return common.size.width > least && common.size.height > least;
}

QVRect grown(QVRect r, float dx, float dy)
{
    return QVRectInset(r, -dx, -dy);
}

bool isLineType(int32_t type)
{
    return type == kQVDocxPathHorizontalLine || type == kQVDocxPathVerticalLine;
}

// A small square continues a line or another small square; anything else only its own kind.
bool areExtendableTypes(int32_t a, int32_t b)
{
    if (a == kQVDocxPathSmallSquare) {
        return isLineType(b) || b == kQVDocxPathSmallSquare;
    }
    if (isLineType(a) && b == kQVDocxPathSmallSquare) {
        return true;
    }
    return a == b;
}

// Two pieces along one axis continue each other: the same thickness, touching when one is
// reached out along the axis, and not spread out across both axes at once.
bool isAxisExtension(QVRect mine, QVRect theirs, bool horizontal)
{
    const QVRect u = QVRectUnion(mine, theirs);
    const float thicknessChange =
        horizontal ? u.size.height - mine.size.height : u.size.width - mine.size.width;
    if (std::fabs(thicknessChange) > kLineThicknessSlack) {
        return false;
    }
    const float dx = horizontal ? kLineExtentReach : 0.0f;
    const float dy = horizontal ? 0.0f : kLineExtentReach;
    if (!QVRectIntersectsRect(grown(theirs, dx, dy), mine) &&
        !QVRectIntersectsRect(grown(mine, dx, dy), theirs)) {
        return false;
    }
    const bool wider = u.size.width > QVMaxF(mine.size.width, theirs.size.width) + kLineSpreadSlack;
    const bool taller =
        u.size.height > QVMaxF(mine.size.height, theirs.size.height) + kLineSpreadSlack;
    return !(wider && taller);
}

} // namespace

float QVDocxRunPath::areaIntersectionRect(QVRect r)
{
    if (!hasElements(this)) {
        return 0.0f;
    }
    float area = 0.0f;
    const auto addPiece = [&](QVPath* piece) {
        const QVRect common = QVRectIntersection(piece->boundingBox(), r);
        if (common.size.width > kAreaOverlap && common.size.height > kAreaOverlap) {
            area += areaOf(common);
        }
    };
    if (subCGPaths == nullptr || subCGPaths->count() == 0) {
        addPiece(runQVPath);
        return area;
    }
    for (QVPath* piece : QVArrayObjectsAs<QVPath>(subCGPaths)) {
        addPiece(piece);
    }
    return area;
}

bool QVDocxRunPath::isLooksLikeOnlyFilling()
{
    if (pictInfo == nullptr) {
        return false;
    }
    if (pictInfo->stroked && !IsEqualColor(pictInfo->strokeDocxColor, pictInfo->fillDocxColor)) {
        return false;
    }
    return pictInfo->filled;
}

bool QVDocxRunPath::isEqualColor(QVDocx_Color color)
{
    if (pictInfo == nullptr) {
        return true;
    }
    if (pictInfo->filled && !IsEqualColor(pictInfo->fillDocxColor, color)) {
        return false;
    }
    return !(pictInfo->stroked && !IsEqualColor(pictInfo->strokeDocxColor, color));
}

bool QVDocxRunPath::findHideRunPaths(QVArray* paths)
{
    for (QVDocxRunPath* earlier : QVArrayObjectsAs<QVDocxRunPath>(paths)) {
        if (earlier->pdfScanIndex < pdfScanIndex &&
            overlapsBeyond(earlier->boundingBox, boundingBox, kHideOverlap)) {
            return true;
        }
    }
    return false;
}

bool QVDocxRunPath::findHideRunImages(QVArray* images)
{
    for (const QVDocxRunImage* earlier : QVArrayObjectsAs<QVDocxRunImage>(images)) {
        if (earlier->pdfScanIndex < pdfScanIndex &&
            overlapsBeyond(earlier->displayRect(), boundingBox, kHideOverlap)) {
            return true;
        }
    }
    return false;
}

bool QVDocxRunPath::isIntersectRunPaths(QVArray* paths, QVSize inset)
{
    const QVRect mine = QVRectInset(boundingBox, inset.width, inset.height);
    for (const QVDocxRunPath* other : QVArrayObjectsAs<QVDocxRunPath>(paths)) {
        if (overlapsBeyond(mine, other->boundingBox, kIntersectOverlap)) {
            return true;
        }
    }
    return false;
}

bool QVDocxRunPath::isRectOverlapRunPath(QVDocxRunPath* other, bool* adjacent)
{
    if (other == nullptr || !hasElements(this) || !hasElements(other)) {
        return false;
    }
    if (!hasUsableBox(this) || !hasUsableBox(other)) {
        return false;
    }
    if (!isSamePaint(this, other, true)) {
        return false;
    }
    // Fills meet edge to edge; thin strokes must lie closer to be one outline.
    float reach = 0.75f;
    if (isFilled(this) && isFilled(other)) {
        reach = 1.0f;
    } else if (lineWidthOf(this) < 0.5f && lineWidthOf(other) < 0.5f) {
        reach = 0.375f;
    } else if (lineWidthOf(this) < 1.0f && lineWidthOf(other) < 1.0f) {
        reach = 0.5f;
    }
    const QVRect mine = boundingBox;
    const QVRect theirs = other->boundingBox;
    if (QVRectContainsRect(grown(theirs, reach, reach), mine) ||
        QVRectContainsRect(grown(mine, reach, reach), theirs)) {
        return true;
    }
    if (adjacent != nullptr) {
        *adjacent = false;
    }
    // Together they fill their common box: side by side, or with a sliver between them.
    const float uncovered =
        areaOf(mine) + areaOf(theirs) -
        (areaOf(QVRectUnion(mine, theirs)) + areaOf(QVRectIntersection(mine, theirs)));
    if (std::fabs(uncovered) < kAdjacentAreaSlack) {
        if (adjacent != nullptr) {
            *adjacent = true;
        }
        return true;
    }
    return false;
}

bool QVDocxRunPath::isLineExtentsRunPath(QVDocxRunPath* other)
{
    if (other == nullptr || !hasElements(this) || !hasElements(other)) {
        return false;
    }
    if (!areExtendableTypes(runLineType, other->runLineType)) {
        return false;
    }
    if (!hasUsableBox(this) || !hasUsableBox(other)) {
        return false;
    }
    if (!isSamePaint(this, other, false)) {
        return false;
    }
    const QVRect u = QVRectUnion(boundingBox, other->boundingBox);
    if (IsAlmostEqualRect(u, other->boundingBox, kSameBoxTolerance) ||
        IsAlmostEqualRect(u, boundingBox, kSameBoxTolerance)) {
        return true;
    }
    if (runLineType == kQVDocxPathHorizontalLine ||
        other->runLineType == kQVDocxPathHorizontalLine) {
        return isAxisExtension(boundingBox, other->boundingBox, true);
    }
    if (runLineType == kQVDocxPathVerticalLine || other->runLineType == kQVDocxPathVerticalLine) {
        return isAxisExtension(boundingBox, other->boundingBox, false);
    }
    QV_LOG("isLineExtentsRunPath: 错误，不支持类类型");
    return false;
}

bool QVDocxRunPath::isAloneRectWithRunPaths(QVArray* paths)
{
    if (runLineType != kQVDocxPathRectangle || !isStroked(this)) {
        return false;
    }
    const QVRect box = boundingBox;
    const QVRect outer = grown(box, kAloneMargin, kAloneMargin);
    for (const QVDocxRunPath* other : QVArrayObjectsAs<QVDocxRunPath>(paths)) {
        const QVRect theirs = other->boundingBox;
        const bool encloses = QVRectContainsRect(theirs, box) && QVRectContainsRect(theirs, outer);
        const bool apart =
            !QVRectIntersectsRect(theirs, box) && !QVRectIntersectsRect(theirs, outer);
        if (!encloses && !apart) {
            return false;
        }
    }
    return true;
}

QVRect QVDocxRunPath::BoundsOfRunPaths(QVArray* paths)
{
    bool first = true;
    QVRect bounds = QVRectZero;
    for (const QVDocxRunPath* path : QVArrayObjectsAs<QVDocxRunPath>(paths)) {
        bounds = first ? path->boundingBox : QVRectUnion(bounds, path->boundingBox);
        first = false;
    }
    return bounds;
}

int QVDocxRunPath::CountOfPoints(QVArray* paths)
{
    int64_t count = 0;
    for (const QVDocxRunPath* path : QVArrayObjectsAs<QVDocxRunPath>(paths)) {
        if (path->runQVPath != nullptr) {
            count += path->runQVPath->elementCount();
        }
    }
    // Each path holds at most QVPath::kMaxElements; a page would need billions of them.
    return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

bool QVDocxRunPath::IsRunPathsComplex2Image(QVArray* paths)
{
    const QVRect bounds = BoundsOfRunPaths(paths);
    const double side = QVMaxF(bounds.size.width, bounds.size.height);
    const double points = CountOfPoints(paths);
    return points > side / kComplexPointSpacing + kComplexPointAllowance;
}
