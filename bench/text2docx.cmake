# Text to DOCX of a generated text file of about 20 MB, in one and in ten columns, beside
# LibreOffice's own conversion of the same file (see the source's header). A plain main.
add_executable(bench_text2docx Text2DocxBench.cpp)
set_target_properties(bench_text2docx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_libraries(bench_text2docx PRIVATE vellumcore)
