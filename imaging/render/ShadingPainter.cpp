#include "imaging/render/ShadingPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxAxialShading.h"
#include "pdf/scan/patterns/GfxFunctionShading.h"
#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"
#include "pdf/scan/patterns/GfxPatchMeshShading.h"
#include "pdf/scan/patterns/GfxRadialShading.h"

namespace {

// Colours sampled along an axial or radial shading's parameter.
constexpr int kRampSize = 1024;
// Cells a patch is cut into on each side.
constexpr int kPatchCells = 8;
// Triangles and patches drawn from one mesh at most; a hostile mesh stops there.
constexpr int kMaxMeshPieces = 200000;

Agg2D::Color toColor(GfxColorSpace* space, GfxColor* color, unsigned alpha)
{
    GfxRGB rgb = {0, 0, 0};
    if (space) {
        space->getRGB(color, &rgb);
    }
    return Agg2D::Color(colToByte(clip01(rgb.r)), colToByte(clip01(rgb.g)),
                        colToByte(clip01(rgb.b)), alpha);
}

// The inverse of m into out; false when m has none.
bool inverted(const agg::trans_affine& m, agg::trans_affine* out)
{
    if (!(std::isfinite(m.determinant()) && m.determinant() != 0)) {
        return false;
    }
    *out = m;
    out->invert();
    return true;
}

// A span generator painting each device pixel with the colour its centre has in the
// shading's space, by Colour (a functor of that point).
template <class Colour> struct ShadingSpans {
    agg::trans_affine toShading;
    Colour colourAt;
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            double px = x + i + 0.5;
            double py = y + 0.5;
            toShading.transform(&px, &py);
            span[i] = colourAt(px, py);
        }
    }
};

// The colours over a parameter s of the shading's space: ramp colours inside 0..1, the end
// colours beyond where the shading extends, nothing elsewhere.
template <class Parameter> struct RampColour {
    const std::vector<Agg2D::Color>& colours;
    bool before, after;
    Parameter s;
    Agg2D::Color operator()(double px, double py) const
    {
        double t = 0;
        if (!s(px, py, &t) || !std::isfinite(t) || (t < 0 && !before) || (t > 1 && !after)) {
            return Agg2D::Color(0, 0, 0, 0);
        }
        const int k = int(std::clamp(t, 0.0, 1.0) * (kRampSize - 1) + 0.5);
        return colours[size_t(k)];
    }
};

struct AxialParameter {
    double x0, y0, dx, dy, len2;
    bool operator()(double x, double y, double* t) const
    {
        *t = ((x - x0) * dx + (y - y0) * dy) / len2;
        return true;
    }
};

// The larger s whose circle passes through the point with a radius of at least 0
// (ISO 32000-1, 8.7.4.5.4), extension limits applied by the caller.
struct RadialParameter {
    double x0, y0, r0, cdx, cdy, dr;
    bool ext0, ext1;
    bool operator()(double x, double y, double* t) const
    {
        const double pdx = x - x0, pdy = y - y0;
        const double a = cdx * cdx + cdy * cdy - dr * dr;
        const double b = pdx * cdx + pdy * cdy + r0 * dr;
        const double c = pdx * pdx + pdy * pdy - r0 * r0;
        auto usable = [&](double s) {
            return r0 + s * dr >= 0 && (s >= 0 || ext0) && (s <= 1 || ext1);
        };
        if (std::fabs(a) < 1e-12) {
            if (std::fabs(b) < 1e-12) {
                return false;
            }
            const double s = c / (2 * b);
            *t = s;
            return usable(s);
        }
        const double disc = b * b - a * c;
        if (disc < 0) {
            return false;
        }
        const double root = std::sqrt(disc);
        const double s1 = (b + root) / a;
        const double s2 = (b - root) / a;
        const double hi = std::max(s1, s2), lo = std::min(s1, s2);
        if (usable(hi)) {
            *t = hi;
            return true;
        }
        if (usable(lo)) {
            *t = lo;
            return true;
        }
        return false;
    }
};

// The colours of a function-based shading inside its Domain, nothing outside.
struct FunctionColour {
    GfxFunctionShading* shading;
    GfxColorSpace* space;
    unsigned alpha;
    Agg2D::Color operator()(double px, double py) const
    {
        if (!(px >= std::min(shading->x0, shading->x1) &&
              px <= std::max(shading->x0, shading->x1) &&
              py >= std::min(shading->y0, shading->y1) &&
              py <= std::max(shading->y0, shading->y1))) {
            return Agg2D::Color(0, 0, 0, 0);
        }
        GfxColor c;
        shading->getColor(px, py, &c);
        return toColor(space, &c, alpha);
    }
};

