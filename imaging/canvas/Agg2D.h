#pragma once
// The image kit's 2D canvas over agg: anti-aliased paths (fill, stroke, dashes), a linear
// gradient, tiled patterns and affinely transformed images, painted under a current
// transformation matrix (CTM) and a clip into 8-bit RGBA pixels (bytes R, G, B, A) that the
// caller owns. One canvas per picture, used on one thread, never copied.
//
// Order of use: construct, attachBuffer, clearAll, concatTransformCTM, clip (any number of
// times), set paints, resetPath/addPath, drawPath or drawImage, read clipBoundingBox, then take
// the pixels over through `rbuf`. The canvas never allocates or frees the attached pixels.
//
// Units: user units are path coordinates before the CTM; device units are pixels of the
// attached buffer, y counted along the rendering buffer's rows (with a negative stride, row 0 is
// the last row in memory). The CTM concatenates like PDF's "cm": a matrix concatenated later is
// applied to coordinates first.
//
// Compositing is source-over unless a blend mode or an alpha mask is set: solid colours,
// gradients and patterns are blended as straight (unpremultiplied) colours, images as
// premultiplied samples, into premultiplied pixels.
//
// Clipping keeps anti-aliased coverage in device pixels; clips intersect. Once a clip has been
// applied, an intersection that covers no pixel is an empty clip: every later paint changes
// nothing (it never falls back to "no clip").
//
// Hostile geometry: paths with a non-finite coordinate paint nothing (as a clip they empty the
// clip); curves and round joins are flattened no finer than kMaxFlatteningExtent device pixels
// allow; a dash pattern strokes continuously when an entry is negative or not a number, when it
// repeats within kMinDashPeriodPixels device pixels (a length of 0 included), or when it would
// cut the path into more than kMaxDashCount dashes; dash entries are clamped to
// kMaxDashLength and the phase is taken within one period. No operation throws except agg's own
// std::bad_alloc when storage cannot be had.
#include <agg2/agg_alpha_mask_u8.h>
#include <agg2/agg_basics.h>
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_conv_curve.h>
#include <agg2/agg_conv_dash.h>
#include <agg2/agg_conv_stroke.h>
#include <agg2/agg_conv_transform.h>
#include <agg2/agg_image_filters.h>
#include <agg2/agg_path_storage.h>
#include <agg2/agg_pixfmt_amask_adaptor.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_rendering_buffer.h>
// agg's span union (or, xor, subtraction) reads a span pointer that GCC cannot prove is set
// before use; agg sets it on every path that reads it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <agg2/agg_scanline_boolean_algebra.h>
#pragma GCC diagnostic pop
#include <agg2/agg_scanline_p.h>
#include <agg2/agg_scanline_storage_aa.h>
#include <agg2/agg_scanline_u.h>
#include <agg2/agg_span_allocator.h>
#include <agg2/agg_trans_affine.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "imaging/canvas/Agg2DBlender.h"
#include "imaging/canvas/ScanlineCoverage.h"

class Agg2D {
public:
    typedef agg::rgba8T<agg::linear> Color;
    typedef agg::order_rgba ComponentOrder;
    typedef agg::pixfmt_alpha_blend_rgba<agg::blender_rgba<Color, ComponentOrder>,
                                         agg::rendering_buffer>
        PixFormat;
    typedef agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<Color, ComponentOrder>,
                                         agg::rendering_buffer>
        PixFormatPre;
    typedef agg::renderer_base<PixFormat> RendererBase;
    typedef agg::renderer_base<PixFormatPre> RendererBasePre;
    // Paints under a blend mode or an alpha mask.
    typedef agg::pixfmt_custom_blend_rgba<agg2dblend::Blender<false>, agg::rendering_buffer>
        PixFormatBlend;
    typedef agg::pixfmt_custom_blend_rgba<agg2dblend::Blender<true>, agg::rendering_buffer>
        PixFormatBlendPre;
    typedef agg::amask_no_clip_gray8 AlphaMask;
    // Coordinates are clipped in double precision before agg's 24.8 fixed point, so a vertex far
    // outside the canvas can never overflow it.
    typedef agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl> Rasterizer;
    typedef agg::scanline_storage_aa<unsigned char> ScanlineStorage;
    typedef agg::span_allocator<Color> SpanAllocator;

