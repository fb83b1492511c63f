vc_add_benchmark(bench_render RenderBench.cpp BenchProcess.cpp)
