# JPEG 2000: the engine's decoder against libopenjp2 decoding the same data in process.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
vc_add_benchmark(bench_jpx JpxBench.cpp)
target_link_libraries(bench_jpx PRIVATE PkgConfig::OPENJP2)