    // Largest side of a buffer: agg's scanlines keep x in 16 bits, so a side stays well below
    // 32,768 pixels (32,000 is 106 inches at 300 dpi). It holds for attached buffers too.
    static constexpr unsigned kMaxBufferSide = 32000;
    // Largest buffer the canvas allocates itself (allocateBuffer): 1 GiB holds an A0 page at
    // 300 dpi (558 MB) while a hostile size (a 200-inch page is 14 GB at 300 dpi) is refused
    // before anything is allocated. An attached buffer is the caller's memory and is bounded by
    // the caller (page pictures by kMaxPageRenderBytes), not here.
    static constexpr uint64_t kMaxBufferBytes = uint64_t(1) << 30;
    // Device pixels a curve's control box or a stroke width may span at full flattening
    // precision; beyond it the flattening coarsens, since agg's subdivision and round joins
    // would otherwise grow without bound.
    static constexpr double kMaxFlatteningExtent = 1048576.0;
    // Dashes one stroke may produce; a finer pattern strokes continuously. Each dash is an
    // outline of its own for the stroker, and a dashed line across a poster at 1 pt dashes has
    // a few thousand: a path asking for more (a line far longer than the page, dashes far finer
    // than the pixels) would take seconds per path for nothing that shows.
    static constexpr double kMaxDashCount = 100000.0;
    // Device pixels one period of a dash pattern (every dash and gap) must span to be drawn as
    // dashes. A pattern that repeats within a pixel leaves in each pixel the same average of dash
    // and gap, which pixels cannot tell from a solid line, yet costs a dash outline per fraction
    // of a pixel (a pattern of length 0 would never advance): it strokes continuously.
    static constexpr double kMinDashPeriodPixels = 1.0;
    // Longest dash or gap kept, in user units (beyond any page): a larger entry is clamped, so
    // that the lengths of a pattern add up to a finite period.
    static constexpr double kMaxDashLength = 1e30;
    // Vertices of a path stroked in one rasteriser pass. agg sums the coverage of a scanline's
    // cells in an int, and every piece of a stroke outline (segment, join, cap) adds its own
    // winding where it lies: tens of thousands of round joins stacked on one spot overflow it.
    // A longer path is stroked in passes of this many vertices, each summed on its own.
    static constexpr unsigned kMaxStrokeVerticesPerPass = 4096;

    enum DrawPathFlag { FillOnly = 0, StrokeOnly = 1, FillAndStroke = 2 };
    // agg's numbering of caps and joins.
    enum LineCap {
        CapButt = agg::butt_cap,
        CapSquare = agg::square_cap,
        CapRound = agg::round_cap
    };
    enum LineJoin {
        JoinMiter = agg::miter_join,
        JoinMiterRevert = agg::miter_join_revert,
        JoinRound = agg::round_join,
        JoinBevel = agg::bevel_join,
        JoinMiterRound = agg::miter_join_round
    };
    // When images are resampled: never, when shrunk by more than 1.125 on an axis, always.
    enum ImageResample { NoResample = 0, ResampleOnZoomOut = 1, ResampleAlways = 2 };
    enum FillRule { FillNonZero = 0, FillEvenOdd = 1 };
    // agg's numbering of scanline boolean operations; the canvas uses SBoolAnd (intersection).
    enum SBoolType {
        SBoolOr = agg::sbool_or,
        SBoolAnd = agg::sbool_and,
        SBoolXor = agg::sbool_xor,
        SBoolXorSaddle = agg::sbool_xor_saddle,
        SBoolXorAbsDiff = agg::sbool_xor_abs_diff,
        SBoolAMinusB = agg::sbool_a_minus_b,
        SBoolBMinusA = agg::sbool_b_minus_a
    };
    // How a painter's colours are blended: as straight colours or as premultiplied samples.
    enum SpanBlend { BlendStraight = 0, BlendPremultiplied = 1 };

