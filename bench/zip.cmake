vc_add_benchmark(bench_zip ${CMAKE_CURRENT_LIST_DIR}/ZipBench.cpp)
