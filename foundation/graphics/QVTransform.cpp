// Affine transforms and the text-matrix decomposition.
#include "foundation/graphics/QVTransform.h"

#include <cmath>

#include "foundation/text/QVString.h"

const QVTransform QVTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kAngleEpsilon = 1e-5f;
constexpr float kMinimumEmSide = 3.0f;

QVPoint apply(QVTransform m, float x, float y)
{
    return QVPoint{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

float distance(QVPoint p, QVPoint q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Radians to degrees: the product with 180 in float, divided by pi in double.
double degreesOf(float radians)
{
    return static_cast<double>(radians * 180.0f) / M_PI;
}

float intoFullCircle(float degrees)
{
    if (!std::isfinite(degrees)) {
        return degrees;
    }
    // Far-off values are reduced exactly first, so that the steps below stay few.
    if (std::fabs(degrees) >= 720.0f) {
        degrees = std::fmod(degrees, 360.0f);
    }
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    while (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    return degrees;
}

// The ascent and descent as fractions of the em. Metrics already spanning one em, or spanning
// nothing (a broken font), are taken as they are.
void normalisedMetrics(float ascent, float descent, float* outAscent, float* outDescent)
{
    const float span = ascent - descent;
    if (span != 1.0f && span != 0.0f) {
        *outAscent = ascent / span;
        *outDescent = descent / span;
    } else {
        *outAscent = ascent;
        *outDescent = descent;
    }
}

float atLeastMinimum(float side)
{
    if (std::isnan(side) || side < kMinimumEmSide) {
        return kMinimumEmSide;
    }
    return side;
}

// The mapped em box's baseline edge crossed with its ascending edge: fs^2 x det(M).
bool mirrored(QVTransform M, float fontSize)
{
    const QVPoint topRight = apply(M, fontSize, fontSize);
    const QVPoint topLeft = apply(M, 0.0f, fontSize);
    const QVPoint origin = apply(M, 0.0f, 0.0f);
    const float ex = topRight.x - topLeft.x;
    const float ey = topRight.y - topLeft.y;
    const float ux = topLeft.x - origin.x;
    const float uy = topLeft.y - origin.y;
    return ex * uy - ey * ux > 0.0f;
}

} // namespace

QVTransform QVTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return QVTransform{a, b, c, d, tx, ty};
}

QVTransform QVTransformMakeTranslation(float tx, float ty)
{
    return QVTransform{1.0f, 0.0f, 0.0f, 1.0f, tx, ty};
}

QVTransform QVTransformMakeScale(float sx, float sy)
{
    return QVTransform{sx, 0.0f, 0.0f, sy, 0.0f, 0.0f};
}

QVTransform QVTransformMakeRotation(float angle)
{
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    return QVTransform{cosine, sine, -sine, cosine, 0.0f, 0.0f};
}

bool QVTransformIsIdentity(QVTransform t)
{
    return QVTransformEqualToTransform(t, QVTransformIdentity);
}

QVTransform QVTransformTranslate(QVTransform t, float x, float y)
{
    return QVTransform{t.a, t.b, t.c, t.d, x * t.a + y * t.c + t.tx, x * t.b + y * t.d + t.ty};
}

QVTransform QVTransformScale(QVTransform t, float sx, float sy)
{
    return QVTransform{t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

QVTransform QVTransformRotate(QVTransform t, float angle)
{
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    return QVTransform{cosine * t.a + sine * t.c,
                       cosine * t.b + sine * t.d,
                       cosine * t.c - sine * t.a,
                       cosine * t.d - sine * t.b,
                       t.tx,
                       t.ty};
}

QVTransform QVTransformInvert(QVTransform t)
{
    const float det = t.a * t.d - t.b * t.c;
    return QVTransform{t.d / det,
                       -t.b / det,
                       -t.c / det,
                       t.a / det,
                       (t.c * t.ty - t.d * t.tx) / det,
                       (t.b * t.tx - t.a * t.ty) / det};
}

QVTransform QVTransformConcat(QVTransform t1, QVTransform t2)
{
    return QVTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                       t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                       t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

bool QVTransformEqualToTransform(QVTransform t1, QVTransform t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

QVPoint QVPointApplyAffineTransform(QVPoint p, QVTransform t)
{
    return apply(t, p.x, p.y);
}

QVRect QVRectApplyAffineTransform(QVRect r, QVTransform t)
{
    const float minX = QVRectGetMinX(r), maxX = QVRectGetMaxX(r);
    const float minY = QVRectGetMinY(r), maxY = QVRectGetMaxY(r);
    const QVPoint corners[4] = {apply(t, minX, minY), apply(t, maxX, minY), apply(t, minX, maxY),
                                apply(t, maxX, maxY)};
    float lowX = corners[0].x, highX = corners[0].x, lowY = corners[0].y, highY = corners[0].y;
    for (const QVPoint& p : corners) {
        lowX = QVMinF(lowX, p.x);
        highX = QVMaxF(highX, p.x);
        lowY = QVMinF(lowY, p.y);
        highY = QVMaxF(highY, p.y);
    }
    return QVRectMake(lowX, lowY, highX - lowX, highY - lowY);
}

QVTransform QVTransformFromRect(QVRect from, QVRect to)
{
    const float sx = to.size.width / from.size.width;
    const float sy = to.size.height / from.size.height;
    return QVTransform{
        sx, 0.0f, 0.0f, sy, to.origin.x - sx * from.origin.x, to.origin.y - sy * from.origin.y};
}

QVTransform QVTransformFromCTM(const float* m)
{
    if (!m) {
        return QVTransformIdentity;
    }
    return QVTransform{m[0], m[1], m[2], m[3], m[4], m[5]};
}

QVTransform QVTransformFromCTM(const double* m)
{
    if (!m) {
        return QVTransformIdentity;
    }
    return QVTransform{static_cast<float>(m[0]), static_cast<float>(m[1]),
                       static_cast<float>(m[2]), static_cast<float>(m[3]),
                       static_cast<float>(m[4]), static_cast<float>(m[5])};
}

QVString* QVStringFromQVTransform(QVTransform t)
{
    return _QVString("[%f, %f, %f, %f, %f, %f]", static_cast<double>(t.a), static_cast<double>(t.b),
                     static_cast<double>(t.c), static_cast<double>(t.d), static_cast<double>(t.tx),
                     static_cast<double>(t.ty));
}

QVTransform QVTransformFromQVString(QVString*)
{
    return QVTransformIdentity;
}

QVTransform QVPDFTransformGetTransfromForRotatedPage(QVSize size, int rotation)
{
    int turn = rotation % 360;
    if (turn < 0) {
        turn += 360;
    }
    const float w = size.width;
    const float h = size.height;
    QVTransform t =
        QVTransformScale(QVTransformTranslate(QVTransformIdentity, 0.0f, h), 1.0f, -1.0f);
    switch (turn) {
    case 90:
        t = QVTransformRotate(QVTransformTranslate(t, 0.0f, h), -kHalfPi);
        break;
    case 180:
        t = QVTransformRotate(QVTransformTranslate(t, w, h), kPi);
        break;
    case 270:
        t = QVTransformRotate(QVTransformTranslate(t, w, 0.0f), kHalfPi);
        break;
    default:
        break;
    }
    return t;
}

QVTransform FTransfromFromSizeRotated(QVSize size, int rotation)
{
    return QVPDFTransformGetTransfromForRotatedPage(size, rotation);
}

QVPDFCTMInfo QVPDFTransformGetFontCTMInfo(QVTransform M, float fontSize, float ascent,
                                          float descent)
{
    float A = 0.0f, D = 0.0f;
    normalisedMetrics(ascent, descent, &A, &D);
    const float ascentOut = A * fontSize;
    const float descentOut = D * fontSize;

    const QVPoint base = apply(M, 0.0f, 0.0f);
    const QVPoint end = apply(M, 1.0f, 0.0f);
    const QVPoint top = apply(M, 0.0f, ascentOut);
    const QVPoint bottom = apply(M, 0.0f, descentOut);

    QVPDFCTMInfo info{};
    info.yTop = info.yTopCopy = top.y;
    info.yBase = base.y;
    info.yBottom = info.yBottomCopy = bottom.y;
    info.xTop = info.xTopCopy = top.x;
    info.xBase = base.x;
    info.xBottom = info.xBottomCopy = bottom.x;
    info.xLeft = base.x;
    info.xRight = end.x;
    info.yLeft = base.y;
    info.yRight = end.y;
    info.topLeft = top;
    info.bottomLeft = bottom;

    const float span = descentOut - ascentOut;
    float width = std::fabs(M.a);
    float height = std::fabs(M.d * span);
    if (M.a == 0.0f || M.d * span == 0.0f) {
        width = std::fabs(M.b);
        height = std::fabs(M.c * span);
    }
    info.frame = QVRectMake(base.x, top.y, width, height);
    info.rotation = QVPDFTransformGetRotation(M, fontSize, ascent, descent);
    const QVPoint emStart = apply(M, 0.0f, descentOut);
    const QVPoint emEnd = apply(M, fontSize, descentOut);
    const QVPoint emTop = apply(M, fontSize, ascentOut);
    info.fontSize =
        QVSize{atLeastMinimum(distance(emStart, emEnd)), atLeastMinimum(distance(emEnd, emTop))};
    info.flip = mirrored(M, fontSize);
    return info;
}

float QVPDFTransformGetRotation(QVTransform M, float, float, float)
{
    const QVPoint origin = apply(M, 0.0f, 0.0f);
    const QVPoint end = apply(M, 1.0f, 0.0f);
    const float vx = end.x - origin.x;
    const float vy = end.y - origin.y;
    if (std::fabs(vx) < kAngleEpsilon && std::fabs(vy) < kAngleEpsilon) {
        return 0.0f;
    }
    float angle = std::fmod(std::atan2(vy, vx), kTwoPi);
    if (std::fabs(angle) < kAngleEpsilon) {
        angle = 0.0f;
    }
    return intoFullCircle(static_cast<float>(degreesOf(angle)));
}

bool QVPDFTransformGetFlip(QVTransform M, float fontSize, float, float)
{
    return mirrored(M, fontSize);
}

QVSize QVPDFTransformGetFontSize(QVTransform M, float fontSize, float ascent, float descent)
{
    const QVPoint start = apply(M, 0.0f, descent * fontSize);
    const QVPoint end = apply(M, fontSize, descent * fontSize);
    const QVPoint top = apply(M, fontSize, ascent * fontSize);
    return QVSize{distance(start, end), distance(end, top)};
}

QVRect QVPDFTransformGetFontFrame(QVTransform M1, QVTransform M2, float fontSize, float ascent,
                                  float descent)
{
    float A = 0.0f, D = 0.0f;
    normalisedMetrics(ascent, descent, &A, &D);
    const float ascentOut = A * fontSize;
    const float descentOut = D * fontSize;
    const QVTransform P = fontSize > 0.0f ? M1 : M2;
    const QVTransform Q = fontSize > 0.0f ? M2 : M1;
    const QVPoint top = apply(P, 0.0f, ascentOut);
    return QVRectMake(top.x, top.y, std::fabs(Q.tx - top.x),
                      std::fabs(P.d * (descentOut - ascentOut)));
}

float QVPDFTransformGetShear(QVTransform M, float, float rotation)
{
    const QVPoint from = apply(M, 1.0f, 1.0f);
    const QVPoint to = apply(M, 1.0f, 0.0f);
    const float angle = std::atan2(to.y - from.y, to.x - from.x);
    const float degrees = static_cast<float>(degreesOf(angle) - static_cast<double>(rotation));
    return std::round(intoFullCircle(degrees));
}

QVTransform _QVPDFTransformGetFontTransform(QVTransform M, float)
{
    return M;
}

QVPDFCTMInfo QVPDFCTMInfo_UpdateWithNewTextWidthFront(QVPDFCTMInfo info, float width)
{
    const float diff = width - info.frame.size.width;
    info.xLeft -= diff;
    info.frame.origin.x -= diff;
    info.topLeft.x -= diff;
    info.bottomLeft.x -= diff;
    info.frame.size.width = width;
    return info;
}

QVPDFCTMInfo QVPDFCTMInfo_AddSpaceBehind(QVPDFCTMInfo info, float space)
{
    info.frame.size.width += space;
    info.xRight = info.xLeft + info.frame.size.width;
    return info;
}

QVPDFCTMInfo QVPDFCTMInfo_SetUprightFrame(QVPDFCTMInfo info, QVRect frame)
{
    const float top = frame.origin.y;
    const float bottom = frame.origin.y + frame.size.height;
    info.yTop = info.yTopCopy = top;
    info.yBottom = info.yBottomCopy = bottom;
    info.xLeft = frame.origin.x;
    info.xRight = frame.origin.x + frame.size.width;
    info.frame = frame;
    info.topLeft = {frame.origin.x, top};
    info.bottomLeft = {frame.origin.x, bottom};
    return info;
}

float QVPDFTwoPointDirectionAngle(QVPoint p, QVPoint q)
{
    const float angle = std::atan2(q.y - p.y, q.x - p.x);
    return std::round(intoFullCircle(static_cast<float>(degreesOf(angle))));
}

int RectPointIndex(QVPoint p, QVPoint q)
{
    if (q.x >= p.x) {
        return q.y >= p.y ? 0 : 1;
    }
    return q.y < p.y ? 2 : 3;
}
