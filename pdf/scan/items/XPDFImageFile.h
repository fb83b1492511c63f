#pragma once
// An image file on disk placed on the page by the drawing code. The file is not deleted with
// the item. Reference counted; copy() deep-copies the strings and keeps a default transform
// and display rectangle, since the drawing code places each copy anew.
#include <cstdint>

#include "pdf/scan/items/XPDFItem.h"

class QVString;

class XPDFImageFile : public XPDFItem {
public:
    XPDFImageFile();
    // imagePath becomes a copy of path (null allowed).
    explicit XPDFImageFile(QVString* path);
    ~XPDFImageFile() override;

    XPDFImageFile* copy() override;
    XPDFImageFile* retain() override;
    const char* idClassName() override;
    const char* className() override;
    const char* descriptionN(int level) override;

    QVString* imagePath;    // owned
    QVObject* sourceObject; // owned, carried over from the producing picture
    QVString* imageTitle;   // owned
    int64_t sourceValue;    // carried over unchanged by copy()
    // When not 0 the image is drawn through `transform` instead of into the display rectangle.
    float rotation;
    bool flipX, flipY;
    double resolutionX, resolutionY;
};
