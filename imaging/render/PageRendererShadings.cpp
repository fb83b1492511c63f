// Shadings and tiling patterns of the renderer. Axial and radial shadings are computed per
// device pixel from a table of their colours along the parameter; function-based shadings are
// evaluated per pixel; mesh shadings are sampled: each triangle, and each patch cut into small
// cells, is filled with the colour at its centre. A tiling pattern's cell is drawn once per
// page at device resolution on a canvas of its own, then repeated over the area it paints.
// Everything paints through the current clip.
#include "imaging/render/PageRenderer.h"

#include <agg2/agg_image_accessors.h>
#include <agg2/agg_span_image_filter_rgba.h>
#include <agg2/agg_span_interpolator_linear.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxAxialShading.h"
#include "pdf/scan/patterns/GfxFunctionShading.h"
#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"
#include "pdf/scan/patterns/GfxPatchMeshShading.h"
#include "pdf/scan/patterns/GfxRadialShading.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/BaseStream.h"
#include "pdf/streams/Stream.h"

namespace {

// A tiling cell is drawn at device resolution, but no larger on a side than the page's longer
// side (a cell larger than the page never shows more than a page of itself at once), and never
// past this: a hostile step (or a pattern shown huge on a page at a high resolution) must not
// allocate without bound.
constexpr double kMaxTileSide = 4096;
// Drawn cells kept for the rest of the page: a cell at most as large as the page, at 300 dpi
// on A4 about 35 MB; a page of more patterns than this holds draws the ones past it again.
constexpr uint64_t kKeptTileBytes = uint64_t(64) << 20;
// Cells kept at once, whatever their size: finding one is a walk over the list.
constexpr size_t kMaxKeptTiles = 64;
// Largest page a cell is spread over (a letter page at 300 dpi is 34 MB): a larger one is
// filtered at each painting rather than held twice.
constexpr uint64_t kMaxSpreadBytes = uint64_t(64) << 20;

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

unsigned alphaOf(GfxState* state)
{
    const double o =
        std::isfinite(state->fillOpacity) ? std::clamp(state->fillOpacity, 0.0, 1.0) : 1.0;
    return unsigned(std::lround(o * 255));
}

// A span generator over a parameter s of the shading's space: ramp colours inside 0..1,
// the end colours beyond where the shading extends, nothing elsewhere.
template <class Parameter> class RampSpans {
public:
    RampSpans(const agg::trans_affine& deviceToShading, const std::vector<Agg2D::Color>& ramp,
              bool extend0, bool extend1, const Parameter& param)
        : toShading(deviceToShading), colours(ramp), before(extend0), after(extend1), s(param)
    { }
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            double px = x + i + 0.5;
            double py = y + 0.5;
            toShading.transform(&px, &py);
            double t = 0;
            if (!s(px, py, &t) || !std::isfinite(t) || (t < 0 && !before) || (t > 1 && !after)) {
                span[i] = Agg2D::Color(0, 0, 0, 0);
                continue;
            }
            const int k = int(std::clamp(t, 0.0, 1.0) * (kRampSize - 1) + 0.5);
            span[i] = colours[size_t(k)];
        }
    }

private:
    agg::trans_affine toShading;
    const std::vector<Agg2D::Color>& colours;
    bool before, after;
    Parameter s;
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

struct FunctionSpans {
    agg::trans_affine toShading;
    GfxFunctionShading* shading;
    GfxColorSpace* space;
    unsigned alpha;
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            double px = x + i + 0.5;
            double py = y + 0.5;
            toShading.transform(&px, &py);
            if (!(px >= std::min(shading->x0, shading->x1) &&
                  px <= std::max(shading->x0, shading->x1) &&
                  py >= std::min(shading->y0, shading->y1) &&
                  py <= std::max(shading->y0, shading->y1))) {
                span[i] = Agg2D::Color(0, 0, 0, 0);
                continue;
            }
            GfxColor c;
            shading->getColor(px, py, &c);
            span[i] = toColor(space, &c, alpha);
        }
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

// A tiling cell's pixels read as repeating without end.
typedef agg::image_accessor_wrap<Agg2D::PixFormatPre, agg::wrap_mode_repeat, agg::wrap_mode_repeat>
    TileAccessor;
