#include "pdf/scan/items/XPDFShapePath.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"

#include <cstdio>

XPDFShapePath::XPDFShapePath()
    : fillcolor(nullptr), strokecolor(nullptr), path(nullptr), clipPaths(nullptr), fillAlpha(1),
      strokeAlpha(1), filled(false), stroked(false), strokeweight(0.1f), producerTag(0),
      strokeDash(nullptr), strokeDashPhase(0)
{ }

XPDFShapePath::XPDFShapePath(QVPath* pathA) : XPDFShapePath()
{
    if (pathA) {
        pathA->retain();
    }
    path = pathA;
}

XPDFShapePath::~XPDFShapePath()
{
    QVReleaseAndClear(path);
    QVReleaseAndClear(clipPaths);
    QVReleaseAndClear(strokeDash);
    QVReleaseAndClear(fillcolor);
    QVReleaseAndClear(strokecolor);
}

XPDFShapePath* XPDFShapePath::copy()
{
    XPDFShapePath* shape = new XPDFShapePath(path);
    if (clipPaths) {
        clipPaths->retain();
    }
    shape->clipPaths = clipPaths;
    if (strokeDash) {
        strokeDash->retain();
        shape->strokeDash = strokeDash;
        shape->strokeDashPhase = strokeDashPhase;
    }
    shape->strokeweight = strokeweight;
    shape->fillAlpha = fillAlpha;
    shape->strokeAlpha = strokeAlpha;
    shape->setFillcolor(fillcolor);
    shape->setStrokecolor(strokecolor);
    return shape;
}

XPDFShapePath* XPDFShapePath::retain()
{
    QVObject::retain();
    return this;
}

const char* XPDFShapePath::idClassName()
{
    return typeid(XPDFShapePath*).name();
}

const char* XPDFShapePath::className()
{
    return "XPDFShapePath";
}

const char* XPDFShapePath::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char buf[256];
    std::snprintf(buf, sizeof buf, "frame:(%f, %f, %f, %f), stroked:%d, filled:%d, strokeweight:%f",
                  displayX, displayY, displayWidth, displayHeight, stroked ? 1 : 0, filled ? 1 : 0,
                  strokeweight);
    return describe(level, buf);
}

void XPDFShapePath::setFillcolor(QVColor* color)
{
    QVColor* made = color ? new QVColor(color) : new QVColor();
    QVReleaseAndClear(fillcolor);
    fillcolor = made;
}

void XPDFShapePath::setStrokecolor(QVColor* color)
{
    QVColor* made = color ? new QVColor(color) : new QVColor();
    QVReleaseAndClear(strokecolor);
    strokecolor = made;
}

void XPDFShapePath::setStrokeDash(double* values, int count, double phase)
{
    QVReleaseAndClear(strokeDash);
    if (count > 0 && values) {
        strokeDash = new QVArray();
        for (int i = 0; i < count; ++i) {
            strokeDash->addObject(values[i]);
        }
    }
    strokeDashPhase = phase;
}
