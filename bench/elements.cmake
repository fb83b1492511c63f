# The elements output of an image-heavy PDF beside pdfimages -all on the same file (see the
# source's header for the commands). A plain main.
add_executable(bench_elements ElementsBench.cpp)
set_target_properties(bench_elements PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_elements PRIVATE vellumcore ZLIB::ZLIB)