typedef agg::span_interpolator_linear<> TileInterpolator;

// The spans of a cell spread over the page: rows of the page's size, copied.
struct SpreadSpans {
    const Agg2D::Color* rows;
    int width;
    int height;
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        if (y >= 0 && y < height && x >= 0 && int64_t(x) + int64_t(len) <= int64_t(width)) {
            std::copy_n(rows + size_t(y) * size_t(width) + size_t(x), len, span);
            return;
        }
        for (unsigned i = 0; i < len; ++i) {
            const int64_t at = int64_t(x) + i;
            span[i] = y >= 0 && y < height && at >= 0 && at < width
                          ? rows[size_t(y) * size_t(width) + size_t(at)]
                          : Agg2D::Color(0, 0, 0, 0);
        }
    }
};

// Fills width x height page pixels with the cell repeated, filtered as a painting would be.
void spreadTile(const unsigned char* pixels, int tileWidth, int tileHeight,
                agg::trans_affine deviceToTile, bool antiAlias, int width, int height,
                Agg2D::Color* out)
{
    agg::rendering_buffer tile(const_cast<unsigned char*>(pixels), unsigned(tileWidth),
                               unsigned(tileHeight), tileWidth * 4);
    Agg2D::PixFormatPre tilePixels(tile);
    TileAccessor accessor(tilePixels);
    TileInterpolator interpolator(deviceToTile);
    agg::span_image_filter_rgba_bilinear<TileAccessor, TileInterpolator> smooth(accessor,
                                                                                interpolator);
    agg::span_image_filter_rgba_nn<TileAccessor, TileInterpolator> nearest(accessor, interpolator);
    for (int y = 0; y < height; ++y) {
        Agg2D::Color* row = out + size_t(y) * size_t(width);
        if (antiAlias) {
            smooth.generate(row, 0, y, unsigned(width));
        } else {
            nearest.generate(row, 0, y, unsigned(width));
        }
    }
}

} // namespace

void PageRenderer::didScanShadingFill(GfxState* state, GfxShading* shading, char*)
{
    preparePaint(state);
    switch (shading->getType()) {
    case 2:
        fillAxial(state, static_cast<GfxAxialShading*>(shading));
        break;
    case 3:
        fillRadial(state, static_cast<GfxRadialShading*>(shading));
        break;
    default:
        fillSampled(state, shading);
        break;
    }
}

void PageRenderer::fillAxial(GfxState* state, GfxAxialShading* shading)
{
    agg::trans_affine toShading = deviceMatrix(state);
    if (!(std::isfinite(toShading.determinant()) && toShading.determinant() != 0)) {
        return;
    }
    toShading.invert();
    const double dx = shading->x1 - shading->x0, dy = shading->y1 - shading->y0;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0) || !std::isfinite(len2)) {
        return;
    }
    const std::vector<Agg2D::Color> ramp =
        rampOf(shading, shading->getColorSpace(), alphaOf(state));
    AxialParameter param{shading->x0, shading->y0, dx, dy, len2};
    RampSpans<AxialParameter> spans(toShading, ramp, shading->extend0, shading->extend1, param);
    fillClipBox(top().canvas, spans);
}

void PageRenderer::fillRadial(GfxState* state, GfxRadialShading* shading)
{
    agg::trans_affine toShading = deviceMatrix(state);
    if (!(std::isfinite(toShading.determinant()) && toShading.determinant() != 0)) {
        return;
    }
    toShading.invert();
    const std::vector<Agg2D::Color> ramp =
        rampOf(shading, shading->getColorSpace(), alphaOf(state));
    RadialParameter param{shading->x0,
                          shading->y0,
                          shading->r0,
                          shading->x1 - shading->x0,
                          shading->y1 - shading->y0,
                          shading->r1 - shading->r0,
                          shading->extend0 != 0,
                          shading->extend1 != 0};
    RampSpans<RadialParameter> spans(toShading, ramp, true, true, param);
    fillClipBox(top().canvas, spans);
}

