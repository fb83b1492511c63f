#pragma once
// The pictures of one image file made into pages of an images-to-PDF document. The kind of file
// is told by its first bytes, never by its name. A JPEG is embedded as it is once it decodes
// whole; the pictures of PNG, BMP, GIF and TIFF files keep every sample: PNG image data without
// clear parts or interlacing is embedded as it is, other samples are compressed with Flate,
// black-and-white pictures are coded as CCITT Group 4, and clear parts become an SMask. A picture
// takes the resolution its file states (kQVJpeg2PDFDefaultDpi where it states none), and a JPEG
// its Exif orientation.
//
// The page functions (QVJpeg2PDF_AddImageFile, QVJpeg2PDF_insertImageData and
// QVJpeg2PDF_insertImageFile) are declared in QVJpeg2PDF.h. Stateless; any thread.
#include <cstdint>
#include <string>
#include <vector>

// The size of a picture on its page, in inches, upright.
struct QVJpeg2PDFPageSize {
    double width = 0;
    double height = 0;
};

// The size of every picture of the file of size bytes at data, from the headers alone (each
// page of a TIFF, the screen of a GIF). False, with *reason (may be null) saying why, when the
// data is no image file the writer reads or its header is damaged.
bool QVJpeg2PDF_PageSizes(const unsigned char* data, uint64_t size,
                          std::vector<QVJpeg2PDFPageSize>* sizes, std::string* reason);
