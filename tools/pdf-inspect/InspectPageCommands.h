// The page commands of pdf-inspect. Each prints its lines for one page (1-based) of an open
// document on standard output and returns the tool's exit status (0 success, 1 failure).
#pragma once

#include <cstdio>
#include <string>

class QVDocxPage;
class XPDFDocument;

// One line per font of the page and of the forms it draws.
int runFonts(XPDFDocument* doc, int pageNum);
// One line per scanner event of the page.
int runScan(XPDFDocument* doc, int pageNum);
// One line per text event of the page.
int runText(XPDFDocument* doc, int pageNum);
// The finished word-processing page model: one line per run, text box, text path, path run,
// picture run and line.
int runDocxPage(XPDFDocument* doc, int pageNum);
// Those lines for a page model (borrowed) turned by rotation degrees, written to out.
void printDocxPage(FILE* out, QVDocxPage* page, int rotation);
// The page drawn at dpi (anti-aliased unless aliased) into a PNG file at out, or a binary PPM
// when out ends in ".ppm"; prints nothing on success.
int runRender(XPDFDocument* doc, int pageNum, int dpi, bool aliased, const std::string& out);
