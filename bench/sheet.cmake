# The sheet build of one page from numbered string items, without the layout: a wide table, one
# long column (the alignment's worst case) and many crossing merged ranges.
vc_add_benchmark(bench_sheet_build SheetBuildBench.cpp)
