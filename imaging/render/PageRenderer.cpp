// The renderer's frame: it runs the page through Page::display with itself as the consumer,
// keeps a clip level per saved state, paints paths, and draws tiling cells on canvases of their
// own.
// Images are in PageRendererImages.cpp, shadings and tiling cells in PageRendererShadings.cpp.
#include "imaging/render/PageRenderer.h"

#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_dash.h>
#include <agg2/agg_conv_stroke.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "foundation/core/QVLog.h"
#include "imaging/canvas/AGGPathConversion.h"
#include "imaging/render/GlyphRasterizer.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Bytes the clip coverages of one page may hold at once, over its saved states and tiling
// cells. A level keeps a coverage only when its clip changed the one below, and a page-sized
// clip with soft edges costs about a byte per edge pixel (a few megabytes at 300 dpi), so real
// pages hold a few megabytes; a content nesting thousands of distinct clips would otherwise
// take gigabytes. Past it the rest of the page is skipped, as past the interpreter's limits.
constexpr uint64_t kMaxClipBytesPerPage = uint64_t(128) << 20;
// Dash entries the canvas keeps (agg keeps 16 pairs).
constexpr int kMaxDashEntries = 32;
// Device pixels a stroke outline kept as a clip may span at full flattening precision. The
// outline is stored whole before it clips, and every round join of a stroke a million pixels
// wide is thousands of vertices (a 1 KB page took 860 MB); past it the flattening coarsens,
// by a fraction of a pixel on any stroke a page can show.
constexpr double kMaxOutlineExtent = 4096;
// Stroke widths beyond any page, in user units, are corrupt.
constexpr double kMaxOutlineWidth = 1e30;

int normalisedRotation(int rotate)
{
    int r = rotate % 360;
    if (r < 0) {
        r += 360;
    }
    return (r / 90) * 90;
}

unsigned char opacityByte(double opacity)
{
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    return static_cast<unsigned char>(std::lround(o * 255));
}

void colourBytes(GfxColorSpace* space, GfxColor* color, unsigned char* rgb)
{
    GfxRGB c = {0, 0, 0};
    if (space) {
        space->getRGB(color, &c);
    }
    rgb[0] = colToByte(clip01(c.r));
    rgb[1] = colToByte(clip01(c.g));
    rgb[2] = colToByte(clip01(c.b));
}

// The user-to-pixel matrix of the page: the crop box turned by the rotation onto width x
// height pixels, rows top-down.
agg::trans_affine pageMatrix(const PDFRectangle& crop, int rotate, int width, int height)
{
    const double x1 = std::min(crop.x1, crop.x2), x2 = std::max(crop.x1, crop.x2);
    const double y1 = std::min(crop.y1, crop.y2), y2 = std::max(crop.y1, crop.y2);
    const bool turned = rotate == 90 || rotate == 270;
    const double w = turned ? y2 - y1 : x2 - x1;
    const double h = turned ? x2 - x1 : y2 - y1;
    const double sx = width / w;
    const double sy = height / h;
    switch (rotate) {
    case 90:
        return agg::trans_affine(0, sy, sx, 0, -y1 * sx, -x1 * sy);
    case 180:
        return agg::trans_affine(-sx, 0, 0, sy, x2 * sx, -y1 * sy);
    case 270:
        return agg::trans_affine(0, -sy, -sx, 0, y2 * sx, x2 * sy);
    default:
        return agg::trans_affine(sx, 0, 0, -sy, -x1 * sx, y2 * sy);
    }
}

// The interpreter's abort check while a renderer draws, which it polls for every object it
// reads: the renderer's own end of the page past its clip budget, or the caller's abort, noted
// apart (the interpreter also ends a page past its work limits, which is no cancel).
struct AbortRelay {
    const PageRenderAbort* abort;
    const bool* overBudget; // the renderer's, while it draws
    bool* asked;
    static int poll(void* self)
    {
        auto* relay = static_cast<AbortRelay*>(self);
        if (relay->overBudget != nullptr && *relay->overBudget) {
            return 1;
        }
        if (!*relay->asked && relay->abort->asked()) {
            *relay->asked = true;
        }
        return *relay->asked ? 1 : 0;
    }
};

