#pragma once
// PDFs of pictures written at bench time for the conversion benchmark (nothing big is committed).
#include <string>

// Writes `pages` letter pages, each with a heading and three short paragraphs, five photo-like
// pictures (two of them overlapping, one clipped to a circle), an axial shading in a rectangle,
// a filled and stroked box and a rule. Eight distinct pictures of 240 x 180 samples are shared
// by all pages, so the file stays near 1 MB. Answers false when it cannot be written.
bool writeImageHeavyPages(const std::string& path, int pages);

// Writes one page drawn as `strips` distinct pictures of 200 x 2 samples, stacked edge to edge
// from the top, as a scanner that cuts its page into bands makes it. Answers false when it
// cannot be written.
bool writeImageStripsPage(const std::string& path, int strips);
