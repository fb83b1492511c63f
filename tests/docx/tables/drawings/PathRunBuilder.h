// Hand-built path runs for the tests of path geometry and path writers: a run is made the way
// the page parsers make it (info, path, then the points of the path without curves).
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/graphics/QVPointClass.h"
#include "imaging/geometry/QVPDFLineUtilities.h"

namespace pathtest {

// Holds one reference to an engine object and gives it back at the end of the scope.
struct ReleaseObject {
    void operator()(QVObject* object) const
    {
        if (object != nullptr) {
            object->release();
        }
    }
};
template <typename T> using Ref = std::unique_ptr<T, ReleaseObject>;

struct Paint {
    bool filled = true;
    bool stroked = false;
    // Red, green, blue of both fill and stroke, 0..1.
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float lineWidth = 1.0f;
};

// A new path (owned by the caller) through the points, closed when asked.
inline QVPath* polyline(std::initializer_list<QVPoint> points, bool closed = false)
{
    auto* path = new QVPath();
    bool first = true;
    for (QVPoint p : points) {
        first ? path->moveTo(p) : path->lineTo(p);
        first = false;
    }
    if (closed) {
        path->close();
    }
    return path;
}

// A new closed rectangle path (owned by the caller).
inline QVPath* rectPath(float x, float y, float width, float height)
{
    return polyline({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}, true);
}

// A new info (owned by the caller) painted as asked and displayed at `display`.
inline QVDocxPathInfo* newInfo(const Paint& paint, QVRect display)
{
    auto* info = new QVDocxPathInfo();
    info->filled = paint.filled;
    info->stroked = paint.stroked;
    info->strokeweight = paint.lineWidth;
    QVColor color(paint.red, paint.green, paint.blue, 1.0f);
    info->setFillcolor(&color);
    info->setStrokecolor(&color);
    info->displayX = display.origin.x;
    info->displayY = display.origin.y;
    info->displayWidth = display.size.width;
    info->displayHeight = display.size.height;
    return info;
}

// A new run (owned by the caller) of `path` (taken over), displayed at the path's box.
inline QVDocxRunPath* newRun(QVPath* path, const Paint& paint = {}, long scanIndex = 0)
{
    auto* run = new QVDocxRunPath();
    run->setPdfScanIndex(scanIndex);
    QVDocxPathInfo* info = newInfo(paint, path->boundingBox());
    run->setPictInfo(info);
    info->release();
    run->setRunQVPath(path);
    QVArray* points = QVPDFLineUtilities::QVPointArrayFromQVPath_NoCurve(path);
    run->setRunLinePointArray(points);
    points->release();
    path->release();
    return run;
}

inline QVDocxRunPath* newRect(float x, float y, float width, float height, const Paint& paint = {},
                              long scanIndex = 0)
{
    return newRun(rectPath(x, y, width, height), paint, scanIndex);
}

// A new array (owned by the caller) of points.
inline QVArray* pointArray(const std::vector<QVPoint>& points)
{
    auto* array = new QVArray();
    for (QVPoint p : points) {
        auto* point = new QVPointClass(p);
        array->addObject(point);
        point->release();
    }
    return array;
}

} // namespace pathtest
