# Project include of the libFuzzer build (scripts/fuzz passes it as CMAKE_PROJECT_INCLUDE): that
# build turns the test programs off and reads tests/fuzz right after project(); the library
# target its executables link is defined later in the same configure run.
# It runs before the top-level settings, so the language standard is set here too.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(VC_FUZZ_RESOURCE_ROOT ${CMAKE_BINARY_DIR}/lib)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
