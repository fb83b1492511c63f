// Clipping: the clip is anti-aliased coverage in device pixels (a ScanlineCoverage), and every
// clip path and every paint is intersected with it by agg's scanline boolean algebra.
#include "imaging/canvas/Agg2D.h"

#include <agg2/agg_bounding_rect.h>
#include <agg2/agg_gamma_functions.h>
#include <agg2/agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <utility>

void Agg2D::BooleanScanlineStroage(Rasterizer& rasterizer, ScanlineStorage& out, int kind)
{
    // render_scanlines prepares (empties) out only when the rasteriser has coverage.
    if (kind == 0) {
        agg::scanline_p8 sl;
        agg::render_scanlines(rasterizer, sl, out);
    } else if (kind == 1) {
        agg::scanline_u8 sl;
        agg::render_scanlines(rasterizer, sl, out);
    }
}

void Agg2D::BooleanCombineScanlineStroage(ScanlineStorage& a, Rasterizer& rasterizer,
                                          ScanlineStorage& out, SBoolType op, int kind)
{
    // The rasteriser is itself a scanline generator: combining straight from its sweep gives
    // what a storage of it would, without the copy.
    if (kind == 0) {
        agg::scanline_p8 sl1;
        agg::scanline_p8 sl2;
        agg::scanline_p8 sl;
        agg::sbool_combine_shapes_aa(agg::sbool_op_e(op), a, rasterizer, sl1, sl2, sl, out);
    } else if (kind == 1) {
        agg::scanline_u8 sl1;
        agg::scanline_u8 sl2;
        agg::scanline_u8 sl;
        agg::sbool_combine_shapes_aa(agg::sbool_op_e(op), a, rasterizer, sl1, sl2, sl, out);
    }
}

void Agg2D::clip(FillRule rule)
{
    // From the first clip on, an intersection without pixels is an empty clip, never "no clip".
    const bool hadClip = m_clipApplied;
    m_clipApplied = true;

    // A corrupt path (a coordinate not finite or beyond any page) covers nothing.
    double x1 = 1;
    double y1 = 1;
    double x2 = 0;
    double y2 = 0;
    const bool usable = prepareFlattening(false);
    if (usable) {
        agg::bounding_rect_single(m_pathTransform, 0, &x1, &y1, &x2, &y2);
    }
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
        x1 = y1 = 1;
        x2 = y2 = 0;
    }
    m_clipBox.x1 = std::max(m_clipBox.x1, x1);
    m_clipBox.y1 = std::max(m_clipBox.y1, y1);
    m_clipBox.x2 = std::min(m_clipBox.x2, x2);
    m_clipBox.y2 = std::min(m_clipBox.y2, y2);

    m_clipRasterizer.reset();
    m_clipRasterizer.filling_rule(rule == FillEvenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    ScanlineCoverage next;
    if (usable && addChecked(m_clipRasterizer, m_pathTransform)) {
        agg::scanline_p8 sl;
        if (!m_clipCoverage.empty()) {
            agg::scanline_p8 clipLine;
            agg::scanline_p8 pathLine;
            agg::sbool_combine_shapes_aa(agg::sbool_and, m_clipCoverage, m_clipRasterizer, clipLine,
                                         pathLine, sl, next);
        } else if (!hadClip) {
            agg::render_scanlines(m_clipRasterizer, sl, next);
        }
    }
    m_clipCoverage = std::move(next);
    m_path.remove_all();
}

void Agg2D::setAntiAlias(bool on)
{
    if (on) {
        m_rasterizer.gamma(agg::gamma_none());
        m_clipRasterizer.gamma(agg::gamma_none());
    } else {
        m_rasterizer.gamma(agg::gamma_threshold(0.5));
        m_clipRasterizer.gamma(agg::gamma_threshold(0.5));
    }
}

bool Agg2D::setPathToClipBox()
{
    const agg::rect_base<double> box = m_clipBox;
    if (box.x2 <= box.x1 || box.y2 <= box.y1) {
        return false;
    }
    resetTransformCTM();
    resetPath();
    path().move_to(box.x1, box.y1);
    path().line_to(box.x2, box.y1);
    path().line_to(box.x2, box.y2);
    path().line_to(box.x1, box.y2);
    path().close_polygon();
    return true;
}
