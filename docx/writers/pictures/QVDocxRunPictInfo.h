#pragma once
// The picture info of a drawing run: where the drawing sits on the page and how it is painted.
// The base holds the transform, the display rectangle, the wrapping and the overall opacity;
// QVDocxImageInfo, QVDocxPathInfo, QVDocxTextBoxInfo and QVDocxTextPathInfo add their own.
// Lengths are PDF points (top-left origin, y downwards), angles degrees.
//
// Ownership: reference-counted (QVObject); a run holds one reference to its info. Texts the
// infos answer as const char* live in autoreleased strings: valid until the calling thread's
// current pool ends, never shared between threads.
#include <cstdint>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVDocxRunPictInfo : public QVObject {
public:
    QVDocxRunPictInfo();
    ~QVDocxRunPictInfo() override;

    // A new info with all base fields, owned by the caller.
    QVDocxRunPictInfo* copy() override;
    QVDocxRunPictInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxRunPictInfo".
    const char* className() override;
    // With logging on: "<indent><TYPE 0xADDR>displayX: %f, displayY: %f, displayWidth: %f,
    // displayHeight: %f"; otherwise idClassName(). Owned by the info, valid until the next
    // call or its destruction.
    const char* descriptionN(int level) override;

    // Origin (displayX, displayY), size (displayWidth, displayHeight).
    QVRect displayRect() const;

    QVTransform transform = QVTransformIdentity;
    float displayWidth = 0.0f;
    float displayHeight = 0.0f;
    float displayX = 0.0f;
    float displayY = 0.0f;
    // 1 asks the picture writer for top-and-bottom wrapping.
    int32_t wrapType = 0;
    // Overall opacity 0..1.
    float alpha = 1.0f;

protected:
    void copyBaseFieldsFrom(const QVDocxRunPictInfo* source);
    // The base's debug text with `details` in place of the display fields; owned by the info.
    const char* describe(int level, const char* details);

private:
    char* description_ = nullptr;
};
