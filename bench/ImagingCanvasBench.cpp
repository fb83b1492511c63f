// The image kit's canvas at the page parsers' resolution: a US-letter page at 300 dpi
// (2550 × 3300 pixels, 34 MB). Each iteration does what one picture does before saving: a new
// canvas on the page buffer, clear to transparent black, the page scale, a circular clip path
// (curves, as page content draws them) intersected with a rectangle, and a fill of the page,
// solid or with the linear gradient.
#include <benchmark/benchmark.h>

#include <agg2/agg_path_storage.h>

#include <cstdlib>

#include "imaging/canvas/Agg2D.h"

namespace {

constexpr unsigned kWidth = 2550;
constexpr unsigned kHeight = 3300;
constexpr double kScale = 300.0 / 72.0; // points to pixels

agg::path_storage circle(double cx, double cy, double r)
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

agg::path_storage rect(double x1, double y1, double x2, double y2)
{
    agg::path_storage p;
    p.move_to(x1, y1);
    p.line_to(x2, y1);
    p.line_to(x2, y2);
    p.line_to(x1, y2);
    p.close_polygon();
    return p;
}

void clearClipFill(benchmark::State& state, bool gradient)
{
    unsigned char* pixels = Agg2D::allocateBuffer(kWidth, kHeight, 0xFF);
    if (!pixels) {
        state.SkipWithError("no page buffer");
        return;
    }
    agg::path_storage clipCircle = circle(306, 396, 250);
    agg::path_storage clipRect = rect(72, 72, 540, 720);
    agg::path_storage page = rect(0, 0, 612, 792);
    for (auto _ : state) {
        Agg2D gr;
        gr.attachBuffer(pixels, kWidth, kHeight, -int(kWidth) * 4);
        gr.clearAll(0, 0, 0, 0);
        gr.concatTransformCTM(agg::trans_affine_scaling(kScale));
        gr.resetPath();
        gr.addPath(clipCircle);
        gr.clip(Agg2D::FillNonZero);
        gr.resetPath();
        gr.addPath(clipRect);
        gr.clip(Agg2D::FillNonZero);
        if (gradient) {
            gr.setFillColorLinearGradient(56, 0, 556, 0, Agg2D::Color(200, 30, 30, 255),
                                          Agg2D::Color(30, 30, 200, 255), 1);
        } else {
            gr.setFillColor(200, 30, 30, 255);
        }
        gr.resetPath();
        gr.addPath(page);
        gr.drawPath(Agg2D::FillOnly);
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
    std::free(pixels);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_ClearClipFillLetter300(benchmark::State& state)
{
    clearClipFill(state, false);
}

void BM_ClearClipGradientFillLetter300(benchmark::State& state)
{
    clearClipFill(state, true);
}

} // namespace

BENCHMARK(BM_ClearClipFillLetter300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearClipGradientFillLetter300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
