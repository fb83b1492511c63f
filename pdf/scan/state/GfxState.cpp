#include "pdf/scan/state/GfxState.h"

#include <cmath>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxPattern.h"

namespace {

struct BlendModeName {
    const char* name;
    GfxBlendMode mode;
};

const BlendModeName gfxBlendModeNames[] = {
    {"Normal", 0},    {"Compatible", 0},  {"Multiply", 1},   {"Screen", 2},    {"Overlay", 3},
    {"Darken", 4},    {"Lighten", 5},     {"ColorDodge", 6}, {"ColorBurn", 7}, {"HardLight", 8},
    {"SoftLight", 9}, {"Difference", 10}, {"Exclusion", 11}, {"Hue", 12},      {"Saturation", 13},
    {"Color", 14},    {"Luminosity", 15},
};

bool lookupBlendMode(const char* name, GfxBlendMode* mode)
{
    for (const BlendModeName& row : gfxBlendModeNames) {
        if (!std::strcmp(row.name, name)) {
            *mode = row.mode;
            return true;
        }
    }
    return false;
}

double clampEntry(double v)
{
    if (v < -gfxMaxMatrixEntry) {
        return -gfxMaxMatrixEntry;
    }
    if (v > gfxMaxMatrixEntry) {
        return gfxMaxMatrixEntry;
    }
    return v;
}

// m := n x m in row-vector form, then clamped.
void concatInto(double* m, double a, double b, double c, double d, double e, double f)
{
    double a1 = m[0], b1 = m[1], c1 = m[2], d1 = m[3];
    double r[6] = {a * a1 + b * c1, a * b1 + b * d1,        c * a1 + d * c1,
                   c * b1 + d * d1, e * a1 + f * c1 + m[4], e * b1 + f * d1 + m[5]};
    for (int i = 0; i < 6; ++i) {
        m[i] = clampEntry(r[i]);
    }
}

} // namespace

