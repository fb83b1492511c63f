#pragma once
// The picture info of a text path (text drawn along a VML path): the fields of a text box
// (QVDocxTextBoxInfo, same names, order and defaults), then flips, the fill opacity and the
// run property the text is styled with. It is not a text-box info: a drawing run's info is
// told apart by its exact class.
//
// Ownership: reference-counted; colours and dash array retained and shared by copies.
#include <cstdint>

#include "docx/writers/pictures/QVDocxRunPictInfo.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVColor;

class QVDocxTextPathInfo : public QVDocxRunPictInfo {
public:
    // Fill opacity 1, no flips, the default run property.
    QVDocxTextPathInfo();
    ~QVDocxTextPathInfo() override;

    // All fields; colours and dash array shared (retained). Owned by the caller.
    QVDocxTextPathInfo* copy() override;
    QVDocxTextPathInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxTextPathInfo".
    const char* className() override;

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
    float rotation = 0.0f;
    bool flipX = false;
    bool flipY = false;
    // Fill opacity 0..1.
    float fillOpacity = 1.0f;
    QVDocx_RPr rProperty;
};
