#pragma once
// The picture info of a text box: fill and outline with their colours, outline width and
// dashes, the distance to the text wrapped around it, and its rotation.
//
// Ownership: reference-counted; the colours and the dash array are retained, and a copy shares
// them.
#include <cstdint>

#include "docx/writers/pictures/QVDocxRunPictInfo.h"

class QVArray;
class QVColor;

class QVDocxTextBoxInfo : public QVDocxRunPictInfo {
public:
    QVDocxTextBoxInfo();
    ~QVDocxTextBoxInfo() override;

    // All fields; colours and dash array shared (retained). Owned by the caller.
    QVDocxTextBoxInfo* copy() override;
    QVDocxTextBoxInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxTextBoxInfo".
    const char* className() override;
    // With logging on: "displayX: %f, displayY: %f, displayWidth: %f, displayHeight: %f,
    // rotation:%f, filled:%d, stroked:%d" wrapped as the base does; else idClassName().
    const char* descriptionN(int level) override;

    // Retain the new value and release the old one (null clears).
    void setFillcolor(QVColor* c);
    void setStrokecolor(QVColor* c);
    void setDashPattern(QVArray* dashes);

    // The same rectangle as displayRect().
    QVRect textBoxRect() const;
    // "#RRGGBB"; "#FFFFFF" when the flag is off or the colour missing.
    const char* fillcolorString();
    const char* strokecolorString();
    // "%ld" of dashPhase.
    const char* strokeDashPhaseString();
    // Null without a dash array; else each length truncated (no raising), joined by single
    // blanks, cut at a whole entry within 1,023 bytes.
    const char* strokeDashPatternString();

    bool filled = false;
    bool stroked = false;
    QVColor* fillcolor = nullptr;
    QVColor* strokecolor = nullptr;
    float strokeweight = 0.0f;
    QVArray* dashPattern = nullptr;
    int64_t dashPhase = 0;
    QVEdgeInsets wrapDistance = {};
    // About 0, 90, 180 or 270.
    float rotation = 0.0f;
};