    // A source image: RGBA pixels (bytes R, G, B, A; a negative stride puts the first row last
    // in memory). The canvas reads it and never frees it; an image without pixels or with a
    // side of 0 draws nothing.
    struct Image {
        agg::rendering_buffer renBuf;
        Image() = default;
        Image(unsigned char* buf, unsigned width, unsigned height, int stride)
            : renBuf(buf, width, height, stride)
        { }
    };

    // A tiled paint, copied whole by the canvas: the tile image (RGBA, at least one pixel wide
    // and high, else the pattern paints nothing) and the transform from tile pixels to user
    // space. The tile's pixels stay the caller's and must outlive the paints that use them.
    struct Pattern {
        agg::trans_affine tileTransform;
        agg::rendering_buffer tile;
    };

    Agg2D();
    ~Agg2D();
    Agg2D(const Agg2D&) = delete;
    Agg2D& operator=(const Agg2D&) = delete;

    // Bytes of a buffer of width × height RGBA pixels, computed in 64 bits. Sizes are whole
    // numbers (the callers ceil them); 0 when a size is not finite, below 1, above
    // kMaxBufferSide, or the total above kMaxBufferBytes.
    static uint64_t bufferByteCount(double width, double height);
    // A buffer of width × height RGBA pixels (stride 4 × width) with every byte set to fill.
    // Ownership: NEW memory owned by the caller, released with free(); null when
    // bufferByteCount refuses the size or the memory cannot be had.
    static unsigned char* allocateBuffer(unsigned width, unsigned height, unsigned char fill);
    // The same with every byte 0 (transparent black), from memory the system hands out already
    // cleared: a large canvas costs only the rows that are painted.
    static unsigned char* allocateClearBuffer(unsigned width, unsigned height);

    // Attaches caller-owned pixels: height rows of |stride| ≥ 4 × width bytes; a negative
    // stride makes device row 0 the last row in memory. Resets the CTM, line width (1), caps and
    // joins (round), colours (fill opaque white, stroke opaque black, both solid), the paint
    // clip box and the clip bounding box (0, 0, width, height), image filter and resample mode.
    // The current path, dashes, patterns and clip coverage stay. False (and nothing attached:
    // every paint then changes nothing) for a null buffer, a side of 0 or above kMaxBufferSide,
    // or a stride too small.
    bool attachBuffer(unsigned char* buf, unsigned width, unsigned height, int stride);
    bool attach(unsigned char* buf, unsigned width, unsigned height, int stride);

    // Writes the colour into every pixel, without blending, ignoring the clips.
    void clearAll(unsigned r, unsigned g, unsigned b, unsigned a);

    // CTM := identity.
    void resetTransformCTM();
    // CTM := m followed by the old CTM (m applies to a point first).
    void concatTransformCTM(const agg::trans_affine& m);
    // The CTM itself; setTransformCTM(saved) restores one read earlier.
    const agg::trans_affine& transformCTM() const { return m_transform; }
    void setTransformCTM(const agg::trans_affine& m);

    // Colours: only the low 8 bits of each component count. Setting a colour makes that side's
    // paint solid. Alpha 0 paints nothing, whatever the paint.
    void setFillColor(unsigned r, unsigned g, unsigned b, unsigned a);
    void setStrokeColor(unsigned r, unsigned g, unsigned b, unsigned a);
    Color fillColor() const { return m_fillColor; }
    Color strokeColor() const { return m_lineColor; }

