#pragma once
// QVPath: the engine's vector path, an ordered list of move, line, quadratic and cubic Bézier
// and close elements in float coordinates, with a fill rule and a transform that the builder
// sets and the path itself never applies.
//
// Members are spread over QVPath.cpp (building, transforms, splitting), QVPathShapes.cpp
// (shape tests, orientation, curve helpers) and QVPathText.cpp (VML, SVG and debug text).
#include <cstdint>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVString;

enum QVPathElementType : int32_t {
    kQVPathElementTypeMoveToPoint = 0,
    kQVPathElementTypeAddLineToPoint = 1,
    kQVPathElementTypeAddQuadCurveToPoint = 2,
    kQVPathElementTypeAddCurveToPoint = 3,
    kQVPathElementTypeCloseSubpath = 4,
};

// A move or line uses points[0]; a quadratic points[0] (control) and points[1] (end); a cubic
// points[0] and points[1] (controls) and points[2] (end). A close holds a copy of the previous
// element's three points.
struct QVPathElement {
    QVPathElementType type;
    QVPoint points[3];
};

class QVPath : public QVObject {
public:
    // Kept shape kinds.
    enum : int32_t { kShapeUnknown = 0, kShapeTriangle = 4, kShapeRectangle = 5 };
    // Orientations answered by getPathDirection.
    enum : int32_t { kDirectionClockwise = 1, kDirectionCounterClockwise = 2, kDirectionMixed = 3 };
    // More elements than this are refused (the append answers false).
    static constexpr int32_t kMaxElements = 1 << 26;

    // Empty, fill mode 0, identity transform.
    QVPath();
    // A copy of other's elements, subpath start, fill mode, transform and kept shape kind (the
    // orientation is worked out again). A null other gives an empty path.
    explicit QVPath(QVPath* other);
    QVPath(const QVPath&) = delete;
    QVPath& operator=(const QVPath&) = delete;
    ~QVPath() override;

    // A new path (+1, the caller releases it) made by the copy constructor.
    QVPath* copy() override;
    QVPath* retain() override;
    const char* idClassName() override;
    // "QVPath".
    const char* className() override;
    // While logging is on "(\n" followed by pathDescription(), kept in the path until the next
    // call; otherwise idClassName().
    const char* descriptionN(int level) override;

    // The enumerator's name, or "" for another value.
    static const char* QVPathElementTypeString(int32_t type);

    // --- Building; each answers true when it appended ---
    // Refused (false) when the last element is already the move of the current subpath: the
    // first of two consecutive moves wins.
    bool moveTo(float x, float y);
    bool moveTo(QVPoint p);
    // Refused on an empty path. A line after a close continues the same subpath.
    bool lineTo(float x, float y);
    bool lineTo(QVPoint p);
    bool quadCurveTo(float cx, float cy, float x, float y);
    bool quadCurveTo(QVPoint control, QVPoint end);
    bool curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    bool curveTo(QVPoint c1, QVPoint c2, QVPoint end);
    // Appends a close unless the path is empty or already ends with one; true whenever the
    // path is not empty. The flag is not used.
    bool close(bool flag = false);
    // Move to (x, y), lines to (x + w, y), (x + w, y + h), (x, y + h); no close.
    void addRect(QVRect r);
    // Appends all of other's elements; its current subpath becomes this path's.
    void append(QVPath* other);
    // Moves every stored point by (dx, dy).
    void offset(float dx, float dy);
    // Maps every point of every move, line and curve element through t, in place; close
    // elements take the mapped copy of the element before them.
    void applyTransform(QVTransform t);
    // A new path (+1, the caller releases it): a copy, transformed.
    QVPath* copyPathByApplyTransform(QVTransform t);