void PageRenderer::fillSampled(GfxState* state, GfxShading* shading)
{
    Agg2D& canvas = top().canvas;
    GfxColorSpace* space = shading->getColorSpace();
    const unsigned alpha = alphaOf(state);
    if (shading->getType() == 1) {
        auto* fn = static_cast<GfxFunctionShading*>(shading);
        agg::trans_affine toShading(fn->matrix[0], fn->matrix[1], fn->matrix[2], fn->matrix[3],
                                    fn->matrix[4], fn->matrix[5]);
        toShading *= deviceMatrix(state);
        if (!(std::isfinite(toShading.determinant()) && toShading.determinant() != 0)) {
            return;
        }
        toShading.invert();
        FunctionSpans spans{toShading, fn, space, alpha};
        fillClipBox(canvas, spans);
        return;
    }
    canvas.setTransformCTM(deviceMatrix(state));
    auto fillPolygon = [&](const double* xs, const double* ys, int n, GfxColor* c) {
        const Agg2D::Color colour = toColor(space, c, alpha);
        canvas.resetPath();
        canvas.path().move_to(xs[0], ys[0]);
        for (int i = 1; i < n; ++i) {
            canvas.path().line_to(xs[i], ys[i]);
        }
        canvas.path().close_polygon();
        canvas.setFillColor(colour.r, colour.g, colour.b, colour.a);
        canvas.drawPath(Agg2D::FillOnly);
    };
    if (shading->getType() == 4 || shading->getType() == 5) {
        auto* mesh = static_cast<GfxGouraudTriangleShading*>(shading);
        const int n = std::min(mesh->getNTriangles(), kMaxMeshPieces);
        for (int i = 0; i < n; ++i) {
            double xs[3], ys[3];
            GfxColor c[3];
            mesh->getTriangle(i, &xs[0], &ys[0], &c[0], &xs[1], &ys[1], &c[1], &xs[2], &ys[2],
                              &c[2]);
            GfxColor mid;
            for (int k = 0; k < gfxColorMaxComps; ++k) {
                mid.c[k] = GfxColorComp((int64_t(c[0].c[k]) + c[1].c[k] + c[2].c[k]) / 3);
            }
            // Parametric meshes keep t in component 0 until the functions turn it to colour.
            if (mesh->nFuncs > 0) {
                mid = parametricColour(mesh->funcs, mesh->nFuncs, colToDbl(mid.c[0]));
            }
            fillPolygon(xs, ys, 3, &mid);
        }
        return;
    }
    if (shading->getType() == 6 || shading->getType() == 7) {
        auto* mesh = static_cast<GfxPatchMeshShading*>(shading);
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
                    fillPolygon(xs, ys, 4, &c);
                }
            }
        }
    }
}

