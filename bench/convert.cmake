# Whole conversions of the R reference manual through the page driver (a scan-only exporter, the
# spreadsheet, presentation, word-processing and text roads) with 1-8 workers, beside
# pdftotext -layout, mutool draw -F txt and mutool convert -F docx; each configuration in a fresh
# process for its peak RSS. A plain main that prints a table.
add_executable(bench_convert ConvertBench.cpp ConvertBenchStartup.cpp BenchProcess.cpp
  ImageHeavyPages.cpp)
set_target_properties(bench_convert PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_convert PRIVATE vellumcore)

# One page of 2,000 and of 20,000 runs through the layout and the whole sheet build.
vc_add_benchmark(bench_convert_layout ConvertBenchLayout.cpp)
