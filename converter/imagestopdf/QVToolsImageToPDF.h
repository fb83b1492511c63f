#pragma once
// The images-to-PDF tool: JPEG files are placed as they are, every other image (PNG, BMP, TIFF)
// is first converted to a temporary JPEG at quality 92, then the writer makes one PDF with a
// page per image. The temporary JPEGs live in a private folder of their own (mode 0700 under
// $TMPDIR), never beside the source images, and are removed with it at the end.
//
// A class of static operations only; no state, never instantiated. Runs on its caller's thread.
#include <cstdint>

#include "converter/imagestopdf/QVJpeg2PDF.h"

class QVToolsImageToPDF {
public:
    QVToolsImageToPDF() = delete;

    // files: count UTF-8 image paths, placed in order (a path shorter than 4 characters is left
    // out). Page width, height and margins in inches; metadata texts may be null. cancel points
    // to a flag polled before each image (required); errorInfo is a 1,024-byte buffer for the
    // failure text, or null. 1 when the PDF was written, 0 otherwise.
    static int ConvertImages2PDFPro(const char* const* files, int count, const char* outputPath,
                                    bool paperSizeAuto, double pageWidth, double pageHeight,
                                    double pageMargins, QVPageOrientation orientation,
                                    QVScaleMethod scaleMethod, bool cropWidth, bool cropHeight,
                                    const char* title, const char* author, const char* keywords,
                                    const char* subject, const char* creator, const int64_t* cancel,
                                    char* errorInfo);

    // Loads source (PNG, JPEG, BMP or TIFF, told by its content) as 24-bit RGB and saves it as a
    // JPEG at destination with quality 92. True on success.
    static bool convertImageToJPEG(const char* source, const char* destination);
};
