#pragma once
// What the picture infos of a text box and of a text path share: fill and outline with their
// colours, outline width and dashes, the distance to the text wrapped around it, and the
// rotation. Never made on its own; a drawing run's info is told apart by its exact class, so
// the two infos stay siblings below this class.
//
// Ownership: reference-counted; the colours and the dash array are retained, and a copy shares
// them.
#include <cstdint>

#include "docx/writers/pictures/QVDocxRunPictInfo.h"

class QVArray;
class QVColor;

class QVDocxTextShapeInfo : public QVDocxRunPictInfo {
public:
    ~QVDocxTextShapeInfo() override;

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
    // About 0, 90, 180 or 270 for a text box; any angle for a text path.
    float rotation = 0.0f;

protected:
    QVDocxTextShapeInfo() = default;
    // The base fields and every field above; colours and dash array shared (retained).
    void copyShapeFieldsFrom(const QVDocxTextShapeInfo* source);
};
