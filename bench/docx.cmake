vc_add_benchmark(bench_docx DocxBench.cpp)
