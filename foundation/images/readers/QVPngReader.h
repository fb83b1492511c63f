#pragma once
// PNG files read from their bytes in memory, losslessly: gray and palette samples keep their
// depth (1, 2, 4 or 8 bits), an alpha channel or a tRNS chunk becomes the alpha plane, pHYs in
// pixels per metre becomes the resolution. 16-bit samples keep their high byte. The file is
// read through libpng, which checks every chunk's CRC and the compressed data to its end.
//
// Three ways to read, each answering the header facts:
//   Header  the IHDR and pHYs facts alone; no row is decoded.
//   Pixels  every row decoded into the image's samples (and alpha).
//   Check   every row decoded and checked, none kept; compressedRows holds the data of the
//           IDAT chunks joined, one zlib stream of the filtered rows a writer can take as is.
// Memory: Pixels holds the image once (bounded by kQVImageMaxBufferBytes) and briefly its alpha;
// Check holds one row and the compressed data. Stateless; any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/images/readers/QVRasterImage.h"

enum class QVPngRead { Header, Pixels, Check };

struct QVPngFile {
    // The picture; samples, palette and alpha as the way of reading fills them. Check fills the
    // palette of a palette image, so that the image stands for the compressed rows.
    QVRasterImage image;
    // The file's own layout: IHDR's bit depth (1 to 16) and the rows interlaced (Adam7).
    int bitDepth = 0;
    bool interlaced = false;
    // An alpha channel or a tRNS chunk: the picture has clear parts.
    bool transparency = false;
    // Check only: the IDAT data joined, and for a palette image the largest index its rows use
    // (-1 for other images).
    std::vector<unsigned char> compressedRows;
    int largestIndex = -1;
};

// Reads the PNG of size bytes at data. False, with *reason (may be null) saying why, when it is
// no PNG, is damaged or ends early, or its picture is larger than kQVImageMaxBufferBytes allows.
bool QVReadPng(const unsigned char* data, size_t size, QVPngRead how, QVPngFile* png,
               std::string* reason);