    // --- Queries ---
    int32_t elementCount() const { return count_; }
    // The element at index (borrowed), null outside 0..count-1.
    const QVPathElement* elementAtIndex(int32_t index) const;
    int32_t currentSubpathStart() const { return subpathStart_; }
    // Every stored point except those of closes, control points included; (0, 0, 0, 0) for
    // an empty path.
    QVRect boundingBox();
    // The first point slot of the last element; false (nothing written) for an empty path.
    bool getCurrentPoint(float* x, float* y);
    bool isHasCurve();
    // Four corners (points within tol merge), two horizontal and two vertical sides within
    // tol; 4 to 8 elements, no curve. A rectangle is kept.
    bool isRectangle(float tol);
    // Exactly three sides longer than minSide forming a strict triangle; 3 to 6 elements, no
    // curve. A triangle is kept.
    bool isTriangle(float minSide, float tol);
    // The last subpath has a corner that is neither a right angle nor a straight run.
    bool isHasRoundCorner(float tol);
    // Three consecutive points of the outline form a triangle that closes (sides of at least
    // 1.5); 3 to 6 elements, no curve. The argument is not used.
    bool isContainTriangle(float tol);
    // 1 when every subpath runs clockwise with y growing upward, 2 when every one runs the
    // other way (or the path is empty), 3 when they disagree. Kept until the path changes.
    int32_t getPathDirection();

    // New arrays (+1, the caller releases them) of new paths, one per subpath, each with this
    // path's fill mode and transform. getSubPaths turns quadratic curves into cubics.
    QVArray* getSubPaths();
    // For paths of axis-parallel lines only: null when a line is diagonal (both coordinates
    // change by 0.01 or more), for any curve, or for a line before the first move. With
    // closeEach every subpath but the last is closed.
    QVArray* getSubPathsByRightAngle(bool closeEach);

    // VML path text ("m", "l", "c", "x"; whole numbers) and SVG path data ("M", "L", "Q",
    // "C", "Z") of the path scaled by scale, in new strings (+1, the caller releases them).
    // Numbers use '.' in every locale. A move not followed by a drawing element is not written.
    QVString* textString(float scale);
    QVString* svgString(float scale);
    // Debug text of the elements, fill mode and bounding box in a buffer of 10,240 bytes
    // shared by all paths of the calling thread: valid until that thread's next call.
    const char* pathDescription();

    // --- Points on segments and curves, t from 0 to 1 ---
    static QVPoint lineBezier(float t, QVPoint p0, QVPoint p1);
    static QVPoint GeneratePoint(float t, QVPoint p0, QVPoint p1);
    static QVPoint quardaticBezier(float t, QVPoint p0, QVPoint p1, QVPoint p2);
    static QVPoint GeneratePoint2(float t, QVPoint p0, QVPoint p1, QVPoint p2);
    static QVPoint cubicBezier(float t, QVPoint p0, QVPoint p1, QVPoint p2, QVPoint p3);
    static QVPoint GeneratePoint3(float t, QVPoint p0, QVPoint p1, QVPoint p2, QVPoint p3);

    // 1 means even-odd, any other value non-zero winding. Set by the builder.
    int32_t fillMode = 0;
    // Set by the builder; the path's own operations never apply it.
    QVTransform transform = QVTransformIdentity;

private:
    // Room for n more elements; forgets the kept shape kind and orientation. False beyond
    // kMaxElements.
    bool reserveFor(int32_t n);
    bool appendElement(QVPathElementType type, QVPoint p0, QVPoint p1, QVPoint p2);

    QVPathElement* elements_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t subpathStart_ = 0;
    int32_t orientation_ = 0;
    int32_t shapeKind_ = kShapeUnknown;
    char* description_ = nullptr;
};

// The antiderivative of the speed of the quadratic Bézier (p0, p1, p2) at t (closed form; not
// finite for a curve whose points are evenly spaced on one line).
float CalculateCalculusValue(float t, QVPoint p0, QVPoint p1, QVPoint p2);
// The arc length of the quadratic Bézier (p0, p1, p2), never negative; curves for which the
// closed form fails are measured along 1,024 chords.
float GetCurveLenght(QVPoint p0, QVPoint p1, QVPoint p2);
// 0 when q and p are within 0.1 of each other in x or in y, else the slope from p to q.
float _calculateSlope(QVPoint p, QVPoint q);
// Whether the polyline turns somewhere by neither a right angle nor a straight run (see
// QVPath::isHasRoundCorner).
bool _hasNonPerpendicularAngle(const QVPoint* points, long count, float tol);
// 1 when the closed polygon's signed area sum is positive (clockwise with y growing upward),
// else 2; no points give 2.
int32_t getSubPathDirection(const QVPoint* points, long count);
