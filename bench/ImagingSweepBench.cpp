// The segment sweep on the ruling lines of a table of n x n cells: n + 1 horizontal and n + 1
// vertical rulings, (n + 1)^2 crossings, with the table finder's tolerance of 15. The cells are
// 20 units wide so that no two crossings merge. 200 x 200 is far beyond a real page and shows
// how the sweep grows; 50 x 50 is a large page table.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/geometry/ZmScanLine.h"

namespace {

constexpr float kCell = 20;
constexpr int kTolerance = 15;

std::vector<ZmLine> rulingGrid(int cells)
{
    const float extent = kCell * float(cells);
    std::vector<ZmLine> lines;
    for (int i = 0; i <= cells; i++) {
        const float at = kCell * float(i);
        ZmLine horizontal;
        horizontal.first = ZmPoint{1, 0, at};
        horizontal.second = ZmPoint{1, extent, at};
        lines.push_back(horizontal);
        ZmLine vertical;
        vertical.first = ZmPoint{1, at, 0};
        vertical.second = ZmPoint{1, at, extent};
        lines.push_back(vertical);
    }
    return lines;
}

void BM_SweepRulingGrid(benchmark::State& state)
{
    const std::vector<ZmLine> lines = rulingGrid(static_cast<int>(state.range(0)));
    size_t points = 0;
    for (auto _ : state) {
        ZmScanLine sweep(lines, kTolerance);
        sweep.FindIntersection();
        points = sweep.GetAllPoint().size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["lines"] = double(lines.size());
    state.counters["points"] = double(points);
}

} // namespace

BENCHMARK(BM_SweepRulingGrid)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
