# Column analysis and paragraph building on a generated 1,583-point page of 4 columns and on
# refman's first pages, beside mutool draw -F stext. A plain main that prints a table.
add_executable(bench_docx_columns DocxColumnsBench.cpp BenchProcess.cpp)
set_target_properties(bench_docx_columns PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_docx_columns PRIVATE vellumcore)
