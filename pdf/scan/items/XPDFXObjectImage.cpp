#include "pdf/scan/items/XPDFXObjectImage.h"

#include <typeinfo>

#include "foundation/text/QVString.h"

XPDFXObjectImage::XPDFXObjectImage() : imagePath(nullptr)
{ }

XPDFXObjectImage::~XPDFXObjectImage()
{
    QVReleaseAndClear(imagePath);
}

XPDFXObjectImage* XPDFXObjectImage::retain()
{
    QVObject::retain();
    return this;
}

const char* XPDFXObjectImage::idClassName()
{
    return typeid(XPDFXObjectImage*).name();
}

const char* XPDFXObjectImage::className()
{
    return "XPDFXObjectImage";
}
