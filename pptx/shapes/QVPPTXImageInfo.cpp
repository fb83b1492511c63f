/*
 * Turns an image's transform into an upright frame, a clockwise-or-not angle in degrees and a flip
 * flag, and holds two strings naming the image. The constructor taking a transform computes the
 * whole geometry at once; a later display rectangle replaces only the frame. The strings are owned
 * copies, released on destruction.
 */
#include "pptx/shapes/QVPPTXImageInfo.h"

#include <cmath>
#include <typeinfo>

#include "foundation/text/QVString.h"

namespace {

QVString* copyOf(QVString* value)
{
    return value != nullptr ? value->copy() : nullptr;
}

} // namespace

QVPPTXImageInfo::QVPPTXImageInfo() = default;

QVPPTXImageInfo::QVPPTXImageInfo(QVTransform T, float opacity)
{
    setUpWithTransform(T, opacity);
}

QVPPTXImageInfo::~QVPPTXImageInfo()
{
    QVReleaseAndClear(relationId);
    QVReleaseAndClear(fileName);
}

QVPPTXImageInfo* QVPPTXImageInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXImageInfo::idClassName()
{
    return typeid(QVPPTXImageInfo*).name();
}

const char* QVPPTXImageInfo::className()
{
    return "QVPPTXImageInfo";
}

void QVPPTXImageInfo::setUpWithTransform(QVTransform T, float givenOpacity)
{
    // The corners are the unit square's, in order around its edge.
    const double a = T.a, b = T.b, c = T.c, d = T.d, tx = T.tx, ty = T.ty;
    corners[0] = {static_cast<float>(tx), static_cast<float>(ty)};
    corners[1] = {static_cast<float>(a + tx), static_cast<float>(b + ty)};
    corners[2] = {static_cast<float>(a + c + tx), static_cast<float>(b + d + ty)};
    corners[3] = {static_cast<float>(c + tx), static_cast<float>(d + ty)};
    double degrees = std::atan2(b, a) * 180.0 / M_PI;
    if (degrees < 0) {
        degrees += 360.0;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which becomes 0 here.
    if (degrees >= 360.0) {
        degrees -= 360.0;
    }
    rotation = static_cast<float>(degrees);
    displaySize = {static_cast<float>(std::hypot(a, b)), static_cast<float>(std::hypot(c, d))};
    // Rotation keeps the centre, so the upright frame is built around it: a=0, b=100, c=-50, d=0,
    // tx=200, ty=300 gives 90 degrees, size 100 x 50, centre (175, 350), origin (125, 325).
    const double centreX = (corners[0].x + corners[2].x) / 2.0;
    const double centreY = (corners[0].y + corners[2].y) / 2.0;
    displayOrigin = {static_cast<float>(centreX - displaySize.width / 2.0),
                     static_cast<float>(centreY - displaySize.height / 2.0)};
    flipVertical = a * d - b * c > 0;
    flipHorizontal = false;
    opacity = givenOpacity;
}

void QVPPTXImageInfo::setDisplayRect(QVRect rect)
{
    displayOrigin = rect.origin;
    displaySize = rect.size;
}

void QVPPTXImageInfo::setRelationId(QVString* value)
{
    // Copying before the release keeps passing the held string itself valid; null clears the
    // field.
    QVString* copied = copyOf(value);
    QVReleaseAndClear(relationId);
    relationId = copied;
}

void QVPPTXImageInfo::setFileName(QVString* value)
{
    QVString* copied = copyOf(value);
    QVReleaseAndClear(fileName);
    fileName = copied;
}
