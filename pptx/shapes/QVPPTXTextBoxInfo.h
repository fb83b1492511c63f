#pragma once
// Where a text box stands on the slide, in display space (points, origin top left): its
// origin, size and rotation (0, 90, 180, 270, or an angle outside those bands). All zero at
// construction.
//
// Ownership: reference-counted, plain values.
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVPPTXTextBoxInfo : public QVObject {
public:
    QVPPTXTextBoxInfo() = default;

    QVPPTXTextBoxInfo* retain() override;
    const char* idClassName() override;
    // "QVPPTXTextBoxInfo".
    const char* className() override;

    QVPoint origin = {0, 0};
    QVSize size = {0, 0};
    // Degrees.
    float rotation = 0.0f;
};
