# The segment sweep that turns ruling lines into table grid points, on a ruled table.
vc_add_benchmark(bench_imaging_sweep ImagingSweepBench.cpp)
