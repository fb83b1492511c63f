#pragma once
// The program's own images-to-PDF writer: a page per image file, sized from the image's pixels
// at 300 dots per inch, over the engine's images-to-PDF writer with pages the caller lays out.
// The output replaces its target only when complete. Runs on the caller's thread.
#include <string>
#include <vector>

#include "app/images/QVImageGeometry.h"

struct QVJpeg2PDFDocument;

class QVImagesToPDF {
public:
    QVImagesToPDF() = delete;

    // The creator written into every document made here.
    static constexpr const char* kCreator = "Gridmason v0.1";

    // Adds one page to document (borrowed) with drawRect's size as its box, showing the first
    // picture of the image file held in data (size bytes) drawn into the whole-point rectangle
    // that covers the page, through transform. False when the data holds no picture the writer
    // reads, or the box or transform cannot make a page.
    static bool DrawImageWithAutoSize(QVJpeg2PDFDocument* document, const QVRectD& drawRect,
                                      const unsigned char* data, size_t size,
                                      const QVAffine& transform);

    // A PDF at toPath with a page for each file whose first picture is more than 1 pixel wide,
    // pixel size / 300 x 72 points, in the order given; other files are left out. Title: the
    // output's file name. False when no file made a page or the PDF could not be written; an
    // earlier file at toPath is then left as it was.
    static bool PrintImageWithPaths(const std::vector<std::string>& paths,
                                    const std::string& toPath);
};
