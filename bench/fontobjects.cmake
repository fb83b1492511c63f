# Font objects of every page of the R reference manual, beside pdffonts on the same file.
vc_add_benchmark(bench_fontobjects FontObjectsBench.cpp)
