vc_add_benchmark(bench_fonts FontBench.cpp)
target_link_libraries(bench_fonts PRIVATE PkgConfig::FREETYPE)