    // Stroke geometry in user units; a width of 0 or less (or not a number) strokes nothing.
    void setLineWidth(double w);
    double lineWidth() const { return m_lineWidth; }
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Dashes in user units: setLineDash replaces the pattern by one pair, addLineDash appends
    // one; the first 16 pairs count and later ones are ignored. Each subpath starts at the
    // beginning of the pattern.
    void setLineDash(double dash, double gap);
    void addLineDash(double dash, double gap);
    void removeAllLineDashes();
    // Where in the dash pattern each subpath starts, in user units, taken modulo the pattern's
    // period when a path is stroked (a negative phase counts back from the start); 0 when not
    // finite. Kept across attach.
    void setLineDashStart(double start) { m_dashStart = std::isfinite(start) ? start : 0; }
    // Miter joins longer than limit x width are beveled (agg's default 4 until set).
    void setMiterLimit(double limit)
    {
        const double l = std::isfinite(limit) && limit >= 1 ? limit : 1;
        m_convStroke.miter_limit(l);
        m_convDashStroke.miter_limit(l);
    }
    unsigned lineDashCount() const { return m_dashCount; }

    // The current path, in user units.
    void resetPath();
    // Appends every vertex of p with its command (a move-to stays a move-to).
    void addPath(agg::path_storage& p);
    // Closes the last subpath when the path ends with a vertex.
    void closePolygon();
    // The path itself, for painters that build their geometry in place.
    agg::path_storage& path() { return m_path; }

    // Paints the current path and empties it, also when nothing was painted. Fill when the fill
    // colour's alpha is not 0; stroke when the stroke colour's alpha is not 0 and the width is
    // above 0. Strokes are built in user space and transformed, so width and dashes scale with
    // the CTM. A stroke whose paint is a pattern paints nothing.
    void drawPath(DrawPathFlag flag, bool evenOdd = false);

    // The fill becomes a linear gradient along the user-space axis (x1, y1)–(x2, y2) under the
    // CTM current at this call, c1 before the axis, c2 beyond it; profile (0..1) is the part of
    // the axis the ramp takes. Also sets the fill colour to opaque black so that fills happen.
    // A CTM without inverse makes the gradient paint nothing.
    void setFillColorLinearGradient(double x1, double y1, double x2, double y2, Color c1, Color c2,
                                    double profile);
    // The paint becomes the pattern (copied). Fill patterns paint opaquely (only the tile's red,
    // green and blue are read); stroke patterns are kept but paint nothing.
    void setFillColorPattern(const Pattern& pattern);
    void setStrokeColorPattern(const Pattern& pattern);

    void setImageResample(ImageResample mode);
    // Paints the whole image into the user-space rectangle: image (0, 0) at (x1, y1),
    // (width, 0) at (x2, y1), (width, height) at (x2, y2). The rectangle stays the current
    // path. A rectangle that maps to no area draws nothing.
    void drawImage(const Image& img, double x1, double y1, double x2, double y2);
    void drawImage(const Image& img, agg::rect_base<double> r);

    // Device-unit box that bounds everything painted; attach sets it to the buffer.
    void setClipBox(double x1, double y1, double x2, double y2);

    // Intersects the clip with the current path under the CTM, filled by rule, and empties the
    // path. The clip bounding box shrinks to the path's device box. A path that leaves the
    // coverage as it was (a rectangle along the pixel axes around the whole clip, a clip that is
    // already empty, a path whose intersection comes out the same) keeps no new coverage.
    void clip(FillRule rule);
    // Intersection of the buffer and the device boxes of every clip path (x1, y1, x2, y2); a box
    // with x2 ≤ x1 or y2 ≤ y1 has no area. Not affected by paints.
    agg::rect_base<double> clipBoundingBox() const { return m_clipBox; }
    // Makes the path the clip bounding box in device units (the CTM reset), for paints that
    // cover whatever the clip lets through; false, with nothing changed, when the box is empty.
    bool setPathToClipBox();
    // True once the clips applied leave no pixel paintable.
    bool clipIsEmpty() const { return m_clipApplied && m_clipCoverages.back().empty(); }
    // True while a clip narrower than the buffer is applied.
    bool clipped() const { return m_clipApplied; }
    // Makes the clip empty: nothing paints until popClip goes back to a level below.
    void clipToNothing();

