vc_add_benchmark(bench_xml XMLWriterBench.cpp)
