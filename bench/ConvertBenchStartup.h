#pragma once
// The start-up case of bench_convert (--startup): whole vellumcore-cli DOCX conversions of a
// one-page document and of a manual beside mutool convert -F docx, free and on one core.
#include <string>

// self: this program's path (vellumcore-cli is looked for in ../bin beside its folder);
// onePage: the one-page input, or "" to cut page 1 of libtasn1-doc's manual with qpdf;
// repeat: runs of each program per case. Prints the table; 0 when it could run.
int startupMain(const std::string& self, const std::string& onePage, int repeat);