    // Clip levels, for a page's "q" ... "Q": pushClip keeps the clip as it stands, popClip goes
    // back to the clip of the matching pushClip (without one it does nothing). The clip is held
    // as one coverage per level that narrowed it, however many clips that level applied; a level
    // that did not narrow it shares the one below, so a deep nest costs only what its clips
    // changed. Both cost no copy of the coverage.
    void pushClip();
    void popClip();
    size_t clipDepth() const { return m_clipLevels.size(); }
    // Bytes held by the clip coverages of every level, for the caller's memory budget.
    uint64_t clipBytes() const { return m_clipBytes; }

    // How later paints combine with the pixels: agg2dblend::Mode (Normal after construction;
    // attach keeps it). An unknown mode paints as Normal.
    void setBlendMode(unsigned mode) { m_blendMode = mode < agg2dblend::ModeCount ? mode : 0; }
    unsigned blendMode() const { return m_blendMode; }
    // Multiplies the coverage of every later paint by mask: one byte per pixel of the attached
    // buffer, rows of its width, in the buffer's row order (borrowed; it must outlive the
    // paints that use it). Null: no mask. Attach removes it.
    void setAlphaMask(const unsigned char* mask);

    // Anti-aliasing of paints and clips, on after attach. Off, a pixel is covered whole when a
    // shape covers at least half of it and not at all otherwise, so edges make no partial
    // pixels (black art on white stays black and white).
    void setAntiAlias(bool on);

    // Sweeps the rasteriser's coverage into out (emptied first when there is any coverage):
    // kind 0 packed scanlines, kind 1 unpacked ones, another kind leaves out untouched.
    static void BooleanScanlineStroage(Rasterizer& rasterizer, ScanlineStorage& out, int kind);
    // Combines a (first operand) with the rasteriser's coverage into out by op; a and the
    // rasteriser are left unchanged. Kinds as above.
    static void BooleanCombineScanlineStroage(ScanlineStorage& a, Rasterizer& rasterizer,
                                              ScanlineStorage& out, SBoolType op, int kind);

    // The seam for painters outside the canvas (masked images, other shadings): paints the
    // current path (under the CTM, filled by rule) through the clip with the colours of
    // `spans`, an agg span generator (prepare(); generate(Color* span, int x, int y,
    // unsigned len)) working in device pixels, then empties the path like drawPath.
    template <class SpanGenerator>
    void drawPathWithSpans(SpanGenerator& spans, SpanBlend blend, FillRule rule = FillNonZero)
    {
        if (rasterizeCurrentPath(rule == FillEvenOdd)) {
            auto paint = [&](auto& base) {
                agg::renderer_scanline_aa<std::remove_reference_t<decltype(base)>, SpanAllocator,
                                          SpanGenerator>
                    ren(base, m_allocator, spans);
                renderClipped(ren);
            };
            if (blend == BlendPremultiplied) {
                withRendererBase<true>(paint);
            } else {
                withRendererBase<false>(paint);
            }
        }
        m_path.remove_all();
    }

    // Paints premultiplied RGBA samples (width x height, rows packed) one sample to one device
    // pixel, the first at device pixel (left, top), within the box, as filling their rectangle
    // with them through drawPathWithSpans paints them. Only without a clip, a mask or a blend
    // mode: false, nothing painted, otherwise. The path and the CTM are left alone.
    bool blendAlignedImage(const unsigned char* pixels, int width, int height, int64_t left,
                           int64_t top);

    // Records into out the coverage that filling path (non-zero) under the device matrix mtx
    // paints: rasterised as drawPath rasterises (flattening, anti-aliasing), but neither
    // clipped to the box or the clip nor painted. Leaves the current path empty and mtx as the
    // CTM. False, out empty, for a corrupt path.
    bool recordFillCoverage(const agg::path_storage& path, const agg::trans_affine& mtx,
                            ScanlineCoverage& out);
    // Paints a recorded coverage moved by (dx, dy) whole pixels with the solid fill colour,
    // through the clip, the mask and the blend mode, as drawPath(FillOnly) paints a path.
    void drawFillCoverage(ScanlineCoverage& coverage, int dx, int dy);

