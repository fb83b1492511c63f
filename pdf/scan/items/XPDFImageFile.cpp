#include "pdf/scan/items/XPDFImageFile.h"

#include <typeinfo>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

XPDFImageFile::XPDFImageFile()
    : imagePath(nullptr), sourceObject(nullptr), imageTitle(nullptr), sourceValue(0), rotation(0),
      flipX(false), flipY(false), resolutionX(72), resolutionY(72)
{ }

XPDFImageFile::XPDFImageFile(QVString* path) : XPDFImageFile()
{
    imagePath = path ? path->copy() : nullptr;
}

XPDFImageFile::~XPDFImageFile()
{
    QVReleaseAndClear(imagePath);
    QVReleaseAndClear(sourceObject);
    QVReleaseAndClear(imageTitle);
}

XPDFImageFile* XPDFImageFile::copy()
{
    XPDFImageFile* image = new XPDFImageFile(imagePath);
    image->alpha = alpha;
    image->sourceObject = sourceObject ? sourceObject->copy() : nullptr;
    image->imageTitle = imageTitle ? imageTitle->copy() : nullptr;
    image->sourceValue = sourceValue;
    image->rotation = rotation;
    image->flipX = flipX;
    image->flipY = flipY;
    image->resolutionX = resolutionX;
    image->resolutionY = resolutionY;
    return image;
}

XPDFImageFile* XPDFImageFile::retain()
{
    QVObject::retain();
    return this;
}

const char* XPDFImageFile::idClassName()
{
    return typeid(XPDFImageFile*).name();
}

const char* XPDFImageFile::className()
{
    return "XPDFImageFile";
}

const char* XPDFImageFile::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    return describe(level, frameDetail());
}
