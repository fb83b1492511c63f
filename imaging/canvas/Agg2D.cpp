// Canvas state: buffers and attaching, transforms, stroke settings, the current path and the
// path paints. Clipping lives in Agg2DClip.cpp, the paint templates in Agg2DRenderer.h.
#include "imaging/canvas/Agg2D.h"

#include "imaging/canvas/Agg2DRenderer.h"

#include <agg2/agg_bounding_rect.h>
#include <agg2/agg_path_length.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// User coordinates beyond this are treated as corrupt: squares and products of such values
// overflow inside agg's curve subdivision and stroker, where a NaN never lets it stop.
constexpr double kMaxUserCoordinate = 1e30;

// A device coordinate kept inside what the rasteriser's fixed point and the base renderers'
// integers can hold, whatever a caller passes.
double boundedDeviceCoordinate(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double limit = double(Agg2D::kMaxBufferSide) + 1;
    return std::clamp(v, -limit, limit);
}

int truncatedDeviceCoordinate(double v)
{
    return int(boundedDeviceCoordinate(v));
}

// Pixels ahead of a painted glyph's row that are fetched for the next glyph: one cache line.
constexpr int kPrefetchPixels = 16;

// agg's source-over of a straight colour into premultiplied pixels (blender_rgba: lerp for the
// colour, prelerp for alpha) comes, for every input, to (p (255 - a) + q a) / 255 rounded, where
// q is the colour's component and 255 for alpha. The four bytes of a pixel are worked at once
// as the 16-bit lanes of one word: no lane passes 255 x 255 + 255.
constexpr uint64_t kLaneLowBytes = 0x00FF00FF00FF00FFull;

// The four bytes of a pixel, one to a lane.
uint64_t sourceOverLanes(const unsigned char* pixel)
{
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    uint64_t x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & kLaneLowBytes;
}

// Blends the colour spread by sourceOverLanes ({r, g, b, 255}) into p at alpha.
inline void sourceOver(unsigned char* p, uint64_t colour, unsigned alpha)
{
    uint64_t x = sourceOverLanes(p) * (255 - alpha) + colour * alpha + 0x0080008000800080ull;
    x = ((x + ((x >> 8) & kLaneLowBytes)) >> 8) & kLaneLowBytes;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    const uint32_t v = uint32_t(x | (x >> 16));
    std::memcpy(p, &v, 4);
}

// One pixel of a solid fill at a cover, as paintCoverage paints a cover of a span.
inline void paintPixel(unsigned char* p, unsigned char cover, bool opaque, uint32_t solidPixel,
                       uint64_t colour, unsigned fillAlpha)
{
    if (opaque && cover == agg::cover_mask) {
        std::memcpy(p, &solidPixel, 4);
    } else if (cover != 0) {
        sourceOver(p, colour, Agg2D::Color::mult_cover(fillAlpha, cover));
    }
}

