#pragma once
// One whole process measured the way the benchmarks' tables report it: a command started by
// argument vector (no shell), its standard error discarded and its standard output kept (up to
// a bound), wall time from spawn to reaping, CPU time and peak RSS from wait4.
#include <cstddef>
#include <string>
#include <vector>

struct BenchProcess {
    // The process was started and reaped.
    bool ran = false;
    // It exited with status 0.
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    long maxRssKB = 0;
    // Why it did not run or did not succeed; empty otherwise.
    std::string note;
};

// Runs args[0] (looked up on PATH) with args; appends at most keepBytes of its standard output
// to out.
BenchProcess benchRunProcess(std::vector<std::string> args, std::string& out,
                             size_t keepBytes = size_t(1) << 20);
// Seconds of a steady clock.
double benchNow();
// The R reference manual of r-doc-pdf, or "" when it is not installed.
std::string benchReferenceManual();
