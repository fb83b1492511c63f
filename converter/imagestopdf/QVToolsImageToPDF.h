#pragma once
// The images-to-PDF tool: one PDF with a page per picture of the given image files (JPEG, PNG,
// BMP, GIF, TIFF), each kept as its file has it (QVJpeg2PDF.h says how). Nothing is written
// beside the source images, and nothing is converted through a temporary file.
//
// A class of static operations only; no state, never instantiated. Runs on its caller's thread.
#include <atomic>
#include <cstdint>

#include "converter/imagestopdf/QVJpeg2PDF.h"

class QVToolsImageToPDF {
public:
    QVToolsImageToPDF() = delete;

    // files: count UTF-8 image paths, placed in order (a null entry is left out). Page width, height and margins in inches; metadata texts may be null. cancel points
    // to a flag polled before each image (required); errorInfo is a 1,024-byte buffer for the
    // failure text, or null. 1 when the PDF was written, 0 otherwise.
    static int ConvertImages2PDFPro(const char* const* files, int count, const char* outputPath,
                                    bool paperSizeAuto, double pageWidth, double pageHeight,
                                    double pageMargins, QVPageOrientation orientation,
                                    QVScaleMethod scaleMethod, bool cropWidth, bool cropHeight,
                                    const char* title, const char* author, const char* keywords,
                                    const char* subject, const char* creator,
                                    const std::atomic<bool>* cancel, char* errorInfo);
};
