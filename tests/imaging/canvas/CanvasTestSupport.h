#pragma once
// A small canvas over memory owned by the test, with pixel reads by device row and path
// helpers, for the canvas tests.
#include <agg2/agg_ellipse.h>
#include <agg2/agg_path_storage.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/canvas/Agg2D.h"

namespace canvastest {

typedef std::array<int, 4> Rgba;

// Pixels the test owns (filled with 0xFF like the image kit's buffers), attached top-down, or
// bottom-up with a negative stride, and cleared to transparent black.
struct TestCanvas {
    unsigned width;
    unsigned height;
    bool bottomUp;
    std::vector<unsigned char> memory;
    Agg2D gr;

    TestCanvas(unsigned w, unsigned h, bool negativeStride = false)
        : width(w), height(h), bottomUp(negativeStride), memory(size_t(w) * h * 4, 0xFF)
    {
        const int stride = int(w) * 4;
        gr.attachBuffer(memory.data(), w, h, negativeStride ? -stride : stride);
        gr.clearAll(0, 0, 0, 0);
    }

    // The pixel at device (x, y).
    const unsigned char* at(unsigned x, unsigned y) const
    {
        const unsigned row = bottomUp ? height - 1 - y : y;
        return memory.data() + (size_t(row) * width + x) * 4;
    }
    Rgba pixel(unsigned x, unsigned y) const
    {
        const unsigned char* p = at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels painted differently from transparent black.
    int paintedCount() const
    {
        int n = 0;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                n += pixel(x, y) != Rgba{0, 0, 0, 0};
            }
        }
        return n;
    }
};

inline agg::path_storage rectPath(double x1, double y1, double x2, double y2)
{
    agg::path_storage p;
    p.move_to(x1, y1);
    p.line_to(x2, y1);
    p.line_to(x2, y2);
    p.line_to(x1, y2);
    p.close_polygon();
    return p;
}

// The same rectangle walked the other way round.
inline agg::path_storage reversedRectPath(double x1, double y1, double x2, double y2)
{
    agg::path_storage p;
    p.move_to(x1, y1);
    p.line_to(x1, y2);
    p.line_to(x2, y2);
    p.line_to(x2, y1);
    p.close_polygon();
    return p;
}

// A circle of four cubic curves, as page content draws one.
inline agg::path_storage circlePath(double cx, double cy, double r)
{
    const double k = 0.5522847498 * r;
    agg::path_storage p;
    p.move_to(cx + r, cy);
    p.curve4(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    p.curve4(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    p.curve4(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    p.curve4(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    p.close_polygon();
    return p;
}

inline void fillRect(Agg2D& gr, double x1, double y1, double x2, double y2)
{
    agg::path_storage p = rectPath(x1, y1, x2, y2);
    gr.resetPath();
    gr.addPath(p);
    gr.drawPath(Agg2D::FillOnly);
}

inline void clipTo(Agg2D& gr, agg::path_storage p, Agg2D::FillRule rule = Agg2D::FillNonZero)
{
    gr.resetPath();
    gr.addPath(p);
    gr.clip(rule);
}

} // namespace canvastest
