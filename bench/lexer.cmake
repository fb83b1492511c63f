vc_add_benchmark(bench_lexer ${CMAKE_CURRENT_LIST_DIR}/LexerBench.cpp)