#if defined(__SSE2__)
// agg's multiply of 8-bit values, (a b + 128 + ((a b + 128) >> 8)) >> 8, in 16-bit lanes.
inline __m128i multiplyLanes(__m128i a, __m128i b)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// sourceOver of two pixels (8 lanes) at their alphas: p (255 - a) + q a never passes 255 x 255,
// so the sum and its rounding stay within 16 bits, lane for lane as sourceOver computes.
inline __m128i sourceOverLanes2(__m128i pixels, __m128i colour, __m128i alpha)
{
    __m128i x = _mm_mullo_epi16(pixels, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    x = _mm_add_epi16(_mm_add_epi16(x, _mm_mullo_epi16(colour, alpha)), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
#endif

static_assert(ScanlineCoverage::kRasterGroup == 4, "paintGroup blends four pixels");

// Four neighbouring pixels of a solid fill at their four covers, each as paintPixel paints it.
inline void paintGroup(unsigned char* p, const unsigned char* cover, bool opaque,
                       uint32_t solidPixel, uint64_t colour, unsigned fillAlpha)
{
    uint32_t covers;
    std::memcpy(&covers, cover, 4);
    if (covers == 0) {
        return;
    }
    if (opaque && covers == 0xFFFFFFFFu) {
        for (int i = 0; i < 4; ++i) {
            std::memcpy(p + 4 * i, &solidPixel, 4);
        }
        return;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Each cover spread over the four bytes of its pixel, then to 16-bit lanes.
    __m128i k = _mm_cvtsi32_si128(int(covers));
    k = _mm_unpacklo_epi8(k, k);
    k = _mm_unpacklo_epi16(k, k);
    __m128i alphaLow = _mm_unpacklo_epi8(k, zero);
    __m128i alphaHigh = _mm_unpackhi_epi8(k, zero);
    if (!opaque) {
        const __m128i a = _mm_set1_epi16(short(fillAlpha));
        alphaLow = multiplyLanes(alphaLow, a);
        alphaHigh = multiplyLanes(alphaHigh, a);
    }
    // The colour's lanes {r, g, b, 255} twice.
    const __m128i q = _mm_set1_epi64x(int64_t(colour));
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = sourceOverLanes2(_mm_unpacklo_epi8(pixels, zero), q, alphaLow);
    const __m128i high = sourceOverLanes2(_mm_unpackhi_epi8(pixels, zero), q, alphaHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
#else
    for (int i = 0; i < 4; ++i) {
        paintPixel(p + 4 * i, cover[i], opaque, solidPixel, colour, fillAlpha);
    }
#endif
}

} // namespace

Agg2D::Agg2D()
    : rbuf(), m_pixFormat(rbuf), m_pixFormatPre(rbuf), m_renBase(m_pixFormat),
      m_renBasePre(m_pixFormatPre), m_fillColor(255, 255, 255, 255), m_lineColor(0, 0, 0, 255),
      m_convCurve(m_path), m_pathTransform(m_convCurve, m_transform), m_convStroke(m_convCurve),
      m_strokeTransform(m_convStroke, m_transform), m_convDash(m_convCurve),
      m_convDashStroke(m_convDash), m_dashStrokeTransform(m_convDashStroke, m_transform)
{
    for (Color& c : m_fillGradient) {
        c = Color(0, 0, 0, 0);
    }
    m_convStroke.line_cap(agg::line_cap_e(m_lineCap));
    m_convStroke.line_join(agg::line_join_e(m_lineJoin));
    m_convDashStroke.line_cap(agg::line_cap_e(m_lineCap));
    m_convDashStroke.line_join(agg::line_join_e(m_lineJoin));
    m_imageFilterLut.calculate(agg::image_filter_bilinear(), true);
    m_rasterizer.clip_box(0, 0, 0, 0);
    m_clipRasterizer.clip_box(0, 0, 0, 0);
}

Agg2D::~Agg2D() = default;

uint64_t Agg2D::bufferByteCount(double width, double height)
{
    // The comparisons are written so that NaN fails them.
    if (!(width >= 1 && height >= 1 && width <= kMaxBufferSide && height <= kMaxBufferSide)) {
        return 0;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    return bytes <= kMaxBufferBytes ? bytes : 0;
}

unsigned char* Agg2D::allocateBuffer(unsigned width, unsigned height, unsigned char fill)
{
    const uint64_t bytes = bufferByteCount(width, height);
    if (bytes == 0) {
        return nullptr;
    }
    auto* buf = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (buf) {
        std::memset(buf, fill, size_t(bytes));
    }
    return buf;
}

unsigned char* Agg2D::allocateClearBuffer(unsigned width, unsigned height)
{
    const uint64_t bytes = bufferByteCount(width, height);
    if (bytes == 0) {
        return nullptr;
    }
    return static_cast<unsigned char*>(std::calloc(1, size_t(bytes)));
}

bool Agg2D::attachBuffer(unsigned char* buf, unsigned width, unsigned height, int stride)
{
    return attach(buf, width, height, stride);
}

bool Agg2D::attach(unsigned char* buf, unsigned width, unsigned height, int stride)
{
    const int64_t rowBytes = stride < 0 ? -int64_t(stride) : int64_t(stride);
    const bool usable = buf && width >= 1 && height >= 1 && width <= kMaxBufferSide &&
                        height <= kMaxBufferSide && rowBytes >= int64_t(width) * 4;
    if (usable) {
        rbuf.attach(buf, width, height, stride);
    } else {
        rbuf.attach(nullptr, 0, 0, 0);
    }
    m_renBase.reset_clipping(true);
    m_renBasePre.reset_clipping(true);
    setAlphaMask(nullptr);

    resetTransformCTM();
    setLineWidth(1.0);
    m_fillColor = Color(255, 255, 255, 255);
    m_lineColor = Color(0, 0, 0, 255);
    m_fillPaint = PaintSolid;
    m_linePaint = PaintSolid;
    setClipBox(0, 0, rbuf.width(), rbuf.height());
    setLineCap(CapRound);
    setLineJoin(JoinRound);
    m_imageFilterLut.calculate(agg::image_filter_bilinear(), true);
    m_imageResample = NoResample;
    m_rasterizer.gamma(agg::gamma_none());
    m_clipRasterizer.gamma(agg::gamma_none());
    // Clip coverage only matters where paints can land; limiting its rasteriser to the buffer
    // keeps a clip path far outside from building cells for millions of rows.
    m_clipRasterizer.clip_box(0, 0, rbuf.width(), rbuf.height());
    m_clipBox = agg::rect_base<double>(0, 0, rbuf.width(), rbuf.height());
    return usable;
}

void Agg2D::clearAll(unsigned r, unsigned g, unsigned b, unsigned a)
{
    const unsigned char pixel[4] = {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b), static_cast<unsigned char>(a)};
    for (unsigned y = 0; y < rbuf.height(); ++y) {
        unsigned char* p = rbuf.row_ptr(int(y));
        for (unsigned x = 0; x < rbuf.width(); ++x, p += 4) {
            std::memcpy(p, pixel, 4);
        }
    }
}

void Agg2D::resetTransformCTM()
{
    m_transform.reset();
    updateApproximationScale();
}

void Agg2D::concatTransformCTM(const agg::trans_affine& m)
{
    m_transform.premultiply(m);
    updateApproximationScale();
}

void Agg2D::setTransformCTM(const agg::trans_affine& m)
{
    m_transform = m;
    updateApproximationScale();
}

void Agg2D::updateApproximationScale()
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;
    m_transform.transform(&x1, &y1);
    m_transform.transform(&x2, &y2);
    const double s = 2 * 0.7071068 * std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A degenerate or broken CTM paints nothing anyway; flattening must still terminate.
    m_approximationScale = (std::isfinite(s) && s > 0) ? s : 1.0;
}

void Agg2D::setFillColor(unsigned r, unsigned g, unsigned b, unsigned a)
{
    m_fillColor = Color(r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
    m_fillPaint = PaintSolid;
}

void Agg2D::setStrokeColor(unsigned r, unsigned g, unsigned b, unsigned a)
{
    m_lineColor = Color(r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF);
    m_linePaint = PaintSolid;
}

void Agg2D::setLineWidth(double w)
{
    m_lineWidth = w;
    m_convStroke.width(w);
    m_convDashStroke.width(w);
}

void Agg2D::setLineCap(LineCap cap)
{
    m_lineCap = cap;
    m_convStroke.line_cap(agg::line_cap_e(cap));
    m_convDashStroke.line_cap(agg::line_cap_e(cap));
}

void Agg2D::setLineJoin(LineJoin join)
{
    m_lineJoin = join;
    m_convStroke.line_join(agg::line_join_e(join));
    m_convDashStroke.line_join(agg::line_join_e(join));
}

void Agg2D::setLineDash(double dash, double gap)
{
    removeAllLineDashes();
    addLineDash(dash, gap);
}

void Agg2D::addLineDash(double dash, double gap)
{
    // agg's dash generator keeps 16 pairs; the copy here mirrors it for the checks at paint time.
    if (m_dashCount >= kMaxDashPairs) {
        return;
    }
    // A NaN stays and makes the pattern unusable; only magnitudes are clamped.
    dash = std::min(dash, kMaxDashLength);
    gap = std::min(gap, kMaxDashLength);
    m_dashes[2 * m_dashCount] = dash;
    m_dashes[2 * m_dashCount + 1] = gap;
    ++m_dashCount;
    m_convDash.add_dash(dash, gap);
}

void Agg2D::removeAllLineDashes()
{
    m_dashCount = 0;
    m_convDash.remove_all_dashes();
}

void Agg2D::resetPath()
{
    m_path.remove_all();
}

void Agg2D::addPath(agg::path_storage& p)
{
    m_path.concat_path(p);
}

void Agg2D::closePolygon()
{
    double x;
    double y;
    if (agg::is_vertex(m_path.last_vertex(&x, &y))) {
        m_path.close_polygon();
    }
}

bool Agg2D::prepareFlattening(bool stroking)
{
    double x;
    double y;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool first = true;
    for (unsigned i = 0; i < m_path.total_vertices(); ++i) {
        if (!agg::is_vertex(m_path.vertex(i, &x, &y))) {
            continue;
        }
        if (!(std::fabs(x) <= kMaxUserCoordinate && std::fabs(y) <= kMaxUserCoordinate)) {
            return false;
        }
        if (first) {
            minX = maxX = x;
            minY = maxY = y;
            first = false;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (stroking && !(std::fabs(m_lineWidth) <= kMaxUserCoordinate)) {
        return false;
    }
    double s = m_approximationScale;
    const double extent = std::max(maxX - minX, maxY - minY);
    if (extent * s > kMaxFlatteningExtent) {
        s = kMaxFlatteningExtent / extent;
    }
    if (stroking && m_lineWidth * s > kMaxFlatteningExtent) {
        s = kMaxFlatteningExtent / m_lineWidth;
    }
    m_convCurve.approximation_scale(s);
    m_convStroke.approximation_scale(s);
    m_convDashStroke.approximation_scale(s);
    return true;
}

bool Agg2D::dashesUsable()
{
    if (m_dashCount == 0) {
        return false;
    }
    double period = 0;
    for (unsigned i = 0; i < 2 * m_dashCount; ++i) {
        if (!(m_dashes[i] >= 0)) {
            return false;
        }
        period += m_dashes[i];
    }
    // The pattern is laid out in user space: its period spans at most this many pixels along
    // the direction the CTM stretches most (within a factor of the square root of 2).
    double m[6];
    m_transform.store_to(m);
    const double stretch = std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
    if (!(period * stretch >= kMinDashPeriodPixels)) {
        return false;
    }
    // Each pair gives at most one dash per period of path length.
    const double length = agg::path_length(m_convCurve);
    if (!(length / period * m_dashCount <= kMaxDashCount)) {
        return false;
    }
    // agg walks the phase through the pattern dash by dash, so a phase of many periods would
    // take as many steps: it gets the phase within one period.
    double start = std::fmod(m_dashStart, period);
    if (start < 0) {
        start += period;
    }
    m_convDash.dash_start(start);
    return true;
}

void Agg2D::drawPath(DrawPathFlag flag, bool evenOdd)
{
    const bool fill = flag == FillOnly || flag == FillAndStroke;
    const bool stroke = flag == StrokeOnly || flag == FillAndStroke;
    if (fill && m_fillColor.a != 0 && rasterizeCurrentPath(evenOdd)) {
        renderPath(true);
    }
    // Pattern strokes paint nothing, so their outline is not even built.
    if (stroke && m_lineColor.a != 0 && m_lineWidth > 0 && m_linePaint != PaintPattern) {
        if (m_path.total_vertices() > kMaxStrokeVerticesPerPass) {
            strokeInPasses(evenOdd);
        } else {
            strokeCurrentPath(evenOdd);
        }
    }
    m_path.remove_all();
}

double Agg2D::strokeCurrentPath(bool evenOdd)
{
    if (!prepareFlattening(true)) {
        return 0;
    }
    m_rasterizer.reset();
    m_rasterizer.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    const bool dashed = dashesUsable();
    const bool added = dashed ? addChecked(m_rasterizer, m_dashStrokeTransform)
                              : addChecked(m_rasterizer, m_strokeTransform);
    if (added) {
        renderPath(false);
    }
    return dashed ? agg::path_length(m_convCurve) : 0;
}

void Agg2D::strokeInPasses(bool evenOdd)
{
    agg::path_storage whole;
    whole.concat_path(m_path);
    const double dashStart = m_dashStart;
    m_path.remove_all();
    unsigned inPass = 0;
    double startX = 0;
    double startY = 0;
    bool subpathCut = false;
    for (unsigned i = 0; i < whole.total_vertices(); ++i) {
        double x;
        double y;
        const unsigned cmd = whole.vertex(i, &x, &y);
        if (agg::is_move_to(cmd)) {
            startX = x;
            startY = y;
            subpathCut = false;
            m_path.move_to(x, y);
        } else if (agg::is_vertex(cmd)) {
            m_path.vertices().add_vertex(x, y, cmd);
        } else if (agg::is_close(cmd) && subpathCut) {
            // The pass holding the end of a cut subpath does not hold its start.
            m_path.line_to(startX, startY);
        } else {
            m_path.vertices().add_vertex(x, y, cmd);
        }
        // A pass ends only after a line, never inside a curve's control points.
        if (++inPass >= kMaxStrokeVerticesPerPass && agg::is_line_to(cmd) &&
            i + 1 < whole.total_vertices()) {
            // The next pass's dashes go on where this pass's ended.
            m_dashStart += strokeCurrentPath(evenOdd);
            m_path.remove_all();
            m_path.move_to(x, y);
            subpathCut = true;
            inPass = 0;
        }
    }
    strokeCurrentPath(evenOdd);
    m_dashStart = dashStart;
}

bool Agg2D::recordFillCoverage(const agg::path_storage& path, const agg::trans_affine& mtx,
                               ScanlineCoverage& out)
{
    out.prepare();
    m_path.remove_all();
    // The vertices as concat_path takes them, read in place: a kept outline is not copied.
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
        double x;
        double y;
        const unsigned cmd = path.vertex(i, &x, &y);
        m_path.vertices().add_vertex(x, y, cmd);
    }
    setTransformCTM(mtx);
    // A shape recorded to be moved later must not be cut at the box where it was recorded.
    m_rasterizer.reset_clipping();
    const bool usable = rasterizeCurrentPath(false);
    if (usable) {
        // Packed scanlines keep a glyph's solid runs as one cover each, painted a run at a time.
        agg::scanline_p8 packed;
        agg::render_scanlines(m_rasterizer, packed, out);
        out.keepRaster();
    }
    // Setting the box again also empties the rasteriser.
    m_rasterizer.clip_box(m_clipBoxX1, m_clipBoxY1, m_clipBoxX2, m_clipBoxY2);
    m_path.remove_all();
    return usable;
}

void Agg2D::drawFillCoverage(ScanlineCoverage& coverage, int dx, int dy)
{
    if (m_fillPaint != PaintSolid || m_fillColor.a == 0 || coverage.empty()) {
        return;
    }
    if (!m_clipApplied && m_blendMode == agg2dblend::Normal && !m_alphaMask) {
        paintCoverage(coverage, dx, dy);
        return;
    }
    coverage.setShift(dx, dy);
    withRendererBase<false>([&](auto& base) {
        agg::renderer_scanline_aa_solid<std::remove_reference_t<decltype(base)>> ren(base);
        ren.color(m_fillColor);
        if (!m_clipApplied) {
            // agg's mask adaptor fills a solid run at the mask's strength, dropping the run's
            // own cover: through a mask every pixel takes its cover from an unpacked scanline.
            if (m_alphaMask) {
                agg::render_scanlines(coverage, m_scanline, ren);
            } else {
                agg::render_scanlines(coverage, m_packedScanline, ren);
            }
            return;
        }
        ScanlineCoverage& clip = m_clipCoverages.back();
        if (clip.empty()) {
            return;
        }
        agg::scanline_p8 clipLine;
        agg::scanline_p8 shapeLine;
        agg::sbool_combine_shapes_aa(agg::sbool_and, clip, coverage, clipLine, shapeLine,
                                     m_scanline, ren);
    });
    coverage.setShift(0, 0);
}

void Agg2D::paintCoverage(const ScanlineCoverage& coverage, int dx, int dy)
{
    // What agg's solid scanline renderer does through the base renderer's box, without making
    // a scanline of each row first: a page paints thousands of glyphs of a few rows each.
    const Color c = m_fillColor;
    const bool opaque = c.is_opaque();
    const unsigned char bytes[4] = {c.r, c.g, c.b, c.a};
    uint32_t solidPixel;
    std::memcpy(&solidPixel, bytes, 4);
    const unsigned char target[4] = {c.r, c.g, c.b, 255};
    const uint64_t colour = sourceOverLanes(target);
    const int x1 = m_renBase.xmin();
    const int y1 = m_renBase.ymin();
    const int x2 = m_renBase.xmax();
    const int y2 = m_renBase.ymax();
    if (const unsigned char* raster = coverage.raster()) {
        // The box moved by (dx, dy), cut to the base renderer's; groups of pixels may run on
        // into the raster's padding (cover 0, left as they are) while they stay in the box.
        const int stride = coverage.rasterStride();
        const int left = coverage.min_x() + dx;
        const int top = coverage.min_y() + dy;
        const int from = std::max(left, x1);
        const int to = std::min(coverage.max_x() + dx + 1, x2 + 1);
        const int groupsTo = std::min(left + stride, x2 + 1);
        const int rowFrom = std::max(top, y1);
        const int rowTo = std::min(coverage.max_y() + dy, y2);
        if (from >= to) {
            return;
        }
        const unsigned alpha = c.a;
        const int ahead = left + stride + kPrefetchPixels;
        for (int y = rowFrom; y <= rowTo; ++y) {
            unsigned char* row = rbuf.row_ptr(y);
            if (ahead >= x1 && ahead <= x2) {
                __builtin_prefetch(row + size_t(ahead) * 4, 1);
            }
            const unsigned char* k = raster + size_t(y - top) * size_t(stride) + (from - left);
            unsigned char* p = row + size_t(from) * 4;
            int x = from;
            for (; x < to && x + ScanlineCoverage::kRasterGroup <= groupsTo;
                 x += ScanlineCoverage::kRasterGroup, k += ScanlineCoverage::kRasterGroup,
                 p += 4 * ScanlineCoverage::kRasterGroup) {
                paintGroup(p, k, opaque, solidPixel, colour, alpha);
            }
            for (; x < to; ++x, ++k, p += 4) {
                paintPixel(p, *k, opaque, solidPixel, colour, alpha);
            }
        }
        return;
    }
    coverage.forEachRow([&](int recordedY, uint32_t count, auto span, const unsigned char* cover) {
        const int y = recordedY + dy;
        if (y < y1 || y > y2) {
            return;
        }
        unsigned char* row = rbuf.row_ptr(y);
        // The next glyph of a line lands just right of this one, on rows most likely out of
        // the cache: asking for them now lets them arrive while this glyph is painted.
        const ScanlineCoverage::Span lastSpan = span(count - 1);
        const int ahead =
            lastSpan.x + dx + (lastSpan.len < 0 ? -lastSpan.len : lastSpan.len) + kPrefetchPixels;
        if (ahead > x1 && ahead <= x2) {
            __builtin_prefetch(row + size_t(ahead) * 4, 1);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const ScanlineCoverage::Span s = span(i);
            const bool solid = s.len < 0;
            const unsigned char* k = cover;
            cover += solid ? 1 : s.len;
            int x = s.x + dx;
            int end = x + (solid ? -s.len : s.len); // one past the last pixel
            if (x < x1) {
                k += solid ? 0 : x1 - x;
                x = x1;
            }
            end = std::min(end, x2 + 1);
            if (x >= end) {
                continue;
            }
            unsigned char* p = row + size_t(x) * 4;
            unsigned char* const last = row + size_t(end) * 4;
            if (solid) {
                if (opaque && *k == agg::cover_mask) {
                    for (; p < last; p += 4) {
                        std::memcpy(p, &solidPixel, 4);
                    }
                } else {
                    const unsigned alpha = Color::mult_cover(c.a, *k);
                    for (; p < last; p += 4) {
                        sourceOver(p, colour, alpha);
                    }
                }
                continue;
            }
            for (; p < last; p += 4, ++k) {
                paintPixel(p, *k, opaque, solidPixel, colour, c.a);
            }
        }
    });
}

bool Agg2D::blendAlignedImage(const unsigned char* pixels, int width, int height, int64_t left,
                              int64_t top)
{
    if (m_clipApplied || m_alphaMask || m_blendMode != agg2dblend::Normal) {
        return false;
    }
    if (width <= 0 || height <= 0) {
        return true;
    }
    // What the span painter's renderer does with a rectangle covered whole: each row's samples
    // blended at full cover, opaque ones copied.
    const int64_t x1 = std::max<int64_t>(left, m_renBasePre.xmin());
    const int64_t x2 = std::min<int64_t>(left + width - 1, m_renBasePre.xmax());
    const int64_t y1 = std::max<int64_t>(top, m_renBasePre.ymin());
    const int64_t y2 = std::min<int64_t>(top + height - 1, m_renBasePre.ymax());
    if (x1 > x2 || y1 > y2) {
        return true;
    }
    static_assert(sizeof(Color) == 4, "a sample is four bytes R, G, B, A");
    const unsigned len = unsigned(x2 - x1 + 1);
    std::vector<Color> span(len);
    for (int64_t y = y1; y <= y2; ++y) {
        const unsigned char* row =
            pixels + (size_t(y - top) * size_t(width) + size_t(x1 - left)) * 4;
        std::memcpy(static_cast<void*>(span.data()), row, size_t(len) * 4);
        m_renBasePre.blend_color_hspan(int(x1), int(y), len, span.data(), nullptr, agg::cover_full);
    }
    return true;
}

bool Agg2D::rasterizeCurrentPath(bool evenOdd)
{
    m_rasterizer.reset();
    m_rasterizer.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    return prepareFlattening(false) && addChecked(m_rasterizer, m_pathTransform);
}

void Agg2D::setFillColorLinearGradient(double x1, double y1, double x2, double y2, Color c1,
                                       Color c2, double profile)
{
    const double p = std::isnan(profile) ? 1.0 : std::clamp(profile, 0.0, 1.0);
    const int e = int(p * 127);
    const int start = 128 - e;
    const int end = e > 0 ? 128 + e : 129 - e;
    for (int i = 0; i < 256; ++i) {
        if (i < start) {
            m_fillGradient[i] = c1;
        } else if (i < end) {
            const int w = int(double(i - start) / double(end - start) * 255 + 0.5);
            m_fillGradient[i] = c1.gradient(c2, w / 255.0);
        } else {
            m_fillGradient[i] = c2;
        }
    }

    const double dx = x2 - x1;
    const double dy = y2 - y1;
    agg::trans_affine m = agg::trans_affine_rotation(std::atan2(dy, dx));
    m *= agg::trans_affine_translation(x1, y1);
    m *= m_transform;
    m_fillGradientD1 = 0;
    m_fillGradientD2 = std::sqrt(dx * dx + dy * dy);
    m_fillGradientUsable = Agg2DRenderer::invertedForSpans(m) && std::isfinite(m_fillGradientD2) &&
                           m_fillGradientD2 <= kMaxUserCoordinate;
    m_fillGradientMatrix = m;
    m_fillPaint = PaintLinearGradient;
    m_fillColor = Color(0, 0, 0, 255);
}

void Agg2D::setFillColorPattern(const Pattern& pattern)
{
    m_fillPattern = pattern;
    m_fillPaint = PaintPattern;
}

void Agg2D::setStrokeColorPattern(const Pattern& pattern)
{
    m_strokePattern = pattern;
    m_linePaint = PaintPattern;
}

void Agg2D::setImageResample(ImageResample mode)
{
    m_imageResample = mode;
}

void Agg2D::drawImage(const Image& img, agg::rect_base<double> r)
{
    drawImage(img, r.x1, r.y1, r.x2, r.y2);
}

void Agg2D::drawImage(const Image& img, double x1, double y1, double x2, double y2)
{
    m_path.remove_all();
    m_path.move_to(x1, y1);
    m_path.line_to(x2, y1);
    m_path.line_to(x2, y2);
    m_path.line_to(x1, y2);
    m_path.close_polygon();

    const agg::rendering_buffer& src = img.renBuf;
    if (!src.buf() || src.width() == 0 || src.height() == 0) {
        return;
    }
    const double parallelogram[6] = {x1, y1, x2, y1, x2, y2};
    agg::trans_affine imageMatrix(0, 0, src.width(), src.height(), parallelogram);
    imageMatrix *= m_transform;
    if (!Agg2DRenderer::invertedForSpans(imageMatrix)) {
        return;
    }
    // The rasteriser keeps the filling rule of the last drawPath.
    m_rasterizer.reset();
    if (prepareFlattening(false) && addChecked(m_rasterizer, m_pathTransform)) {
        renderImage(img, imageMatrix);
    }
}

void Agg2D::setClipBox(double x1, double y1, double x2, double y2)
{
    m_clipBoxX1 = boundedDeviceCoordinate(x1);
    m_clipBoxY1 = boundedDeviceCoordinate(y1);
    m_clipBoxX2 = boundedDeviceCoordinate(x2);
    m_clipBoxY2 = boundedDeviceCoordinate(y2);
    m_renBase.clip_box(truncatedDeviceCoordinate(x1), truncatedDeviceCoordinate(y1),
                       truncatedDeviceCoordinate(x2), truncatedDeviceCoordinate(y2));
    m_renBasePre.clip_box(truncatedDeviceCoordinate(x1), truncatedDeviceCoordinate(y1),
                          truncatedDeviceCoordinate(x2), truncatedDeviceCoordinate(y2));
    m_rasterizer.clip_box(m_clipBoxX1, m_clipBoxY1, m_clipBoxX2, m_clipBoxY2);
}

void Agg2D::setAlphaMask(const unsigned char* mask)
{
    m_alphaMask = mask && rbuf.buf() ? mask : nullptr;
    if (m_alphaMask) {
        // The mask's rows follow the buffer's: a negative stride puts its first row last.
        const int stride = rbuf.stride() < 0 ? -int(rbuf.width()) : int(rbuf.width());
        m_alphaMaskBuffer.attach(const_cast<unsigned char*>(mask), rbuf.width(), rbuf.height(),
                                 stride);
    } else {
        m_alphaMaskBuffer.attach(nullptr, 0, 0, 0);
    }
}

void Agg2D::renderPath(bool fillColor)
{
    Agg2DRenderer::renderPath(*this, fillColor);
}

void Agg2D::renderImage(const Image& img, agg::trans_affine& imageMatrix)
{
    Agg2DRenderer::renderImage(*this, img, imageMatrix);
}
