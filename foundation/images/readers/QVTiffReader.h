#pragma once
// TIFF files read from their bytes in memory through libtiff, every page (image directory) in
// turn, losslessly where the file allows: bilevel pages stay 1-bit, gray 2 to 8 bits and palette
// pages keep their depth, 8-bit RGB and CMYK stay as they are, 16-bit samples keep their high
// byte, an alpha extra sample becomes the alpha plane. Gray and bilevel pages come out with 0 as
// black whichever way the file stores them. Any other page libtiff can show (YCbCr, tiles,
// separate planes, odd depths) comes out as 8-bit RGB with alpha through libtiff's RGBA reader.
// The resolution comes from XResolution and YResolution in inches or centimetres.
//
// Memory: one page at a time (bounded by kQVImageMaxBufferBytes), and one row of the file.
// Stateless; any thread.
#include <cstddef>
#include <string>

#include "foundation/images/readers/QVRasterImage.h"

// Hands each page to sink in order; with pixels false, the header facts of each page and no
// samples. False, with *reason (may be null) saying why, when the data is no TIFF, a page is
// damaged or of a kind libtiff cannot show, or the file holds no page; false with reason
// untouched when sink stopped the reading.
bool QVReadTiff(const unsigned char* data, size_t size, bool pixels, const QVRasterPageSink& sink,
                std::string* reason);
