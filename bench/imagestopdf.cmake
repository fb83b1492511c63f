# Images to PDF of many 2 MB JPEG files and of PNG files beside img2pdf on the same files (see
# the source's header and ImagesToPdfBench.sh for the commands). A plain main.
add_executable(bench_imagestopdf ImagesToPdfBench.cpp)
set_target_properties(bench_imagestopdf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_imagestopdf PRIVATE vellumcore)
