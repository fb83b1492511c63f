#include "docx/writers/pictures/QVDocxImageInfo.h"

#include <typeinfo>

#include "foundation/text/QVString.h"

namespace {

QVString* copyOf(QVString* value)
{
    return value ? value->copy() : nullptr;
}

} // namespace

QVDocxImageInfo::QVDocxImageInfo() = default;

QVDocxImageInfo::~QVDocxImageInfo()
{
    QVReleaseAndClear(imageID);
    QVReleaseAndClear(imageFileName);
}

QVDocxImageInfo* QVDocxImageInfo::copy()
{
    auto* info = new QVDocxImageInfo();
    info->copyBaseFieldsFrom(this);
    info->imageID = copyOf(imageID);
    info->imageFileName = copyOf(imageFileName);
    info->width = width;
    info->height = height;
    // A copy is a picture of its own, never the mask of the next image.
    info->isSoftMask = false;
    info->rotation = rotation;
    info->flipX = flipX;
    info->flipY = flipY;
    info->hres = hres;
    info->vres = vres;
    for (int i = 0; i < 4; ++i) {
        info->corners[i] = corners[i];
    }
    return info;
}

QVDocxImageInfo* QVDocxImageInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxImageInfo::idClassName()
{
    return typeid(QVDocxImageInfo*).name();
}

const char* QVDocxImageInfo::className()
{
    return "QVDocxImageInfo";
}

void QVDocxImageInfo::setImageID(QVString* value)
{
    QVString* replacement = copyOf(value);
    QVReleaseAndClear(imageID);
    imageID = replacement;
}

void QVDocxImageInfo::setImageFileName(QVString* value)
{
    QVString* replacement = copyOf(value);
    QVReleaseAndClear(imageFileName);
    imageFileName = replacement;
}

bool QVDocxImageInfo::isPointInImage(QVPoint p) const
{
    // Even-odd crossings of a ray to the left of p over the edges (3,0), (0,1), (1,2), (2,3).
    bool inside = false;
    for (int i = 0; i < 4; ++i) {
        const QVPoint a = corners[(i + 3) % 4];
        const QVPoint b = corners[i];
        if ((a.y < p.y && p.y <= b.y) || (b.y < p.y && p.y <= a.y)) {
            const float x = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
            if (p.x > x) {
                inside = !inside;
            }
        }
    }
    return inside;
}
