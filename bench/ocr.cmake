# OCR of 300-dpi scans: seconds per page split into render, engine start, recognition, blocks
# and sheet, and the whole vellumcore-cli conversion, beside the tesseract program on the same
# images in the same run, on one core; then 1 and 8 workers (threads, an engine each) on the
# same pages. A plain main that prints a table.
add_executable(bench_ocr OcrBench.cpp)
set_target_properties(bench_ocr PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_ocr PRIVATE vellumcore_ocr)
target_compile_definitions(bench_ocr PRIVATE VC_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             VC_RESOURCE_ROOT_DIR="${VC_RESOURCE_ROOT}"
                                             VC_CLI_PATH="$<TARGET_FILE:vellumcore-cli>")
add_dependencies(bench_ocr vellumcore-cli)
