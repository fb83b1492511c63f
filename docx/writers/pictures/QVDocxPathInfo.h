#pragma once
// The picture info of a vector path run: fill and stroke colours with their opacities, line
// width and cap, and the dash pattern; with the colour, opacity and dash texts the shape
// writers need and the border style a drawn table line stands for.
//
// Numbers from the PDF (colour components, opacities, dash lengths and phase) are held to sane
// ranges before they become integers: components to 0..1, opacities to 0..1 (NaN counts as 1),
// dash lengths to 0..kQVDocxMaxDashLength, the phase likewise in both directions.
//
// Ownership: reference-counted; the info owns its own copies of both colours and retains its
// dash array, which a copy shares.
#include <cstdint>

#include "docx/writers/pictures/QVDocxRunPictInfo.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVColor;

// The longest dash length or phase kept, in points: far beyond any page, and short enough that
// a phase text never passes 7 characters.
inline constexpr double kQVDocxMaxDashLength = 999999.0;

class QVDocxPathInfo : public QVDocxRunPictInfo {
public:
    QVDocxPathInfo();
    ~QVDocxPathInfo() override;

    // All fields; the copy gets its own copies of both colours and shares the dash array.
    // Owned by the caller.
    QVDocxPathInfo* copy() override;
    QVDocxPathInfo* retain() override;
    const char* idClassName() override;
    // "QVDocxPathInfo".
    const char* className() override;
    // With logging on: "frame:(x, y, w, h), stroked:%d, filled:%d, strokeweight:%f,
    // strokecolor:RRGGBB, fillcolor:RRGGBB" wrapped as the base does; else idClassName().
    const char* descriptionN(int level) override;

    // A new copy of c (opaque black for null) becomes fillcolor; fillDocxColor follows it,
    // its alpha from fillAlpha.
    void setFillcolor(QVColor* c);
    // fillAlpha, and the alpha of fillDocxColor (a x 255 truncated).
    void setFillAlpha(float a);
    void setStrokecolor(QVColor* c);
    void setStrokeAlpha(float a);
    // Releases the old dash array; for count > 0 (and values not null) stores a new array of
    // the count values. dashPhase becomes phase truncated toward zero.
    void setStrokeDash(const double* values, int count, double phase);

    // Six upper-case hex digits of red, green, blue (x 255 truncated), "#" first when asked;
    // white when the path is not filled (not stroked) or has no such colour.
    const char* fillcolorString(bool withHash);
    const char* strokecolorString(bool withHash);
    // "%0.2f" of the opacity.
    const char* fillAlphaString();
    const char* strokeAlphaString();
    // "%ld" of dashPhase.
    const char* strokeDashPhaseString();
    // Null without a dash array; else each length truncated and raised to 1 below 2, joined by
    // single blanks, cut at a whole entry within 1,023 bytes. An empty array gives "".
    const char* strokeDashPatternString();

    // The border style of a table line drawn by `info` against the page background: dashed
    // styles by the number of dash entries, nil when the line's colour is the background's,
    // single otherwise. Null gives nil.
    static QVDocx_Border_Style BorderStyleForPathInfo(QVDocxPathInfo* info,
                                                      QVDocx_Color background);
    // True when the overall alpha, or the opacity of every painted part, is below 0.95.
    bool isTransparent() const;

    // Own copies.
    QVColor* fillcolor = nullptr;
    QVColor* strokecolor = nullptr;
    float fillAlpha = 1.0f;
    float strokeAlpha = 1.0f;
    bool filled = false;
    bool stroked = false;
    // Line width, points.
    float strokeweight = 0.1f;
    // PDF line cap: 0 butt, 1 round, 2 square.
    int32_t lineCap = 0;
    // QVNumber lengths in points; retained.
    QVArray* dashPattern = nullptr;
    int64_t dashPhase = 0;
    // Colours as 0..255 integers; the alphas always follow strokeAlpha and fillAlpha.
    QVDocx_Color strokeDocxColor = {0, 0, 0, 0};
    QVDocx_Color fillDocxColor = {0, 0, 0, 0};
};
