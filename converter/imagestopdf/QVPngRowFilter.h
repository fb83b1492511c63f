#pragma once
// Rows of samples prepared for Flate the way PNG prepares them (ISO/IEC 15948, 9): each row is
// written after a filter byte, as the difference from its left neighbour (Sub), the row above
// (Up), their average (Average) or the Paeth predictor of the three, or as it is (None),
// whichever gives the smallest sum of absolute differences, as PNG writers choose.
// Smooth pictures then compress to a fraction of their plain samples. A PDF reader undoes it
// with /DecodeParms <</Predictor 15 ...>> (ISO 32000-1, 7.4.4.4).
//
// Stateless; any thread.
#include <cstdint>

// One row of rowBytes bytes, bytesPerPixel (1 to 4) bytes a pixel, under the row above it (null
// for the first row), written to out as its filter byte and the filtered row: rowBytes + 1
// bytes.
void QVPngFilterRow(const unsigned char* row, const unsigned char* above, uint64_t rowBytes,
                    int bytesPerPixel, unsigned char* out);
