#pragma once
// The canvas's built-in paints, run on the coverage of one shape through the clip step: solid
// colours, the linear gradient and fill patterns through the straight-alpha renderer, images
// through the premultiplied one. Used by Agg2D only; painters outside the canvas go through
// Agg2D::drawPathWithSpans instead.
#include "imaging/canvas/Agg2D.h"

#include <agg2/agg_image_accessors.h>
#include <agg2/agg_span_gradient.h>
#include <agg2/agg_span_image_filter_rgb.h>
#include <agg2/agg_span_image_filter_rgba.h>
#include <agg2/agg_span_interpolator_linear.h>

#include <cmath>

// The gradient function handed to agg's span gradient: the coordinate along the axis, so the
// colour is constant across it.
struct gradient_linear {
    static int calculate(int x, int, int) { return x; }
};

struct Agg2DRenderer {
    // agg's span gradient reads its colours through size() and operator[].
    struct GradientTable {
        const Agg2D::Color* colors;
        static unsigned size() { return 256; }
        const Agg2D::Color& operator[](unsigned i) const { return colors[i]; }
    };

    // Paints the rasteriser's coverage with the fill paint (fillColor) or the stroke paint.
    static void renderPath(Agg2D& gr, bool fillColor)
    {
        const Agg2D::PaintKind paint = fillColor ? gr.m_fillPaint : gr.m_linePaint;
        if (paint == Agg2D::PaintSolid) {
            const Agg2D::Color color = fillColor ? gr.m_fillColor : gr.m_lineColor;
            gr.withRendererBase<false>([&](auto& base) {
                agg::renderer_scanline_aa_solid<std::remove_reference_t<decltype(base)>> ren(base);
                ren.color(color);
                gr.renderClipped(ren);
            });
            return;
        }
        if (!fillColor) {
            return; // stroke patterns stay unpainted
        }
        if (paint == Agg2D::PaintLinearGradient) {
            if (!gr.m_fillGradientUsable) {
                return;
            }
            typedef agg::span_interpolator_linear<> Interpolator;
            typedef agg::span_gradient<Agg2D::Color, Interpolator, gradient_linear, GradientTable>
                Spans;
            Interpolator interpolator(gr.m_fillGradientMatrix);
            gradient_linear function;
            GradientTable table{gr.m_fillGradient};
            Spans spans(interpolator, function, table, gr.m_fillGradientD1, gr.m_fillGradientD2);
            renderSpans<false>(gr, spans);
            return;
        }
        renderFillPattern(gr);
    }

    static void renderFillPattern(Agg2D& gr)
    {
        agg::rendering_buffer tile = gr.m_fillPattern.tile;
        if (!tile.buf() || tile.width() == 0 || tile.height() == 0) {
            return;
        }
        agg::trans_affine matrix = gr.m_fillPattern.tileTransform;
        matrix *= gr.m_transform;
        if (!invertedForSpans(matrix)) {
            return;
        }
        typedef agg::image_accessor_wrap<Agg2D::PixFormat, agg::wrap_mode_repeat_auto_pow2,
                                         agg::wrap_mode_repeat_auto_pow2>
            Accessor;
        typedef agg::span_interpolator_linear<> Interpolator;
        typedef agg::span_image_filter_rgb_2x2<Accessor, Interpolator> Spans;
        Agg2D::PixFormat tilePixels(tile);
        Accessor accessor(tilePixels);
        Interpolator interpolator(matrix);
        agg::image_filter_lut filter(agg::image_filter_hanning(), true);
        Spans spans(accessor, interpolator, filter);
        renderSpans<false>(gr, spans);
    }

    // Paints the rasteriser's coverage with the image; imageMatrix maps device pixels to image
    // pixels.
    static void renderImage(Agg2D& gr, const Agg2D::Image& img, agg::trans_affine& imageMatrix)
    {
        typedef agg::image_accessor_clone<Agg2D::PixFormatPre> Accessor;
        typedef agg::span_interpolator_linear<> Interpolator;
        agg::rendering_buffer source = img.renBuf;
        Agg2D::PixFormatPre pixels(source);
        Accessor accessor(pixels);
        Interpolator interpolator(imageMatrix);

        double m[6];
        imageMatrix.store_to(m); // sx, shy, shx, sy, tx, ty
        const bool shrunk = std::sqrt(m[0] * m[0] + m[2] * m[2]) > 1.125 ||
                            std::sqrt(m[1] * m[1] + m[3] * m[3]) > 1.125;
        const bool resample = gr.m_imageResample == Agg2D::ResampleAlways ||
                              (gr.m_imageResample == Agg2D::ResampleOnZoomOut && shrunk);
        if (resample) {
            typedef agg::span_image_resample_rgba_affine<Accessor> Spans;
            Spans spans(accessor, interpolator, gr.m_imageFilterLut);
            spans.scale_limit(200);
            spans.blur(1.0);
            renderSpans<true>(gr, spans);
        } else {
            typedef agg::span_image_filter_rgba_bilinear<Accessor, Interpolator> Spans;
            Spans spans(accessor, interpolator);
            renderSpans<true>(gr, spans);
        }
    }

    // Premultiplied: the spans' colours are premultiplied samples.
    template <bool Premultiplied, class Spans> static void renderSpans(Agg2D& gr, Spans& spans)
    {
        gr.withRendererBase<Premultiplied>([&](auto& base) {
            agg::renderer_scanline_aa<std::remove_reference_t<decltype(base)>, Agg2D::SpanAllocator,
                                      Spans>
                ren(base, gr.m_allocator, spans);
            gr.renderClipped(ren);
        });
    }

    // An inverse usable by agg's span interpolators: finite, of a matrix with area. False leaves
    // m unusable.
    static bool invertedForSpans(agg::trans_affine& m)
    {
        const double d = m.determinant();
        if (!std::isfinite(d) || d == 0) {
            return false;
        }
        m.invert();
        double v[6];
        m.store_to(v);
        for (double x : v) {
            if (!std::isfinite(x)) {
                return false;
            }
        }
        return true;
    }
};