    // The attached pixels; public so that the owner can take them over after painting (the
    // canvas neither allocates nor frees them).
    agg::rendering_buffer rbuf;

private:
    friend struct Agg2DRenderer;

    enum PaintKind { PaintSolid, PaintLinearGradient, PaintPattern };
    typedef agg::conv_curve<agg::path_storage> ConvCurve;
    typedef agg::conv_stroke<ConvCurve> ConvStroke;
    typedef agg::conv_dash<ConvCurve> ConvDash;
    typedef agg::conv_stroke<ConvDash> ConvDashStroke;

    static constexpr unsigned kMaxDashPairs = 16; // what agg's dash generator keeps

    void updateApproximationScale();
    // Sets the flattening scale for the current path: the CTM's scale, lowered so that neither
    // the path's control box nor (when stroking) the line width spans more than
    // kMaxFlatteningExtent device pixels. False when a coordinate or the width is corrupt (not
    // finite or beyond any page): the path is then not painted.
    bool prepareFlattening(bool stroking);
    // True when the dashes make a pattern whose period spans kMinDashPeriodPixels under the CTM
    // and cuts the current path into at most kMaxDashCount dashes; the dash generator then
    // starts at the phase within one period.
    bool dashesUsable();
    // Strokes the current path in one rasteriser pass; answers the flattened path length the
    // dashes walked (0 when not dashed or not painted).
    double strokeCurrentPath(bool evenOdd);
    // Strokes the current path in passes of at most kMaxStrokeVerticesPerPass vertices.
    void strokeInPasses(bool evenOdd);
    // Adds a vertex source to a rasteriser; false (rasteriser reset) when a vertex is not finite.
    template <class VertexSource> static bool addChecked(Rasterizer& ras, VertexSource& vs)
    {
        double x;
        double y;
        unsigned cmd;
        vs.rewind(0);
        while (!agg::is_stop(cmd = vs.vertex(&x, &y))) {
            if (agg::is_vertex(cmd) && !(std::isfinite(x) && std::isfinite(y))) {
                ras.reset();
                return false;
            }
            ras.add_vertex(x, y, cmd);
        }
        return true;
    }
    // Resets the main rasteriser and adds the current path under the CTM. False when the path
    // is corrupt or not finite (nothing is then to be painted).
    bool rasterizeCurrentPath(bool evenOdd);
    // drawFillCoverage without a clip, a mask or a blend mode: the solid fill colour straight
    // into the pixels, source-over, within the base renderer's box.
    void paintCoverage(const ScanlineCoverage& coverage, int dx, int dy);
    // The clip step of every paint: renders the main rasteriser's coverage intersected with
    // the clip through ren (an agg scanline renderer), straight from the sweep, so that no
    // storage of the shape is made. Under an empty clip nothing is rendered.
    template <class Renderer> void renderClipped(Renderer& ren)
    {
        if (!m_clipApplied) {
            agg::render_scanlines(m_rasterizer, m_scanline, ren);
            return;
        }
        ScanlineCoverage& coverage = m_clipCoverages.back();
        if (coverage.empty()) {
            return;
        }
        agg::scanline_p8 clipLine;
        agg::scanline_p8 shapeLine;
        agg::sbool_combine_shapes_aa(agg::sbool_and, coverage, m_rasterizer, clipLine, shapeLine,
                                     m_scanline, ren);
    }
    void renderPath(bool fillColor);
    void renderImage(const Image& img, agg::trans_affine& imageMatrix);
    // Calls paint with the renderer base every paint goes through: the plain one for
    // source-over without a mask, else one that blends by the mode through the mask. Premultiplied
    // chooses the base for premultiplied source colours.
    template <bool Premultiplied, class Paint> void withRendererBase(Paint&& paint)
    {
        if (m_blendMode == agg2dblend::Normal && !m_alphaMask) {
            if constexpr (Premultiplied) {
                paint(m_renBasePre);
            } else {
                paint(m_renBase);
            }
            return;
        }
        typedef std::conditional_t<Premultiplied, PixFormatBlendPre, PixFormatBlend> Pixels;
        Pixels pixels(rbuf, m_blendMode);
        const agg::rect_i& box = m_renBase.clip_box();
        if (!m_alphaMask) {
            agg::renderer_base<Pixels> base(pixels);
            base.clip_box(box.x1, box.y1, box.x2, box.y2);
            paint(base);
            return;
        }
        AlphaMask mask(m_alphaMaskBuffer);
        typedef agg::pixfmt_amask_adaptor<Pixels, AlphaMask> Masked;
        Masked masked(pixels, mask);
        agg::renderer_base<Masked> base(masked);
        base.clip_box(box.x1, box.y1, box.x2, box.y2);
        paint(base);
    }

