#pragma once
// Affine transforms, the page transform into top-down output space, and the decomposition of a
// text element's matrix into its glyph box (QVPDFCTMInfo).
//
// A point (x, y) maps to (a x + c y + tx, b x + d y + ty). Nothing here tests for a singular
// matrix unless said so; such input gives infinities or NaN, never undefined behaviour.
#include "foundation/graphics/QVGeometry.h"

class QVString;

struct QVTransform {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

extern const QVTransform QVTransformIdentity;

// The decomposition of one text element's matrix M (see QVPDFTransformGetFontCTMInfo).
struct QVPDFCTMInfo {
    // Mirrored glyph box: the em box's mapped edges turn the other way than upright text in
    // top-down output space (the determinant of M is positive).
    bool flip;
    // Text direction in degrees, in [0, 360), not rounded.
    float rotation;
    float yTop; // top-left corner
    float yTopCopy;
    float yBase; // baseline start
    float yBottomCopy;
    float yBottom; // bottom-left corner
    float xTop;
    float xTopCopy;
    float xBase;
    float xBottomCopy;
    float xBottom;
    float xLeft;  // baseline start
    float xRight; // baseline end
    float yLeft;
    float yRight;
    // The axis-aligned glyph box: origin (xLeft, yTop).
    QVRect frame;
    QVPoint topLeft;
    QVPoint bottomLeft;
    // The em box measured in output space, each side at least 3.
    QVSize fontSize;
};

QVTransform QVTransformMake(float a, float b, float c, float d, float tx, float ty);
QVTransform QVTransformMakeTranslation(float tx, float ty);
QVTransform QVTransformMakeScale(float sx, float sy);
// Angle in radians; sine and cosine computed in float.
QVTransform QVTransformMakeRotation(float angle);
bool QVTransformIsIdentity(QVTransform t);
// The translation, scale or rotation applied before t.
QVTransform QVTransformTranslate(QVTransform t, float x, float y);
QVTransform QVTransformScale(QVTransform t, float sx, float sy);
QVTransform QVTransformRotate(QVTransform t, float angle);
// Through the determinant, which is not tested.
QVTransform QVTransformInvert(QVTransform t);
// t1 first, then t2.
QVTransform QVTransformConcat(QVTransform t1, QVTransform t2);
bool QVTransformEqualToTransform(QVTransform t1, QVTransform t2);
// M(x, y) as a point.
QVPoint QVPointApplyAffineTransform(QVPoint p, QVTransform t);
// The bounding rectangle of the normalised r's four corners, each mapped through t.
QVRect QVRectApplyAffineTransform(QVRect r, QVTransform t);
// The transform that maps `from` onto `to` by scaling and translating.
QVTransform QVTransformFromRect(QVRect from, QVRect to);
// The six values m[0..5] as (a, b, c, d, tx, ty); a null m gives the identity.
QVTransform QVTransformFromCTM(const float* m);
QVTransform QVTransformFromCTM(const double* m);
// New autoreleased string "[a, b, c, d, tx, ty]" with "%f".
QVString* QVStringFromQVTransform(QVTransform t);
// The identity; the text is not read.
QVTransform QVTransformFromQVString(QVString* s);

// The transform that turns a page of the given size, rotated by `rotation` degrees (any
// multiple of 90 after bringing it into 0..359; other angles count as 0), upside down into
// top-down output space.
QVTransform QVPDFTransformGetTransfromForRotatedPage(QVSize size, int rotation);
QVTransform FTransfromFromSizeRotated(QVSize size, int rotation);

// The decomposition of the text matrix M for a font size and the font's ascent and descent
// (normalised to the em when ascent - descent is neither 1 nor 0).
QVPDFCTMInfo QVPDFTransformGetFontCTMInfo(QVTransform M, float fontSize, float ascent,
                                          float descent);
// The direction of M's x axis in degrees, [0, 360); the three floats are not used.
float QVPDFTransformGetRotation(QVTransform M, float fontSize, float ascent, float descent);
// The decomposition's flip flag for the same inputs.
bool QVPDFTransformGetFlip(QVTransform M, float fontSize, float ascent, float descent);
// The em box in output space with the metrics as given, without a lower bound.
QVSize QVPDFTransformGetFontSize(QVTransform M, float fontSize, float ascent, float descent);
// The glyph frame from two matrices: P = M1 when fontSize > 0, else M2; Q the other.
QVRect QVPDFTransformGetFontFrame(QVTransform M1, QVTransform M2, float fontSize, float ascent,
                                  float descent);
// The direction from M(1, 1) to M(1, 0) in whole degrees relative to rotation, in [0, 360].
float QVPDFTransformGetShear(QVTransform M, float value, float rotation);
// M unchanged.
QVTransform _QVPDFTransformGetFontTransform(QVTransform M, float value);
// The box grows or shrinks at its front to `width`: xLeft, frame.x, topLeft.x and
// bottomLeft.x move by the difference; xRight is kept.
QVPDFCTMInfo QVPDFCTMInfo_UpdateWithNewTextWidthFront(QVPDFCTMInfo info, float width);
// The box grows by `space` behind: frame.width += space, xRight = xLeft + frame.width.
QVPDFCTMInfo QVPDFCTMInfo_AddSpaceBehind(QVPDFCTMInfo info, float space);
// The box becomes `frame`, upright: the top, bottom, left and right edges, the frame and its
// two left corners; the other fields are kept.
QVPDFCTMInfo QVPDFCTMInfo_SetUprightFrame(QVPDFCTMInfo info, QVRect frame);
// The direction from p to q in whole degrees, rounded halves away from zero (so a direction
// just below 360 gives 360).
float QVPDFTwoPointDirectionAngle(QVPoint p, QVPoint q);
// The quadrant of q around p: 0 (x >=, y >=), 1 (x >=, y <), 2 (both <), 3 (x <, y >=).
int RectPointIndex(QVPoint p, QVPoint q);
