# JBIG2: the engine's decoder against libjbig2dec decoding the same data in process.
find_package(PkgConfig REQUIRED)
pkg_check_modules(JBIG2DEC REQUIRED IMPORTED_TARGET jbig2dec)
vc_add_benchmark(bench_jbig2 Jbig2Bench.cpp)
target_link_libraries(bench_jbig2 PRIVATE PkgConfig::JBIG2DEC TIFF::TIFF)
target_include_directories(bench_jbig2 PRIVATE ${CMAKE_SOURCE_DIR})
