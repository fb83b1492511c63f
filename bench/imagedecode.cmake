vc_add_benchmark(bench_imagedecode ImageDecodeBench.cpp)
# libjpeg and libtiff encode the page and decode it as peers in the same run.
target_link_libraries(bench_imagedecode PRIVATE JPEG::JPEG TIFF::TIFF)
