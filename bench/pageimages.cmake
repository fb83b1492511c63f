# Page images of a long text document through the converter (PNG at 150 dpi by default), one
# line of pages per second, bytes per page and peak RSS; peers are timed beside it from outside.
add_executable(bench_pageimages PageImagesBench.cpp)
set_target_properties(bench_pageimages PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_pageimages PRIVATE vellumcore)