    PixFormat m_pixFormat;
    PixFormatPre m_pixFormatPre;
    RendererBase m_renBase;
    RendererBasePre m_renBasePre;
    SpanAllocator m_allocator;
    double m_clipBoxX1 = 0;
    double m_clipBoxY1 = 0;
    double m_clipBoxX2 = 0;
    double m_clipBoxY2 = 0;
    agg::scanline_u8 m_scanline;
    // Kept coverages are painted through this one: a page paints thousands of glyphs.
    agg::scanline_p8 m_packedScanline;
    Rasterizer m_rasterizer;

    Color m_fillColor;
    Color m_lineColor;
    Color m_fillGradient[256];
    LineCap m_lineCap = CapRound;
    LineJoin m_lineJoin = JoinRound;
    PaintKind m_fillPaint = PaintSolid;
    PaintKind m_linePaint = PaintSolid;
    agg::trans_affine m_fillGradientMatrix;
    bool m_fillGradientUsable = false;
    double m_fillGradientD1 = 0;
    double m_fillGradientD2 = 0;
    agg::image_filter_lut m_imageFilterLut;
    ImageResample m_imageResample = NoResample;
    double m_lineWidth = 1.0;
    double m_approximationScale = 1.0;

    agg::path_storage m_path;
    agg::trans_affine m_transform;
    ConvCurve m_convCurve;
    agg::conv_transform<ConvCurve> m_pathTransform;
    ConvStroke m_convStroke;
    agg::conv_transform<ConvStroke> m_strokeTransform;
    ConvDash m_convDash;
    ConvDashStroke m_convDashStroke;
    agg::conv_transform<ConvDashStroke> m_dashStrokeTransform;
    double m_dashes[2 * kMaxDashPairs] = {};
    unsigned m_dashCount = 0;
    double m_dashStart = 0;

    // Clip state. While m_clipApplied, m_clipCoverages.back() is the clip (empty: nothing is
    // paintable); the coverages below it are those the saved levels go back to.
    struct ClipLevel {
        size_t coverages; // coverages held when the level was pushed
        bool applied;
        agg::rect_base<double> box;
    };
    // The device box of the current path when it is one rectangle with sides along the pixel
    // axes; false for any other path.
    bool currentPathIsDeviceRectangle(agg::rect_base<double>* box);
    // Makes next the clip: it replaces the coverage of the current level, or is added for it.
    void keepClipCoverage(ScanlineCoverage&& next);
    Rasterizer m_clipRasterizer;
    std::vector<ScanlineCoverage> m_clipCoverages;
    std::vector<ClipLevel> m_clipLevels;
    uint64_t m_clipBytes = 0;
    bool m_clipApplied = false;
    agg::rect_base<double> m_clipBox{0, 0, 0, 0};

    Pattern m_strokePattern;
    Pattern m_fillPattern;

    unsigned m_blendMode = agg2dblend::Normal;
    const unsigned char* m_alphaMask = nullptr;
    agg::rendering_buffer m_alphaMaskBuffer;
};
