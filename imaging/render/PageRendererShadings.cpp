// Shadings and tiling patterns of the renderer. Shadings paint through the shared painter
// (ShadingPainter.h). A tiling pattern's cell is drawn once per page at device resolution on a
// canvas of its own, then repeated over the area it paints. Everything paints through the
// current clip.
#include "imaging/render/PageRenderer.h"

#include <agg2/agg_image_accessors.h>
#include <agg2/agg_span_image_filter_rgba.h>
#include <agg2/agg_span_interpolator_linear.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/render/ShadingPainter.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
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

// Paints the clip's device box of the canvas with the cell's pixels (premultiplied RGBA,
// width x height, rows packed) repeated, deviceToTile mapping the canvas's pixels onto them.
void paintTileOverClip(Agg2D& canvas, const unsigned char* pixels, int width, int height,
                       agg::trans_affine deviceToTile, bool antiAlias)
{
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

} // namespace

void PageRenderer::didScanShadingFill(GfxState* state, GfxShading* shading, char*)
{
    preparePaint(state);
    const double o =
        std::isfinite(state->fillOpacity) ? std::clamp(state->fillOpacity, 0.0, 1.0) : 1.0;
    paintShading(top().canvas, shading, deviceMatrix(state), unsigned(std::lround(o * 255)));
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

    paintTileOverClip(canvas, pixels, width, height, deviceToTile, antiAlias);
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

bool PageRenderer::paintTilingPattern(Agg2D& canvas, GfxTilingPattern* pattern,
                                      const agg::trans_affine& patternToDevice, bool antiAlias)
{
    const int width = int(canvas.rbuf.width());
    const int height = int(canvas.rbuf.height());
    if (!pattern || !pattern->contentStream.isStream() || width < 1 || height < 1) {
        return false;
    }
    PageRenderer renderer(antiAlias);
    // The canvas stands as the page for its size and for where pattern space lands on it; the
    // cell is drawn on a layer of its own and painted onto the canvas at the end.
    auto page = std::make_unique<Layer>();
    page->width = width;
    page->height = height;
    page->base = patternToDevice;
    renderer.layers.push_back(std::move(page));

    // The interpreter's user space is pattern space, as for a cell met on a page.
    PDFRectangle box(0, 0, width, height);
    const auto overBudget = [](void* flag) { return *static_cast<bool*>(flag) ? 1 : 0; };
    Gfx gfx(nullptr, 1, pattern->resDict.isDict() ? pattern->resDict.getDict() : nullptr, 72, 72,
            &box, nullptr, 0, overBudget, &renderer.overClipBudget);
    gfx.setConsumer(&renderer);
    GfxState* state = gfx.getState();
    // An uncoloured cell paints in the colour its user set, which is not known here: the
    // state's own black.
    if (pattern->paintType == 2) {
        state->ignoreColorOps = 1;
    }
    static const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
    if (!renderer.beginTilingCell(state, pattern, kIdentity)) {
        return false;
    }
    gfx.saveState();
    gfx.display(&pattern->contentStream, 0);
    gfx.restoreState();
    if (renderer.layers.size() != 2 || renderer.top().kind != Layer::Kind::Cell) {
        return false;
    }
    const Layer& cell = renderer.top();
    agg::trans_affine deviceToTile = patternToDevice;
    if (!(std::isfinite(deviceToTile.determinant()) && deviceToTile.determinant() != 0)) {
        return false;
    }
    deviceToTile.invert();
    deviceToTile *= cell.base;
    const agg::trans_affine saved = canvas.transformCTM();
    paintTileOverClip(canvas, cell.pixels, cell.width, cell.height, deviceToTile, antiAlias);
    canvas.setTransformCTM(saved);
    return true;
}
