#pragma once
// A hook for the program's own tests, built only with the tests (VC_CLI_TEST_HOOKS): with
// VELLUMCORE_CLI_TEST_STALL_PAGE=N in the environment, the exporter of the requested format
// never comes back from PDF page N and never looks at its cancel flag there, like a page stuck in
// the engine; err gets "Page N stalls (test hook)" when it begins. The pages before it are
// converted as always. The signal tests use it to see that a signal still ends such a run.
// Without the variable, or in a build without the tests, it does nothing.
#include <cstdio>
#include <string>

// Call before the conversion starts, with the request's format code.
void InstallTestStallHook(const std::string& format, FILE* err);
