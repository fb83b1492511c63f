vc_add_benchmark(bench_xlsx XlsxBench.cpp)
