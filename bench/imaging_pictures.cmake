# One clipped-image picture of a Letter page at 300 dpi beside mutool drawing the same page, and
# the peak memory of a page that makes 100 pictures.
vc_add_benchmark(bench_imaging_pictures ${CMAKE_CURRENT_LIST_DIR}/ImagingPictureBench.cpp)
