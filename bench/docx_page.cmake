# The word-processing page parser on refman's first 200 pages through the page driver with 1 and
# 8 workers, beside mutool draw -F stext, a page of 20,000 strings timed alone, and pages of
# scattered one-glyph runs beside pdftotext. A plain main that prints a table.
add_executable(bench_docx_page DocxPageBench.cpp BenchProcess.cpp)
set_target_properties(bench_docx_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_docx_page PRIVATE vellumcore)
