#pragma once
// The image files the images-to-PDF writer places, as files: JPEG headers (size, components,
// resolution, orientation, the Adobe marker), whole files read into memory, and the size in
// inches of every page a list of files gives, for a page size that fits them all. Every offset
// and segment length is checked against the data before it is read; nothing here allocates more
// than the file can justify. Stateless; safe on any thread.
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
    double horizontalDpi = kQVJpeg2PDFDefaultDpi;
    double verticalDpi = kQVJpeg2PDFDefaultDpi;
    // The Exif orientation (1 to 8), 1 without an Exif segment that states one.
    int orientation = 1;
};

// True when data starts like a JPEG file (FF D8 FF) and its frame header (baseline, extended
// sequential or progressive) was found inside the data. The resolution comes from a JFIF
// segment right after the start marker (units 1 dots per inch, 2 dots per centimetre, density
// above 0), else from the Exif segment's resolution, else kQVJpeg2PDFDefaultDpi; the
// orientation from the Exif segment (the first APP1 "Exif" segment before the frame header).
bool QVJpeg2PDF_ReadJpegInfo(const unsigned char* data, uint64_t length, QVJpeg2PDFJpegInfo* info);

// The frame size of a JPEG: 1 when found (bits = 8 × components), 0 otherwise; the resolution
// as QVJpeg2PDF_ReadJpegInfo reads it.
int get_jpeg_size(const unsigned char* data, uint64_t length, uint64_t* width, uint64_t* height,
                  int* bits, double* horizontalDpi, double* verticalDpi);

// The largest page size in inches over the pictures of the files (every page of a TIFF, the
// screen of a GIF, a JPEG turned as its orientation says): with keepOrientation the largest
// width and height; otherwise the largest shorter side as the width and the largest longer side
// as the height. 0 on success; 1 when a file is missing or unreadable, with *failure (may be
// null) naming it: "The image is not exist: PATH" or "Failed to insert image: PATH (REASON)".
int findImagesMaximumDimension(const char* const* files, int count, bool keepOrientation,
                               double* maxWidth, double* maxHeight, std::string* failure = nullptr);

// Reads a whole file of at most kQVJpeg2PDFMaxFileBytes into bytes; false when it cannot be
// opened or read, or is larger.
bool QVJpeg2PDF_ReadFile(const char* path, std::vector<unsigned char>& bytes);
// Reads at most limit bytes from the start of a file; *whole says whether that is all of it.
bool QVJpeg2PDF_ReadPrefix(const char* path, uint64_t limit, std::vector<unsigned char>& bytes,
                           bool* whole);