// Fills the clip's device box with spans.
template <class Spans> void fillClipBox(Agg2D& canvas, Spans& spans)
{
    if (!canvas.setPathToClipBox()) {
        return;
    }
    canvas.drawPathWithSpans(spans, Agg2D::BlendStraight);
}

// The colour of a parametric mesh at t: one function giving every component, or one
// function per component.
GfxColor parametricColour(Function** funcs, int nFuncs, double t)
{
    GfxColor out = {};
    double o[gfxColorMaxComps] = {};
    if (nFuncs == 1) {
        funcs[0]->transform(&t, o);
        for (int k = 0; k < gfxColorMaxComps; ++k) {
            out.c[k] = dblToCol(o[k]);
        }
        return out;
    }
    for (int f = 0; f < nFuncs && f < gfxColorMaxComps; ++f) {
        funcs[f]->transform(&t, o);
        out.c[f] = dblToCol(o[0]);
    }
    return out;
}

template <class Shading>
std::vector<Agg2D::Color> rampOf(Shading* shading, GfxColorSpace* space, unsigned alpha)
{
    std::vector<Agg2D::Color> ramp(kRampSize);
    for (int i = 0; i < kRampSize; ++i) {
        GfxColor c;
        shading->getColor(shading->t0 + (shading->t1 - shading->t0) * i / (kRampSize - 1), &c);
        ramp[size_t(i)] = toColor(space, &c, alpha);
    }
    return ramp;
}

void paintAxial(Agg2D& canvas, GfxAxialShading* shading, const agg::trans_affine& toDevice,
                unsigned alpha)
{
    agg::trans_affine toShading;
    if (!inverted(toDevice, &toShading)) {
        return;
    }
    const double dx = shading->x1 - shading->x0, dy = shading->y1 - shading->y0;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0) || !std::isfinite(len2)) {
        return;
    }
    const std::vector<Agg2D::Color> ramp = rampOf(shading, shading->getColorSpace(), alpha);
    const AxialParameter param{shading->x0, shading->y0, dx, dy, len2};
    ShadingSpans<RampColour<AxialParameter>> spans{
        toShading,
        {ramp, shading->extend0 != 0, shading->extend1 != 0, param}};
    fillClipBox(canvas, spans);
}

void paintRadial(Agg2D& canvas, GfxRadialShading* shading, const agg::trans_affine& toDevice,
                 unsigned alpha)
{
    agg::trans_affine toShading;
    if (!inverted(toDevice, &toShading)) {
        return;
    }
    const std::vector<Agg2D::Color> ramp = rampOf(shading, shading->getColorSpace(), alpha);
    const RadialParameter param{shading->x0,
                                shading->y0,
                                shading->r0,
                                shading->x1 - shading->x0,
                                shading->y1 - shading->y0,
                                shading->r1 - shading->r0,
                                shading->extend0 != 0,
                                shading->extend1 != 0};
    ShadingSpans<RampColour<RadialParameter>> spans{toShading, {ramp, true, true, param}};
    fillClipBox(canvas, spans);
}

void paintFunction(Agg2D& canvas, GfxFunctionShading* shading, const agg::trans_affine& toDevice,
                   unsigned alpha)
{
    agg::trans_affine domainToDevice(shading->matrix[0], shading->matrix[1], shading->matrix[2],
                                     shading->matrix[3], shading->matrix[4], shading->matrix[5]);
    domainToDevice *= toDevice;
    agg::trans_affine toShading;
    if (!inverted(domainToDevice, &toShading)) {
        return;
    }
    ShadingSpans<FunctionColour> spans{toShading, {shading, shading->getColorSpace(), alpha}};
    fillClipBox(canvas, spans);
}

// Fills one polygon of a mesh, in the shading's space under the canvas's CTM.
void fillPolygon(Agg2D& canvas, const Agg2D::Color& colour, const double* xs, const double* ys,
                 int n)
{
    canvas.resetPath();
    canvas.path().move_to(xs[0], ys[0]);
    for (int i = 1; i < n; ++i) {
        canvas.path().line_to(xs[i], ys[i]);
    }
    canvas.path().close_polygon();
    canvas.setFillColor(colour.r, colour.g, colour.b, colour.a);
    canvas.drawPath(Agg2D::FillOnly);
}

