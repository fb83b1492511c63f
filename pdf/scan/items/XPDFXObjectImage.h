#pragma once
// An image of the page exported to a file, as the scanner hands it to a page parser: `name`
// is the image key, `ctm` the CTM of its first drawing, `imagePath` the exported file (which
// is not deleted with the item). Reference counted.
#include "pdf/scan/items/XPDFXObject.h"

class QVString;

class XPDFXObjectImage : public XPDFXObject {
public:
    XPDFXObjectImage();
    ~XPDFXObjectImage() override;

    XPDFXObjectImage* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Retained; released with the item.
    QVString* imagePath;
};
