#pragma once
// The picture info of an image run: the extracted image file, its pixel size and resolution,
// rotation and flips, and the four corners of the drawn image on the page.
//
// Ownership: reference-counted; the info owns its two strings.
#include <cstdint>

#include "docx/writers/pictures/QVDocxRunPictInfo.h"

class QVString;

class QVDocxImageInfo : public QVDocxRunPictInfo {
public:
    QVDocxImageInfo();
    ~QVDocxImageInfo() override;

    // All fields with new copies of both strings; isSoftMask starts false in the copy. Owned by
    // the caller.
    QVDocxImageInfo* copy() override;
    QVDocxImageInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxImageInfo".
    const char* className() override;

    // Replace the strings with copies of the given ones (null clears).
    void setImageID(QVString* value);
    void setImageFileName(QVString* value);

    // Whether p lies inside the quadrilateral of the corners (even-odd crossing test; points on
    // the lower edges count as outside).
    bool isPointInImage(QVPoint p) const;

    // Path of the extracted image file. Owned.
    QVString* imageID = nullptr;
    // Last path component of the image's source file. Owned.
    QVString* imageFileName = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // A soft mask that belongs on the next image of the page.
    bool isSoftMask = false;
    float rotation = 0.0f;
    bool flipX = false;
    bool flipY = false;
    double hres = 72.0;
    double vres = 72.0;
    // The drawn image's corners on the page, in drawing order.
    QVPoint corners[4] = {};
};
