#pragma once
// A vector shape rebuilt by the drawing code: its path, colours, opacities, stroke weight,
// dash and clip paths (each clip path carries its own transform). Reference counted.
// copy() shares path, clip paths and dash with the source but starts from a default item
// part and unpainted flags: the drawing code sets frame and paint again on each copy.
#include "pdf/scan/items/XPDFItem.h"

class QVArray;
class QVColor;
class QVPath;

class XPDFShapePath : public XPDFItem {
public:
    XPDFShapePath();
    // Retains pathA (null allowed).
    explicit XPDFShapePath(QVPath* pathA);
    ~XPDFShapePath() override;

    XPDFShapePath* copy() override;
    XPDFShapePath* retain() override;
    const char* idClassName() override;
    const char* className() override;
    const char* descriptionN(int level) override;

    // Keep a new colour copied from color (a default colour for null); the caller keeps its own.
    void setFillcolor(QVColor* color);
    void setStrokecolor(QVColor* color);
    // count numbers from values become the dash array (none for count <= 0); phase always set.
    void setStrokeDash(double* values, int count, double phase);

    QVColor* fillcolor;   // owned
    QVColor* strokecolor; // owned
    QVPath* path;         // retained
    QVArray* clipPaths;   // retained, of QVPath
    float fillAlpha, strokeAlpha;
    bool filled, stroked;
    float strokeweight;
    // Copied in by the producer from the path it was made from; nothing interprets it.
    int producerTag;
    QVArray* strokeDash; // retained, of QVNumber
    double strokeDashPhase;
};
