#pragma once
// The two facts of an Exif block that decide how a photo is laid on a page: its orientation
// (how the stored rows must be turned or mirrored to stand upright) and its resolution. The
// block is the TIFF structure that a JPEG APP1 segment carries after "Exif\0\0"; only its first
// image directory is read. Every offset and count is checked against the block. Stateless; any
// thread.
#include <cstddef>

struct QVExifFacts {
    // The Exif orientation, 1 to 8 (1 upright as stored; 6 turn a quarter clockwise to stand
    // upright; 8 a quarter anticlockwise; 3 half a turn; 2, 4, 5 and 7 the mirrored forms).
    // 1 when the block states none or a value out of range.
    int orientation = 1;
    // Dots per inch for each axis; 0 when the block states none, or no absolute unit.
    double horizontalDpi = 0;
    double verticalDpi = 0;
};

// Reads the block of size bytes into *facts; false (facts left at their defaults) when the
// block is not a TIFF structure with a readable first directory.
bool QVReadExif(const unsigned char* block, size_t size, QVExifFacts* facts);
