vc_add_benchmark(bench_color ColorBench.cpp)