void paintTriangles(Agg2D& canvas, GfxGouraudTriangleShading* mesh, unsigned alpha)
{
    GfxColorSpace* space = mesh->getColorSpace();
    const int n = std::min(mesh->getNTriangles(), kMaxMeshPieces);
    for (int i = 0; i < n; ++i) {
        double xs[3], ys[3];
        GfxColor c[3];
        mesh->getTriangle(i, &xs[0], &ys[0], &c[0], &xs[1], &ys[1], &c[1], &xs[2], &ys[2], &c[2]);
        GfxColor mid;
        for (int k = 0; k < gfxColorMaxComps; ++k) {
            mid.c[k] = GfxColorComp((int64_t(c[0].c[k]) + c[1].c[k] + c[2].c[k]) / 3);
        }
        // Parametric meshes keep t in component 0 until the functions turn it to colour.
        if (mesh->nFuncs > 0) {
            mid = parametricColour(mesh->funcs, mesh->nFuncs, colToDbl(mid.c[0]));
        }
        fillPolygon(canvas, toColor(space, &mid, alpha), xs, ys, 3);
    }
}

void paintPatches(Agg2D& canvas, GfxPatchMeshShading* mesh, unsigned alpha)
{
    GfxColorSpace* space = mesh->getColorSpace();
    const int n = std::min(mesh->getNPatches(), kMaxMeshPieces / (kPatchCells * kPatchCells));
    for (int i = 0; i < n; ++i) {
        GfxPatch* p = mesh->getPatch(i);
        // Points of the patch surface by the Bezier basis over its 16 control points.
        auto point = [&](double u, double v, double* x, double* y) {
            const double bu[4] = {(1 - u) * (1 - u) * (1 - u), 3 * u * (1 - u) * (1 - u),
                                  3 * u * u * (1 - u), u * u * u};
            const double bv[4] = {(1 - v) * (1 - v) * (1 - v), 3 * v * (1 - v) * (1 - v),
                                  3 * v * v * (1 - v), v * v * v};
            *x = 0;
            *y = 0;
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    *x += bu[r] * bv[c] * p->x[r][c];
                    *y += bu[r] * bv[c] * p->y[r][c];
                }
            }
        };
        for (int a = 0; a < kPatchCells; ++a) {
            for (int b = 0; b < kPatchCells; ++b) {
                const double u0 = double(a) / kPatchCells, u1 = double(a + 1) / kPatchCells;
                const double v0 = double(b) / kPatchCells, v1 = double(b + 1) / kPatchCells;
                double xs[4], ys[4];
                point(u0, v0, &xs[0], &ys[0]);
                point(u1, v0, &xs[1], &ys[1]);
                point(u1, v1, &xs[2], &ys[2]);
                point(u0, v1, &xs[3], &ys[3]);
                const double u = (u0 + u1) / 2, v = (v0 + v1) / 2;
                GfxColor c;
                for (int k = 0; k < gfxColorMaxComps; ++k) {
                    c.c[k] = GfxColorComp((1 - u) * (1 - v) * p->color[0][0].c[k] +
                                          (1 - u) * v * p->color[0][1].c[k] +
                                          u * (1 - v) * p->color[1][0].c[k] +
                                          u * v * p->color[1][1].c[k]);
                }
                if (mesh->nFuncs > 0) {
                    c = parametricColour(mesh->funcs, mesh->nFuncs, colToDbl(c.c[0]));
                }
                fillPolygon(canvas, toColor(space, &c, alpha), xs, ys, 4);
            }
        }
    }
}

} // namespace

void paintShading(Agg2D& canvas, GfxShading* shading, const agg::trans_affine& shadingToDevice,
                  unsigned alpha)
{
    if (!shading) {
        return;
    }
    const agg::trans_affine saved = canvas.transformCTM();
    switch (shading->getType()) {
    case 1:
        paintFunction(canvas, static_cast<GfxFunctionShading*>(shading), shadingToDevice, alpha);
        break;
    case 2:
        paintAxial(canvas, static_cast<GfxAxialShading*>(shading), shadingToDevice, alpha);
        break;
    case 3:
        paintRadial(canvas, static_cast<GfxRadialShading*>(shading), shadingToDevice, alpha);
        break;
    case 4:
    case 5:
        canvas.setTransformCTM(shadingToDevice);
        paintTriangles(canvas, static_cast<GfxGouraudTriangleShading*>(shading), alpha);
        break;
    case 6:
    case 7:
        canvas.setTransformCTM(shadingToDevice);
        paintPatches(canvas, static_cast<GfxPatchMeshShading*>(shading), alpha);
        break;
    default:
        break;
    }
    canvas.resetPath();
    canvas.setTransformCTM(saved);
}