// Grey rows (width bytes apart) as the opaque pixels the colour road draws for them.
void spreadGreyRows(const unsigned char* grey, unsigned char* pixels, int width, int height)
{
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t g = grey[i];
        const unsigned char pixel[4] = {static_cast<unsigned char>(g),
                                        static_cast<unsigned char>(g),
                                        static_cast<unsigned char>(g), 255};
        std::memcpy(pixels + 4 * i, pixel, 4);
    }
}

} // namespace

// A page's pixels are fresh memory, touched once each as the page is painted: in pages of
// 2 MiB where the system offers them on request, a 300-dpi page takes a few dozen faults
// instead of thousands. Only the whole large pages inside the block are asked for.
void PageRenderer::adviseLargePages(unsigned char* pixels, size_t bytes)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(pixels) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(pixels) + bytes) & ~(kLargePage - 1);
    if (end > start) {
        // Advice only: a system without large pages keeps the small ones.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

PageRenderer::Layer::~Layer()
{
    if (ownsPixels) {
        std::free(pixels);
    }
}

PageRenderer::PageRenderer(bool antiAliasA) : antiAlias(antiAliasA)
{ }

PageRenderer::~PageRenderer() = default;

bool PageRenderer::pixelSize(Page* page, double dpi, int64_t* width, int64_t* height)
{
    *width = 0;
    *height = 0;
    if (!page || !page->isOk() || !(dpi > 0) || !std::isfinite(dpi)) {
        return false;
    }
    const PDFRectangle* crop = page->getCropBox();
    const int rotate = normalisedRotation(page->getRotate());
    double w = std::fabs(crop->x2 - crop->x1);
    double h = std::fabs(crop->y2 - crop->y1);
    if (rotate == 90 || rotate == 270) {
        std::swap(w, h);
    }
    const double pw = w * (dpi / 72);
    const double ph = h * (dpi / 72);
    if (!(pw >= 1 && ph >= 1 && pw < 2147483647.0 && ph < 2147483647.0)) {
        return false;
    }
    *width = static_cast<int64_t>(pw);
    *height = static_cast<int64_t>(ph);
    return true;
}

PageRenderBuffer PageRenderer::renderToBuffer(Page* page, double dpi, bool antiAlias,
                                              PageRenderAbort abort)
{
    return render(page, dpi, antiAlias, abort, false);
}

PageRenderBuffer PageRenderer::renderToGreyOrColourBuffer(Page* page, double dpi, bool antiAlias,
                                                          PageRenderAbort abort)
{
    return render(page, dpi, antiAlias, abort, true);
}

PageRenderBuffer PageRenderer::render(Page* page, double dpi, bool antiAlias, PageRenderAbort abort,
                                      bool greyScan)
{
    PageRenderBuffer buffer;
    if (!page || !page->isOk()) {
        QV_LOG("Error: Invalid or null Page");
        return buffer;
    }
    int64_t width = 0;
    int64_t height = 0;
    if (!pixelSize(page, dpi, &width, &height)) {
        // A page below one pixel is simply empty; one past the pixel range is a refusal to name.
        if (std::isfinite(dpi) && dpi > 0 && pixelSize(page, 72, &width, &height) &&
            std::max(width, height) * (dpi / 72) >= 2147483647.0) {
            char text[160];
            std::snprintf(text, sizeof text, "Page %d is too large to render at %g dpi",
                          page->getNum(), dpi);
            buffer.message_ = text;
            QV_LOG("Error: %s", text);
        }
        return buffer;
    }
    if (!pageRenderSizeAdmitted(width, height)) {
        char text[160];
        std::snprintf(
            text, sizeof text, "Page %d is too large to render at %g dpi (%lld x %lld pixels)",
            page->getNum(), dpi, static_cast<long long>(width), static_cast<long long>(height));
        buffer.message_ = text;
        QV_LOG("Error: %s", text);
        return buffer;
    }
    if (abort.asked()) {
        return buffer;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Pages drawn or kept elsewhere in the process may have to end first.
    const auto cancelled = [](const void* data) {
        return static_cast<const PageRenderAbort*>(data)->asked();
    };
    if (!buffer.reservation_.take(bytes, cancelled, &abort)) {
        return buffer;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        buffer.reservation_ = PageRenderReservation();
        buffer.message_ = "Failed to allocate memory for image buffer";
        QV_LOG("Error: %s", buffer.message_.c_str());
        return buffer;
    }
    adviseLargePages(pixels, bytes);
    // Every page picture has an opaque white background, painted by drawPage: a scan covering
    // the page is decoded over it instead.
    std::string why;
    bool asked = false;
    unsigned char* grey = nullptr;
    const bool ran = drawPage(page, antiAlias, abort, &asked, pixels, int(width), int(height), &why,
                              greyScan ? &grey : nullptr);
    if (asked) {
        std::free(grey);
        std::free(pixels);
        buffer.reservation_ = PageRenderReservation();
        return buffer;
    }
    if (grey) {
        // The colour pixels were never painted: the grey rows are the page.
        std::free(pixels);
        pixels = grey;
        buffer.bytesPerPixel_ = 1;
    }
    buffer.pixels_ = pixels;
    buffer.width_ = int(width);
    buffer.height_ = int(height);
    buffer.complete_ = ran;
    buffer.message_ = why;
    return buffer;
}

bool PageRenderer::drawPage(Page* page, bool antiAlias, const PageRenderAbort& abort,
                            bool* cancelled, unsigned char* pixels, int width, int height,
                            std::string* why, unsigned char** grey)
{
    AbortRelay relay{&abort, nullptr, cancelled};
    // Whether the pixels are white or painted yet (the renderer's, while it draws); whatever
    // ends the page, they are white where nothing was painted.
    bool white = false;
    // The grey rows of a grey render, while the page is nothing else (the renderer's, while
    // it draws); spread over the pixels when the page cannot end grey.
    unsigned char* greyRows = nullptr;
    const auto spreadGrey = [&] {
        if (greyRows) {
            spreadGreyRows(greyRows, pixels, width, height);
            std::free(greyRows);
            greyRows = nullptr;
        }
    };
    const auto whitenLeft = [&] {
        if (!white) {
            std::memset(pixels, 0xFF, size_t(width) * size_t(height) * 4);
            white = true;
        }
    };
    try {
        PageRenderer renderer(antiAlias);
        renderer.pageNum = page->getNum();
        renderer.pageWhite = &white;
        renderer.greyPage = &greyRows;
        renderer.greyWanted = grey != nullptr;
        renderer.glyphs = GlyphRasterizer::forDocument(page->getDoc()->getXRef());
        if (renderer.glyphs != nullptr) {
            renderer.glyphs->startPage();
        }
        auto layer = std::make_unique<Layer>();
        if (!layer->canvas.attachBuffer(pixels, unsigned(width), unsigned(height), width * 4)) {
            whitenLeft();
            return false;
        }
        layer->canvas.setAntiAlias(antiAlias);
        layer->canvas.setImageResample(Agg2D::ResampleOnZoomOut);
        layer->pixels = pixels;
        layer->width = width;
        layer->height = height;
        const int rotate = normalisedRotation(page->getRotate());
        layer->base = pageMatrix(*page->getCropBox(), rotate, width, height);
        renderer.layers.push_back(std::move(layer));
        // The interpreter's state starts in user space whatever the resolution; the renderer's
        // own matrix places the crop box on the pixels. Annotation appearances are drawn after
        // the contents, as viewers show them, whatever the reader's configuration says.
        relay.overBudget = &renderer.overClipBudget;
        page->display(&renderer, 72, 72, 0, 0, 1, 0, &AbortRelay::poll, &relay, 1);
        whitenLeft();
        for (const std::string& note : renderer.undrawn) {
            *why += (why->empty() ? "" : " ") + note;
        }
        if (grey) {
            *grey = std::exchange(greyRows, nullptr);
        }
        return true;
    } catch (GMemException&) {
        *why = "PageRenderer: out of memory on page " + std::to_string(page->getNum());
    } catch (std::bad_alloc&) {
        *why = "PageRenderer: out of memory on page " + std::to_string(page->getNum());
    } catch (...) {
        *why = "PageRenderer: page " + std::to_string(page->getNum()) + " failed";
    }
    spreadGrey();
    whitenLeft();
    QV_LOG("%s", why->c_str());
    return false;
}

GfxConsumerWants PageRenderer::wants()
{
    GfxConsumerWants w;
    w.tilingCells = true;
    w.softMaskGroups = true;
    w.glyphs = true;
    w.type3Glyphs = true;
    w.transparencyGroups = true;
    return w;
}

agg::trans_affine PageRenderer::deviceMatrix(GfxState* state)
{
    const double* c = state->ctm;
    agg::trans_affine m(c[0], c[1], c[2], c[3], c[4], c[5]);
    m *= top().base;
    return m;
}

void PageRenderer::spreadGreyPage()
{
    if (greyPage && *greyPage) {
        const Layer& page = *layers.front();
        spreadGreyRows(*greyPage, page.pixels, page.width, page.height);
        std::free(*greyPage);
        *greyPage = nullptr;
    }
}

void PageRenderer::whitenPage()
{
    // A paint over a grey scan needs the page in colour.
    spreadGreyPage();
    if (pageWhite && !*pageWhite) {
        const Layer& page = *layers.front();
        std::memset(page.pixels, 0xFF, size_t(page.width) * size_t(page.height) * 4);
        *pageWhite = true;
    }
}

void PageRenderer::didSaveState(GfxState*)
{
    top().canvas.pushClip();
    savedSoftMasks.push_back(softMask);
}

void PageRenderer::didRestoreState(GfxState*)
{
    top().canvas.popClip();
    if (!savedSoftMasks.empty()) {
        softMask = std::move(savedSoftMasks.back());
        savedSoftMasks.pop_back();
    }
}

void PageRenderer::checkClipBudget()
{
    uint64_t bytes = 0;
    for (const std::unique_ptr<Layer>& layer : layers) {
        bytes += layer->canvas.clipBytes();
    }
    if (bytes <= kMaxClipBytesPerPage || overClipBudget) {
        return;
    }
    overClipBudget = true;
    // Nothing more is painted, whatever runs before the interpreter checks again.
    top().canvas.clipToNothing();
    error(errSyntaxError, -1,
          "Page {0:d}: more than {1:lld} bytes held by clips in the page picture; the rest of the "
          "page is skipped",
          pageNum, static_cast<long long>(kMaxClipBytesPerPage));
}

bool PageRenderer::loadPath(GfxState* state)
{
    Agg2D& canvas = top().canvas;
    canvas.setTransformCTM(deviceMatrix(state));
    canvas.resetPath();
    if (!state->path) {
        return false;
    }
    agg::path_storage path = AGGPathFromGfxPath(state->path, 0);
    canvas.addPath(path);
    return true;
}

void PageRenderer::loadLineStyle(GfxState* state)
{
    Agg2D& canvas = top().canvas;
    // A line thinner than a pixel (0 included) is drawn one pixel wide.
    const double scale = std::sqrt(std::fabs(canvas.transformCTM().determinant()));
    double width = state->lineWidth;
    if (scale > 0 && std::isfinite(scale) && width * scale < 1) {
        width = 1 / scale;
    }
    canvas.setLineWidth(width);
    canvas.setLineCap(state->lineCap == 1   ? Agg2D::CapRound
                      : state->lineCap == 2 ? Agg2D::CapSquare
                                            : Agg2D::CapButt);
    canvas.setLineJoin(state->lineJoin == 1   ? Agg2D::JoinRound
                       : state->lineJoin == 2 ? Agg2D::JoinBevel
                                              : Agg2D::JoinMiter);
    canvas.setMiterLimit(state->miterLimit);
    canvas.removeAllLineDashes();
    const int n = state->lineDash ? std::min(state->lineDashLength, kMaxDashEntries) : 0;
    if (n > 0) {
        // An odd count repeats once more to make dash-gap pairs.
        const int total = n % 2 ? 2 * n : n;
        for (int i = 0; i + 1 < total && i < kMaxDashEntries; i += 2) {
            canvas.addLineDash(state->lineDash[i % n], state->lineDash[(i + 1) % n]);
        }
        canvas.setLineDashStart(state->lineDashStart);
    }
}

void PageRenderer::snapHairline()
{
    // A line at most a pixel wide is drawn through pixel centres, so that it fills one row or
    // column of pixels instead of smearing over two (viewers adjust hairlines the same way).
    Agg2D& canvas = top().canvas;
    const agg::trans_affine m = canvas.transformCTM();
    const double scale = std::sqrt(std::fabs(m.determinant()));
    if (!(scale > 0) || !std::isfinite(scale) || canvas.lineWidth() * scale > 1.0001 ||
        canvas.lineDashCount() > 0) {
        return;
    }
    agg::path_storage& path = canvas.path();
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
        double x;
        double y;
        const unsigned cmd = path.vertex(i, &x, &y);
        if (!agg::is_vertex(cmd)) {
            continue;
        }
        m.transform(&x, &y);
        if (!(std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) {
            return;
        }
        path.modify_vertex(i, std::floor(x) + 0.5, std::floor(y) + 0.5);
    }
    canvas.setTransformCTM(agg::trans_affine());
    canvas.setLineWidth(1);
}

void PageRenderer::didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill)
{
    Agg2D& canvas = top().canvas;
    preparePaint(state);
    unsigned char rgb[3];
    if (fill && loadPath(state)) {
        colourBytes(state->fillColorSpace, &state->fillColor, rgb);
        canvas.setFillColor(rgb[0], rgb[1], rgb[2], opacityByte(state->fillOpacity));
        canvas.drawPath(Agg2D::FillOnly, eoFill);
    }
    if (stroke && loadPath(state)) {
        colourBytes(state->strokeColorSpace, &state->strokeColor, rgb);
        loadLineStyle(state);
        snapHairline();
        canvas.setStrokeColor(rgb[0], rgb[1], rgb[2], opacityByte(state->strokeOpacity));
        canvas.drawPath(Agg2D::StrokeOnly, false);
    }
    canvas.resetPath();
}

void PageRenderer::didClip(GfxState* state, GfxClipType type)
{
    Agg2D& canvas = top().canvas;
    canvas.setTransformCTM(deviceMatrix(state));
    canvas.resetPath();
    if (state->path) {
        agg::path_storage path = AGGPathFromGfxPath(state->path, 0);
        canvas.addPath(path);
    }
    canvas.clip(type == clipEO ? Agg2D::FillEvenOdd : Agg2D::FillNonZero);
    checkClipBudget();
}

void PageRenderer::strokeOutline(GfxState* state, agg::path_storage& out)
{
    agg::path_storage path = AGGPathFromGfxPath(state->path, 0);
    agg::conv_curve<agg::path_storage> curves(path);
    agg::conv_stroke<agg::conv_curve<agg::path_storage>> outline(curves);
    const double scale = std::sqrt(std::fabs(deviceMatrix(state).determinant()));
    double width = state->lineWidth;
    if (scale > 0 && std::isfinite(scale) && width * scale < 1) {
        width = 1 / scale;
    }
    outline.width(width);
    outline.line_cap(state->lineCap == 1   ? agg::round_cap
                     : state->lineCap == 2 ? agg::square_cap
                                           : agg::butt_cap);
    outline.line_join(state->lineJoin == 1   ? agg::round_join
                      : state->lineJoin == 2 ? agg::bevel_join
                                             : agg::miter_join);
    if (!(std::fabs(width) <= kMaxOutlineWidth)) {
        return; // corrupt: the clip covers nothing
    }
    double approximation = scale > 0 && std::isfinite(scale) ? std::min(scale, 1000.0) : 1.0;
    if (width * approximation > kMaxOutlineExtent) {
        approximation = kMaxOutlineExtent / width;
    }
    curves.approximation_scale(approximation);
    outline.approximation_scale(approximation);
    out.concat_path(outline);
}

void PageRenderer::didClipToStrokePath(GfxState* state)
{
    Agg2D& canvas = top().canvas;
    canvas.setTransformCTM(deviceMatrix(state));
    canvas.resetPath();
    if (state->path) {
        strokeOutline(state, canvas.path());
    }
    canvas.clip(Agg2D::FillNonZero);
    checkClipBudget();
}

namespace {
// Real Type 3 fonts never show text from their glyphs more than a level or two deep.
constexpr int kMaxType3Depth = 8;
} // namespace

bool PageRenderer::beginType3Glyph(GfxState*, GfxFont*, const GfxGlyph&)
{
    if (type3Depth >= kMaxType3Depth) {
        QV_LOG("PageRenderer: Type 3 glyphs nested deeper than %d are not drawn", kMaxType3Depth);
        return false;
    }
    ++type3Depth;
    return true;
}

void PageRenderer::endType3Glyph(GfxState*)
{
    if (type3Depth > 0) {
        --type3Depth;
    }
}

void PageRenderer::didShowGlyph(GfxState* state, GfxFont* font, const GfxGlyph& glyph)
{
    // Modes 3 and 7 paint nothing (3 is the text layer of scanned pages); modes 4 to 7 add the
    // glyph's outline to the clip the text object sets at its end.
    const int mode = glyph.render & 7;
    const bool fill = mode == 0 || mode == 2 || mode == 4 || mode == 6;
    const bool stroke = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    const bool clips = mode >= 4;
    if ((!fill && !stroke && !clips) || !glyphs) {
        return;
    }
    Agg2D& canvas = top().canvas;
    const agg::trans_affine toDevice = deviceMatrix(state);
    if (fill && !stroke && !clips) {
        // Plain filled text, most of any text page: from the glyph's kept coverage.
        preparePaint(state);
        unsigned char rgb[3];
        colourBytes(state->fillColorSpace, &state->fillColor, rgb);
        canvas.setFillColor(rgb[0], rgb[1], rgb[2], opacityByte(state->fillOpacity));
        if (glyphs->fill(state, font, glyph, toDevice, canvas, antiAlias) !=
            GlyphRasterizer::FillResult::NotKept) {
            return;
        }
    }
    agg::path_storage outline;
    if (!glyphs->outline(state, font, glyph, outline)) {
        return;
    }
    if (clips) {
        agg::path_storage device = outline;
        device.transform_all_paths(toDevice);
        textClip.concat_path(device);
        textClips = true;
    }
    if (!fill && !stroke) {
        return;
    }
    preparePaint(state);
    unsigned char rgb[3];
    canvas.setTransformCTM(toDevice);
    if (fill) {
        canvas.resetPath();
        canvas.addPath(outline);
        colourBytes(state->fillColorSpace, &state->fillColor, rgb);
        canvas.setFillColor(rgb[0], rgb[1], rgb[2], opacityByte(state->fillOpacity));
        canvas.drawPath(Agg2D::FillOnly, false);
    }
    if (stroke) {
        canvas.resetPath();
        canvas.addPath(outline);
        colourBytes(state->strokeColorSpace, &state->strokeColor, rgb);
        loadLineStyle(state);
        canvas.setStrokeColor(rgb[0], rgb[1], rgb[2], opacityByte(state->strokeOpacity));
        canvas.drawPath(Agg2D::StrokeOnly, false);
    }
    canvas.resetPath();
}

void PageRenderer::didEndText(GfxState*)
{
    // The glyphs of the clipping modes, all of them together, narrow the clip once the text
    // object ends (ISO 32000-1, 9.3.6).
    if (!textClips) {
        return;
    }
    Agg2D& canvas = top().canvas;
    canvas.setTransformCTM(agg::trans_affine());
    canvas.resetPath();
    canvas.addPath(textClip);
    canvas.clip(Agg2D::FillNonZero);
    textClip.remove_all();
    textClips = false;
    checkClipBudget();
}