GfxState::GfxState(double, double, PDFRectangle* pageBox, int rotateA, int upsideDown)
{
    formName[0] = '\0';
    formDepth = 0;
    formOpacity = 1.0f;
    hDPI = vDPI = 72;
    px1 = pageBox->x1;
    py1 = pageBox->y1;
    px2 = pageBox->x2;
    py2 = pageBox->y2;
    rotate = rotateA;
    if (rotate == 90 || rotate == 270) {
        pageWidth = py2 - py1;
        pageHeight = px2 - px1;
    } else {
        pageWidth = px2 - px1;
        pageHeight = py2 - py1;
    }
    pageInitialCTM(hDPI, vDPI, pageBox, rotate, upsideDown, ctm);

    fillColorSpace = new GfxDeviceGrayColorSpace();
    strokeColorSpace = new GfxDeviceGrayColorSpace();
    std::memset(&fillColor, 0, sizeof(fillColor));
    std::memset(&strokeColor, 0, sizeof(strokeColor));
    fillPattern = strokePattern = nullptr;
    blendMode = 0;
    fillOpacity = strokeOpacity = 1;
    fillOverprint = strokeOverprint = 0;
    overprintMode = 0;
    renderingIntent = 1;
    for (Function*& f : transfer) {
        f = nullptr;
    }

    lineWidth = 1;
    lineDash = nullptr;
    lineDashLength = 0;
    lineDashStart = 0;
    flatness = 1;
    lineJoin = 0;
    lineCap = 0;
    miterLimit = 10;
    strokeAdjust = 0;

    font = nullptr;
    fontSize = 0;
    static const double identity[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(textMat, identity, sizeof(textMat));
    charSpace = wordSpace = 0;
    horizScaling = 1;
    leading = 0;
    rise = 0;
    render = 0;

    path = new GfxPath();
    curX = curY = 0;
    lineX = lineY = 0;

    for (GfxPath*& p : clipPathArray) {
        p = nullptr;
    }
    clipPathCount = 0;
    memory = nullptr;
    countedBytes = 0;
    clipXMin = 0;
    clipYMin = 0;
    clipXMax = pageWidth;
    clipYMax = pageHeight;

    ignoreColorOps = 0;
    saved = nullptr;
    saveDepth = 0;
    drawingAnnotation = 0;
    textObjectNumber = 0;
    showTextNumber = 0;
    annotationIndex = 0;
    render2 = 0;
    fillOpacityHalved = 0;
}

GfxState::GfxState(GfxState* state, int copyPath)
{
    // Plain fields first; every owned pointer is then replaced by its own copy.
    std::memcpy(formName, state->formName, sizeof(formName));
    formDepth = state->formDepth;
    formOpacity = state->formOpacity;
    hDPI = state->hDPI;
    vDPI = state->vDPI;
    std::memcpy(ctm, state->ctm, sizeof(ctm));
    px1 = state->px1;
    py1 = state->py1;
    px2 = state->px2;
    py2 = state->py2;
    pageWidth = state->pageWidth;
    pageHeight = state->pageHeight;
    rotate = state->rotate;

    fillColorSpace = state->fillColorSpace ? state->fillColorSpace->copy() : nullptr;
    strokeColorSpace = state->strokeColorSpace ? state->strokeColorSpace->copy() : nullptr;
    fillColor = state->fillColor;
    strokeColor = state->strokeColor;
    fillPattern = state->fillPattern ? state->fillPattern->copy() : nullptr;
    strokePattern = state->strokePattern ? state->strokePattern->copy() : nullptr;
    blendMode = state->blendMode;
    fillOpacity = state->fillOpacity;
    strokeOpacity = state->strokeOpacity;
    fillOverprint = state->fillOverprint;
    strokeOverprint = state->strokeOverprint;
    overprintMode = state->overprintMode;
    renderingIntent = state->renderingIntent;
    for (int i = 0; i < 4; ++i) {
        transfer[i] = state->transfer[i] ? state->transfer[i]->copy() : nullptr;
    }

    lineWidth = state->lineWidth;
    lineDashLength = state->lineDashLength;
    lineDashStart = state->lineDashStart;
    lineDash = nullptr;
    if (lineDashLength > 0 && state->lineDash) {
        lineDash = static_cast<double*>(gmallocn(lineDashLength, sizeof(double)));
        std::memcpy(lineDash, state->lineDash, lineDashLength * sizeof(double));
    } else {
        lineDashLength = 0;
    }
    flatness = state->flatness;
    lineJoin = state->lineJoin;
    lineCap = state->lineCap;
    miterLimit = state->miterLimit;
    strokeAdjust = state->strokeAdjust;

    font = state->font;
    fontSize = state->fontSize;
    std::memcpy(textMat, state->textMat, sizeof(textMat));
    charSpace = state->charSpace;
    wordSpace = state->wordSpace;
    horizScaling = state->horizScaling;
    leading = state->leading;
    rise = state->rise;
    render = state->render;

    // Without the path, a new empty one keeps `path` usable by every reader.
    path = copyPath ? state->path->copy() : new GfxPath();
    curX = state->curX;
    curY = state->curY;
    lineX = state->lineX;
    lineY = state->lineY;

    // A clip path is never changed once kept, so the ring shares it instead of copying: a
    // copy per saved state made nested clips cost their paths once per level.
    for (int i = 0; i < gfxClipPathRingSize; ++i) {
        clipPathArray[i] = state->clipPathArray[i] ? state->clipPathArray[i]->share() : nullptr;
    }
    clipPathCount = state->clipPathCount;
    clipXMin = state->clipXMin;
    clipYMin = state->clipYMin;
    clipXMax = state->clipXMax;
    clipYMax = state->clipYMax;

    ignoreColorOps = state->ignoreColorOps;
    saved = nullptr;
    saveDepth = state->saveDepth;
    drawingAnnotation = state->drawingAnnotation;
    textObjectNumber = state->textObjectNumber;
    showTextNumber = state->showTextNumber;
    annotationIndex = state->annotationIndex;
    render2 = state->render2;
    fillOpacityHalved = state->fillOpacityHalved;

    memory = state->memory;
    countedBytes = 0;
    if (memory) {
        countedBytes = ownBytes();
        memory->bytes += countedBytes;
    }
}

GfxState::~GfxState()
{
    delete fillColorSpace;
    delete strokeColorSpace;
    delete fillPattern;
    delete strokePattern;
    for (int i = 0; i < 4; ++i) {
        // One function may fill several slots when a caller repeats it; delete it once.
        for (int j = i + 1; j < 4; ++j) {
            if (transfer[j] == transfer[i]) {
                transfer[j] = nullptr;
            }
        }
        delete transfer[i];
    }
    gfree(lineDash);
    delete path;
    for (GfxPath* p : clipPathArray) {
        dropClipPath(p);
    }
    if (memory) {
        memory->bytes -= countedBytes;
    }
}

void GfxState::countMemoryIn(GfxStateMemory* memoryA)
{
    memory = memoryA;
    countedBytes = ownBytes();
    memory->bytes += countedBytes;
    for (GfxPath* p : clipPathArray) {
        if (p) {
            memory->bytes += p->byteSize();
        }
    }
}

long long GfxState::ownBytes()
{
    return static_cast<long long>(sizeof(GfxState)) + (path ? path->byteSize() : 0) +
           static_cast<long long>(lineDashLength) * sizeof(double);
}

GfxState* GfxState::save()
{
    GfxState* newState = copy(1);
    newState->saved = this;
    newState->saveDepth = saveDepth + 1;
    return newState;
}

GfxState* GfxState::restore()
{
    if (!saved) {
        return this;
    }
    GfxState* oldState = saved;
    if (oldState->path && oldState->path != path) {
        delete oldState->path;
    }
    oldState->path = path;
    oldState->curX = curX;
    oldState->curY = curY;
    oldState->lineX = lineX;
    oldState->lineY = lineY;
    path = nullptr;
    saved = nullptr;
    delete this;
    QV_LOG("clipPathArray->cout()=%d", oldState->clipPathCount);
    return oldState;
}

void GfxState::setCTM(double a, double b, double c, double d, double e, double f)
{
    const double m[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) {
        ctm[i] = clampEntry(m[i]);
    }
}

void GfxState::concatCTM(double a, double b, double c, double d, double e, double f)
{
    concatInto(ctm, a, b, c, d, e, f);
}

void GfxState::shiftCTM(double tx, double ty)
{
    ctm[4] += tx;
    ctm[5] += ty;
    clipXMin += tx;
    clipYMin += ty;
    clipXMax += tx;
    clipYMax += ty;
}

void GfxState::setTextMat(double a, double b, double c, double d, double e, double f)
{
    const double m[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) {
        textMat[i] = clampEntry(m[i]);
    }
}

void GfxState::concatTextMat(double a, double b, double c, double d, double e, double f)
{
    concatInto(textMat, a, b, c, d, e, f);
}

void GfxState::textShift(double tx, double ty)
{
    lineX += tx;
    lineY += ty;
}

void GfxState::shift(double dx, double dy)
{
    lineX += dx;
    lineY += dy;
}

void GfxState::transform(double x1, double y1, double* x2, double* y2)
{
    *x2 = ctm[0] * x1 + ctm[2] * y1 + ctm[4];
    *y2 = ctm[1] * x1 + ctm[3] * y1 + ctm[5];
}

void GfxState::transformDelta(double x1, double y1, double* x2, double* y2)
{
    *x2 = ctm[0] * x1 + ctm[2] * y1;
    *y2 = ctm[1] * x1 + ctm[3] * y1;
}

double GfxState::transformWidth(double w)
{
    double x = ctm[0] + ctm[2];
    double y = ctm[1] + ctm[3];
    return w * std::sqrt(0.5 * (x * x + y * y));
}

double GfxState::getTransformedFontSize()
{
    double x1 = textMat[2] * fontSize;
    double y1 = textMat[3] * fontSize;
    double x2 = ctm[0] * x1 + ctm[2] * y1;
    double y2 = ctm[1] * x1 + ctm[3] * y1;
    return std::sqrt(x2 * x2 + y2 * y2);
}

void GfxState::getFontTransMat(double* m11, double* m12, double* m21, double* m22)
{
    *m11 = (textMat[0] * ctm[0] + textMat[1] * ctm[2]) * fontSize;
    *m12 = (textMat[0] * ctm[1] + textMat[1] * ctm[3]) * fontSize;
    *m21 = (textMat[2] * ctm[0] + textMat[3] * ctm[2]) * fontSize;
    *m22 = (textMat[2] * ctm[1] + textMat[3] * ctm[3]) * fontSize;
}

void GfxState::setFillColorSpace(GfxColorSpace* colorSpace)
{
    if (colorSpace != fillColorSpace) {
        delete fillColorSpace;
    }
    fillColorSpace = colorSpace;
}

void GfxState::setStrokeColorSpace(GfxColorSpace* colorSpace)
{
    if (colorSpace != strokeColorSpace) {
        delete strokeColorSpace;
    }
    strokeColorSpace = colorSpace;
}

void GfxState::setFillPattern(GfxPattern* pattern)
{
    if (pattern != fillPattern) {
        delete fillPattern;
    }
    fillPattern = pattern;
}

void GfxState::setStrokePattern(GfxPattern* pattern)
{
    if (pattern != strokePattern) {
        delete strokePattern;
    }
    strokePattern = pattern;
}

void GfxState::setTransfer(Function** funcs)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            if (transfer[j] == transfer[i]) {
                transfer[j] = nullptr;
            }
        }
        bool kept = false;
        for (int j = 0; j < 4; ++j) {
            kept = kept || (funcs && funcs[j] == transfer[i]);
        }
        if (!kept) {
            delete transfer[i];
        }
    }
    for (int i = 0; i < 4; ++i) {
        transfer[i] = funcs ? funcs[i] : nullptr;
    }
}

