# Project include of the libFuzzer build (scripts/fuzz passes it as CMAKE_PROJECT_INCLUDE): that
# build turns the test programs off and reads tests/fuzz right after project(); the library
# target its executables link is defined later in the same configure run.
set(VC_FUZZ_RESOURCE_ROOT ${CMAKE_BINARY_DIR}/lib)
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
