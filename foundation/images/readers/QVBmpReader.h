#pragma once
// BMP files read from their bytes in memory, losslessly where the file allows: 1, 4 and 8-bit
// palette images keep their indices and palette; 16, 24 and 32-bit images become 8-bit RGB,
// from the bit fields of a BI_BITFIELDS file where it has them (with alpha when it has an alpha
// mask); the fourth byte of a plain 32-bit file is unused, as the format says. Rows may be
// stored bottom-up or top-down; the resolution comes from pixels per metre. Info headers of 12
// (OS/2) and 40 to 124 bytes are read. Compressed files (run-length, or JPEG and PNG inside)
// are refused.
//
// Every offset, count and row is checked against the file before it is read. Stateless; any
// thread.
#include <cstddef>
#include <string>

#include "foundation/images/readers/QVRasterImage.h"

// Reads the BMP of size bytes at data; with pixels false the header facts alone (no samples).
// False, with *reason (may be null) saying why, when it is no BMP, a kind this reader does not
// read, or its rows do not fit the file.
bool QVReadBmp(const unsigned char* data, size_t size, bool pixels, QVRasterImage* image,
               std::string* reason);