bool PageRenderer::beginTilingCell(GfxState* state, GfxTilingPattern* pattern,
                                   const double* cellMatrix)
{
    whitenPage();
    const double xStep = std::fabs(pattern->xStep);
    const double yStep = std::fabs(pattern->yStep);
    if (!(xStep > 0 && yStep > 0 && std::isfinite(xStep) && std::isfinite(yStep))) {
        return false;
    }
    // Pattern space to the current layer's pixels, and the pixels one step spans there.
    agg::trans_affine toDevice(cellMatrix[0], cellMatrix[1], cellMatrix[2], cellMatrix[3],
                               cellMatrix[4], cellMatrix[5]);
    toDevice *= top().base;
    double m[6];
    toDevice.store_to(m);
    const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    const double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
    const Layer& page = *layers.front();
    const double maxSide = std::min(kMaxTileSide, double(std::max(page.width, page.height)));
    const double tw = std::clamp(std::ceil(xStep * sx), 1.0, maxSide);
    const double th = std::clamp(std::ceil(yStep * sy), 1.0, maxSide);
    if (!std::isfinite(tw) || !std::isfinite(th)) {
        return false;
    }
    // Page user space to cell pixels: back through the cell matrix, then onto the tile.
    agg::trans_affine userToCell(cellMatrix[0], cellMatrix[1], cellMatrix[2], cellMatrix[3],
                                 cellMatrix[4], cellMatrix[5]);
    if (!(std::isfinite(userToCell.determinant()) && userToCell.determinant() != 0)) {
        return false;
    }
    userToCell.invert();
    const double x0 = std::min(pattern->bbox[0], pattern->bbox[2]);
    const double y0 = std::min(pattern->bbox[1], pattern->bbox[3]);
    agg::trans_affine cellToPixels = agg::trans_affine_translation(-x0, -y0);
    cellToPixels *= agg::trans_affine_scaling(tw / xStep, th / yStep);

    // The same cell at the same size was drawn before on this page: repeat it without running
    // the cell again.
    TileKey key;
    Stream* content =
        pattern->contentStream.isStream() ? pattern->contentStream.getStream() : nullptr;
    BaseStream* base = content ? content->getBaseStream() : nullptr;
    key.content = base ? base->getStart() : 0;
    std::copy(pattern->bbox, pattern->bbox + 4, key.bbox);
    key.xStep = xStep;
    key.yStep = yStep;
    key.width = int(tw);
    key.height = int(th);
    if (pattern->paintType == 2) {
        unsigned char rgb[3] = {0, 0, 0};
        GfxRGB c = {0, 0, 0};
        if (state->fillColorSpace) {
            state->fillColorSpace->getRGB(&state->fillColor, &c);
        }
        rgb[0] = colToByte(clip01(c.r));
        rgb[1] = colToByte(clip01(c.g));
        rgb[2] = colToByte(clip01(c.b));
        key.colour = 0x01000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    auto alphaByte = [](double o) {
        return static_cast<unsigned char>(
            std::lround((std::isfinite(o) ? std::clamp(o, 0.0, 1.0) : 1.0) * 255));
    };
    key.fillAlpha = alphaByte(state->fillOpacity);
    key.strokeAlpha = alphaByte(state->strokeOpacity);
    if (base) {
        for (KeptTile& kept : keptTiles) {
            if (kept.key == key) {
                kept.lastUse = ++keptClock;
                agg::trans_affine tileToDevice = cellToPixels;
                tileToDevice.invert();
                tileToDevice *= agg::trans_affine(cellMatrix[0], cellMatrix[1], cellMatrix[2],
                                                  cellMatrix[3], cellMatrix[4], cellMatrix[5]);
                tileToDevice *= top().base;
                preparePaint(state);
                paintTile(top(), kept.pixels.get(), key.width, key.height, tileToDevice, kept.id);
                return false;
            }
        }
    }

    auto layer = std::make_unique<Layer>();
    layer->kind = Layer::Kind::Cell;
    layer->width = int(tw);
    layer->height = int(th);
    layer->pixels = Agg2D::allocateBuffer(unsigned(tw), unsigned(th), 0);
    if (!layer->pixels) {
        return false;
    }
    layer->ownsPixels = true;
    if (!layer->canvas.attachBuffer(layer->pixels, unsigned(tw), unsigned(th), int(tw) * 4)) {
        return false;
    }
    layer->canvas.setAntiAlias(antiAlias);
    layer->canvas.setImageResample(Agg2D::ResampleOnZoomOut);
    layer->cellToPixels = cellToPixels;
    layer->base = userToCell;
    layer->base *= layer->cellToPixels;
    // The cell's box clips what it draws.
    layer->canvas.setTransformCTM(layer->cellToPixels);
    layer->canvas.resetPath();
    layer->canvas.path().move_to(pattern->bbox[0], pattern->bbox[1]);
    layer->canvas.path().line_to(pattern->bbox[2], pattern->bbox[1]);
    layer->canvas.path().line_to(pattern->bbox[2], pattern->bbox[3]);
    layer->canvas.path().line_to(pattern->bbox[0], pattern->bbox[3]);
    layer->canvas.path().close_polygon();
    layer->canvas.clip(Agg2D::FillNonZero);
    layers.push_back(std::move(layer));
    // A content whose place in the file is unknown is drawn each time.
    if (!base) {
        key.width = 0;
    }
    cellsDrawing.push_back(key);
    return true;
}

void PageRenderer::endTilingCell(GfxState* state, GfxTilingPattern*)
{
    if (layers.size() < 2 || cellsDrawing.empty() || top().kind != Layer::Kind::Cell) {
        return;
    }
    std::unique_ptr<Layer> cell = std::move(layers.back());
    layers.pop_back();
    const TileKey key = cellsDrawing.back();
    cellsDrawing.pop_back();
    Layer& target = top();

    // Tile pixels to the target's pixels: back to page user space (the cell layer's base
    // inverted), then onto the target.
    agg::trans_affine tileToDevice = cell->base;
    tileToDevice.invert();
    tileToDevice *= target.base;
    preparePaint(state);
    paintTile(target, cell->pixels, cell->width, cell->height, tileToDevice, 0);
    if (key.width > 0 && cell->ownsPixels) {
        cell->ownsPixels = false;
        keepTile(key, Pixels(cell->pixels));
    }
}

void PageRenderer::paintTile(Layer& target, const unsigned char* pixels, int width, int height,
                             const agg::trans_affine& tileToDevice, uint64_t keptId)
{
    agg::trans_affine deviceToTile = tileToDevice;
    if (!(std::isfinite(deviceToTile.determinant()) && deviceToTile.determinant() != 0)) {
        return;
    }
    deviceToTile.invert();
    Agg2D& canvas = target.canvas;

    // A kept cell painted on the page where it was painted just before (a pattern filling
    // area after area) is spread over the page once and copied from there.
    double placement[6];
    tileToDevice.store_to(placement);
    bool again = false;
    if (&target == layers.front().get()) {
        again = keptId != 0 && keptId == lastTilePainted &&
                std::equal(placement, placement + 6, lastTilePlacement) &&
                uint64_t(target.width) * uint64_t(target.height) * sizeof(Agg2D::Color) <=
                    kMaxSpreadBytes;
        lastTilePainted = keptId;
        std::copy(placement, placement + 6, lastTilePlacement);
    }
    if (again &&
        !(spread.tile == keptId && std::equal(placement, placement + 6, spread.placement))) {
        spread.tile = 0;
        spread.pixels.assign(size_t(target.width) * size_t(target.height), Agg2D::Color());
        spreadTile(pixels, width, height, deviceToTile, antiAlias, target.width, target.height,
                   spread.pixels.data());
        spread.tile = keptId;
        std::copy(placement, placement + 6, spread.placement);
    }
    if (again) {
        SpreadSpans spans{spread.pixels.data(), target.width, target.height};
        if (canvas.setPathToClipBox()) {
            canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
        }
        return;
    }

    agg::rendering_buffer tile(const_cast<unsigned char*>(pixels), unsigned(width),
                               unsigned(height), width * 4);
    Agg2D::PixFormatPre tilePixels(tile);
    TileAccessor accessor(tilePixels);
    TileInterpolator interpolator(deviceToTile);
    if (!canvas.setPathToClipBox()) {
        return;
    }
    // Tiles rarely span a whole number of pixels: blending neighbours hides where the repeat
    // falls between pixels; aliased output keeps nearest samples (no partial colours).
    if (antiAlias) {
        agg::span_image_filter_rgba_bilinear<TileAccessor, TileInterpolator> spans(accessor,
                                                                                   interpolator);
        canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
    } else {
        agg::span_image_filter_rgba_nn<TileAccessor, TileInterpolator> spans(accessor,
                                                                             interpolator);
        canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
    }
}

void PageRenderer::keepTile(const TileKey& key, Pixels pixels)
{
    const uint64_t bytes = uint64_t(key.width) * uint64_t(key.height) * 4;
    if (bytes > kKeptTileBytes) {
        return;
    }
    while (!keptTiles.empty() &&
           (keptTileBytes + bytes > kKeptTileBytes || keptTiles.size() >= kMaxKeptTiles)) {
        auto oldest = std::min_element(
            keptTiles.begin(), keptTiles.end(),
            [](const KeptTile& a, const KeptTile& b) { return a.lastUse < b.lastUse; });
        keptTileBytes -= uint64_t(oldest->key.width) * uint64_t(oldest->key.height) * 4;
        keptTiles.erase(oldest);
    }
    keptTileBytes += bytes;
    const uint64_t id = ++keptClock;
    keptTiles.push_back(KeptTile{key, std::move(pixels), id, id});
}
