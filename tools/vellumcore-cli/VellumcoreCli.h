#pragma once
// The command-line front end over the engine's wrapper: drives it as the desktop program does,
// draining the main queue itself. Kept apart from main() so that tests run it in-process.
#include <cstdio>

class QVMainQueue;

// Exit statuses: 0 when the run is ok and its output exists, 1 when the conversion failed,
// 2 on a usage error.
int VellumcoreCliRun(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue);
