#pragma once
// Where a picture stands on the slide, from the transform T that maps the image's unit square
// into display space: the corners, the rotation, the unrotated box around the image's centre,
// the mirror flag, and an opacity. For a rendered file (a shading or a pattern) also its
// relationship id, file name, pixel size and resolution.
//
// Ownership: reference-counted; the info owns its two strings.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVString;

class QVPPTXImageInfo : public QVObject {
public:
    // Unplaced: opacity 1, resolution 72 × 72, everything else zero.
    QVPPTXImageInfo();
    QVPPTXImageInfo(QVTransform T, float opacity);
    ~QVPPTXImageInfo() override;

    QVPPTXImageInfo* retain() override;
    const char* idClassName() override;
    // "QVPPTXImageInfo".
    const char* className() override;

    // Corners P00, P10, P11, P01 through T; rotation atan2(b, a) in [0, 360); display size
    // (|(a, b)|, |(c, d)|); the origin puts that box's centre on the image's centre; flipped
    // vertically when T keeps the orientation (a·d − b·c > 0), since display space runs y down.
    void setUpWithTransform(QVTransform T, float opacity);
    // Sets the display origin and size.
    void setDisplayRect(QVRect rect);
    // Replace the strings with copies (null clears).
    void setRelationId(QVString* value);
    void setFileName(QVString* value);

    // Owned; set for rendered shadings and patterns.
    QVString* relationId = nullptr;
    QVString* fileName = nullptr;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float opacity = 1.0f;
    // Degrees, [0, 360).
    float rotation = 0.0f;
    bool flipHorizontal = false;
    bool flipVertical = false;
    QVSize displaySize = {0, 0};
    float resolutionX = 72.0f;
    float resolutionY = 72.0f;
    QVPoint displayOrigin = {0, 0};
    // P00, P10, P11, P01.
    QVPoint corners[4] = {};
};
