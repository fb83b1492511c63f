vc_add_benchmark(bench_flate FlateBench.cpp)
target_link_libraries(bench_flate PRIVATE ZLIB::ZLIB)
