#pragma once
// How a freeform is painted and where its box stands: fill and stroke with their colours and
// alphas, line width, cap and dash, the bounding box in display space, and an overall opacity.
//
// Ownership: reference-counted; the info owns its colour copies and its dash pattern.
#include <string>
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVColor;

class QVPPTXFreeformInfo : public QVObject {
public:
    QVPPTXFreeformInfo() = default;
    ~QVPPTXFreeformInfo() override;

    QVPPTXFreeformInfo* retain() override;
    const char* idClassName() override;
    // "QVPPTXFreeformInfo".
    const char* className() override;

    // Keep a copy of color (a new default colour for null).
    void setFillcolor(QVColor* color);
    void setStrokecolor(QVColor* color);
    void setFillAlpha(float alpha) { fillAlpha = alpha; }
    void setStrokeAlpha(float alpha) { strokeAlpha = alpha; }
    // The pattern becomes the count values (none for count <= 0 or null values).
    void setStrokeDash(const double* values, int count, double phase);
    void setDisplayRect(QVRect rect);
    QVPoint displayOrigin() const { return origin; }
    // Upper-case RRGGBB of the colour when it is painted and exists, else "000000".
    std::string fillcolorString() const;
    std::string strokecolorString() const;
    // "flat", "rnd", "sq" for caps 0, 1, 2; "" for any other.
    const char* lineCapString() const;

    bool hasFill = false;
    bool hasStroke = false;
    // Borrowed reads; owned copies.
    QVColor* fillColor = nullptr;
    QVColor* strokeColor = nullptr;
    float fillAlpha = 1.0f;
    float strokeAlpha = 1.0f;
    // Points.
    float lineWidth = 0.0f;
    // Points; empty for a solid line.
    std::vector<double> dashPattern;
    long dashPhase = 0;
    int lineCap = 0;
    QVSize displaySize = {0, 0};
    QVPoint origin = {0, 0};
    // Applied to both alphas.
    float opacity = 1.0f;
};