void GfxState::setLineDash(double* dash, int length, double start)
{
    if (dash != lineDash) {
        gfree(lineDash);
    }
    if (length <= 0 || !dash) {
        // A dash array exists exactly when its length is positive.
        if (dash && dash != lineDash) {
            gfree(dash);
        }
        dash = nullptr;
        length = 0;
    }
    lineDash = dash;
    lineDashLength = length;
    lineDashStart = start;
}

void GfxState::setPath(GfxPath* pathA)
{
    if (pathA != path) {
        delete path;
    }
    // A state always has a path object.
    path = pathA ? pathA : new GfxPath();
}

void GfxState::clearPath()
{
    delete path;
    path = new GfxPath();
}

void GfxState::moveTo(double x, double y)
{
    curX = x;
    curY = y;
    path->moveTo(x, y);
}

void GfxState::lineTo(double x, double y)
{
    curX = x;
    curY = y;
    path->lineTo(x, y);
}

void GfxState::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    curX = x3;
    curY = y3;
    path->curveTo(x1, y1, x2, y2, x3, y3);
}

void GfxState::closePath()
{
    path->close();
    if (path->isPath()) {
        curX = path->getLastX();
        curY = path->getLastY();
    }
}

int GfxState::parseBlendMode(Object* obj, GfxBlendMode* mode)
{
    if (obj->isName()) {
        return lookupBlendMode(obj->getName(), mode) ? 1 : 0;
    }
    if (obj->isArray()) {
        int n = obj->arrayGetLength();
        for (int i = 0; i < n; ++i) {
            Object elem;
            obj->arrayGet(i, &elem);
            if (!elem.isName()) {
                elem.free();
                return 0;
            }
            bool found = lookupBlendMode(elem.getName(), mode);
            elem.free();
            if (found) {
                return 1;
            }
        }
        *mode = 0;
        return 1;
    }
    return 0;
}
