#pragma once
// The image files the images-to-PDF writer places: JPEG headers (size, components, resolution,
// the Adobe marker) and BMP files (header, palette, rows), read from bytes in memory. Every
// offset and segment length is checked against the data before it is read; nothing here
// allocates more than the file can justify. Stateless; safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVJpeg2PDF.h"

// What a JPEG header says.
struct QVJpeg2PDFJpegInfo {
    uint64_t width = 0;
    uint64_t height = 0;
    int components = 0;
    int precision = 0;
    // An Adobe APP14 segment stands before the frame header (its CMYK samples are inverted).
    bool adobe = false;
    double horizontalDpi = 300;
    double verticalDpi = 300;
};

// True when data starts like a JPEG file (FF D8 FF) and its frame header (baseline, extended
// sequential or progressive) was found inside the data.
bool QVJpeg2PDF_ReadJpegInfo(const unsigned char* data, uint64_t length, QVJpeg2PDFJpegInfo* info);

// The frame size of a JPEG: 1 when found (bits = 8 × components), 0 otherwise. The resolution
// comes from a JFIF segment right after the start marker (units 1 dots per inch, 2 dots per
// centimetre); without one, or with a density of 0, 300 dots per inch.
int get_jpeg_size(const unsigned char* data, uint64_t length, uint64_t* width, uint64_t* height,
                  int* bits, double* horizontalDpi, double* verticalDpi);

// A BMP turned into PDF samples.
struct QVJpeg2PDFBmpImage {
    uint64_t width = 0;
    uint64_t height = 0;
    // Gray for an 8-bit file whose palette is all gray, RGB otherwise.
    QVJpeg2PDFColour colour = QVJpeg2PDFColourRGB;
    double horizontalDpi = 72;
    double verticalDpi = 72;
    // Rows top-down, 1 or 3 bytes a pixel.
    std::vector<unsigned char> samples;
};

enum class QVJpeg2PDFBmpResult {
    NotBmp,  // does not start with "BM"
    Refused, // a BMP this writer cannot use (depth, compression, size, rows past the end)
    Ok,
};

// Reads an uncompressed 8-bit (palette applied) or 24-bit BMP with a 40-byte info header, a
// positive width and height of at most 65,535 and every row inside the data.
QVJpeg2PDFBmpResult QVJpeg2PDF_ReadBmp(const unsigned char* data, uint64_t length,
                                       QVJpeg2PDFBmpImage* image);

// Sample bytes of a BMP image in the PDF: width × height for 8 bits, × 3 for 24 bits; for 1 and
// 4 bits the row rounded up to whole bytes, then to 2 bytes; 0 for other depths.
uint64_t QVJpeg2PDF_BMP_GetBitsSize(uint64_t width, uint64_t height, int bitsPerPixel);

// An image file's size in inches (the resolutions as the writer reads them): 0 on success (also
// for a file that is neither JPEG nor BMP, which leaves the outputs unset), 1 when the file
// cannot be read or its header is unusable.
int getImageDimension(const char* path, int64_t fileSize, double* widthInches,
                      double* heightInches);

// The largest image size in inches over the files: with keepOrientation the largest width and
// height; otherwise the largest shorter side as the width and the largest longer side as the
// height. 0 on success, 1 when a file is missing or unreadable.
int findImagesMaximumDimension(const char* const* files, int count, bool keepOrientation,
                               double* maxWidth, double* maxHeight);

// Reads a whole file of at most kQVJpeg2PDFMaxFileBytes into bytes; false when it cannot be
// opened or read, or is larger.
bool QVJpeg2PDF_ReadFile(const char* path, std::vector<unsigned char>& bytes);
// Reads at most limit bytes from the start of a file; *whole says whether that is all of it.
bool QVJpeg2PDF_ReadPrefix(const char* path, uint64_t limit, std::vector<unsigned char>& bytes,
                           bool* whole);
