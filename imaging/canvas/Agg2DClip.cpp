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

    // Clips that cannot change the coverage keep none of their own: an empty clip stays empty,
    // and a rectangle covering every pixel of the clip (or of the buffer, before any clip) covers
    // each of them whole. Intersecting would even cost edge pixels a little of their cover.
    agg::rect_base<double> rect;
    if (hadClip && m_clipCoverages.back().empty()) {
        m_path.remove_all();
        return;
    }
    if (usable && currentPathIsDeviceRectangle(&rect)) {
        agg::rect_base<double> covered(0, 0, rbuf.width(), rbuf.height());
        if (hadClip) {
            const ScanlineCoverage& coverage = m_clipCoverages.back();
            covered = agg::rect_base<double>(coverage.min_x(), coverage.min_y(),
                                             coverage.max_x() + 1.0, coverage.max_y() + 1.0);
        }
        if (rect.x1 <= covered.x1 && rect.y1 <= covered.y1 && rect.x2 >= covered.x2 &&
            rect.y2 >= covered.y2 && covered.x2 > covered.x1 && covered.y2 > covered.y1) {
            m_path.remove_all();
            return;
        }
    }

    m_clipRasterizer.reset();
    m_clipRasterizer.filling_rule(rule == FillEvenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    ScanlineCoverage next;
    if (usable && addChecked(m_clipRasterizer, m_pathTransform)) {
        agg::scanline_p8 sl;
        if (hadClip) {
            agg::scanline_p8 clipLine;
            agg::scanline_p8 pathLine;
            agg::sbool_combine_shapes_aa(agg::sbool_and, m_clipCoverages.back(), m_clipRasterizer,
                                         clipLine, pathLine, sl, next);
        } else {
            agg::render_scanlines(m_clipRasterizer, sl, next);
        }
    }
    m_path.remove_all();
    if (hadClip && next.sameAs(m_clipCoverages.back())) {
        return;
    }
    m_clipApplied = true;
    keepClipCoverage(std::move(next));
}

void Agg2D::clipToNothing()
{
    m_clipApplied = true;
    m_clipBox = agg::rect_base<double>(1, 1, 0, 0);
    keepClipCoverage(ScanlineCoverage());
}

void Agg2D::keepClipCoverage(ScanlineCoverage&& next)
{
    next.compact();
    const size_t levelStart = m_clipLevels.empty() ? 0 : m_clipLevels.back().coverages;
    if (m_clipCoverages.size() > levelStart) {
        m_clipBytes -= m_clipCoverages.back().byteSize();
        m_clipCoverages.back() = std::move(next);
    } else {
        m_clipCoverages.push_back(std::move(next));
    }
    m_clipBytes += m_clipCoverages.back().byteSize();
}

void Agg2D::pushClip()
{
    m_clipLevels.push_back(ClipLevel{m_clipCoverages.size(), m_clipApplied, m_clipBox});
}

void Agg2D::popClip()
{
    if (m_clipLevels.empty()) {
        return;
    }
    const ClipLevel level = m_clipLevels.back();
    m_clipLevels.pop_back();
    while (m_clipCoverages.size() > level.coverages) {
        m_clipBytes -= m_clipCoverages.back().byteSize();
        m_clipCoverages.pop_back();
    }
    m_clipApplied = level.applied;
    m_clipBox = level.box;
}

bool Agg2D::currentPathIsDeviceRectangle(agg::rect_base<double>* box)
{
    // A move and three or four lines (the fourth back to the start), closed or not.
    double px[5];
    double py[5];
    unsigned points = 0;
    const unsigned total = m_path.total_vertices();
    for (unsigned i = 0; i < total; ++i) {
        double x;
        double y;
        const unsigned cmd = m_path.vertex(i, &x, &y);
        if (agg::is_end_poly(cmd) && i + 1 == total) {
            break;
        }
        const bool expected = points == 0 ? agg::is_move_to(cmd) : agg::is_line_to(cmd);
        if (!expected || points == 5) {
            return false;
        }
        m_transform.transform(&x, &y);
        px[points] = x;
        py[points] = y;
        ++points;
    }
    if (points == 5 && (px[4] != px[0] || py[4] != py[0])) {
        return false;
    }
    if (points < 4) {
        return false;
    }
    // Sides alternate between horizontal and vertical, each of some length.
    const bool firstHorizontal = py[1] == py[0];
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned j = (i + 1) % 4;
        const bool horizontal = (i % 2 == 0) == firstHorizontal;
        const bool along =
            horizontal ? (py[i] == py[j] && px[i] != px[j]) : (px[i] == px[j] && py[i] != py[j]);
        if (!along) {
            return false;
        }
    }
    box->x1 = std::min(px[0], px[2]);
    box->x2 = std::max(px[0], px[2]);
    box->y1 = std::min(py[0], py[2]);
    box->y2 = std::max(py[0], py[2]);
    return true;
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
